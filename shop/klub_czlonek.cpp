// klub_czlonek.cpp - member test, password compare and password store
// (see klub_czlonek.h).
#include "shop/klub_czlonek.h"

#include <cstring>
#include <string_view>

#include "foundation/convert.h"
#include "foundation/edition.h"

// czlonekKlubu - records the manager made carry an ID above 0.
bool czlonekKlubu(const happyklitem& m) { return m.ID > 0; }

// hasloZgodne - both texts whole; the stored one bounded by its field.
bool hasloZgodne(const happyklitem& m, const char* posted) {
    if (posted == nullptr || posted[0] == 0) return false;
    const std::string_view stored(m.phi_password, strnlen(m.phi_password, sizeof m.phi_password));
    return stored == std::string_view(posted);
}

// wpiszHaslo - zero the whole field, then copy at most its size less one.
void wpiszHaslo(happyklitem& m, const char* text) {
    std::memset(m.phi_password, 0, sizeof m.phi_password);
    if (text != nullptr) std::memcpy(m.phi_password, text, strnlen(text, sizeof m.phi_password - 1));
}

// doKodowaniaKlubu - ISO-8859-2 to Windows-1250 in the Polish edition only,
// as the search converts its text before comparing with records.
void doKodowaniaKlubu(char* text) {
    if (!velnora::kEnglish) CONVERT().isoToWin(text);
}

// iso_baza.cpp - the converting readers of one shop edition (see iso_baza.h).
#include "tables/edition/iso_baza.h"

#include "foundation/edition.h"
#include "tables/model.h"
#include "foundation/small.h"

namespace {

// toIso - convert a whole field from Windows-1250 to ISO-8859-2
template <std::size_t N>
void toIso(const CONVERT& conv, char (&field)[N]) {
    conv.winToIsoField(field, N);
}

// second - copy the second-language field over the first, within the width
template <std::size_t N>
void second(char (&first)[N], const char (&secondLang)[N]) {
    // safestrncpy reads at most N - 1 bytes of the source, so a source that
    // fills its width with no zero is still read only inside its field.
    safestrncpy(first, secondLang, static_cast<int>(N));
}

}  // namespace

ISO_BAZA_TOWAR::ISO_BAZA_TOWAR(const char* path) : TOWARDB(path, "") {}

ISO_BAZA_TOWAR::~ISO_BAZA_TOWAR() = default;

// ISO_BAZA_TOWAR::prepare - the page texts of one goods record
void ISO_BAZA_TOWAR::prepare(towaritem& rec) const {
    if constexpr (velnora::kEnglish) {
        second(rec.name, rec.name2);
        second(rec.pti_info, rec.pti_info2);
        second(rec.pti_text1, rec.pti_text1_2);
        second(rec.pti_text2, rec.pti_text2_2);
        second(rec.pti_namegif, rec.pti_namegif2);
    }
    // the English pages are ISO-8859-2 too: both editions convert what they show
    toIso(conv_, rec.name);
    toIso(conv_, rec.pti_info);
    toIso(conv_, rec.pti_giffilename);
    toIso(conv_, rec.pti_text1);
    toIso(conv_, rec.pti_text2);
}

// ISO_BAZA_TOWAR::info_towar - TOWARDB's k-th goods of the group, prepared
towaritem ISO_BAZA_TOWAR::info_towar(int group, int k) {
    towaritem rec = TOWARDB::info_towar(group, k);
    prepare(rec);
    return rec;
}

// ISO_BAZA_TOWAR::info_towar - TOWARDB's record of the slot, prepared
towaritem ISO_BAZA_TOWAR::info_towar(long slot) {
    towaritem rec = TOWARDB::info_towar(slot);
    prepare(rec);
    return rec;
}

// ISO_BAZA_TOWAR::info_header - the goods header with its page texts
towarhdr ISO_BAZA_TOWAR::info_header() {
    towarhdr h = TOWARDB::info_header();
    if constexpr (velnora::kEnglish) {
        for (int i = 0; i < 5; ++i) {
            second(h.pth_rodztr_names[i], h.pth_rodztr_names2[i]);
            second(h.pth_rodzpl_names[i], h.pth_rodzpl_names2[i]);
        }
        for (int k = 0; k < 4; ++k) {
            second(h.pth_promtitle[k], h.pth_promtitle2[k]);
            second(h.pth_prombutton[k], h.pth_prombutton2[k]);
            second(h.pth_promgif[k], h.pth_promgif2[k]);
        }
    }
    for (int i = 0; i < 5; ++i) {
        toIso(conv_, h.pth_rodztr_names[i]);
        toIso(conv_, h.pth_rodzpl_names[i]);
    }
    for (int k = 0; k < 4; ++k) toIso(conv_, h.pth_promtitle[k]);
    return h;
}

ISO_BAZA_GROUP::ISO_BAZA_GROUP(const char* path) : BRANZADB(path, "") {}

ISO_BAZA_GROUP::~ISO_BAZA_GROUP() = default;

// ISO_BAZA_GROUP::prepare - the page texts of one group record
void ISO_BAZA_GROUP::prepare(branzaitem& rec) const {
    if constexpr (velnora::kEnglish) {
        second(rec.name, rec.name2);
        second(rec.pgi_gif, rec.pgi_gif2);
    }
    toIso(conv_, rec.name);
}

// ISO_BAZA_GROUP::info_group - BRANZADB's record of the slot, prepared
branzaitem ISO_BAZA_GROUP::info_group(long slot) {
    branzaitem rec = BRANZADB::info_group(slot);
    prepare(rec);
    return rec;
}

// ISO_BAZA_GROUP::info_group - BRANZADB's n-th child of the parent, prepared
branzaitem ISO_BAZA_GROUP::info_group(int parent, int n) {
    branzaitem rec = BRANZADB::info_group(parent, n);
    prepare(rec);
    return rec;
}

ISO_BAZA_FIRMA::ISO_BAZA_FIRMA(const char* path) : FIRMDB(path, SHOP_DIR_FIRMDAT) {}

ISO_BAZA_FIRMA::~ISO_BAZA_FIRMA() = default;

// ISO_BAZA_FIRMA::firm - FIRMDB's record with its names and addresses converted
firmitem ISO_BAZA_FIRMA::firm(long slot) {
    firmitem f = FIRMDB::firm(slot);
    // a firm has one name for both editions, read in either one's mails
    toIso(conv_, f.name);
    toIso(conv_, f.pfi_name2);
    toIso(conv_, f.pfi_email);
    toIso(conv_, f.pfi_email2);
    return f;
}

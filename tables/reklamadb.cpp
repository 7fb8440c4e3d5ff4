// reklamadb.cpp - the advertisement table (see reklamadb.h).
#include "tables/reklamadb.h"

#include <cstring>

#include "tables/picturelist.h"

REKLAMADB::REKLAMADB(const char* path, const char* dir) : PLIKTABLICANAME(path), dir_(dir, '/') {
    // A table that did not open keeps its open error instead of a rebuild's.
    if (isopen() && numitems() == 0) recreate();
    if (!dir_.ExistsAsDir()) dir_.MakeDir(0755);
}

REKLAMADB::~REKLAMADB() = default;

// REKLAMADB::recreate - fresh header: ratio 2, reserved word 1
void REKLAMADB::recreate() {
    eraseall();
    reklamahdr h{};
    h.prh_ratio = 2;
    h.prh_reserved = 1;
    writeheader(&h);
    flush();
}

// REKLAMADB::info_reklama - the n-th live advertisement of the position, or the failure record
reklamaitem REKLAMADB::info_reklama(int position, int n) {
    reklamaitem found = __reklama_blad;
    std::memcpy(found.name, TXT_REKLAMA_RANGE, sizeof TXT_REKLAMA_RANGE);
    int k = 0;
    forLiveInSlotOrder<reklamaitem>(*this, [&](const reklamaitem& r) {
        if (r.pre_position != position) return true;
        if (k++ != n) return true;
        found = r;
        return false;
    });
    return found;
}

// REKLAMADB::info_reklama - the record in the slot; __reklama_blad when it cannot be read
reklamaitem REKLAMADB::info_reklama(long slot) {
    reklamaitem r{};
    read(&r, slot);
    if (!allokie()) return __reklama_blad;
    return r;
}

// REKLAMADB::numof_reklamas - live advertisements of the position
int REKLAMADB::numof_reklamas(int position) {
    int k = 0;
    forLiveInSlotOrder<reklamaitem>(*this, [&](const reklamaitem& r) {
        if (r.pre_position == position) ++k;
        return true;
    });
    return k;
}

// REKLAMADB::info_ratio - the header's prh_ratio, 0 when unreadable
int REKLAMADB::info_ratio() {
    reklamahdr h{};
    readheader(&h);
    return allokie() ? h.prh_ratio : 0;
}

// REKLAMADB::gen_missing_files - pictures of live advertisements, highest slot first
void REKLAMADB::gen_missing_files(TTablica1D<Path>& missing) {
    forLiveFromTop<reklamaitem>(
        *this, [&](const reklamaitem& r) { addIfMissing(missing, dir_, recordText(r.pre_gif)); });
}

// reklamadb.cpp - the advertisement table (see reklamadb.h).
#include "foundation/reklamadb.h"

#include <cstring>

#include "foundation/picturelist.h"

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
    int k = 0;
    for (long slot = 0; slot < numitems(); ++slot) {
        if (!isactive(slot)) {
            if (!allokie()) break;  // the file ends here, whatever its header says
            continue;
        }
        reklamaitem r{};
        read(&r, slot);
        if (r.pre_position == position) {
            if (k == n) return r;
            ++k;
        }
    }
    reklamaitem none = __reklama_blad;
    std::memcpy(none.name, TXT_REKLAMA_RANGE, sizeof TXT_REKLAMA_RANGE);
    return none;
}

// REKLAMADB::numof_reklamas - live advertisements of the position
int REKLAMADB::numof_reklamas(int position) {
    int k = 0;
    for (long slot = 0; slot < numitems(); ++slot) {
        if (!isactive(slot)) {
            if (!allokie()) break;  // the file ends here, whatever its header says
            continue;
        }
        reklamaitem r{};
        read(&r, slot);
        if (r.pre_position == position) ++k;
    }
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
    forLiveFromTop<reklamaitem>(*this,
                                [&](const reklamaitem& r) { addIfMissing(missing, dir_, recordText(r.pre_gif)); });
}

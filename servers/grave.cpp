// grave.cpp - clearing old baskets and unreferenced pictures (see grave.h).
#include "servers/grave.h"

#include <sys/stat.h>

#include <ctime>
#include <string>
#include <unordered_set>

#include "foundation/clock.h"
#include "foundation/path.h"
#include "foundation/tablica.h"
#include "servers/picturedirs.h"
#include "tables/branzadb.h"
#include "tables/model.h"
#include "tables/picturelist.h"
#include "tables/reklamadb.h"
#include "tables/towardb.h"

namespace {

constexpr long kKeepHours = 2;

// NameSet - the full texts (file form) of the pictures live records name
using NameSet = std::unordered_set<std::string>;

// basketCutoff - the start of the clock hour kKeepHours before the current one
time_t basketCutoff() {
    const time_t now = static_cast<time_t>(CurrentClock().Now());
    tm local{};
    localtime_r(&now, &local);
    return now - local.tm_min * 60 - local.tm_sec - kKeepHours * 3600;
}

// addName - record dir + name as referenced (an empty name names nothing)
void addName(NameSet& names, const Path& dir, const std::string& name) {
    if (name.empty()) return;
    Path full(dir);
    full += name.c_str();
    names.insert(full.AsFile());
}

// liveFile - whether a live table file is there to be opened
bool liveFile(const char* path) {
    struct stat st {};
    return ::lstat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// collectNames - fn(record) for every live slot; false when the table is not open or a read fails
template <class I, class Table, class Fn>
bool collectNames(Table& table, Fn&& fn) {
    if (!table.isopen()) return false;
    for (long i = 0; i < table.numitems(); ++i) {
        I rec{};
        table.read(&rec, i);
        if (!table.allokie()) return false;
        if (rec.numid == i) fn(rec);
    }
    return true;
}

// sweep - delete the files below dir that names does not hold
void sweep(Path dir, const NameSet& names) {
    TTablica1D<Path> files(100, 1000);
    dir.FindAllFiles(files, "*");
    for (int i = 0; i < files.Numitem(); ++i) {
        Path& file = files[i];
        if (names.count(file.AsFile()) == 0) file.DeleteAsFile();
    }
}

// advertPass - the advertisement pictures no live advertisement names
void advertPass(const char* path) {
    const Path dir = pictureDir(path, DIR_REKLAMA);
    if (!dir.ExistsAsDir() || !liveFile(kLiveAdverts)) return;
    Path opened(dir);
    REKLAMADB adverts(kLiveAdverts, opened.AsDir());
    if (!adverts.isopen()) return;
    NameSet names;
    for (long i = 0; i < adverts.numitems(); ++i) {
        const reklamaitem r = adverts.info_reklama(i);
        if (!adverts.allokie()) return;
        if (r.numid == i) addName(names, dir, recordText(r.pre_gif));
    }
    sweep(dir, names);
}

// groupPass - the group pictures no live group names in either language
void groupPass(const char* path) {
    const Path dir = pictureDir(path, DIR_BRDAT);
    if (!dir.ExistsAsDir() || !liveFile(kLiveGroups)) return;
    Path opened(dir);
    BRANZADB groups(kLiveGroups, opened.AsDir());
    NameSet names;
    const bool read = collectNames<branzaitem>(groups, [&](const branzaitem& g) {
        addName(names, dir, recordText(g.pgi_gif));
        addName(names, dir, recordText(g.pgi_gif2));
    });
    if (read) sweep(dir, names);
}

// goodsPasses - the goods pictures, then the promotion pictures of the goods header
void goodsPasses(const char* path) {
    if (!liveFile(kLiveGoods)) return;
    const Path dir = pictureDir(path, DIR_FIRMDAT);
    Path opened(dir);
    TOWARDB goods(kLiveGoods, opened.AsDir());
    if (dir.ExistsAsDir()) {
        NameSet names;
        const bool read = collectNames<towaritem>(goods, [&](const towaritem& t) {
            addName(names, dir, recordText(t.pti_giffilename));
            addName(names, dir, recordText(t.pti_namegif));
            addName(names, dir, recordText(t.pti_mediafile));
            addName(names, dir, recordText(t.pti_namegif2));
        });
        if (read) sweep(dir, names);
    }
    const Path promDir = pictureDir(path, DIR_PROMOCJE);
    if (!goods.isopen() || !promDir.ExistsAsDir()) return;
    towarhdr h{};
    goods.readheader(&h);
    if (!goods.allokie()) return;
    NameSet names;
    for (int k = 0; k < 4; ++k) {
        addName(names, promDir, recordText(h.pth_promgif[k]));
        addName(names, promDir, recordText(h.pth_prombutton[k]));
        addName(names, promDir, recordText(h.pth_promgif2[k]));
        addName(names, promDir, recordText(h.pth_prombutton2[k]));
    }
    sweep(promDir, names);
}

}  // namespace

// removeTemps - each basket judged by its own last change
int removeTemps() {
    Path dir(kBasketDir, '/');
    TTablica1D<Path> names(100, 1000);
    if (dir.FindFiles(names, "*.tmp") != 0) return 0;
    const time_t cutoff = basketCutoff();
    for (int i = 0; i < names.Numitem(); ++i) {
        Path file(dir);
        file += names[i];
        struct stat st {};
        if (::lstat(file.AsFile(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (st.st_mtime < cutoff) file.DeleteAsFile();
    }
    return 0;
}

// removeImg - the four passes over the live tables
int removeImg(const char* path) {
    advertPass(path);
    groupPass(path);
    goodsPasses(path);
    return 0;
}

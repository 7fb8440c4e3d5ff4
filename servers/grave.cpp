// grave.cpp - clearing old baskets and unreferenced pictures (see grave.h).
#include "servers/grave.h"

#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <string>
#include <unordered_set>

#include "foundation/clock.h"
#include "foundation/folder.h"
#include "foundation/path.h"
#include "foundation/tablica.h"
#include "servers/picturedirs.h"
#include "servers/picturetarget.h"
#include "transfer/slog.h"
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

// sweepable - the picture directory open for the sweep; closed when it is
// missing, or (logged) when it lies where pictures may not
Folder sweepable(const char* html, Path& dir) {
    if (!dir.ExistsAsDir()) return Folder();
    Folder folder = openPictureFolder(html, dir.AsFile());
    if (!folder.IsOpen()) logLine(kSweepRefusedLine, peerText(dir.AsFile()).c_str());
    dir.AsDir();
    return folder;
}

// sweep - delete the files below the open folder dir that names does not hold
void sweep(const Folder& folder, const Path& dir, const NameSet& names) {
    folder.ForEachFile(dir.Text(), [&](int at, const char* name, const std::string& full) {
        if (names.count(full) == 0) ::unlinkat(at, name, 0);
    });
}

// advertPass - the advertisement pictures no live advertisement names
void advertPass(const char* path) {
    Path dir = pictureDir(path, DIR_REKLAMA);
    if (!liveFile(kLiveAdverts)) return;
    const Folder folder = sweepable(path, dir);
    if (!folder.IsOpen()) return;
    Path opened(dir);
    REKLAMADB adverts(kLiveAdverts, opened.AsDir());
    if (!adverts.isopen()) return;
    NameSet names;
    for (long i = 0; i < adverts.numitems(); ++i) {
        const reklamaitem r = adverts.info_reklama(i);
        if (!adverts.allokie()) return;
        if (r.numid == i) addName(names, dir, recordText(r.pre_gif));
    }
    sweep(folder, dir, names);
}

// groupPass - the group pictures no live group names in either language
void groupPass(const char* path) {
    Path dir = pictureDir(path, DIR_BRDAT);
    if (!liveFile(kLiveGroups)) return;
    const Folder folder = sweepable(path, dir);
    if (!folder.IsOpen()) return;
    Path opened(dir);
    BRANZADB groups(kLiveGroups, opened.AsDir());
    NameSet names;
    const bool read = collectNames<branzaitem>(groups, [&](const branzaitem& g) {
        addName(names, dir, recordText(g.pgi_gif));
        addName(names, dir, recordText(g.pgi_gif2));
    });
    if (read) sweep(folder, dir, names);
}

// goodsPasses - the goods pictures, then the promotion pictures of the goods header
void goodsPasses(const char* path) {
    if (!liveFile(kLiveGoods)) return;
    Path dir = pictureDir(path, DIR_FIRMDAT);
    Path opened(dir);
    TOWARDB goods(kLiveGoods, opened.AsDir());
    if (const Folder folder = sweepable(path, dir); folder.IsOpen()) {
        NameSet names;
        const bool read = collectNames<towaritem>(goods, [&](const towaritem& t) {
            addName(names, dir, recordText(t.pti_giffilename));
            addName(names, dir, recordText(t.pti_namegif));
            addName(names, dir, recordText(t.pti_mediafile));
            addName(names, dir, recordText(t.pti_namegif2));
        });
        if (read) sweep(folder, dir, names);
    }
    if (!goods.isopen()) return;
    Path promDir = pictureDir(path, DIR_PROMOCJE);
    const Folder promFolder = sweepable(path, promDir);
    if (!promFolder.IsOpen()) return;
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
    sweep(promFolder, promDir, names);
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

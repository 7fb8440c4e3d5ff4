// firmdb.cpp - the firm table (see firmdb.h).
#include "tables/firmdb.h"

#include <cstdio>
#include <string>

#include "tables/picturelist.h"

FIRMDB::FIRMDB(const char* path, const char* dir) : PLIKTABLICANAME(path), dir_(dir, '/') {
    // A table that did not open keeps its open error instead of a rebuild's.
    if (isopen() && numitems() == 0) recreate();
    if (!dir_.ExistsAsDir()) dir_.MakeDir(0755);
}

FIRMDB::~FIRMDB() = default;

// FIRMDB::recreate - the firm of goods entered by hand in slot 0
void FIRMDB::recreate() {
    eraseall();
    firmhdr h{};
    writeheader(&h);
    firmitem fixed = __firma_recznie;
    write(&fixed, 0);
    flush();
}

// FIRMDB::del - free slots above 0 only
void FIRMDB::del(long slot) {
    if (slot > 0) PLIKTABLICANAME::del(slot);
}

// FIRMDB::up2item - new picture subdirectory first, then the record
void FIRMDB::up2item(firmitem* rec, long slot) {
    firmitem current{};
    read(&current, slot);
    const bool readOk = allokie();
    const std::string newDir = recordText(rec->pfi_dir);
    Path oldPath(readOk ? recordText(current.pfi_dir).c_str() : "", '/');
    Path newPath(newDir.c_str(), '/');
    if (!readOk || !(oldPath == newPath)) {
        Path sub(dir_);
        sub += newDir.c_str();
        // A name that would leave the picture directory is not created.
        const bool safe = newDir.empty() || Path::IsSafeRelativeName(newDir.c_str());
        if (!sub.ExistsAsDir() && (!safe || sub.MakeDir(0755) != 0)) {
            const char* shown = sub.AsDir();
            std::string text(sizeof TXT_FIRM_MKDIR + std::char_traits<char>::length(shown), '\0');
            int len = std::snprintf(text.data(), text.size(), TXT_FIRM_MKDIR, shown);
            text.resize(len > 0 ? static_cast<std::size_t>(len) : 0);
            error(text.c_str());
        }
    }
    write(rec, slot);
}

// FIRMDB::firm - the record as stored; __firma_blad when it cannot be read
firmitem FIRMDB::firm(long slot) {
    firmitem f{};
    read(&f, slot);
    if (!allokie()) return __firma_blad;
    return f;
}

// towardb.cpp - the goods table (see towardb.h).
#include "tables/towardb.h"

#include <cstring>
#include <string>

#include "foundation/clock.h"
#include "foundation/small.h"
#include "tables/picturelist.h"
#include "tables/towardb_index.h"

namespace {

// kPatternMax - the longest search pattern compared
constexpr std::size_t kPatternMax = 255;

// holds - whether the field's text (up to its zero byte or its end), a..z
// upper-cased, holds the pattern (upper-cased by the caller)
template <std::size_t N>
bool holds(const char (&field)[N], const std::string& pattern) {
    const std::size_t len = strnlen(field, N), n = pattern.size();
    if (n == 0) return true;
    auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    for (std::size_t i = 0; i + n <= len; ++i) {
        std::size_t k = 0;
        while (k < n && up(field[i + k]) == pattern[k]) ++k;
        if (k == n) return true;
    }
    return false;
}

// matches - whether the record passes the text filter named by field
bool matches(const towaritem& rec, const std::string& pattern, const char* field) {
    if (field == nullptr) return true;
    if (std::strcmp(field, "name") == 0) return holds(rec.name, pattern);
    if (std::strcmp(field, "code") == 0) return holds(rec.pri_code, pattern);
    if (std::strcmp(field, "all") == 0)
        return holds(rec.name, pattern) || holds(rec.pri_code, pattern) || holds(rec.pti_info, pattern);
    return true;
}

}  // namespace

TOWARDB::TOWARDB(const char* path, const char* /*dir*/)
    : PLIKTABLICANAME(path), list_(1000, 3000), path_(path ? path : "") {}

TOWARDB::~TOWARDB() = default;

// TOWARDB::recreate - an emptied table behind a header of zeros
void TOWARDB::recreate() {
    eraseall();
    towarhdr h{};
    writeheader(&h);
    flush();
}

// TOWARDB::makeList - the group's live goods, unless the list holds them
void TOWARDB::makeList(int group) {
    if (cachedGroup_ == group && cachedWrites_ == getwritecount()) return;
    list_.ClearFrom(0);
    cachedGroup_ = -666;
    listIndexed_ = false;
    if (useIndex_ && listFromIndex(group)) return;
    scanList(group, useIndex_);
}

// TOWARDB::listFromIndex - the group's list through an index of the table as it is now
bool TOWARDB::listFromIndex(int group) {
    GroupIndexKey key;
    key.slotCount = static_cast<int32_t>(numitems());
    if (!identity(key.table) || !view_.open(groupIndexPath(path_), key, group)) return false;
    listIndexed_ = true;
    indexCondemned_ = false;
    cachedWrites_ = getwritecount();
    cachedGroup_ = group;
    return true;
}

// TOWARDB::scanList - one scan for the group's live goods; every group's for the index
void TOWARDB::scanList(int group, bool index) {
    // The clock is read before the table's times: a change made after this
    // moment has times at or after it, so it cannot share the times of the
    // settled table the index is built from (towardb_index.h).
    const long now = CurrentLinuxDateTime();
    GroupIndexKey key;
    key.slotCount = static_cast<int32_t>(numitems());
    index = index && identity(key.table) && indexSettled(key, now);
    GroupIndexBuilder all;
    const bool whole = scanslots(scanbuf_, 0, +1, [&](const towaritem& rec, long slot) {
        if (rec.numid != slot) return true;
        if (rec.pti_branza == group) list_ += slot;
        if (index) all.add(rec.pti_branza, static_cast<int32_t>(slot));
        return true;
    });
    if (!whole) return;  // partial list for this call; the next one scans again
    cachedWrites_ = getwritecount();
    cachedGroup_ = group;
    // a table changed while it was scanned gets no index from this scan
    FileIdentity after;
    if (index && identity(after) && after == key.table) all.publish(groupIndexPath(path_), key);
}

// TOWARDB::ile_towarow - the length of the group's list
int TOWARDB::ile_towarow(int group) {
    makeList(group);
    return listIndexed_ ? view_.count() : list_.Numitem();
}

// TOWARDB::info_towar - the record at position k of the group's list
towaritem TOWARDB::info_towar(int group, int k) {
    makeList(group);
    int32_t slot = 0;
    if (listIndexed_ && k >= 0 && k < view_.count() && !view_.slotAt(k, slot)) {
        // a block of the index fails its checks: the list comes from a scan,
        // which writes a sound index in its place
        listIndexed_ = false;
        list_.ClearFrom(0);
        cachedGroup_ = -666;
        scanList(group, true);
    }
    if (!listIndexed_) {
        if (k < 0 || k >= list_.Numitem()) return outside();
        const TTablica1D<long>& slots = list_;
        return info_towar(slots[k]);
    }
    if (k < 0 || k >= view_.count()) return outside();
    towaritem rec = info_towar(static_cast<long>(slot));
    // The index named this slot for the group: if the table says otherwise,
    // the index is wrong (or the table has changed since), and goes.
    if (!indexCondemned_ && allokie() && (rec.numid != slot || rec.pti_branza != group)) {
        CurrentTableFiles().Remove(groupIndexPath(path_));
        indexCondemned_ = true;
    }
    return rec;
}

// TOWARDB::outside - what a position outside the group's list gives
towaritem TOWARDB::outside() {
    towaritem none{};
    none.numid = TABLE_FAIL;
    return none;
}

// TOWARDB::info_towar - the record in the slot; sentinel and zeros on failure
towaritem TOWARDB::info_towar(long slot) {
    towaritem rec{};
    read(&rec, slot);
    return rec;
}

// TOWARDB::info_header - the header; sentinel in id and zeros on failure
towarhdr TOWARDB::info_header() {
    towarhdr h{};
    readheader(&h);
    return h;
}

// TOWARDB::readrabat - the header's purchase-discount table, or zeros
rabat_info TOWARDB::readrabat() {
    towarhdr h{};
    readheader(&h);
    if (!allokie()) return rabat_info{};
    return h.pth_rabat;
}

// TOWARDB::find_towars_forward - search from start upwards
TTablica1D<long> TOWARDB::find_towars_forward(const char* pattern, const char* field,
                                              const TTablica1D<long>& groups, long start, int max) {
    return find(pattern, field, groups, start, max, +1);
}

// TOWARDB::find_towars_backward - search from start downwards
TTablica1D<long> TOWARDB::find_towars_backward(const char* pattern, const char* field,
                                               const TTablica1D<long>& groups, long start, int max) {
    return find(pattern, field, groups, start, max, -1);
}

// TOWARDB::find - visit slots from start by step; a failed read gives an empty result
TTablica1D<long> TOWARDB::find(const char* pattern, const char* field, const TTablica1D<long>& groups,
                               long start, int max, int step) {
    success();
    TTablica1D<long> found(1000, 5000);
    std::string pat(pattern ? pattern : "", pattern ? strnlen(pattern, kPatternMax) : 0);
    strupr(pat.data());
    const bool whole = scanslots(scanbuf_, start, step, [&](const towaritem& rec, long slot) {
        if (rec.numid != slot || !matches(rec, pat, field)) return true;
        for (int g = groups.Numitem() - 1; g >= 0; --g)
            if (groups[g] == rec.pti_branza) found += slot;
        return found.Numitem() < max;
    });
    if (!whole) return TTablica1D<long>(1000, 5000);
    return found;
}

// TOWARDB::check_file_and_add - card picture, name pictures and media file, when missing
void TOWARDB::check_file_and_add(TTablica1D<Path>& missing, FIRMDB* firms, int slot) {
    if (firms == nullptr) {
        error(TXT_TOWAR_NOFIRM);
        return;
    }
    towaritem rec{};
    read(&rec, slot);
    if (!allokie()) return;
    const Path dir = firms->Dir();
    addIfMissing(missing, dir, recordText(rec.pti_giffilename));
    addIfMissing(missing, dir, recordText(rec.pti_namegif));
    addIfMissing(missing, dir, recordText(rec.pti_mediafile));
    addIfMissing(missing, dir, recordText(rec.pti_namegif2));
}

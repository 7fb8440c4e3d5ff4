// towardb_index.cpp - the group index file of the goods table (see towardb_index.h).
#include "tables/towardb_index.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

constexpr char kMagic[8] = {'V', 'N', 'G', 'R', 'P', 'I', 'X', '1'};

// IndexHeader - the index file's first 72 bytes
struct IndexHeader {
    char magic[8];
    uint32_t device[2];  // low word first, as every pair below
    uint32_t inode[2];
    uint32_t size[2];
    uint32_t mtime[2];
    uint32_t mtimeNsec;
    uint32_t ctime[2];
    uint32_t ctimeNsec;
    int32_t slotCount;  // the table's slot count
    int32_t groups;     // directory entries
    int32_t slots;      // listed slots
    uint32_t sum;       // of the header (this word 0) and the directory
};

// IndexGroup - one directory entry: the group's slots are slots[first .. first + count - 1]
struct IndexGroup {
    int32_t group;
    int32_t first;
    int32_t count;
    uint32_t sum;  // of the group's slot words
};

static_assert(sizeof(IndexHeader) == 72);
static_assert(offsetof(IndexHeader, magic) == 0);
static_assert(offsetof(IndexHeader, device) == 8);
static_assert(offsetof(IndexHeader, inode) == 16);
static_assert(offsetof(IndexHeader, size) == 24);
static_assert(offsetof(IndexHeader, mtime) == 32);
static_assert(offsetof(IndexHeader, mtimeNsec) == 40);
static_assert(offsetof(IndexHeader, ctime) == 44);
static_assert(offsetof(IndexHeader, ctimeNsec) == 52);
static_assert(offsetof(IndexHeader, slotCount) == 56);
static_assert(offsetof(IndexHeader, groups) == 60);
static_assert(offsetof(IndexHeader, slots) == 64);
static_assert(offsetof(IndexHeader, sum) == 68);
static_assert(sizeof(IndexGroup) == 16);
static_assert(offsetof(IndexGroup, group) == 0);
static_assert(offsetof(IndexGroup, first) == 4);
static_assert(offsetof(IndexGroup, count) == 8);
static_assert(offsetof(IndexGroup, sum) == 12);

// checksum - FNV-1a over bytes, continuing from h
uint32_t checksum(const void* data, std::size_t len, uint32_t h = 2166136261u) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < len; ++i) h = (h ^ p[i]) * 16777619u;
    return h;
}

// split - a 64-bit value as two words, low first
void split(uint64_t v, uint32_t (&w)[2]) {
    w[0] = static_cast<uint32_t>(v);
    w[1] = static_cast<uint32_t>(v >> 32);
}

// keyHeader - a header holding the key's words, no counts yet
IndexHeader keyHeader(const GroupIndexKey& key) {
    IndexHeader h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    split(key.table.device, h.device);
    split(key.table.inode, h.inode);
    split(static_cast<uint64_t>(key.table.size), h.size);
    split(static_cast<uint64_t>(key.table.mtimeSec), h.mtime);
    h.mtimeNsec = static_cast<uint32_t>(key.table.mtimeNsec);
    split(static_cast<uint64_t>(key.table.ctimeSec), h.ctime);
    h.ctimeNsec = static_cast<uint32_t>(key.table.ctimeNsec);
    h.slotCount = key.slotCount;
    return h;
}

// headerSum - the checksum of a header (its sum word as 0) and its directory
uint32_t headerSum(IndexHeader h, const std::vector<IndexGroup>& dir) {
    h.sum = 0;
    return checksum(dir.data(), dir.size() * sizeof(IndexGroup), checksum(&h, sizeof h));
}

// sameKey - the header names exactly this key
bool sameKey(const IndexHeader& got, const GroupIndexKey& key) {
    IndexHeader want = keyHeader(key);
    want.groups = got.groups;
    want.slots = got.slots;
    want.sum = got.sum;
    return std::memcmp(&want, &got, sizeof want) == 0;
}

// readExactly - len bytes at offset
bool readExactly(TableHandle& f, long long offset, void* buf, std::size_t len) {
    return f.Seek(offset) && f.Read(buf, len) == len;
}

// directoryHolds - entries ascending by group, each non-empty, laid end to end over all n slots
bool directoryHolds(const std::vector<IndexGroup>& dir, int32_t n) {
    long long next = 0;
    for (std::size_t i = 0; i < dir.size(); ++i) {
        if (dir[i].count <= 0 || dir[i].first != next) return false;
        if (i > 0 && dir[i - 1].group >= dir[i].group) return false;
        next += dir[i].count;
    }
    return next == n;
}

}  // namespace

// groupIndexPath - the table's path followed by ".idx"
std::string groupIndexPath(const std::string& table) { return table + ".idx"; }

// indexSettled - both times of the table lie kIndexSettleSeconds or more before now
bool indexSettled(const GroupIndexKey& key, long now) {
    const int64_t latest = std::max(key.table.mtimeSec, key.table.ctimeSec);
    return latest <= static_cast<int64_t>(now) - kIndexSettleSeconds;
}

// readGroupIndex - the group's slots, when the index is whole and of exactly this key
bool readGroupIndex(const std::string& path, const GroupIndexKey& key, int32_t group,
                    std::vector<int32_t>& slots) {
    slots.clear();
    TableHandlePtr f = CurrentTableFiles().OpenRead(path.c_str());
    if (!f) return false;
    IndexHeader h{};
    if (!readExactly(*f, 0, &h, sizeof h) || !sameKey(h, key)) return false;
    // counts bounded by the table before anything is allocated: a slot is listed once at most
    if (h.slots < 0 || h.slots > key.slotCount || h.groups < 0 || h.groups > h.slots) return false;
    const long long dirBytes = static_cast<long long>(h.groups) * sizeof(IndexGroup);
    const long long slotsAt = static_cast<long long>(sizeof h) + dirBytes;
    if (f->Size() != slotsAt + static_cast<long long>(h.slots) * 4) return false;
    std::vector<IndexGroup> dir(static_cast<std::size_t>(h.groups));
    if (!readExactly(*f, sizeof h, dir.data(), static_cast<std::size_t>(dirBytes))) return false;
    if (headerSum(h, dir) != h.sum || !directoryHolds(dir, h.slots)) return false;

    auto it = std::lower_bound(dir.begin(), dir.end(), group,
                               [](const IndexGroup& e, int32_t g) { return e.group < g; });
    if (it == dir.end() || it->group != group) return true;  // a group without live goods
    std::vector<int32_t> got(static_cast<std::size_t>(it->count));
    if (!readExactly(*f, slotsAt + static_cast<long long>(it->first) * 4, got.data(), got.size() * 4))
        return false;
    if (checksum(got.data(), got.size() * 4) != it->sum) return false;
    for (std::size_t i = 0; i < got.size(); ++i)
        if (got[i] < 0 || got[i] >= key.slotCount || (i > 0 && got[i - 1] >= got[i])) return false;
    slots = std::move(got);
    return true;
}

// GroupIndexBuilder::publish - header, directory and slots under a temporary name, renamed over path
bool GroupIndexBuilder::publish(const std::string& path, const GroupIndexKey& key) {
    // slots were added ascending: a stable sort by group keeps them so within each group
    std::stable_sort(pairs_.begin(), pairs_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<IndexGroup> dir;
    std::vector<int32_t> slots;
    slots.reserve(pairs_.size());
    for (const auto& [group, slot] : pairs_) {
        if (dir.empty() || dir.back().group != group)
            dir.push_back(IndexGroup{group, static_cast<int32_t>(slots.size()), 0, 0});
        ++dir.back().count;
        slots.push_back(slot);
    }
    for (IndexGroup& e : dir) e.sum = checksum(slots.data() + e.first, static_cast<std::size_t>(e.count) * 4);
    IndexHeader h = keyHeader(key);
    h.groups = static_cast<int32_t>(dir.size());
    h.slots = static_cast<int32_t>(slots.size());
    h.sum = headerSum(h, dir);

    std::vector<unsigned char> image(sizeof h + dir.size() * sizeof(IndexGroup) + slots.size() * 4);
    std::memcpy(image.data(), &h, sizeof h);
    std::memcpy(image.data() + sizeof h, dir.data(), dir.size() * sizeof(IndexGroup));
    std::memcpy(image.data() + sizeof h + dir.size() * sizeof(IndexGroup), slots.data(), slots.size() * 4);

    TableFiles& files = CurrentTableFiles();
    std::string temp;
    TableHandlePtr f = files.CreateTemp(path, temp);
    if (!f) return false;
    const bool written = f->Seek(0) && f->Write(image.data(), image.size());
    f.reset();
    if (written && files.Rename(temp, path)) return true;
    files.Remove(temp);
    return false;
}

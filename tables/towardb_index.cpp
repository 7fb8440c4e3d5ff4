// towardb_index.cpp - the group index file of the goods table (see towardb_index.h).
#include "tables/towardb_index.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

constexpr char kMagic[8] = {'V', 'N', 'G', 'R', 'P', 'I', 'X', '2'};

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
static_assert(sizeof(IndexGroup) == 12);
static_assert(offsetof(IndexGroup, group) == 0);
static_assert(offsetof(IndexGroup, first) == 4);
static_assert(offsetof(IndexGroup, count) == 8);

// kBlockBytes - one whole block on disk: its checksum and its slots
constexpr long long kBlockBytes = 4 + 4LL * kIndexBlockSlots;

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

// blocksOf - the number of blocks n slots take
int32_t blocksOf(int32_t n) { return (n + kIndexBlockSlots - 1) / kIndexBlockSlots; }

// blockSum - the checksum of block b: its number, then its slot words, so
// that a block put in another's place does not pass
uint32_t blockSum(int32_t b, const int32_t* slots, std::size_t n) {
    const uint32_t number = static_cast<uint32_t>(b);
    return checksum(slots, n * 4, checksum(&number, sizeof number));
}

}  // namespace

// groupIndexPath - the table's path followed by ".idx"
std::string groupIndexPath(const std::string& table) { return table + ".idx"; }

// indexSettled - both times of the table lie kIndexSettleSeconds or more before now
bool indexSettled(const GroupIndexKey& key, long now) {
    const int64_t latest = std::max(key.table.mtimeSec, key.table.ctimeSec);
    return latest <= static_cast<int64_t>(now) - kIndexSettleSeconds;
}

// GroupIndexView::open - header and directory checked, the group's entry found
bool GroupIndexView::open(const std::string& path, const GroupIndexKey& key, int32_t group) {
    file_.reset();
    first_ = count_ = total_ = 0;
    loaded_ = -1;
    TableHandlePtr f = CurrentTableFiles().OpenRead(path.c_str());
    if (!f) return false;
    IndexHeader h{};
    if (!readExactly(*f, 0, &h, sizeof h) || !sameKey(h, key)) return false;
    // counts bounded by the table before anything is allocated: a slot is listed once at most
    if (h.slots < 0 || h.slots > key.slotCount || h.groups < 0 || h.groups > h.slots) return false;
    const long long dirBytes = static_cast<long long>(h.groups) * sizeof(IndexGroup);
    const long long blocksAt = static_cast<long long>(sizeof h) + dirBytes;
    if (f->Size() != blocksAt + 4LL * blocksOf(h.slots) + 4LL * h.slots) return false;
    std::vector<IndexGroup> dir(static_cast<std::size_t>(h.groups));
    if (!readExactly(*f, sizeof h, dir.data(), static_cast<std::size_t>(dirBytes))) return false;
    if (headerSum(h, dir) != h.sum || !directoryHolds(dir, h.slots)) return false;

    auto it = std::lower_bound(dir.begin(), dir.end(), group,
                               [](const IndexGroup& e, int32_t g) { return e.group < g; });
    if (it != dir.end() && it->group == group) {  // else a group without live goods
        first_ = it->first;
        count_ = it->count;
    }
    total_ = h.slots;
    slotCount_ = key.slotCount;
    blocksAt_ = blocksAt;
    file_ = std::move(f);
    return true;
}

// GroupIndexView::loadBlock - block b whole, its checksum, bounds and this group's order holding
bool GroupIndexView::loadBlock(int32_t b) {
    if (b == loaded_) return true;
    loaded_ = -1;
    const int32_t from = b * kIndexBlockSlots;
    const int32_t n = std::min(kIndexBlockSlots, total_ - from);
    std::vector<int32_t> words(static_cast<std::size_t>(n) + 1);
    if (!readExactly(*file_, blocksAt_ + b * kBlockBytes, words.data(), words.size() * 4)) return false;
    if (blockSum(b, words.data() + 1, static_cast<std::size_t>(n)) != static_cast<uint32_t>(words[0]))
        return false;
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t at = from + i - 1;
        if (words[i] < 0 || words[i] >= slotCount_) return false;
        if (at > first_ && at < first_ + count_ && i > 1 && words[i - 1] >= words[i]) return false;
    }
    block_.assign(words.begin() + 1, words.end());
    loaded_ = b;
    return true;
}

// GroupIndexView::slotAt - the group's k-th slot from the block that holds it
bool GroupIndexView::slotAt(int32_t k, int32_t& slot) {
    if (!file_ || k < 0 || k >= count_) return false;
    const int32_t at = first_ + k;
    if (!loadBlock(at / kIndexBlockSlots)) return false;
    slot = block_[static_cast<std::size_t>(at % kIndexBlockSlots)];
    return true;
}

// readGroupIndex - the group's slots, when the index is whole and of exactly this key
bool readGroupIndex(const std::string& path, const GroupIndexKey& key, int32_t group,
                    std::vector<int32_t>& slots) {
    slots.clear();
    GroupIndexView view;
    if (!view.open(path, key, group)) return false;
    std::vector<int32_t> got(static_cast<std::size_t>(view.count()));
    for (int32_t k = 0; k < view.count(); ++k) {
        if (!view.slotAt(k, got[static_cast<std::size_t>(k)])) return false;
        if (k > 0 && got[static_cast<std::size_t>(k) - 1] >= got[static_cast<std::size_t>(k)]) return false;
    }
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
            dir.push_back(IndexGroup{group, static_cast<int32_t>(slots.size()), 0});
        ++dir.back().count;
        slots.push_back(slot);
    }
    IndexHeader h = keyHeader(key);
    h.groups = static_cast<int32_t>(dir.size());
    h.slots = static_cast<int32_t>(slots.size());
    h.sum = headerSum(h, dir);

    std::vector<unsigned char> image(sizeof h + dir.size() * sizeof(IndexGroup));
    std::memcpy(image.data(), &h, sizeof h);
    std::memcpy(image.data() + sizeof h, dir.data(), dir.size() * sizeof(IndexGroup));
    image.reserve(image.size() + 4 * (static_cast<std::size_t>(blocksOf(h.slots)) + slots.size()));
    for (int32_t b = 0; b < blocksOf(h.slots); ++b) {
        const int32_t* from = slots.data() + static_cast<std::size_t>(b) * kIndexBlockSlots;
        const std::size_t n =
            static_cast<std::size_t>(std::min(kIndexBlockSlots, h.slots - b * kIndexBlockSlots));
        const uint32_t sum = blockSum(b, from, n);
        const unsigned char* p = reinterpret_cast<const unsigned char*>(&sum);
        image.insert(image.end(), p, p + 4);
        p = reinterpret_cast<const unsigned char*>(from);
        image.insert(image.end(), p, p + n * 4);
    }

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

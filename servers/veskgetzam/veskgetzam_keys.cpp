// veskgetzam_keys.cpp - the file of new keys (see veskgetzam_keys.h).
#include "servers/veskgetzam/veskgetzam_keys.h"

#include <unistd.h>

#include <bit>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/durable.h"
#include "foundation/replacefile.h"

static_assert(std::endian::native == std::endian::little, "the file's int32 are written as they are held");
static_assert(offsetof(PendingKeysHead, orders) == 4 && offsetof(PendingKeysHead, lines) == 8);
static_assert(offsetof(PendingKeysHead, ordersval) == 12 && offsetof(PendingKeysHead, linesval) == 16);
static_assert(offsetof(PendingKeysHead, doubtful) == 20);
static_assert(offsetof(PendingKeyPair, newkey) == 4);

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// append - the bytes of one fixed-layout value
template <class T>
void append(std::vector<char>& out, const T& v) {
    const char* p = reinterpret_cast<const char*>(&v);
    out.insert(out.end(), p, p + sizeof v);
}

// kOldHead, kTwoHead - the heads of earlier versions' files: tag and
// counts only; then the values too
constexpr std::size_t kOldHead = offsetof(PendingKeysHead, ordersval);
constexpr std::size_t kTwoHead = offsetof(PendingKeysHead, doubtful);

// readHead - the head of any form, its missing fields 0; false when it is none
bool readHead(std::FILE* f, PendingKeysHead& head) {
    head = PendingKeysHead{};
    if (std::fread(&head, kOldHead, 1, f) != 1) return false;
    if (head.tag == kPendingKeysOldTag) return true;
    if (head.tag != kPendingKeysTag && head.tag != kPendingKeysTwoTag) return false;
    const std::size_t size = head.tag == kPendingKeysTag ? sizeof head : kTwoHead;
    return std::fread(&head.ordersval, size - kOldHead, 1, f) == 1;
}

// counted - a count the file may hold
bool counted(int32_t n) { return n >= 0 && n <= kPendingKeysMax; }

// readPairs - n pairs from f into pairs; false when the file ends first
bool readPairs(std::FILE* f, int32_t n, KeyPairs& pairs) {
    for (int32_t i = 0; i < n; ++i) {
        PendingKeyPair p;
        if (std::fread(&p, sizeof p, 1, f) != 1) return false;
        pairs.emplace_back(p.oldkey, p.newkey);
    }
    return true;
}

}  // namespace

// savePendingKeys - head, pairs and keys in doubt in one buffer, replaced whole
bool savePendingKeys(const PendingKeys& keys, bool folderNow) {
    std::vector<char> out;
    append(out, PendingKeysHead{kPendingKeysTag, static_cast<int32_t>(keys.orders.size()),
                                static_cast<int32_t>(keys.lines.size()), keys.values.orders,
                                keys.values.lines, static_cast<int32_t>(keys.doubtful.size())});
    for (const KeyPairs* pairs : {&keys.orders, &keys.lines})
        for (const auto& [from, to] : *pairs) append(out, PendingKeyPair{from, to});
    for (const int32_t key : keys.doubtful) append(out, key);
    const int r = folderNow ? replaceFile(kPendingKeysFile, out.data(), out.size(), kPlainMode)
                            : replaceFileFolderLater(kPendingKeysFile, out.data(), out.size(), kPlainMode);
    return r == 0;
}

// loadPendingKeys - the head checked, then exactly the pairs and keys it announces
int loadPendingKeys(PendingKeys& keys) {
    keys = PendingKeys{};
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(kPendingKeysFile, "rb"));
    if (!f) return 0;
    PendingKeysHead head;
    char extra;
    bool whole = readHead(f.get(), head) && counted(head.orders) && counted(head.lines) &&
                 counted(head.doubtful) && readPairs(f.get(), head.orders, keys.orders) &&
                 readPairs(f.get(), head.lines, keys.lines);
    for (int32_t i = 0; whole && i < head.doubtful; ++i) {
        int32_t key;
        whole = std::fread(&key, sizeof key, 1, f.get()) == 1;
        if (whole) keys.doubtful.push_back(key);
    }
    if (!whole || std::fread(&extra, 1, 1, f.get()) != 0) {
        keys = PendingKeys{};
        return -1;
    }
    keys.values.orders = head.ordersval;
    keys.values.lines = head.linesval;
    return 1;
}

// removePendingKeys - unlink, then the folder
void removePendingKeys() {
    if (::unlink(kPendingKeysFile) == 0) syncDirectoryOf(kPendingKeysFile);
}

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

// kOldHead - the head of an earlier version's file: tag and counts only
constexpr std::size_t kOldHead = offsetof(PendingKeysHead, ordersval);

// readHead - the head of either form; false when it is neither
bool readHead(std::FILE* f, PendingKeysHead& head) {
    head = PendingKeysHead{};
    if (std::fread(&head, kOldHead, 1, f) != 1) return false;
    if (head.tag == kPendingKeysOldTag) return true;
    return head.tag == kPendingKeysTag && std::fread(&head.ordersval, sizeof head - kOldHead, 1, f) == 1;
}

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

// savePendingKeys - head and pairs in one buffer, replaced whole
bool savePendingKeys(const KeyPairs& orders, const KeyPairs& lines, const PendingValues& values) {
    std::vector<char> out;
    append(out, PendingKeysHead{kPendingKeysTag, static_cast<int32_t>(orders.size()),
                                static_cast<int32_t>(lines.size()), values.orders, values.lines});
    for (const KeyPairs* pairs : {&orders, &lines})
        for (const auto& [from, to] : *pairs) append(out, PendingKeyPair{from, to});
    return replaceFile(kPendingKeysFile, out.data(), out.size(), kPlainMode) == 0;
}

// loadPendingKeys - the head checked, then exactly the pairs it announces
int loadPendingKeys(KeyPairs& orders, KeyPairs& lines, PendingValues& values) {
    orders.clear();
    lines.clear();
    values = PendingValues{};
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(kPendingKeysFile, "rb"));
    if (!f) return 0;
    PendingKeysHead head;
    char extra;
    if (!readHead(f.get(), head) || head.orders < 0 || head.lines < 0 || head.orders > kPendingKeysMax ||
        head.lines > kPendingKeysMax || !readPairs(f.get(), head.orders, orders) ||
        !readPairs(f.get(), head.lines, lines) || std::fread(&extra, 1, 1, f.get()) != 0) {
        orders.clear();
        lines.clear();
        return -1;
    }
    values.orders = head.ordersval;
    values.lines = head.linesval;
    return 1;
}

// removePendingKeys - unlink, then the folder
void removePendingKeys() {
    if (::unlink(kPendingKeysFile) == 0) syncDirectoryOf(kPendingKeysFile);
}

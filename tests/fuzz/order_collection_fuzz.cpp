// order_collection_fuzz - the whole order exchange of nph-veskgetzam over
// keyed files of any content already on disk, on any bytes from the manager.
//
// A scratch tree (update/ as the working directory, its baza/ with the goods
// and stock working copies, zamowienia/ and the live baza/ beside it) is
// entered once. Each input first lays out what the exchange finds: the order
// file and the order-line file, each absent, any bytes, or a header and
// records whose counts, stored value, last key, slot ids, keys, stamps,
// order references, goods and quantities are anything; the new-keys file an
// exchange cut short leaves (absent, any bytes, or a head and pairs of any
// numbers); the goods and stock working copies with the mark of a completed
// reset, or not. The live goods and stock are the small shop's
// (tests/fuzz/fuzz_shop.h). The rest of the input is what the manager sends
// after the handshake, written to one end of a socket pair and closed for
// writing; the answers are left unread (a send that finds the buffer full
// fails at once). Raised texts are expected. Afterwards no order lock or
// stock lock may be left, nothing may be written outside the tree, an
// exchange that went through must have put its goods and stock working
// copies live as they are, an order file that read whole before the
// exchange must read whole after it (its key table builds and it holds the
// slots its header counts), and a published goods file must be a whole
// table. Any read past a block, leak or undefined
// behaviour is a finding.
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "foundation/clock.h"
#include "servers/globals.h"
#include "transfer/publish.h"
#include "servers/texts.h"
#include "servers/veskgetzam/veskgetzam.h"
#include "servers/veskgetzam/veskgetzam_keys.h"
#include "servers/veskgetzam/veskgetzam_stock.h"
#include "tests/fuzz/fuzz_exchange.h"
#include "tests/fuzz/fuzz_files.h"
#include "tests/fuzz/fuzz_shop.h"
#include "tests/support/scratch_dir.h"
#include "transfer/kvmanagers.h"
#include "transfer/zambrigge.h"

namespace {

constexpr size_t kMaxPeer = 32 * 1024;
constexpr size_t kMaxFile = 8 * 1024;
constexpr int kMaxRecords = 8;
constexpr char kOrders[] = "../zamowienia/data.zam";
constexpr char kLines[] = "../zamowienia/elem.zam";
constexpr char kLiveGoods[] = "../baza/dafault.dat";
constexpr char kLiveStock[] = "../baza/dafault.dam";

// Tree - the scratch tree, entered once and removed at exit
struct Tree {
    Tree() {
        for (const char* d : {"update/baza", "zamowienia", "baza"})
            std::filesystem::create_directories(dir.dir() / d);
        if (chdir(dir.path("update").c_str()) != 0) std::abort();
        useServerTexts(kVeskgetzamTexts);
        SetClock(&clock);
        std::signal(SIGPIPE, SIG_IGN);
        for (const FuzzTableFile& f : fuzzShopTables())
            if (f.table->id == TID_TOWAR)
                goods = f.bytes;
            else if (f.table->id == TID_STAN)
                stock = f.bytes;
    }
    ~Tree() { SetClock(nullptr); }

    ScratchDir dir{"velnora-collection-fuzz"};
    StandingClock clock{9000};
    std::string goods, stock;
};

// put - a fresh file of these bytes
void put(const char* path, const std::string& bytes) { fuzzWriteFile(path, bytes.data(), bytes.size()); }

// word - an int32 as four bytes
void word(std::string& out, int32_t v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); }

// layKeyed - a keyed file of header H and records I: absent, any bytes, or
// records of any numbers
template <class H, class I>
void layKeyed(const char* path, int32_t id, FuzzedDataProvider& in) {
    std::remove(path);
    const int form = in.ConsumeIntegralInRange(0, 3);
    if (form == 0) return;
    if (form == 1) {
        put(path, in.ConsumeRandomLengthString(kMaxFile));
        return;
    }
    const int n = in.ConsumeIntegralInRange(0, kMaxRecords);
    H h{};
    h.id = id;
    h.itemsnum = form == 3 ? in.ConsumeIntegral<int32_t>() : n;
    h.SlaveVal = in.ConsumeIntegral<int32_t>();
    h.LastUsedID = in.ConsumeIntegral<int32_t>();
    std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
    for (int i = 0; i < n; ++i) {
        I r;
        std::memset(static_cast<void*>(&r), 0, sizeof r);
        const int slotForm = in.ConsumeIntegralInRange(0, 2);
        r.numid = slotForm == 0 ? i : slotForm == 1 ? fuzzshop::kFree : in.ConsumeIntegral<int32_t>();
        r.ID = in.ConsumeIntegral<int32_t>();
        r.stamp = in.ConsumeIntegral<int32_t>();
        if constexpr (requires { r.pei_order; }) {
            r.pei_order = in.ConsumeIntegral<int32_t>();
            r.pei_towar = in.ConsumeIntegralInRange<int32_t>(-2, 4);
            r.pei_qty = in.ConsumeIntegral<int32_t>();
        } else {
            r.pzi_member = in.ConsumeIntegral<int32_t>();
        }
        bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
    }
    put(path, bytes);
}

// layPendingKeys - the new-keys file: absent, any bytes, or a head and pairs
void layPendingKeys(FuzzedDataProvider& in) {
    std::remove(kPendingKeysFile);
    const int form = in.ConsumeIntegralInRange(0, 2);
    if (form == 0) return;
    if (form == 1) {
        put(kPendingKeysFile, in.ConsumeRandomLengthString(256));
        return;
    }
    const int orders = in.ConsumeIntegralInRange(0, 4);
    const int lines = in.ConsumeIntegralInRange(0, 4);
    std::string bytes;
    word(bytes, kPendingKeysTag);
    word(bytes, orders);
    word(bytes, lines);
    for (int i = 0; i < 2 * (orders + lines); ++i) word(bytes, in.ConsumeIntegral<int32_t>());
    put(kPendingKeysFile, bytes);
}

// layGoods - live goods and stock; working copies with the completed mark, or not
void layGoods(const Tree& tree, FuzzedDataProvider& in) {
    put(kLiveGoods, tree.goods);
    put(kLiveStock, tree.stock);
    std::remove(kGoodsWorkingCopy);
    std::remove(kStockWorkingCopy);
    clearPublished();
    clearPublishing();
    if (!in.ConsumeBool()) return;
    put(kGoodsWorkingCopy, tree.goods);
    put(kStockWorkingCopy, tree.stock);
    markPublished();
}

// keyedWhole - the file exists, its key table builds, and it holds the slots its header counts
template <class M, class I>
bool keyedWhole(const char* path) {
    struct stat st;
    if (stat(path, &st) != 0) return false;
    try {
        M m(path);
        if (m.CreateKVT() != 0) return false;
        return static_cast<long long>(st.st_size) == 16 + m.numitems() * static_cast<long long>(sizeof(I));
    } catch (const char*) {
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Tree tree;
    FuzzedDataProvider in(data, size);
    layKeyed<zamowieniehdr, zamowienieitem>(kOrders, TID_ZAMOWIENIE, in);
    layKeyed<elemzamhdr, elemzamitem>(kLines, TID_ELEMZAM, in);
    layPendingKeys(in);
    layGoods(tree, in);
    std::remove("slave.log");
    std::remove("stan.log");
    std::remove("../error.log");
    fuzzEmptyServerLog();
    KVTable none;
    ZamReg.TakeOrderKeys(none, none);
    ZamReg.TakeLineKeys(none, none);
    const bool ordersWhole = keyedWhole<TtemplKVZamowienieMan, zamowienieitem>(kOrders);
    const bool linesWhole = keyedWhole<TtemplKVElemZamMan, elemzamitem>(kLines);

    std::string peer = in.ConsumeRemainingBytesAsString();
    if (peer.size() > kMaxPeer) peer.resize(kMaxPeer);
    const bool done = fuzzExchange(peer.data(), peer.size(), true, [] { veskgetzamExchange(); });

    const std::filesystem::path root = tree.dir.dir();
    // the shop's error log names an order file's header brought down to the file
    fuzzOnlyNames(root, {"update", "zamowienia", "baza", "error.log"});
    fuzzOnlyNames(root / "zamowienia", {"data.zam", "elem.zam"});
    fuzzOnlyNames(root / "baza", {"dafault.dat", "dafault.dam"});
    for (const char* lock : {LOCK_STAN, LOCK_ZAM, LOCK_ELZAM, LOCK_KL})
        if (std::filesystem::exists(root / lock) || std::filesystem::exists(root / "update" / lock))
            std::abort();
    if (ordersWhole && !keyedWhole<TtemplKVZamowienieMan, zamowienieitem>(kOrders)) std::abort();
    if (linesWhole && !keyedWhole<TtemplKVElemZamMan, elemzamitem>(kLines)) std::abort();
    fuzzGoodsWhole(kLiveGoods);
    // an exchange that went through has put its goods and stock copies live
    if (done)
        for (const auto& [live, work] :
             {std::pair{kLiveGoods, kGoodsWorkingCopy}, {kLiveStock, kStockWorkingCopy}})
            if (std::filesystem::exists(work) && fileBytes(live) != fileBytes(work)) std::abort();
    return 0;
}

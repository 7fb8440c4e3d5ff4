// shop_tables_fuzz - the shop's pages and checkout over the manager's tables
// changed record by record, and over raw settings records.
//
// A small live shop (tests/fuzz/fuzz_shop.h) is the starting point of every
// input. The input first makes a few changes as the manager makes them: in
// any of the nine tables a record rewritten in part or whole (its slot id
// kept or not), at a slot up to far past the end (the slots between are
// freed), a slot freed, or the header's own words rewritten (its id and slot
// count stay what the file holds); then any bytes over the shop-look and net
// records. The net record never names a mail server, so a mail that is due
// fails at once and nothing leaves the machine. Then it picks client 12's
// basket (none, or its bytes), the command (any letter of the dispatcher,
// followed by any word) and the posted body. The whole request runs through
// the form intake and the dispatcher. A crash, an overflow, a read outside a
// record or table, a request that ends without its page (or with another
// status than a refused form's -1 without one), or a lock file left behind is
// a finding. Every input starts from the same files; baskets new visits make
// and the month's order log are removed after it.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/binini.h"
#include "tables/model.h"
#include "shop/dispatcher.h"
#include "shop/log.h"
#include "tests/fuzz/fuzz_files.h"
#include "tests/fuzz/fuzz_request.h"
#include "tests/fuzz/fuzz_shop.h"
#include "tests/support/scratch_dir.h"

namespace {

// The farthest slot a change may name: far past every table's end, while
// the goods file stays a few hundred KB.
constexpr int kFarthestSlot = 120;
constexpr size_t kLookSize = 840;
constexpr size_t kNetSize = 580;

// Shop - the shop's working directory, entered once and removed at exit
struct Shop {
    Shop() {
        for (const char* d : {"baza", "temp", "zamowienia"})
            std::filesystem::create_directories(dir.dir() / d);
        if (chdir(dir.path().c_str()) != 0) std::abort();
    }
    ScratchDir dir{"velnora-shop-tables-fuzz"};
    const std::vector<FuzzTableFile> tables = fuzzShopTables();
};

// slotCount - the slots a table file holds after its header
size_t slotCount(const FuzzTableFile& f) { return (f.bytes.size() - f.table->hdrsize) / f.table->recsize; }

// setWord - an int32 word of the file's bytes
void setWord(std::string& bytes, size_t at, int32_t v) { std::memcpy(bytes.data() + at, &v, sizeof v); }

// changeTable - one change the manager could make to one table
void changeTable(FuzzTableFile& f, FuzzedDataProvider& in) {
    const TableEntry& t = *f.table;
    const size_t countAt = t.id == TID_TOWAR ? TableHeaderTrait<towarhdr>::kItemsnumOffset : 4;
    const int kind = in.ConsumeIntegralInRange(0, 2);
    if (kind == 2) {  // header words
        const size_t at = in.ConsumeIntegralInRange<size_t>(0, t.hdrsize - 1);
        const std::string b = in.ConsumeRandomLengthString(t.hdrsize - at);
        std::copy(b.begin(), b.end(), f.bytes.begin() + static_cast<std::ptrdiff_t>(at));
        setWord(f.bytes, 0, t.id);
        setWord(f.bytes, countAt, static_cast<int32_t>(slotCount(f)));
        return;
    }
    const size_t slot = in.ConsumeIntegralInRange<size_t>(0, kFarthestSlot);
    while (slotCount(f) <= slot) {  // the slots between are free
        std::string freed(t.recsize, '\0');
        setWord(freed, 0, fuzzshop::kFree);
        f.bytes += freed;
    }
    setWord(f.bytes, countAt, static_cast<int32_t>(slotCount(f)));
    const size_t base = t.hdrsize + slot * t.recsize;
    if (kind == 1) {  // freed
        setWord(f.bytes, base, fuzzshop::kFree);
        return;
    }
    const bool keepId = in.ConsumeBool();
    const size_t at = in.ConsumeIntegralInRange<size_t>(0, t.recsize - 1);
    const std::string b = in.ConsumeRandomLengthString(t.recsize - at);
    std::copy(b.begin(), b.end(), f.bytes.begin() + static_cast<std::ptrdiff_t>(base + at));
    if (keepId) setWord(f.bytes, base, static_cast<int32_t>(slot));
}

// changeRecord - bytes of the input over a settings record's image
void changeRecord(std::string& image, FuzzedDataProvider& in) {
    const int changes = in.ConsumeIntegralInRange(0, 3);
    for (int i = 0; i < changes; ++i) {
        const size_t at = in.ConsumeIntegralInRange<size_t>(0, image.size() - 1);
        const std::string b = in.ConsumeRandomLengthString(image.size() - at);
        std::copy(b.begin(), b.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
    }
}

// writeSettings - the look and net records: a plain shop, changed by the input
void writeSettings(FuzzedDataProvider& in) {
    std::string look(kLookSize, '\0');
    const int32_t ints[16] = {2, 5, 100, 100, 100, 100, 100, 100, 100, 100, 200, 10, 0x7f, 0, 0x1000, 1};
    std::memcpy(look.data(), ints, sizeof ints);
    std::memcpy(look.data() + sizeof ints, "zl", 2);
    changeRecord(look, in);
    fuzzWriteFile("vesk.ini", look.data(), look.size());
    std::string net(kNetSize, '\0');
    std::memcpy(net.data() + offsetof(netini, PATH), "/cgi-bin/", 9);
    std::memcpy(net.data() + offsetof(netini, URL), "/sklep/", 7);
    setWord(net, offsetof(netini, MAXTOWKOSZ), 100);
    changeRecord(net, in);
    // no mail server: a mail that is due fails before anything is sent
    std::memset(net.data() + offsetof(netini, MAILSERVER), 0, sizeof netini::MAILSERVER);
    fuzzWriteFile("net.ini", net.data(), net.size());
}

// writeBasket - client 12's basket: none, or the bytes the input chose
void writeBasket(FuzzedDataProvider& in) {
    std::remove("temp/12.tmp");
    if (!in.ConsumeBool()) return;
    const std::string bytes = in.ConsumeRandomLengthString(300);
    fuzzWriteFile("temp/12.tmp", bytes.data(), bytes.size());
}

// noLocks - no lock file of the shop is left
void noLocks() {
    for (const char* lock : {LOCK_STAN, LOCK_ZAM, LOCK_ELZAM, LOCK_KL})
        if (access(lock, F_OK) == 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Shop shop;
    FuzzedDataProvider in(data, size);
    std::vector<FuzzTableFile> tables = shop.tables;
    const int changes = in.ConsumeIntegralInRange(0, 6);
    for (int i = 0; i < changes; ++i)
        changeTable(tables[in.ConsumeIntegralInRange<size_t>(0, tables.size() - 1)], in);
    fuzzLayShopTables(".", tables);
    fuzzWriteFile("baza/lclient.dat", "1", 1);
    writeSettings(in);
    writeBasket(in);

    const auto letters = shopCommands();
    std::string command(1, letters[in.ConsumeIntegralInRange<size_t>(0, letters.size() - 1)].letter);
    command += in.ConsumeRandomLengthString(40);
    std::string body = in.ConsumeRemainingBytesAsString();
    fuzzPostShop(command.data(), body);
    noLocks();
    fuzzRemoveBaskets("12.tmp");
    char log[64];
    std::remove(LOG::makename(log));
    return 0;
}

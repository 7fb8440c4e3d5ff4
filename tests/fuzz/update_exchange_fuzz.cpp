// update_exchange_fuzz - the update exchange over a live shop on any bytes
// from the manager: the live tables copied to the working copies, the
// checksum answers, the five edit lists applied over the copied records, the
// club members' synchronisation, the pictures the edited records name and
// the firm folders they name, then the stock recount over the order lines,
// publishing and the cleanup of pictures no record names.
//
// A shop tree (the cgi directory with the update directory, the live tables,
// baskets and order files; the static pages with their picture folders
// beside it) is laid out once. Before each input the live tables, the order
// files and the picture tree are put back (a confirmed exchange replaced
// them), then the working copies are prepared and opened afresh, as the
// update server does once the manager is admitted. The input is what the
// manager sends after the handshake, written to one end of a socket pair
// (then closed for writing) and read at the other end as sockClient. Files
// are limited to a few megabytes. Fatal errors raised by the exchange are
// expected; a crash, a leak, a read outside a chunk, a lock file left, a file
// written outside the tree or a picture outside the picture folders, or a
// confirmed exchange whose live tables differ from its working copies is a
// finding.
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/clock.h"
#include "servers/globals.h"
#include "servers/texts.h"
#include "servers/veskreset/veskreset.h"
#include "tables/model.h"
#include "tests/fuzz/fuzz_exchange.h"
#include "tests/fuzz/fuzz_shop.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

static_assert(kUpdateBuild, "this target runs the update build of the exchange");

constexpr size_t kMaxInput = 32 * 1024;
constexpr rlim_t kMaxFile = 8 << 20;

// Shop - the tree, entered once and removed at exit
struct Shop {
    Shop() {
        for (const char* d : {"cgi/update/baza", "cgi/baza", "cgi/temp", "cgi/zamowienia", "html"})
            fs::create_directories(dir.dir() / d);
        if (chdir(dir.path("cgi/update").c_str()) != 0) std::abort();
        std::snprintf(HTML_PATH, sizeof HTML_PATH, "%s/", dir.path("html").c_str());
        useServerTexts(kVeskupTexts);
        SetClock(&clock);
        std::signal(SIGPIPE, SIG_IGN);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{kMaxFile, kMaxFile};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~Shop() { SetClock(nullptr); }

    ScratchDir dir{"velnora-update-fuzz"};
    StandingClock clock{946684800};
    const std::vector<FuzzTableFile> tables = fuzzShopTables();
};

// checkTree - nothing outside the tree's own places, no lock left; after a
// confirmed exchange every live table is its working copy
void checkTree(const Shop& shop, bool confirmed) {
    const fs::path root = shop.dir.dir();
    fuzzOnlyNames(root, {"cgi", "html"});
    fuzzOnlyNames(root / "cgi", {"update", "baza", "temp", "zamowienia"});
    fuzzOnlyNames(root / "html", {"gifs"});
    fuzzOnlyNames(root / "html/gifs", {"firmdat", "brdat", "reklama", "promocje"});
    for (const char* lock : {LOCK_STAN, LOCK_ZAM, LOCK_ELZAM, LOCK_KL})
        if (fs::exists(root / "cgi" / lock) || fs::exists(root / "cgi/update" / lock)) std::abort();
    if (!confirmed) return;
    for (const WorkingCopy& t : kTables)
        if (fileBytes(t.live) != fileBytes(t.work)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Shop shop;
    if (size > kMaxInput) size = kMaxInput;
    fuzzLayShopTables(shop.dir.dir() / "cgi", shop.tables);
    fuzzLayShopPictures(shop.dir.dir() / "html");
    fuzzEmptyServerLog();
    const bool closed = fuzzExchange(reinterpret_cast<const char*>(data), size, false, [] {
        prepareWorkingCopies();
        WorkingTables tables(HTML_PATH);
        resetExchange(tables);
    });
    checkTree(shop, closed);
    return 0;
}

// reset_exchange_fuzz - the reset exchange's receive paths on any bytes from
// the manager: the checksum answers, the five edit lists applied to the
// working copies, the club members' synchronisation, the picture bodies
// saved, then the stock recount, publishing and cleanup.
//
// A shop tree (the cgi directory with the update directory and its
// working-copy directory, the live tables' directory, baskets, order lines;
// the static pages beside it) is laid out once; before each input the
// working copies are prepared and opened afresh, as the server does once
// the manager is admitted. The input is what the manager
// sends after the handshake: it is written to one end of a socket pair (then
// closed for writing) and the exchange reads it from the other end as
// sockClient. Files are limited to a few megabytes (a record naming a far
// slot then fails to write instead of filling the disk). Fatal errors raised
// by the exchange are expected; a crash, a leak, a read outside a chunk, a
// live table left torn or a file written outside the tree is a finding.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/clock.h"
#include "servers/globals.h"
#include "servers/ioerror.h"
#include "transfer/slog.h"
#include "servers/veskreset/veskreset.h"
#include "tables/model.h"
#include "tests/fuzz/fuzz_socket.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxInput = 32 * 1024;
constexpr rlim_t kMaxFile = 8 << 20;

fs::path root;

// removeRoot - the tree goes when the fuzzer ends
void removeRoot() {
    std::error_code ec;
    fs::remove_all(root, ec);
}

// layOut - the directories of every run, once
void layOut() {
    char tmpl[] = "/tmp/velnora-reset-fuzz-XXXXXX";
    const char* dir = mkdtemp(tmpl);
    if (dir == nullptr) std::abort();
    root = dir;
    std::atexit(removeRoot);
    for (const char* d : {"cgi/update/baza", "cgi/baza", "cgi/temp", "cgi/zamowienia", "html/gifs"})
        fs::create_directories(root / d);
    if (chdir((root / "cgi/update").c_str()) != 0) std::abort();
    std::snprintf(HTML_PATH, sizeof HTML_PATH, "%s/html/", dir);
    useServerTexts(kVeskresetTexts);
    static StandingClock clock(946684800);
    SetClock(&clock);
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{kMaxFile, kMaxFile};
    setrlimit(RLIMIT_FSIZE, &limit);
}

// bytesOf - a whole file ("" when it cannot be read)
std::string bytesOf(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// checkTree - nothing outside the tree's own directories; after a confirmed
// exchange every live table is its working copy
void checkTree(bool confirmed) {
    for (const auto& e : fs::directory_iterator(root)) {
        const std::string name = e.path().filename();
        if (name != "cgi" && name != "html") std::abort();
    }
    for (const auto& e : fs::directory_iterator(root / "cgi")) {
        const std::string name = e.path().filename();
        if (name != "update" && name != "baza" && name != "temp" && name != "zamowienia") std::abort();
    }
    if (!confirmed) return;
    for (const WorkingCopy& t : kTables)
        if (bytesOf(t.live) != bytesOf(t.work)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = (layOut(), true);
    (void)once;
    if (size > kMaxInput) size = kMaxInput;
    FILE* log = slog();
    if (log != nullptr && ftruncate(fileno(log), 0) != 0) std::abort();
    bool closed = false;
    {
        PeerBytes link(reinterpret_cast<const char*>(data), size);
        if (!link.ok()) return 0;
        const int mine = link.takeMine();
        sockClient = mine;
        try {
            prepareWorkingCopies();
            WorkingTables tables(HTML_PATH);
            resetExchange(tables);
            closed = true;
        } catch (const IOError_Exception&) {
        } catch (const char*) {}
        sockClient = 0;
        if (!closed) ::close(mine);
    }
    checkTree(closed);
    return 0;
}

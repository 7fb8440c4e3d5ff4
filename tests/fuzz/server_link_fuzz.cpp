// server_link_fuzz - the servers' receive paths on any bytes from the peer.
//
// A shop's cgi directory with an update directory (the working directory)
// and a "passwd" holding the empty password, and beside it a page directory,
// are laid out once; before each input the password, the settings files and
// the pictures are put back, and the log is emptied. The first byte picks what runs: the handshake alone, the handshake
// followed by one of the three exchanges (settings in, settings out, password
// change), or one exchange alone. The rest is what the manager sends: it is
// written to one end of a socket pair (then closed for writing) and the server
// reads it from the other end as sockClient. A refused password raises here
// (the password server's texts are in force), a failed mail gives up at once
// (no mail server is named), and the version pause goes by on a standing
// clock. Fatal errors raised by the exchanges are expected; a crash, a leak,
// a read outside a chunk or a file written outside the page directory is a
// finding.
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/clock.h"
#include "servers/globals.h"
#include "servers/handshake.h"
#include "servers/ioerror.h"
#include "transfer/slog.h"
#include "servers/veskgetop/veskgetop.h"
#include "servers/veskop/veskop.h"
#include "servers/veskpass/veskpass.h"
#include "tests/fuzz/fuzz_socket.h"

namespace fs = std::filesystem;

namespace {

// Stay below the socket buffer so the whole input is written before reading.
constexpr size_t kMaxInput = 32 * 1024;

fs::path root;

// put - one small file
void put(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// removeRoot - the working directory goes when the fuzzer ends
void removeRoot() {
    std::error_code ec;
    fs::remove_all(root, ec);
}

// layOut - the directories of every run, once
void layOut() {
    char tmpl[] = "/tmp/velnora-server-fuzz-XXXXXX";
    const char* dir = mkdtemp(tmpl);
    if (dir == nullptr) std::abort();
    root = dir;
    std::atexit(removeRoot);
    fs::create_directories(root / "cgi" / "update");
    if (chdir((root / "cgi" / "update").c_str()) != 0) std::abort();
    std::snprintf(HTML_PATH, sizeof HTML_PATH, "%s/html/", dir);
    useServerTexts(kVeskpassTexts);
    static StandingClock clock(946684800);
    SetClock(&clock);
    std::signal(SIGPIPE, SIG_IGN);
}

// reset - the state an input of this mode starts from; only what the
// previous inputs may have changed is laid out again
void reset(unsigned exchange) {
    static bool first = true;
    if (first || exchange == 3) put("passwd", std::string(7, '\0'));
    if (first || exchange == 2) {
        for (const char* name : {"../net.ini", "../vesk.ini", "veskup.ini", "../up.htx"})
            put(name, "settings \x9c\xb6");
        fs::remove("../down.htx");
    }
    if (first || exchange == 1) {
        fs::remove_all(root / "html");
        fs::create_directories(root / "html" / "gifs");
    }
    first = false;
    FILE* log = slog();
    if (log != nullptr && ftruncate(fileno(log), 0) != 0) std::abort();
}

// exchangeOf - which exchange a mode runs: 0 none, 1 in, 2 out, 3 password
unsigned exchangeOf(unsigned mode) { return mode < 4 ? mode : mode - 3; }

// Run - one server's part on the connected socket; true when it closed sockClient
bool Run(unsigned mode) {
    const bool shake = mode < 4;
    const unsigned exchange = exchangeOf(mode);
    try {
        if (shake) handshake();
        switch (exchange) {
            case 1:
                veskopExchange();
                return true;
            case 2:
                veskgetopExchange();
                return true;
            case 3:
                veskpassExchange();
                return true;
            default:
                return false;
        }
    } catch (const IOError_Exception&) {
    } catch (const char*) {}
    return false;
}

// checkOutside - nothing but the known files beside the update directory,
// and nothing beside the shop's cgi directory but the page directory
void checkOutside() {
    for (const auto& e : fs::directory_iterator(root)) {
        const std::string name = e.path().filename();
        if (name != "cgi" && name != "html") std::abort();
    }
    for (const auto& e : fs::directory_iterator(root / "cgi")) {
        const std::string name = e.path().filename();
        if (name != "update" && name != "net.ini" && name != "vesk.ini" && name != "up.htx" &&
            name != "down.htx" && name != "head.htx")
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = (layOut(), true);
    (void)once;
    if (size < 1) return 0;
    const unsigned mode = data[0] % 7;
    reset(exchangeOf(mode));
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    size_t len = size - 1;
    if (len > kMaxInput) len = kMaxInput;

    PeerBytes link(bytes, len);
    if (!link.ok()) return 0;
    const int mine = link.takeMine();
    sockClient = mine;
    const bool closed = Run(mode);
    sockClient = 0;
    if (!closed) ::close(mine);
    checkOutside();
    return 0;
}

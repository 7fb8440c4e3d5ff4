// kvslave_fuzz.cpp - the slave's side of the keyed-record synchronisation
// fed any bytes from the peer.
//
// The first byte picks the run: 0 club members, 1 orders, 2 order lines, 3
// the order exchange's part (orders, then order lines on the same
// connection, then the order key registry), 4 the whole order exchange of
// nph-veskgetzam after the handshake (both files, the renumbering, the stock
// table into a goods working copy, the recount and the publishing into
// baza/ beside update/). Each input starts from the same small files in a
// scratch tree (update/ as the working directory beside zamowienia/); the
// rest of the input is what the peer sends, written to one end of a
// socketpair and closed for writing; the slave's answers are left unread (a
// send that finds the buffer full fails at once). Raised texts are expected;
// afterwards every file must still read whole (its own key table builds) and
// hold as many slots as its header counts, no order lock file may be left,
// and a published goods file must be a whole table. Any read past a block,
// leak or undefined behaviour is a finding.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/clock.h"
#include "servers/globals.h"
#include "transfer/publish.h"
#include "servers/veskgetzam/veskgetzam.h"
#include "servers/veskgetzam/veskgetzam_stock.h"
#include "tables/towardb.h"
#include "tests/fuzz/fuzz_exchange.h"
#include "tests/fuzz/fuzz_files.h"
#include "tests/fuzz/fuzz_socket.h"
#include "transfer/kvmanagers.h"
#include "transfer/templkvman.h"
#include "transfer/zambrigge.h"

namespace {

constexpr size_t kMaxInput = 32 * 1024;
constexpr char kClubFile[] = "dafault.dak";
constexpr char kOrders[] = "../zamowienia/data.zam";
constexpr char kLines[] = "../zamowienia/elem.zam";
constexpr char kLiveGoods[] = "../baza/dafault.dat";
using ClubMan = TemplKVManager<happyklhdr, happyklitem, TID_HAPPYKL>;

// Put - a fresh file of these bytes
void Put(const char* path, const std::string& bytes) { fuzzWriteFile(path, bytes.data(), bytes.size()); }

// Lay - a keyed file of header H and records I: the given {ID, stamp, reference}s
template <class H, class I>
void Lay(const char* path, int32_t id, const std::vector<std::vector<int32_t>>& recs) {
    H h{};
    h.id = id;
    h.itemsnum = static_cast<int32_t>(recs.size());
    h.SlaveVal = 5000;
    h.LastUsedID = 3;
    std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
    for (size_t i = 0; i < recs.size(); ++i) {
        I r;
        std::memset(static_cast<void*>(&r), 0, sizeof r);
        r.numid = static_cast<int32_t>(i);
        r.ID = recs[i][0];
        r.stamp = recs[i][1];
        if constexpr (requires { r.pei_order; }) r.pei_order = recs[i][2];
        bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
    }
    Put(path, bytes);
}

// LayGoods - a goods working copy of three slots, the middle one free, as a
// reset that went through leaves it (with the mark that it was published)
void LayGoods() {
    towarhdr h{};
    h.id = TID_TOWAR;
    h.itemsnum = 3;
    std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
    for (int32_t i = 0; i < 3; ++i) {
        towaritem g;
        std::memset(static_cast<void*>(&g), 0, sizeof g);
        g.numid = i == 1 ? -10000 : i;
        if (i != 1) g.pti_stan = 10 * (i + 1);
        bytes.append(reinterpret_cast<const char*>(&g), sizeof g);
    }
    Put(kGoodsWorkingCopy, bytes);
    markPublished();
}

// Whole - the file opens, every slot reads, and it holds the slots its header counts
template <class M, class I>
void Whole(const char* path) {
    M m(path);
    if (m.CreateKVT() != 0) std::abort();
    struct stat st;
    if (stat(path, &st) != 0) std::abort();
    if (static_cast<long long>(st.st_size) != 16 + m.numitems() * static_cast<long long>(sizeof(I)))
        std::abort();
}

// Tree - the scratch tree, entered on first use and removed at exit
struct Tree {
    Tree() {
        char tmpl[] = "/tmp/velnora-kvfuzz-XXXXXX";
        if (!mkdtemp(tmpl)) std::abort();
        root = tmpl;
        for (const char* dir : {"/update", "/update/baza", "/zamowienia", "/baza"})
            if (mkdir((root + dir).c_str(), 0755) != 0) std::abort();
        if (chdir((root + "/update").c_str()) != 0) std::abort();
        useServerTexts(kVeskgetzamTexts);
        SetClock(&clock);
        std::signal(SIGPIPE, SIG_IGN);
    }
    ~Tree() {
        SetClock(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::string root;
    StandingClock clock{9000};
};

// Slave - run the chosen slave(s) on the socket; raised texts end the run
void Slave(unsigned mode, unsigned sock) {
    try {
        if (mode == 0) {
            ClubMan m(kClubFile);
            m.BeSlave(sock);
        } else if (mode == 2) {
            TtemplKVElemZamMan m(kLines);
            m.BeSlave(sock);
        } else {
            {
                TtemplKVZamowienieMan m(kOrders);
                m.BeSlave(sock);
            }
            if (mode == 3) {
                {
                    TtemplKVElemZamMan m(kLines);
                    m.BeSlave(sock);
                }
                ZamReg.ChangeKeys();
            }
        }
    } catch (const char*) {}
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Tree tree;
    if (size < 1) return 0;
    const unsigned mode = data[0] % 5;
    size_t len = std::min(size - 1, kMaxInput);

    Lay<happyklhdr, happyklitem>(kClubFile, 30, {{1, 1000, 0}, {2, 6000, 0}, {-1, 6000, 0}});
    Lay<zamowieniehdr, zamowienieitem>(kOrders, 70, {{2, 1000, 0}, {-1, 6000, 0}, {-2, 6000, 0}});
    Lay<elemzamhdr, elemzamitem>(kLines, 80, {{3, 1000, 2}, {-5, 6000, -1}, {-4, 6000, -2}});
    std::remove("slave.log");
    std::remove("stan.log");
    std::remove(kLiveGoods);
    if (mode == 4) LayGoods();
    fuzzEmptyServerLog();
    KVTable none;
    ZamReg.TakeOrderKeys(none, none);
    ZamReg.TakeLineKeys(none, none);

    const char* peer = reinterpret_cast<const char*>(data + 1);
    // Nobody reads the slave's answers: once they fill the socket buffer, a
    // send fails at once (the run then ends with the send error) instead of
    // waiting for a reader. Receives never wait: all input is there, then EOF.
    if (mode == 4) {
        fuzzExchange(peer, len, true, [] { veskgetzamExchange(); });
        if (access("../zam.lck", F_OK) == 0 || access("../elzam.lck", F_OK) == 0) std::abort();
        fuzzGoodsWhole(kLiveGoods);
    } else {
        PeerBytes link(peer, len);
        if (!link.ok()) return 0;
        fcntl(link.mine(), F_SETFL, fcntl(link.mine(), F_GETFL) | O_NONBLOCK);
        Slave(mode, static_cast<unsigned>(link.mine()));
    }

    Whole<ClubMan, happyklitem>(kClubFile);
    Whole<TtemplKVZamowienieMan, zamowienieitem>(kOrders);
    Whole<TtemplKVElemZamMan, elemzamitem>(kLines);
    return 0;
}

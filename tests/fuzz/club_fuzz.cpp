// club_fuzz - the customer club's pages on any posted form: the login page,
// the login with its refusal, the member page's buttons, the password change,
// the sign-up pages and the sign-up processing.
//
// A small shop is laid out once in a private working directory, with club
// members whose logins and passwords fill their fields without a terminator,
// whose IDs are 0, negative or at the int32 limit, beside ordinary ones. The
// club file is put back before every input (a password change rewrites it).
// The shop's mail address is one the mail client refuses before it connects,
// so a sign-up never reaches the network. Each input picks the look numbers,
// the command and the posted body. A crash, an overflow, a request that ends
// without its page (or with status -1 after anything but a refused login),
// or a club lock file left behind is a finding. The baskets of new members
// and the monthly logs are removed after every input.
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "foundation/binini.h"
#include "tables/branzadb.h"
#include "tables/happykldb.h"
#include "tables/model.h"
#include "shop/log.h"
#include "tests/fuzz/fuzz_files.h"
#include "tests/fuzz/fuzz_request.h"
#include "tests/support/scratch_dir.h"

namespace {

// clubFile - the club file's bytes as laid out, put back before each input.
std::string& clubFile() {
    static std::string bytes;
    return bytes;
}

// layOut - the shop of every run, written once through the table classes.
void layOut() {
    static ScratchDir dir("velnora-club-fuzz");  // removed at exit
    if (chdir(dir.path().c_str()) != 0) std::abort();
    for (const char* d : {"baza", "temp"})
        if (mkdir(d, 0755) != 0) std::abort();
    fuzzWriteFile("baza/lclient.dat", "1", 1);
    {
        BRANZADB groups(FILE_BRANZA, "");
        branzaitem g{};
        g.numid = 2;
        std::snprintf(g.name, sizeof g.name, "Grupa");
        groups.write(&g, 2);
    }
    {
        HAPPYKLDB members(FILE_HAPPYKL, "");
        const int32_t ids[] = {1, 0, -5, 2147483647, 7, 8};
        for (int i = 0; i < 6; ++i) {
            happyklitem m{};
            m.numid = i;
            m.ID = ids[i];
            m.stamp = i == 3 ? 2147483647 : i;
            if (i % 2 == 0) {
                std::snprintf(m.phi_login, sizeof m.phi_login, "m%d", i);
                std::snprintf(m.phi_password, sizeof m.phi_password, "p%d", i);
            } else {
                std::memset(m.phi_login, 'L', sizeof m.phi_login);  // no terminator
                std::memset(m.phi_password, 'P', sizeof m.phi_password);
            }
            std::memset(m.phi_nip, '9', sizeof m.phi_nip);
            members.write(&m, i);
        }
    }
    clubFile() = fileBytes(FILE_HAPPYKL);
}

// writeSettings - the look record with the numbers the input chose; a net
// record whose shop address the mail client refuses before connecting.
void writeSettings(FuzzedDataProvider& in) {
    veskini look{};
    look.L_KOLUMN_BRANZ = 1;
    look.WRILE = in.ConsumeIntegralInRange<int32_t>(-1, 3);
    look.KWANT = 1;
    look.FLAG = in.ConsumeIntegral<int32_t>();
    look.FLAG_CENA = in.ConsumeIntegralInRange<int32_t>(-1, 3);
    look.FLAG_HTML = in.ConsumeIntegral<int32_t>();
    fuzzWriteFile("vesk.ini", &look, sizeof look);
    netini net{};
    std::snprintf(net.PMAILTO, sizeof net.PMAILTO, "sklep<x>");
    std::snprintf(net.MAILSERVER, sizeof net.MAILSERVER, "127.0.0.1");
    fuzzWriteFile("net.ini", &net, sizeof net);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (layOut(), true);
    (void)ready;
    FuzzedDataProvider in(data, size);
    writeSettings(in);
    fuzzWriteFile(FILE_HAPPYKL, clubFile().data(), clubFile().size());
    static const char kCommands[] = {'a', 'j', 'K', 'C', 'l', 'k', 'r', 'o', 'z', 'e'};
    char command[] = {kCommands[in.ConsumeIntegralInRange<size_t>(0, sizeof kCommands - 1)], 0};
    std::string body = in.ConsumeRemainingBytesAsString();
    if (const std::optional<FuzzOutcome> r = fuzzPostShopPage(command, body)) {
        const bool page = r->written > 0;
        // a refused login ends with -1 after its page; -1 without a page is an
        // unreadable form; everything else ends with 0 and a page
        const bool fine = (r->status == 0 && page) || (r->status == -1 && !page) ||
                          (r->status == -1 && page && command[0] == 'j');
        if (!fine) std::abort();
    }
    if (access("kl.lck", F_OK) == 0) std::abort();
    fuzzRemoveBaskets("");
    char log[32];
    std::remove(LOG::makename(log));
    return 0;
}

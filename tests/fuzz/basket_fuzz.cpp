// basket_fuzz - the goods card, adding to the basket, the basket page, its
// buttons, the order forms and a new client on any posted form and any
// basket file.
//
// A small catalogue is laid out once in a private working directory: goods
// whose payment digits fill their field, whose transport costs and prices
// sit at the int32 limits, on request or not; a header with surcharge rates,
// discount thresholds and card names at their limits; a stock table; club
// members with tax numbers of every kind. Each input picks the look numbers
// the pages branch on (FLAG, FLAG_CENA, FLAG_HTML, KWANT), the basket limit,
// the command, the bytes of client 12's basket (or none), and the rest is the
// posted body. The request runs through the form intake and the dispatcher;
// a crash, an overflow, a read outside a record or table, or a request that
// ends without its page is a finding. Baskets a new client leaves are removed
// again so every input starts from the same directory.
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tables/branzadb.h"
#include "tables/firmdb.h"
#include "tables/happykldb.h"
#include "tables/model.h"
#include "tables/standb.h"
#include "tables/towardb.h"
#include "cgi/cgic.h"
#include "tests/fuzz/fuzz_files.h"
#include "tests/fuzz/fuzz_request.h"
#include "tests/support/scratch_dir.h"

namespace {

// layOut - the catalogue of every run, written once through the table classes.
void layOut() {
    static ScratchDir dir("velnora-basket-fuzz");  // removed at exit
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
        TOWARDB goods(FILE_TOWAR, "");
        towarhdr h{};
        h.id = TID_TOWAR;
        for (int k = 0; k < 5; ++k) {
            std::memset(h.pth_rodzpl_names[k], 'p', sizeof h.pth_rodzpl_names[k]);  // no terminator
            std::memset(h.pth_rodztr_names[k], 't', sizeof h.pth_rodztr_names[k]);
            h.pth_rodztr_rates[k] = k % 2 ? 2147483647 : -2147483647 - 1;
            h.pth_rabat.prog[k] = 1000 * k;
            h.pth_rabat.rabat[k] = k == 4 ? 2147483647 : 100 * k;
        }
        for (auto& name : h.pth_cardnames) std::memset(name, 'c', sizeof name);
        goods.writeheader(&h);
        const char* digits[] = {"01234567", "4444", "", "9x31"};
        for (int i = 0; i < 12; ++i) {
            towaritem t{};
            t.numid = i;
            std::snprintf(t.name, sizeof t.name, "Towar %d", i);
            std::memset(t.pti_info, 'x', sizeof t.pti_info);
            std::memcpy(t.pti_rodzpl, digits[i % 4],
                        std::strlen(digits[i % 4]) < 8 ? std::strlen(digits[i % 4]) + 1 : 8);
            for (int k = 0; k < 5; ++k) t.pti_rodztr[k] = (i + k) % 3 == 0 ? -500 : 2147483647 - k;
            t.pti_branza = 2;
            t.pti_price = i % 2 ? 2147483647 : i * 125;
            t.pti_price2 = -2147483647 - 1 + i;
            t.pti_vat = i % 3 == 0 ? 2147483647 : 2200;
            t.pti_rabatklub = i % 4 == 0 ? 10000 : 2147483647;
            t.pti_imfirm = i % 5 == 0 ? 1 : 99;
            t.pti_flags = i % 5 == 0 ? 1 : 0;
            t.pti_stan = i % 2 ? 10 : -3;
            if (i == 7) {
                std::memset(t.pti_linktopage, 'l', sizeof t.pti_linktopage);
                std::memset(t.pti_mediafile, 'm', sizeof t.pti_mediafile);
                std::memset(t.pti_namegif, 'n', sizeof t.pti_namegif);
                std::memset(t.pti_giffilename, 'g', sizeof t.pti_giffilename);
            }
            goods.write(&t, i);
        }
    }
    {
        FIRMDB firms(FILE_FIRM, SHOP_DIR_FIRMDAT);
        firmitem f{};
        f.numid = 1;
        std::memset(f.pfi_phone, '7', sizeof f.pfi_phone);
        std::memset(f.pfi_email, 'e', sizeof f.pfi_email);
        firms.write(&f, 1);
    }
    {
        STANDB_L stock(FILE_STAN, false);
        for (int i = 0; i < 6; ++i) {
            stanitem s{i, i % 2 ? 3 : -2147483647 - 1};
            stock.write(&s, i);
        }
    }
    {
        HAPPYKLDB members(FILE_HAPPYKL, "");
        const char* nips[] = {"0", "", "123", "-4", "99999999999999", "abc"};
        for (int i = 0; i < 6; ++i) {
            happyklitem m{};
            m.numid = i;
            m.ID = i + 1;
            std::snprintf(m.phi_login, sizeof m.phi_login, "m%d", i);
            std::snprintf(m.phi_nip, sizeof m.phi_nip, "%s", nips[i]);
            members.write(&m, i);
        }
    }
}

// writeSettings - the look and net records with the numbers the input chose.
void writeSettings(FuzzedDataProvider& in) {
    int32_t ints[16] = {0};
    ints[0] = 1;                                              // L_KOLUMN_BRANZ
    ints[10] = in.ConsumeIntegral<int32_t>();                 // MAXLENGTHINFO
    ints[11] = in.ConsumeIntegralInRange<int32_t>(-2, 2000);  // KWANT
    ints[12] = in.ConsumeIntegral<int32_t>();                 // FLAG
    ints[13] = in.ConsumeIntegralInRange<int32_t>(-1, 3);     // FLAG_CENA
    ints[14] = in.ConsumeIntegral<int32_t>();                 // FLAG_HTML
    fuzzWriteLook(ints);
    unsigned char net[580] = {0};
    const int32_t max = in.ConsumeIntegral<int32_t>();  // MAXTOWKOSZ
    std::memcpy(net + 576, &max, sizeof max);
    fuzzWriteFile("net.ini", net, sizeof net);
}

// writeBasket - client 12's basket: none, or the bytes the input chose.
void writeBasket(FuzzedDataProvider& in) {
    std::remove("temp/12.tmp");
    if (!in.ConsumeBool()) return;
    const std::string bytes = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<size_t>(0, 300));
    fuzzWriteFile("temp/12.tmp", bytes.data(), bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (layOut(), true);
    (void)ready;
    FuzzedDataProvider in(data, size);
    writeSettings(in);
    writeBasket(in);
    static const char kCommands[] = {'0', '3', '4', '5', '6', '8', '9'};
    char command[] = {kCommands[in.ConsumeIntegralInRange<size_t>(0, sizeof kCommands - 1)], 0};
    std::string body = in.ConsumeRemainingBytesAsString();
    fuzzPostShop(command, body);
    fuzzRemoveBaskets("12.tmp");
    return 0;
}

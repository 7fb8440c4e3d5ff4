// order_fuzz - the order submission and the printable order forms on any
// posted form and any basket file.
//
// A shop is laid out once in a private working directory: goods of three
// firms (one with two order addresses, one whose record is free, one far
// past the firm table), a club member, stock for every goods. Each input
// picks FLAG_HTML and FLAG_CENA, the command ("p", "u", "f", "b", "q" or
// "c") and the whole basket file of client 12 (any bytes: a header that
// names no member, lines whose goods, kinds and quantities are anything),
// and the rest is the posted body. The order files and the month's log are
// removed before each run so that every run starts from the same tables.
// No mail server is named, so a mail that is due fails at once and the
// request ends in the I/O error page. A crash, an overflow, a read outside
// a record or a request that ends without its page is a finding.
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tables/firmdb.h"
#include "tables/happykldb.h"
#include "tables/model.h"
#include "tables/standb.h"
#include "tables/towardb.h"
#include "cgi/cgic.h"
#include "shop/log.h"
#include "tests/fuzz/fuzz_files.h"
#include "tests/fuzz/fuzz_request.h"
#include "tests/support/scratch_dir.h"

namespace {

// layOut - the shop of every run, written once through the table classes.
void layOut() {
    static ScratchDir dir("velnora-order-fuzz");  // removed at exit
    if (chdir(dir.path().c_str()) != 0) std::abort();
    for (const char* d : {"baza", "temp", "zamowienia"})
        if (mkdir(d, 0755) != 0) std::abort();
    {
        TOWARDB goods(FILE_TOWAR, "");
        towarhdr h{};
        goods.readheader(&h);
        std::memset(h.pth_rodztr_names, 't', sizeof h.pth_rodztr_names);  // no terminators
        std::snprintf(h.pth_rodzpl_names[4], sizeof h.pth_rodzpl_names[4], "Karta");
        for (int i = 0; i < 5; ++i) h.pth_rodztr_rates[i] = i % 2 ? 2147483647 : 1000;
        h.pth_rabat.prog[4] = 1;
        h.pth_rabat.rabat[4] = 10000;
        goods.writeheader(&h);
        const int32_t firms[] = {0, 1, 2, 3, 1000000};
        for (int i = 0; i < 5; ++i) {
            towaritem t{};
            t.numid = i;
            std::memset(t.name, 'n', sizeof t.name);  // a name without terminator
            t.pti_price = 2147483647 - i;
            t.pti_price2 = i * 37;
            t.pti_vat = i == 2 ? 2147483647 : 2200;
            t.pti_rabatklub = i == 3 ? -5000 : 1000;
            t.pti_imfirm = firms[i];
            for (int k = 0; k < 5; ++k) t.pti_rodztr[k] = k == 4 ? -1 : 500 * k;
            goods.write(&t, i);
        }
    }
    {
        FIRMDB firms(FILE_FIRM, SHOP_DIR_FIRMDAT);
        for (int i = 0; i < 3; ++i) {
            firmitem f{};
            f.numid = i == 2 ? -10000 : i;  // slot 2 is free
            std::memset(f.name, 'f', sizeof f.name);
            if (i == 1) {
                std::memset(f.pfi_email, 'e', sizeof f.pfi_email);
                std::snprintf(f.pfi_email2, sizeof f.pfi_email2, "b@x");
            }
            std::memset(f.pfi_fax, '9', sizeof f.pfi_fax);
            firms.write(&f, i);
        }
    }
    {
        HAPPYKLDB members(FILE_HAPPYKL, "");
        happyklitem m{};
        m.numid = 0;
        m.ID = 5;
        std::memset(m.phi_name, 'm', sizeof m.phi_name);
        std::memset(m.phi_address, 'a', sizeof m.phi_address);
        std::memset(m.phi_nip, '7', sizeof m.phi_nip);
        members.write(&m, 0);
    }
    {
        STANDB_L stock("./baza/dafault.dam", false);
        for (int i = 0; i < 5; ++i) {
            stanitem s{i, 100};
            stock.write(&s, i);
        }
    }
}

// writeLook - a shop-look record with FLAG_HTML and FLAG_CENA from the input.
void writeLook(FuzzedDataProvider& in) {
    int32_t ints[16] = {0};
    ints[11] = 10;                                         // KWANT
    ints[13] = in.ConsumeIntegralInRange<int32_t>(-1, 3);  // FLAG_CENA
    ints[14] = in.ConsumeIntegral<int32_t>();              // FLAG_HTML
    fuzzWriteLook(ints);
}

// writeBasket - client 12's basket file, its bytes from the input.
void writeBasket(FuzzedDataProvider& in) {
    const std::string bytes = in.ConsumeRandomLengthString(400);
    fuzzWriteFile("temp/12.tmp", bytes.data(), bytes.size());
}

// freshOrders - the order files and the month's log removed.
void freshOrders() {
    std::remove("zamowienia/data.zam");
    std::remove("zamowienia/elem.zam");
    char name[64];
    std::remove(LOG::makename(name));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (layOut(), true);
    (void)ready;
    FuzzedDataProvider in(data, size);
    writeLook(in);
    writeBasket(in);
    freshOrders();
    const char letters[] = {'p', 'u', 'f', 'b', 'q', 'c'};
    char command[] = {letters[in.ConsumeIntegralInRange<int>(0, 5)], '\0'};
    std::string body = in.ConsumeRemainingBytesAsString();
    // the printout answer to an unknown button is the header alone: a page too
    fuzzPostShop(command, body);
    return 0;
}

// catalogue_fuzz - the catalogue's pages on any posted form: group pages and
// goods lists, the search pages and search card, the promotion lists and the
// banner landings.
//
// A small catalogue is laid out once in a private working directory: a group
// tree (one group its own parent), goods in two groups (one on request), two
// firms, banners of both positions, promotions of every type on both sides
// of any moment, a client counter. Each input picks the shop-look numbers the
// pages divide and page by (KWANT, L_KOLUMN_BRANZ, WRILE, FLAG, FLAG_HTML,
// MAXLENGTHINFO), the command (a catalogue, search or promotion letter, or a
// banner word "d"/"g" followed by any bytes), a basket header, and the rest
// is the posted body: any button label, group, client, list position, search
// text, search state and banner state a hand-made request could send. The
// whole request runs through the form intake and the dispatcher; a crash, an
// overflow, a read outside a record or a request that ends without its page
// is a finding. Baskets that new visits made are removed after each input.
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
#include "tables/model.h"
#include "tables/promdb.h"
#include "tables/reklamadb.h"
#include "tables/towardb.h"
#include "cgi/cgic.h"
#include "tests/fuzz/fuzz_files.h"
#include "tests/fuzz/fuzz_request.h"
#include "tests/support/scratch_dir.h"

namespace {

// layOut - the catalogue of every run, written once through the table classes.
void layOut() {
    static ScratchDir dir("velnora-catalogue-fuzz");  // removed at exit
    if (chdir(dir.path().c_str()) != 0) std::abort();
    for (const char* d : {"baza", "temp"})
        if (mkdir(d, 0755) != 0) std::abort();
    {
        BRANZADB groups(FILE_BRANZA, "");
        const int32_t parents[] = {0, 6, 2, 2, 4, 7};
        const int32_t orders[] = {3, 1, 3, 3, 0, 1};
        for (int i = 0; i < 6; ++i) {
            branzaitem g{};
            g.numid = 2 + i;
            std::snprintf(g.name, sizeof g.name, "Grupa %d", i);
            std::snprintf(g.name2, sizeof g.name2, "Group %d", i);
            if (i == 3) std::memset(g.pgi_gif, 'g', sizeof g.pgi_gif);  // no terminator
            g.pgi_parent = parents[i];
            g.pgi_order = orders[i];
            groups.write(&g, 2 + i);
        }
    }
    {
        TOWARDB goods(FILE_TOWAR, "");
        for (int i = 0; i < 30; ++i) {
            towaritem t{};
            t.numid = i;
            std::snprintf(t.name, sizeof t.name, "Towar %d", i);
            std::memset(t.pti_info, 'x', sizeof t.pti_info);  // a description without terminator
            t.pti_branza = i % 3 == 0 ? 6 : 5;
            t.pti_price = 2147483647 - i;
            t.pti_price2 = i * 37;
            t.pti_vat = i % 2 == 0 ? 2200 : 2147483647;
            t.pti_imfirm = i % 4 == 0 ? 1 : 99;
            t.pti_flags = i % 5 == 0 ? 1 : 0;
            std::snprintf(t.pri_code, sizeof t.pri_code, "K%d", i);
            if (i == 7) std::memset(t.pri_code, 'k', sizeof t.pri_code);  // no terminator
            std::memset(t.pti_mediafile, 'm', i == 8 ? sizeof t.pti_mediafile : 4);
            goods.write(&t, i);
        }
        towarhdr h{};
        h.pth_promnum = 4;
        for (int k = 0; k < 4; ++k) {
            std::memset(h.pth_promtitle[k], 'T', sizeof h.pth_promtitle[k]);  // no terminator
            if (k % 2 == 0) std::memset(h.pth_promgif[k], 'p', sizeof h.pth_promgif[k]);
        }
        goods.writeheader(&h);
    }
    {
        PROMDB promotions(FILE_PROM, "");
        for (int i = 0; i < 12; ++i) {
            promitem p{};
            p.numid = i;
            p.ppi_towar = i == 11 ? 5000 : i * 2;  // one names a slot past the goods
            p.ppi_type = i % 5;                    // type 4 belongs to no list
            p.ppi_expiry = i % 2 == 0 ? INT32_MAX : INT32_MIN;
            promotions.write(&p, i);
        }
    }
    fuzzWriteFile("baza/lclient.dat", "7", 1);
    {
        FIRMDB firms(FILE_FIRM, SHOP_DIR_FIRMDAT);
        firmitem f{};
        f.numid = 1;
        std::memset(f.pfi_phone, '7', sizeof f.pfi_phone);
        firms.write(&f, 1);
    }
    {
        REKLAMADB ads(FILE_REKLAMA, SHOP_DIR_REKLAMA);
        const char kinds[] = {'s', 't', 'b', 'n', 'q'};
        for (int i = 0; i < 5; ++i) {
            reklamaitem r{};
            r.numid = i;
            r.pre_position = 1 + i % 2;
            r.pre_linkkind = kinds[i];
            r.pre_towar = i;
            r.pre_branza = 2 + i;
            std::memset(r.pre_url, 'u', sizeof r.pre_url);
            ads.write(&r, i);
        }
    }
}

// writeLook - a shop-look record with the numbers the input chose.
void writeLook(FuzzedDataProvider& in) {
    int32_t ints[16] = {0};
    ints[0] = in.ConsumeIntegralInRange<int32_t>(-2, 12);     // L_KOLUMN_BRANZ
    ints[1] = in.ConsumeIntegralInRange<int32_t>(-2, 40);     // WRILE
    ints[10] = in.ConsumeIntegral<int32_t>();                 // MAXLENGTHINFO
    ints[11] = in.ConsumeIntegralInRange<int32_t>(-2, 2000);  // KWANT
    ints[12] = in.ConsumeIntegral<int32_t>();                 // FLAG
    ints[14] = in.ConsumeIntegral<int32_t>();                 // FLAG_HTML
    fuzzWriteLook(ints);
}

// writeBasket - client 12's basket with a header the input chose, or none.
void writeBasket(FuzzedDataProvider& in) {
    const int kind = in.ConsumeIntegralInRange<int>(0, 2);
    std::remove("temp/12.tmp");
    if (kind == 0) return;
    const int32_t header = kind == 1 ? -9 : 3;
    fuzzWriteFile("temp/12.tmp", &header, sizeof header);
}

// The commands a request may carry besides the banner words.
constexpr char kLetters[] = {'1', '2', 's', 'x', 'h', 'i', 'M', 'N', 'T', 'W', 'm', 'n', 't', 'w'};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (layOut(), true);
    (void)ready;
    FuzzedDataProvider in(data, size);
    writeLook(in);
    writeBasket(in);
    std::string command;
    const int pick = in.ConsumeIntegralInRange<int>(0, sizeof kLetters + 1);
    if (pick < static_cast<int>(sizeof kLetters)) {
        command = std::string(1, kLetters[pick]);
    } else {
        command = pick == sizeof kLetters ? "d" : "g";
        command += in.ConsumeRandomLengthString(32);
        command = command.substr(0, std::strlen(command.c_str()));  // an argument ends at a zero
    }
    std::string body = in.ConsumeRemainingBytesAsString();
    fuzzPostShop(command.data(), body);
    fuzzRemoveBaskets("12.tmp");
    return 0;
}

// catalogue_fuzz - the group pages and goods lists on any posted form.
//
// A small catalogue is laid out once in a private working directory: a group
// tree, goods in two groups (one on request), two firms, banners of both
// positions. Each input picks the shop-look numbers the pages divide and
// page by (KWANT, L_KOLUMN_BRANZ, WRILE, FLAG, FLAG_HTML, MAXLENGTHINFO),
// the command ("1" or "2") and a basket header, and the rest is the posted
// body: any button label, group, client, list position and banner state a
// hand-made request could send. The whole request runs through the form
// intake and the dispatcher; a crash, an overflow, a read outside a record or
// a request that ends without its page is a finding.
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
#include "tables/reklamadb.h"
#include "tables/towardb.h"
#include "cgi/cgic.h"
#include "tests/fuzz/fuzz_request.h"

namespace {

// layOut - the catalogue of every run, written once through the table classes.
void layOut() {
  char tmpl[] = "/tmp/velnora-catalogue-fuzz-XXXXXX";
  const char* dir = mkdtemp(tmpl);
  if (dir == nullptr || chdir(dir) != 0) std::abort();
  for (const char* d : {"baza", "temp"})
    if (mkdir(d, 0755) != 0) std::abort();
  {
    BRANZADB groups(FILE_BRANZA, "");
    const int32_t parents[] = {0, 0, 2, 2, 4, 0};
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
      goods.write(&t, i);
    }
  }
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
  unsigned char look[840] = {0};
  int32_t ints[16] = {0};
  ints[0] = in.ConsumeIntegralInRange<int32_t>(-2, 12);     // L_KOLUMN_BRANZ
  ints[1] = in.ConsumeIntegralInRange<int32_t>(-2, 40);     // WRILE
  ints[10] = in.ConsumeIntegral<int32_t>();                 // MAXLENGTHINFO
  ints[11] = in.ConsumeIntegralInRange<int32_t>(-2, 2000);  // KWANT
  ints[12] = in.ConsumeIntegral<int32_t>();                 // FLAG
  ints[14] = in.ConsumeIntegral<int32_t>();                 // FLAG_HTML
  std::memcpy(look, ints, sizeof ints);
  FILE* f = std::fopen("vesk.ini", "wb");
  if (f == nullptr) std::abort();
  std::fwrite(look, 1, sizeof look, f);
  std::fclose(f);
}

// writeBasket - client 12's basket with a header the input chose, or none.
void writeBasket(FuzzedDataProvider& in) {
  const int kind = in.ConsumeIntegralInRange<int>(0, 2);
  std::remove("temp/12.tmp");
  if (kind == 0) return;
  FILE* f = std::fopen("temp/12.tmp", "wb");
  if (f == nullptr) std::abort();
  const int32_t header = kind == 1 ? -9 : 3;
  std::fwrite(&header, sizeof header, 1, f);
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (layOut(), true);
  (void)ready;
  FuzzedDataProvider in(data, size);
  writeLook(in);
  writeBasket(in);
  char command[] = "2";
  if (in.ConsumeBool()) command[0] = '1';
  std::string body = in.ConsumeRemainingBytesAsString();
  fuzzPostShop(command, body);
  return 0;
}

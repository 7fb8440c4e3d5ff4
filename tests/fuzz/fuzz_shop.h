// fuzz_shop.h - a small live shop as the manager leaves it, for the fuzz
// targets that start from one: the nine table files and the pictures their
// records name.
//
//   FuzzTableFile                 a table file: its catalogue row and bytes
//   fuzzShopTables()              the nine files, named relative to the cgi
//                                 directory (tables/model.h): firms with
//                                 picture folders and a freed slot, a group
//                                 tree, goods of two firms with pictures and
//                                 a promotion picture, a club member, a
//                                 banner, a promotion, stock, and an order
//                                 whose lines name two goods
//   kFuzzShopPictures             the pictures those records name, relative
//                                 to the static pages directory, and one that
//                                 no record names
//   fuzzLayShopTables(cgi)        the nine files written under cgi
//   fuzzLayShopPictures(html)     the picture tree under html laid anew
//
// The records are written from their layouts here, not through the table
// classes, so a fault of a class cannot shape its own fixture.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "tables/model.h"
#include "tests/fuzz/fuzz_files.h"

// FuzzTableFile - one table file of the shop
struct FuzzTableFile {
    const TableEntry* table;
    std::string bytes;
};

namespace fuzzshop {

// kFree - the id word of a freed slot
constexpr int32_t kFree = -10000;

// text - a record text field set from s, cut to fit with its terminator
template <size_t N>
void text(char (&field)[N], const char* s) {
    std::strncpy(field, s, N - 1);
}

// file - header then records, as one table file's bytes
template <class H, class I>
FuzzTableFile file(int id, const H& h, const std::vector<I>& items) {
    std::string b(reinterpret_cast<const char*>(&h), sizeof h);
    for (const I& i : items) b.append(reinterpret_cast<const char*>(&i), sizeof i);
    return {findTable(id), b};
}

// blank - a record of zero bytes
template <class I>
I blank() {
    I i;
    std::memset(static_cast<void*>(&i), 0, sizeof i);
    return i;
}

}  // namespace fuzzshop

// fuzzShopTables - the nine table files of the small shop
inline std::vector<FuzzTableFile> fuzzShopTables() {
    using namespace fuzzshop;
    std::vector<FuzzTableFile> files;

    std::vector<firmitem> firms(3, blank<firmitem>());
    for (int32_t i = 0; i < 3; ++i) {
        firms[i].numid = i == 2 ? kFree : i;
        text(firms[i].name, i == 0 ? "Firma A" : "Firma B");
        text(firms[i].pfi_dir, i == 0 ? "fa" : "fb");
        text(firms[i].pfi_email, "f@example.com");
        text(firms[i].pfi_fax, "22 123");
    }
    files.push_back(file(TID_FIRM, firmhdr{TID_FIRM, 3}, firms));

    std::vector<branzaitem> groups(2, blank<branzaitem>());
    for (int32_t i = 0; i < 2; ++i) {
        groups[i].numid = i;
        text(groups[i].name, i == 0 ? "Grupa" : "Podgrupa");
        groups[i].pgi_parent = i - 1;
        text(groups[i].pgi_gif, i == 0 ? "g0.gif" : "g1.gif");
    }
    files.push_back(file(TID_BRANZA, branzahdr{TID_BRANZA, 2, 0, 0, 2}, groups));

    towarhdr gh = blank<towarhdr>();
    gh.id = TID_TOWAR;
    gh.itemsnum = 3;
    text(gh.pth_rodzpl_names[0], "Gotowka");
    text(gh.pth_rodztr_names[0], "Poczta");
    gh.pth_rodztr_rates[0] = 1500;
    text(gh.pth_promgif[0], "p0.gif");
    text(gh.pth_promtitle[0], "Nowosci");
    std::vector<towaritem> goods(3, blank<towaritem>());
    for (int32_t i = 0; i < 3; ++i) {
        goods[i].numid = i;
        text(goods[i].name, i == 0 ? "Towar A" : "Towar B");
        text(goods[i].pri_code, "K1");
        goods[i].pti_price = 1000 + i;
        goods[i].pti_price2 = 900;
        goods[i].pti_branza = i % 2;
        goods[i].pti_imfirm = i % 2;
        goods[i].pti_vat = 2200;
        text(goods[i].pti_giffilename, i == 2 ? "t2.gif" : i == 0 ? "t0.gif" : "t1.gif");
        text(goods[i].pti_rodzpl, "0");
        goods[i].pti_stan = 5;
    }
    files.push_back(file(TID_TOWAR, gh, goods));

    happyklitem member = blank<happyklitem>();
    member.ID = 1;
    member.stamp = 1000;
    text(member.phi_login, "jan");
    text(member.phi_name, "Jan");
    text(member.phi_password, "x");
    text(member.phi_nip, "123-45");
    files.push_back(file(TID_HAPPYKL, happyklhdr{TID_HAPPYKL, 1, 5000, 3}, std::vector<happyklitem>{member}));

    reklamaitem banner = blank<reklamaitem>();
    text(banner.name, "Baner");
    text(banner.pre_gif, "r0.gif");
    banner.pre_linkkind = 't';
    files.push_back(file(TID_REKLAMA, reklamahdr{TID_REKLAMA, 1, 0, 0}, std::vector<reklamaitem>{banner}));

    files.push_back(file(TID_PROM, promhdr{TID_PROM, 1}, std::vector<promitem>{{0, 1, 0, 2000000000}}));
    files.push_back(file(TID_STAN, stanhdr{TID_STAN, 3}, std::vector<stanitem>{{0, 10}, {1, 2}, {2, -1}}));

    zamowienieitem order = blank<zamowienieitem>();
    order.ID = 2;
    order.stamp = 1000;
    text(order.pzi_name, "Klient");
    files.push_back(
        file(TID_ZAMOWIENIE, zamowieniehdr{TID_ZAMOWIENIE, 1, 5000, 3}, std::vector<zamowienieitem>{order}));
    std::vector<elemzamitem> lines(2, blank<elemzamitem>());
    for (int32_t i = 0; i < 2; ++i) {
        lines[i].numid = i;
        lines[i].ID = 3 + i;
        lines[i].stamp = 1000;
        lines[i].pei_order = 2;
        lines[i].pei_towar = i;
        lines[i].pei_qty = 3;
    }
    files.push_back(file(TID_ELEMZAM, elemzamhdr{TID_ELEMZAM, 2, 5000, 3}, lines));
    return files;
}

// the pictures the small shop's records name, and one no record names
inline constexpr const char* kFuzzShopPictures[] = {
    "gifs/firmdat/fa/t0.gif", "gifs/firmdat/fb/t1.gif", "gifs/brdat/g0.gif",
    "gifs/reklama/r0.gif",    "gifs/promocje/p0.gif",   "gifs/brdat/stary.gif",
};

// fuzzLayShopTables - the nine files written under the cgi directory cgi
inline void fuzzLayShopTables(const std::filesystem::path& cgi, const std::vector<FuzzTableFile>& files) {
    for (const FuzzTableFile& f : files)
        fuzzWriteFile((cgi / f.table->shopfile).c_str(), f.bytes.data(), f.bytes.size());
}

// fuzzLayShopPictures - the picture tree under html removed and laid anew
inline void fuzzLayShopPictures(const std::filesystem::path& html) {
    std::error_code ec;
    std::filesystem::remove_all(html / "gifs", ec);
    for (const char* p : kFuzzShopPictures) {
        std::filesystem::create_directories((html / p).parent_path());
        fuzzWriteFile((html / p).c_str(), "GIF89a", 6);
    }
}

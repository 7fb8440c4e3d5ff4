// model_test.cpp - the record layouts against the Python packer, and the
// fixed records byte by byte.
//
// tests/pylib/layouts.py is written from the documented layouts apart from
// the C++ structs; the other tests build their table files with it. Here
// every field it knows must sit at the same offset with the same width in
// the struct of the same name, and every struct field must be known to it,
// so the two descriptions cannot drift apart. The fixed records are checked
// against literal bytes.
#include "tables/model.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// One struct member as the compiler lays it out: the struct's name, the member's name, its byte
// offset and its byte width. Each row is matched by name against one row printed by layouts.py.
struct CxxField {
    const char* type;
    const char* field;
    std::size_t offset;
    std::size_t width;
};

// Stringizing T and M makes the names read exactly as the member is spelled. sizeof(T::M) of an
// array member is the whole array, so a field of width 44 and count 10 must compare as 440.
#define F(T, M) \
    { #T, #M, offsetof(T, M), sizeof(T::M) }

// The nested rabat_info inside towarhdr is flattened into two rows, pth_rabat_prog and
// pth_rabat_rabat. Each offset is the outer member's offset plus the inner field's, so the nested
// struct compares as two flat fields under those names.
const CxxField kCxxFields[] = {
    F(towarhdr, id),
    F(towarhdr, pth_checksum1),
    F(towarhdr, pth_checksum2),
    F(towarhdr, itemsnum),
    {"towarhdr", "pth_rabat_prog", offsetof(towarhdr, pth_rabat) + offsetof(rabat_info, prog),
     sizeof(rabat_info::prog)},
    {"towarhdr", "pth_rabat_rabat", offsetof(towarhdr, pth_rabat) + offsetof(rabat_info, rabat),
     sizeof(rabat_info::rabat)},
    F(towarhdr, pth_cardnames),
    F(towarhdr, pth_rodzpl_names),
    F(towarhdr, pth_rodztr_names),
    F(towarhdr, pth_rodzpl_names2),
    F(towarhdr, pth_rodztr_names2),
    F(towarhdr, pth_rodztr_rates),
    F(towarhdr, pth_reserved),
    F(towarhdr, pth_promtitle),
    F(towarhdr, pth_promtitle2),
    F(towarhdr, pth_promgif),
    F(towarhdr, pth_prombutton),
    F(towarhdr, pth_promgif2),
    F(towarhdr, pth_prombutton2),
    F(towarhdr, pth_promnum),

    F(towaritem, numid),
    F(towaritem, name),
    F(towaritem, name2),
    F(towaritem, pri_code),
    F(towaritem, pti_price),
    F(towaritem, pti_price2),
    F(towaritem, pti_branza),
    F(towaritem, pti_imnum),
    F(towaritem, pti_imfirm),
    F(towaritem, pti_vat),
    F(towaritem, pti_rabatklub),
    F(towaritem, pti_info),
    F(towaritem, pti_info2),
    F(towaritem, pti_giffilename),
    F(towaritem, pti_namegif),
    F(towaritem, pti_namegif2),
    F(towaritem, pti_text1),
    F(towaritem, pti_text1_2),
    F(towaritem, pti_text2),
    F(towaritem, pti_text2_2),
    F(towaritem, pti_linktopage),
    F(towaritem, pti_mediafile),
    F(towaritem, pti_rodzpl),
    F(towaritem, pti_rodztr),
    F(towaritem, pti_flags),
    F(towaritem, pti_stan),

    F(branzahdr, id),
    F(branzahdr, itemsnum),
    F(branzahdr, pgh_checksum1),
    F(branzahdr, pgh_checksum2),
    F(branzahdr, pgh_groupsnum),
    F(branzaitem, numid),
    F(branzaitem, name),
    F(branzaitem, name2),
    F(branzaitem, pgi_order),
    F(branzaitem, pgi_parent),
    F(branzaitem, pgi_gif),
    F(branzaitem, pgi_gif2),

    F(firmhdr, id),
    F(firmhdr, itemsnum),
    F(firmitem, numid),
    F(firmitem, name),
    F(firmitem, pfi_name2),
    F(firmitem, pfi_reserved),
    F(firmitem, pfi_email),
    F(firmitem, pfi_email2),
    F(firmitem, pfi_phone),
    F(firmitem, pfi_fax),
    F(firmitem, pfi_dir),

    F(reklamahdr, id),
    F(reklamahdr, itemsnum),
    F(reklamahdr, prh_ratio),
    F(reklamahdr, prh_reserved),
    F(reklamaitem, numid),
    F(reklamaitem, name),
    F(reklamaitem, pre_url),
    F(reklamaitem, pre_alt),
    F(reklamaitem, pre_towar),
    F(reklamaitem, pre_gif),
    F(reklamaitem, pre_position),
    F(reklamaitem, pre_branza),
    F(reklamaitem, pre_linkkind),
    F(reklamaitem, pre_padding),

    F(promhdr, id),
    F(promhdr, itemsnum),
    F(promitem, numid),
    F(promitem, ppi_towar),
    F(promitem, ppi_type),
    F(promitem, ppi_expiry),
    F(stanhdr, id),
    F(stanhdr, itemsnum),
    F(stanitem, numid),
    F(stanitem, psi_stan),

    F(happyklhdr, id),
    F(happyklhdr, itemsnum),
    F(happyklhdr, SlaveVal),
    F(happyklhdr, LastUsedID),
    F(zamowieniehdr, id),
    F(zamowieniehdr, itemsnum),
    F(zamowieniehdr, SlaveVal),
    F(zamowieniehdr, LastUsedID),
    F(elemzamhdr, id),
    F(elemzamhdr, itemsnum),
    F(elemzamhdr, SlaveVal),
    F(elemzamhdr, LastUsedID),

    F(happyklitem, numid),
    F(happyklitem, stamp),
    F(happyklitem, ID),
    F(happyklitem, phi_login),
    F(happyklitem, phi_name),
    F(happyklitem, phi_password),
    F(happyklitem, phi_phone),
    F(happyklitem, phi_nip),
    F(happyklitem, phi_address),

    F(zamowienieitem, numid),
    F(zamowienieitem, ID),
    F(zamowienieitem, stamp),
    F(zamowienieitem, pzi_nrlen),
    F(zamowienieitem, pzi_kind),
    F(zamowienieitem, pzi_date),
    F(zamowienieitem, pzi_rabat),
    F(zamowienieitem, pzi_rabatklub),
    F(zamowienieitem, pzi_netto),
    F(zamowienieitem, pzi_vat),
    F(zamowienieitem, pzi_transport),
    F(zamowienieitem, pzi_total),
    F(zamowienieitem, pzi_firm),
    F(zamowienieitem, pzi_member),
    F(zamowienieitem, pzi_name),
    F(zamowienieitem, pzi_address),
    F(zamowienieitem, pzi_phone),
    F(zamowienieitem, pzi_email),
    F(zamowienieitem, pzi_nip),
    F(zamowienieitem, pzi_card),

    F(elemzamitem, numid),
    F(elemzamitem, ID),
    F(elemzamitem, stamp),
    F(elemzamitem, pei_order),
    F(elemzamitem, pei_towar),
    F(elemzamitem, pei_qty),
    F(elemzamitem, pei_rodzpl),
    F(elemzamitem, pei_rodztr),
};
#undef F

// Whole-struct sizes are checked against the "-" rows. The map's size is also the number of types
// layouts.py must list, so a type missing on either side fails the count at the end.
const std::map<std::string, std::size_t> kCxxSizes = {
    {"towarhdr", sizeof(towarhdr)},
    {"towaritem", sizeof(towaritem)},
    {"branzahdr", sizeof(branzahdr)},
    {"branzaitem", sizeof(branzaitem)},
    {"firmhdr", sizeof(firmhdr)},
    {"firmitem", sizeof(firmitem)},
    {"reklamahdr", sizeof(reklamahdr)},
    {"reklamaitem", sizeof(reklamaitem)},
    {"promhdr", sizeof(promhdr)},
    {"promitem", sizeof(promitem)},
    {"stanhdr", sizeof(stanhdr)},
    {"stanitem", sizeof(stanitem)},
    {"happyklhdr", sizeof(happyklhdr)},
    {"happyklitem", sizeof(happyklitem)},
    {"zamowieniehdr", sizeof(zamowieniehdr)},
    {"zamowienieitem", sizeof(zamowienieitem)},
    {"elemzamhdr", sizeof(elemzamhdr)},
    {"elemzamitem", sizeof(elemzamitem)},
};

// runPython - the output of a Python snippet run with tests/pylib on its path
std::string runPython(const std::string& code) {
    // VELNORA_SOURCE_DIR is pasted as an adjacent string literal. The snippet goes inside shell
    // double quotes, so it must not contain a double quote; the one used here has only single
    // quotes and newlines.
    std::string cmd = "/usr/bin/python3 -c \"import sys; sys.path.insert(0, '" VELNORA_SOURCE_DIR
                      "/tests/pylib'); " +
                      code + "\"";
    // Stays empty if popen fails. The parse loop then reads nothing, and the test fails on the
    // type count, 0 against 18.
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    // Chunks are appended raw until fread returns 0, so output longer than the buffer is kept
    // whole.
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // pclose gives the child's exit status. A nonzero status, such as a failed import, is reported
    // with the command, but whatever was printed is still returned and parsed.
    int rc = pclose(p);
    EXPECT_EQ(rc, 0) << cmd;
    return out;
}

TEST(Model, LayoutsOfPythonPackerAgreeWithStructs) {
    // Each layout prints a header row "name - 0 size", then one row per field whose last number is
    // width times count. This matches how F measures array members.
    std::string out = runPython(
        "import layouts as L\n"
        "for t in L.LAYOUTS.values():\n"
        "    print(t.name, '-', 0, t.size)\n"
        "    for f in t.fields: print(t.name, f.name, f.offset, f.width * f.count)\n");
    // Holds the (type, field) pairs that layouts.py printed, for the reverse check after the loop.
    std::set<std::tuple<std::string, std::string>> seen;
    std::size_t types = 0;
    char type[64], field[64];
    std::size_t offset, width;
    const char* p = out.c_str();
    int used = 0;
    // %n stores how many characters the row took, so p moves past it. The loop ends when fewer
    // than four values convert, at the end of output or on a row of another shape. %63s keeps each
    // name within its 64-byte buffer.
    while (std::sscanf(p, "%63s %63s %zu %zu%n", type, field, &offset, &width, &used) == 4) {
        p += used;
        // A field of "-" marks a header row, whose last number is the struct size, not a member
        // width.
        if (std::strcmp(field, "-") == 0) {
            ++types;
            auto it = kCxxSizes.find(type);
            ASSERT_NE(it, kCxxSizes.end()) << type;
            EXPECT_EQ(it->second, width) << type;
            continue;
        }
        const CxxField* found = nullptr;
        for (const CxxField& f : kCxxFields)
            if (std::strcmp(f.type, type) == 0 && std::strcmp(f.field, field) == 0) found = &f;
        // ASSERT stops the test at the first field the structs lack, so later mismatches are not
        // reported in that run.
        ASSERT_NE(found, nullptr) << type << "." << field << " has no struct member";
        EXPECT_EQ(found->offset, offset) << type << "." << field;
        EXPECT_EQ(found->width, width) << type << "." << field;
        seen.insert({type, field});
    }
    EXPECT_EQ(types, kCxxSizes.size());
    // Reverse direction: any struct member listed in kCxxFields but never printed by layouts.py
    // fails here.
    for (const CxxField& f : kCxxFields)
        EXPECT_TRUE(seen.count({f.type, f.field})) << f.type << "." << f.field << " unknown to layouts.py";
}

// bytesOf - the bytes of a record
template <class T>
std::vector<unsigned char> bytesOf(const T& r) {
    // The record's bytes are copied as they sit in memory, so padding between members is compared
    // too.
    std::vector<unsigned char> v(sizeof r);
    std::memcpy(v.data(), &r, sizeof r);
    return v;
}

// expectRecord - every byte 0 except the int32 words and texts listed
void expectRecord(const std::vector<unsigned char>& got, std::size_t size,
                  std::vector<std::pair<std::size_t, int32_t>> words,
                  std::vector<std::pair<std::size_t, std::string>> texts) {
    // Starts from all zero bytes. Words are written little-endian: -666 is 0xFFFFFD66, giving
    // bytes 66 FD FF FF. Texts are copied without a terminator, and the zero fill supplies it.
    std::vector<unsigned char> want(size, 0);
    for (auto& [at, v] : words) {
        uint32_t u = static_cast<uint32_t>(v);
        for (int k = 0; k < 4; ++k) want[at + k] = static_cast<unsigned char>(u >> (8 * k));
    }
    for (auto& [at, s] : texts) std::memcpy(want.data() + at, s.data(), s.size());
    EXPECT_EQ(got, want);
}

TEST(Model, FixedRecordsByteForByte) {
    // A 644-byte firm record: numid -666 and the failure text at offset 4, every other byte zero.
    expectRecord(bytesOf(__firma_blad), 644, {{0, -666}}, {{4, "blad podczas odczytu firmy"}});
    expectRecord(bytesOf(__firma_recznie), 644, {{0, 0}},
                 {{4,
                   "wpisane r\xEA"
                   "cznie"}});
    expectRecord(bytesOf(__reklama_blad), 532, {{0, -666}}, {});
    // Listing ID 0 at offset 8 adds nothing to the zero fill. It states that ID sits between stamp
    // at 4 and phi_login at 12.
    expectRecord(bytesOf(__nomoreklients), 416, {{0, -666}, {4, -666}, {8, 0}}, {{12, "no more klients"}});
}

// Each table id must lead to its catalogue entry with the expected header and record sizes, shop
// file, picture directory and lock file.
TEST(Model, CatalogueFindsEveryTable) {
    struct Row {
        int id;
        std::size_t hdr, rec;
        const char* file;
        const char* pictures;  // "" for none
        const char* lock;      // "" for none
    } rows[] = {
        {10, 3200, 2372, "baza/dafault.dat", "gifs/firmdat/", ""},
        {20, 20, 300, "baza/dafault.dag", "gifs/brdat/", ""},
        {30, 16, 416, "baza/dafault.dak", "", "kl.lck"},
        {40, 8, 644, "baza/dafault.daf", "gifs/firmdat/", ""},
        {50, 16, 532, "baza/dafault.dar", "gifs/reklama/", ""},
        {70, 16, 1696, "./zamowienia/data.zam", "", "zam.lck"},
        {80, 16, 32, "./zamowienia/elem.zam", "", "elzam.lck"},
        {170, 8, 8, "./baza/dafault.dam", "", "stan.lck"},
        {2500, 8, 16, "baza/dafault.dan", "gifs/promocje/", ""},
    };
    for (const Row& r : rows) {
        // ASSERT stops at the first id with no entry, since the following lines would dereference
        // null.
        const TableEntry* e = findTable(r.id);
        ASSERT_NE(e, nullptr) << r.id;
        EXPECT_EQ(e->hdrsize, r.hdr) << r.id;
        EXPECT_EQ(e->recsize, r.rec) << r.id;
        EXPECT_STREQ(e->shopfile, r.file) << r.id;
        EXPECT_STREQ(e->picturedir ? e->picturedir : "", r.pictures) << r.id;
        EXPECT_STREQ(e->lockfile ? e->lockfile : "", r.lock) << r.id;
    }
    // No table has id 60, and findTable reports that as null.
    EXPECT_EQ(findTable(60), nullptr);
    // The server paths are the shop's "./zamowienia/..." paths with ".." in place of the leading
    // ".".
    EXPECT_STREQ(SERVER_FILE_ZAMOWIENIE, "../zamowienia/data.zam");
    EXPECT_STREQ(SERVER_FILE_ELEMZAM, "../zamowienia/elem.zam");
}

}  // namespace

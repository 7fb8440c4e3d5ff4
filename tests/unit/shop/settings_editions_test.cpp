// settings_editions_test - loading the shop settings in both editions, from
// records built byte by byte at their documented offsets.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/edition.h"
#include "shop/settings.h"
#include "tests/support/scratch_test.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// Copies the text's bytes without a terminating zero, so a field ends only where the zero-filled
// record already has one; the caller keeps at plus the text's size inside b.
void put(Bytes& b, size_t at, const std::string& text) { std::memcpy(&b[at], text.data(), text.size()); }
// Stores v little-endian, low byte first, shifting it as unsigned so negatives work too: 1000
// becomes E8 03 00 00 and -3 becomes FD FF FF FF.
void put32(Bytes& b, size_t at, int32_t v) {
    for (int i = 0; i < 4; i++) b[at + i] = static_cast<unsigned char>(static_cast<uint32_t>(v) >> (8 * i));
}

// Builds a 580-byte net record with the path at 0, the URL at 128, the index page at 256, the mail
// server at 320, the owner's address at 448 and an int32 at 576 that becomes MAXTOWKOSZ.
Bytes netRecord(const std::string& path) {
    Bytes b(580, 0);
    put(b, 0, path);
    put(b, 128, "http://shop.example/velnora/");
    put(b, 256, "index.html");
    put(b, 320, "mail.example");
    put(b, 448, "owner@shop.example");
    put32(b, 576, 1000);
    return b;
}

// Builds an 840-byte look record: sixteen int32s at 0 to 63, the currency at 64, seven captions at
// 79 and seven more at 359 (40 bytes apart), and 25 colours at 639 (8 bytes apart).
Bytes lookRecord() {
    Bytes b(840, 0);
    // Giving int i the value 100 + i lets a test tell whether every int came from its own offset.
    for (int i = 0; i < 16; i++) put32(b, 4 * i, 100 + i);  // L_KOLUMN_BRANZ .. HTABLE
    put(b, 64, "z\xB3 \x8C");                               // "zł Ś" in Windows-1250
    for (int i = 0; i < 7; i++) {
        put(b, 79 + 40 * i, "Kol" + std::to_string(i) + " \x9C");   // "ś"
        put(b, 359 + 40 * i, "Col" + std::to_string(i) + " \xA5");  // "Ą"
    }
    // The colours run from "#C0L10" to "#C0L34", six bytes each, so each is followed by a zero
    // inside its 8-byte field.
    for (int i = 0; i < 25; i++) put(b, 639 + 8 * i, "#C0L" + std::to_string(10 + i));
    return b;
}

class SettingsTest : public ScratchTest {
  protected:
    static void write(const char* name, const Bytes& b) {
        std::ofstream f(name, std::ios::binary);
        f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    // A fresh ShopSettingsFiles is built on every call, but the results land in globals that
    // outlive it, so a test that loads twice sees what the second load left.
    static void load() {
        ShopSettingsFiles files;
        loadSettings(files);
    }
    WorkDir cwd_{dir.string()};
};

// The program name of the edition this build is, which PATH ends with; other() gives the other
// edition's name, which PATH1 ends with.
const char* own() { return velnora::kEnglish ? "veske.exe" : "vesk.exe"; }
const char* other() { return velnora::kEnglish ? "vesk.exe" : "veske.exe"; }

TEST_F(SettingsTest, NetRecordAndProgramUrls) {
    write("net.ini", netRecord("/cgi-bin/shop/"));
    load();
    EXPECT_EQ(PATH, std::string("/cgi-bin/shop/") + own());
    EXPECT_EQ(PATH1, std::string("/cgi-bin/shop/") + other());
    EXPECT_EQ(URL, "http://shop.example/velnora/");
    EXPECT_EQ(SKLEPINDEX, "index.html");
    EXPECT_EQ(MAILSERVER, "mail.example");
    EXPECT_EQ(PMAILTO, "owner@shop.example");
    EXPECT_EQ(FMAILTO, PMAILTO);
    EXPECT_EQ(KMAILTO, PMAILTO);
    EXPECT_EQ(MAXTOWKOSZ, 1000);
}

TEST_F(SettingsTest, NetRecordOfOddSizes) {
    struct Case {
        size_t size;
        bool read;
    };
    // Sizes 0 and 579 fall short of the 580-byte record and must not be read; 580 fits exactly and
    // 600, padded with 0x41 bytes, is still read.
    for (Case c : {Case{0, false}, Case{579, false}, Case{580, true}, Case{600, true}}) {
        Bytes b = netRecord("/cgi-bin/shop/");
        b.resize(c.size, 0x41);
        write("net.ini", b);
        // A full record first, so that a failed read must clear what it left.
        write("vesk.ini", lookRecord());
        load();
        EXPECT_EQ(URL, c.read ? "http://shop.example/velnora/" : "") << c.size;
        // Even when the record is not read, PATH is still the program name, now with no path
        // before it.
        EXPECT_EQ(PATH, std::string(c.read ? "/cgi-bin/shop/" : "") + own()) << c.size;
        EXPECT_EQ(MAXTOWKOSZ, c.read ? 1000 : 0) << c.size;
    }
    // With no net file at all, the same empty values and bare program names are expected.
    fs::remove("net.ini");
    load();
    EXPECT_EQ(PATH, own());
    EXPECT_EQ(PATH1, other());
    EXPECT_EQ(PMAILTO, "");
}

TEST_F(SettingsTest, PathFillingItsWholeFieldStaysWhole) {
    Bytes b = netRecord("");
    // 128 'p' bytes fill the path field up to the URL at 128 without leaving a zero byte.
    std::string path(128, 'p');  // no terminator within the field
    put(b, 0, path);
    write("net.ini", b);
    load();
    // The path is cut inside its field; the program name always follows whole.
    EXPECT_GE(PATH.size(), 127u + std::strlen(own()));
    EXPECT_EQ(PATH.substr(PATH.size() - std::strlen(own())), own());
    EXPECT_EQ(URL, "http://shop.example/velnora/");
}

// The sixteen ints are checked in record order, the i-th one taken from offset 4 times i.
TEST_F(SettingsTest, LookRecordInRecordOrder) {
    write("vesk.ini", lookRecord());
    load();
    const int* ints[] = {&L_KOLUMN_BRANZ, &WRILE,     &WRSZER,    &WRWYS,   &BRSZER,        &BRWYS,
                         &TOWSZER,        &TOWWYS,    &TOWNSZER,  &TOWNWYS, &MAXLENGTHINFO, &KWANT,
                         &FLAG,           &FLAG_CENA, &FLAG_HTML, &HTABLE};
    for (int i = 0; i < 16; i++) EXPECT_EQ(*ints[i], 100 + i) << i;
    const std::string* colours[] = {
        &CINFO,       &CBACKINFO,       &CNAME,          &CBACKNAME,        &CKOD,
        &CBACKKOD,    &CHURT,           &CBACKHURT,      &CDETAL,           &CBACKDETAL,
        &CHURTBRUTTO, &CBACKHURTBRUTTO, &CDETALBRUTTO,   &CBACKDETALBRUTTO, &CTABLE,
        &CBACKT,      &CFONTT,          &CHEADER,        &CFONTHEADER,      &CBRANZA,
        &CBACKBRANZA, &CHEADERWIN,      &CFONTHEADERWIN, &CBACKWIN,         &CFONTWIN};
    for (int i = 0; i < 25; i++) EXPECT_EQ(*colours[i], "#C0L" + std::to_string(10 + i)) << i;
    EXPECT_EQ(CFONTWIN, "#C0L34");  // offset 831
}

// The currency and the captions are converted for the pages: NAMES takes the Col or the Kol
// captions by edition, while NAMES1 keeps the Col captions exactly as stored.
TEST_F(SettingsTest, CurrencyAndCaptionsReachThePagesAsIso) {
    write("vesk.ini", lookRecord());
    load();
    EXPECT_EQ(WALUTA, "z\xB3 \xA6");
    for (int i = 0; i < 7; i++) {
        if (velnora::kEnglish)
            EXPECT_EQ(NAMES[i], "Col" + std::to_string(i) + " \xA1") << i;
        else
            EXPECT_EQ(NAMES[i], "Kol" + std::to_string(i) + " \xB6") << i;
        EXPECT_EQ(NAMES1[i], "Col" + std::to_string(i) + " \xA5") << i;  // kept as stored
    }
}

// The columns int sits at offset 0 and the goods per page at offset 44 (the twelfth int); zero and
// negative values are raised to 1, and values from 1 up stay as stored.
TEST_F(SettingsTest, ColumnsAndGoodsPerPageNeverBelowOne) {
    struct Case {
        int32_t columns, perPage;
        int wantColumns, wantPerPage;
    };
    for (Case c : {Case{0, 0, 1, 1}, Case{-3, -7, 1, 1}, Case{1, 1, 1, 1}, Case{4, 20, 4, 20}}) {
        Bytes b = lookRecord();
        put32(b, 0, c.columns);
        put32(b, 44, c.perPage);
        write("vesk.ini", b);
        load();
        EXPECT_EQ(L_KOLUMN_BRANZ, c.wantColumns) << c.columns;
        EXPECT_EQ(KWANT, c.wantPerPage) << c.perPage;
    }
    // With no look file at all, the columns still come out as 1, while the other ints are 0 and
    // the texts are empty.
    fs::remove("vesk.ini");
    load();
    EXPECT_EQ(L_KOLUMN_BRANZ, 1);
    EXPECT_EQ(WRILE, 0);
    EXPECT_EQ(FLAG_HTML, 0);
    EXPECT_EQ(WALUTA, "");
    EXPECT_EQ(CTABLE, "");
}

}  // namespace

// binini_test - the settings records read from and written to byte-built files.
//
// Fixtures are laid out from literal offsets (never from the structs under
// test), so a wrong offset in the code cannot pass on both sides.
#include "foundation/binini.h"
#include "tests/support/scratch_test.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// Bytes - a record image built by hand at literal offsets.
struct Bytes {
    std::string data;
    // The default fill is zero, so every byte that is not set later reads as a text terminator or
    // as a zero integer.
    explicit Bytes(size_t size, char fill = '\0') : data(size, fill) {}
    Bytes& text(size_t at, const std::string& s) {
        // Only the characters of s are written, with no terminator, so texts rely on the zero fill
        // behind them; a text that is as wide as its field therefore has no terminator at all.
        data.replace(at, s.size(), s);
        return *this;
    }
    Bytes& int32(size_t at, int32_t v) {
        auto u = static_cast<uint32_t>(v);
        // Little-endian, with byte i holding bits 8i to 8i+7: 1000 = 0x3E8 is stored as E8 03 00
        // 00, and -5 is stored as FB FF FF FF.
        for (int i = 0; i < 4; ++i) data[at + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
        return *this;
    }
};

class BininiTest : public ScratchTest {
  protected:
    std::string put(const std::string& name, const std::string& bytes) {
        std::string path = (dir / name).string();
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before the path is handed to BININI.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        // Reads every byte, embedded zeros included, so the comparisons cover whole record images.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

// Net record destinations, pre-filled so that "untouched" can be seen.
struct NetOut {
    char PATH[128] = "keep";
    char URL[128] = "keep";
    char SKLEPINDEX[64] = "keep";
    char MAILSERVER[128] = "keep";
    char PMAILTO[128] = "keep";
    int MAXTOWKOSZ = 77;
    // Five texts and one int select the net record. The tests expect 1 when it is read and -1
    // otherwise, with the destinations left as they were.
    int read(BININI& b) { return b.readAll(PATH, URL, SKLEPINDEX, MAILSERVER, PMAILTO, &MAXTOWKOSZ); }
};

// Shop-look record destinations.
struct LookOut {
    int ints[16];
    char WALUTA[15];
    char NAMES[7][40];
    char NAMES1[7][40];
    char colours[25][8];
    int read(BININI& b) {
        // Each row c[i] is passed as its own 8-byte destination, 25 in all, in record order.
        char(*c)[8] = colours;
        // Destination order follows the record: 16 ints, then WALUTA, NAMES, NAMES1 and the 25
        // colours.
        return b.readAll(&ints[0], &ints[1], &ints[2], &ints[3], &ints[4], &ints[5], &ints[6], &ints[7],
                         &ints[8], &ints[9], &ints[10], &ints[11], &ints[12], &ints[13], &ints[14], &ints[15],
                         WALUTA, NAMES, NAMES1, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9],
                         c[10], c[11], c[12], c[13], c[14], c[15], c[16], c[17], c[18], c[19], c[20], c[21],
                         c[22], c[23], c[24]);
    }
};

std::string netFixture() {
    // Net layout: PATH 0–127, URL 128–255, SKLEPINDEX 256–319, MAILSERVER 320–447, PMAILTO
    // 448–575, and MAXTOWKOSZ as 4 bytes at 576, which ends the record at 580.
    return Bytes(580)
        .text(0, "/cgi-bin/shop/")
        .text(128, "http://www.example.pl/shop/")
        .text(256, "index.html")
        .text(320, "mail.example.pl")
        .text(448, "owner@example.pl")
        .int32(576, 1000)
        .data;
}

TEST_F(BininiTest, NetRecordFieldsComeFromTheirOffsets) {
    BININI b(put("net.ini", netFixture()).c_str(), "rb");
    ASSERT_TRUE(b.fileIsOpen());
    NetOut out;
    ASSERT_EQ(out.read(b), 1);
    EXPECT_STREQ(out.PATH, "/cgi-bin/shop/");
    EXPECT_STREQ(out.URL, "http://www.example.pl/shop/");
    EXPECT_STREQ(out.SKLEPINDEX, "index.html");
    EXPECT_STREQ(out.MAILSERVER, "mail.example.pl");
    EXPECT_STREQ(out.PMAILTO, "owner@example.pl");
    EXPECT_EQ(out.MAXTOWKOSZ, 1000);
}

TEST_F(BininiTest, NetRecordLengthDecidesWhetherItIsRead) {
    struct Case {
        size_t length;
        int result;
    } cases[] = {{0, -1}, {1, -1}, {579, -1}, {580, 1}, {600, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::string bytes = netFixture();
        // For lengths 0, 1 and 579 this truncates. For 600 it appends 20 'Z' bytes after the
        // record.
        bytes.resize(c.length, 'Z');  // a longer file carries junk after the record
        BININI b(put("net.ini", bytes).c_str(), "rb");
        NetOut out;
        ASSERT_EQ(out.read(b), c.result);
        if (c.result == 1) {
            EXPECT_STREQ(out.PATH, "/cgi-bin/shop/");
            EXPECT_EQ(out.MAXTOWKOSZ, 1000);
        } else {
            EXPECT_STREQ(out.PATH, "keep");
            EXPECT_STREQ(out.PMAILTO, "keep");
            EXPECT_EQ(out.MAXTOWKOSZ, 77);
        }
    }
}

TEST_F(BininiTest, MissingFileReadsNothing) {
    BININI b((dir / "absent.ini").c_str(), "rb");
    EXPECT_FALSE(b.fileIsOpen());
    NetOut out;
    EXPECT_EQ(out.read(b), -1);
    EXPECT_STREQ(out.URL, "keep");
    EXPECT_EQ(out.MAXTOWKOSZ, 77);
    // Four texts select the upload record, which also fails on a file that is not open.
    char a[128] = "keep", m[128] = "keep", ip[64] = "keep", h[256] = "keep";
    EXPECT_EQ(b.readAll(a, m, ip, h), -1);
    EXPECT_STREQ(h, "keep");
    LookOut look;
    look.ints[15] = 42;
    std::strcpy(look.colours[24], "keep");
    EXPECT_EQ(look.read(b), -1);
    EXPECT_EQ(look.ints[15], 42);
    EXPECT_STREQ(look.colours[24], "keep");
    EXPECT_EQ(b.writeNetAll(), -1);
    EXPECT_EQ(b.writeAllUp(), -1);
}

TEST_F(BininiTest, TextWithoutTerminatorStaysInsideItsField) {
    // Every byte of the net record non-zero: no text has a terminator.
    std::string bytes = Bytes(580, 'x').int32(576, -5).data;
    BININI b(put("net.ini", bytes).c_str(), "rb");
    NetOut out;
    ASSERT_EQ(out.read(b), 1);
    // 127 and 63 show that the last byte of each 128- and 64-byte field is turned into the
    // terminator, rather than the text running into the next field.
    EXPECT_EQ(std::string(out.PATH), std::string(127, 'x'));
    EXPECT_EQ(std::string(out.SKLEPINDEX), std::string(63, 'x'));
    EXPECT_EQ(std::string(out.PMAILTO), std::string(127, 'x'));
    EXPECT_EQ(out.MAXTOWKOSZ, -5);
}

TEST_F(BininiTest, LookRecordFieldsComeFromTheirOffsets) {
    Bytes look(840);
    // All 16 ints are written first; slots 14 and 15 (offsets 56 and 60) are then overwritten,
    // which is why only ints 0–13 are expected to be 100+i.
    for (int i = 0; i < 16; ++i) look.int32(4 * i, 100 + i);
    look.int32(56, 0x1FFF);  // FLAG_HTML
    look.int32(60, -2);      // HTABLE
    look.text(64, "z\xB3");  // Windows-1250 "zl" with the l-stroke
    for (int i = 0; i < 7; ++i) {
        // NAMES start at 79 = 64 + the 15-byte WALUTA; NAMES1 start at 359 = 79 + 7×40.
        look.text(79 + 40 * i, "kol" + std::to_string(i));
        look.text(359 + 40 * i, "col" + std::to_string(i));
    }
    // Colours start at 639 = 359 + 7×40. Each "#1000xx" is 7 characters, leaving its 8th byte
    // zero.
    for (int i = 0; i < 25; ++i) look.text(639 + 8 * i, "#" + std::to_string(100000 + i));
    // 639 + 25×8 = 839, so this byte lies past the last colour. The next test shows the record
    // still needs it to be present.
    look.data[839] = 'Q';  // the last byte is not read
    BININI b(put("vesk.ini", look.data).c_str(), "rb");
    LookOut out;
    ASSERT_EQ(out.read(b), 1);
    for (int i = 0; i < 14; ++i) EXPECT_EQ(out.ints[i], 100 + i) << i;
    EXPECT_EQ(out.ints[14], 0x1FFF);
    EXPECT_EQ(out.ints[15], -2);
    EXPECT_STREQ(out.WALUTA, "z\xB3");
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(std::string(out.NAMES[i]), "kol" + std::to_string(i));
        EXPECT_EQ(std::string(out.NAMES1[i]), "col" + std::to_string(i));
    }
    for (int i = 0; i < 25; ++i) EXPECT_EQ(std::string(out.colours[i]), "#" + std::to_string(100000 + i));
    EXPECT_STREQ(out.colours[24], "#100024");  // CFONTWIN from offset 831
}

TEST_F(BininiTest, LookRecordNeedsAllButNothingAfterIt) {
    struct Case {
        size_t length;
        int result;
    } cases[] = {{839, -1}, {840, 1}, {900, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        // The value at offset 0 and the text at offset 831 mark the first and last fields, so a
        // partial read would show in either one.
        std::string bytes = Bytes(840).int32(0, 3).text(831, "#ABCDEF").data;
        bytes.resize(c.length, '#');
        BININI b(put("vesk.ini", bytes).c_str(), "rb");
        LookOut out;
        out.ints[0] = 42;
        std::strcpy(out.colours[24], "keep");
        ASSERT_EQ(out.read(b), c.result);
        EXPECT_EQ(out.ints[0], c.result == 1 ? 3 : 42);
        EXPECT_STREQ(out.colours[24], c.result == 1 ? "#ABCDEF" : "keep");
    }
}

TEST_F(BininiTest, UploadRecordFieldsComeFromTheirOffsets) {
    // Upload layout: mail-to 0–127, server 128–255, IP 256–319, HTML path 320–575, for a total of
    // 576.
    std::string bytes = Bytes(576)
                            .text(0, "admin@example.pl")
                            .text(128, "smtp.example.pl")
                            .text(256, "127.0.0.1")
                            .text(320, "/var/www/html/")
                            .data;
    BININI b(put("veskup.ini", bytes).c_str(), "rb");
    char mailto[128], server[128], ip[64], html[256];
    ASSERT_EQ(b.readAll(mailto, server, ip, html), 1);
    EXPECT_STREQ(mailto, "admin@example.pl");
    EXPECT_STREQ(server, "smtp.example.pl");
    EXPECT_STREQ(ip, "127.0.0.1");
    EXPECT_STREQ(html, "/var/www/html/");

    BININI shortFile(put("short.ini", bytes.substr(0, 575)).c_str(), "rb");
    char keep[256] = "keep";
    // One buffer serves as all four destinations; because the read fails, "keep" is never
    // overwritten.
    EXPECT_EQ(shortFile.readAll(keep, keep, keep, keep), -1);
    EXPECT_STREQ(keep, "keep");
}

TEST_F(BininiTest, WrittenNetRecordHasItsExactBytes) {
    std::string path = (dir / "net.ini").string();
    {
        BININI b(path.c_str(), "wb");
        ASSERT_TRUE(b.fileIsOpen());
        b.setPath("/cgi-bin/shop/");
        b.setURL("http://www.example.pl/shop/");
        b.setIndex("index.html");
        b.setMailServer("mail.example.pl");
        b.setMailTo("owner@example.pl");
        b.setMaxTowKosz(1000);
        EXPECT_EQ(b.writeNetAll(), 1);
        // The second write leaves the same 580 bytes as one write, so each write starts again at
        // offset 0.
        EXPECT_EQ(b.writeNetAll(), 1);  // rewinds: still one record at offset 0
    }
    EXPECT_EQ(slurp(path), netFixture());
}

TEST_F(BininiTest, WrittenUploadRecordHasItsExactBytes) {
    std::string path = (dir / "veskup.ini").string();
    {
        BININI b(path.c_str(), "wb");
        b.setMailToUp("admin@example.pl");
        b.setMailServerUp("smtp.example.pl");
        // An IP different from the read fixture's, so the expected bytes come only from the
        // setter.
        b.setServerIP("10.0.0.1");
        b.setHtmlPath("/var/www/html/");
        EXPECT_EQ(b.writeAllUp(), 1);
        EXPECT_EQ(b.writeAllUp(), 1);
    }
    std::string expected = Bytes(576)
                               .text(0, "admin@example.pl")
                               .text(128, "smtp.example.pl")
                               .text(256, "10.0.0.1")
                               .text(320, "/var/www/html/")
                               .data;
    EXPECT_EQ(slurp(path), expected);
}

TEST_F(BininiTest, SettersCutTextsAndZeroFillBehindThem) {
    std::string path = (dir / "net.ini").string();
    {
        BININI b(path.c_str(), "wb");
        // 300 characters are cut to 127 plus a terminator.
        b.setPath(std::string(300, 'p').c_str());  // 128-byte field
        // A 64-character text in a 64-byte field keeps 63 characters.
        b.setIndex(std::string(64, 'i').c_str());  // exactly the width: one too many
        b.setURL("long-text-first");
        // The expected image has zeros after "short", so the setter clears the whole field, not
        // just the new characters.
        b.setURL("short");  // the longer text before must not show behind it
        EXPECT_EQ(b.writeNetAll(), 1);
    }
    std::string expected =
        Bytes(580).text(0, std::string(127, 'p')).text(128, "short").text(256, std::string(63, 'i')).data;
    EXPECT_EQ(slurp(path), expected);

    // And what was written reads back the same.
    BININI r(path.c_str(), "rb");
    NetOut out;
    ASSERT_EQ(out.read(r), 1);
    EXPECT_EQ(std::string(out.PATH), std::string(127, 'p'));
    EXPECT_STREQ(out.URL, "short");
    EXPECT_EQ(std::string(out.SKLEPINDEX), std::string(63, 'i'));
}

TEST_F(BininiTest, WriteOnReadOnlyStreamFails) {
    BININI b(put("net.ini", netFixture()).c_str(), "rb");
    // A stream opened "rb" refuses the write with -1, and the file keeps its bytes.
    EXPECT_EQ(b.writeNetAll(), -1);
    EXPECT_EQ(slurp((dir / "net.ini").string()), netFixture());
}

TEST_F(BininiTest, WriteToFullDeviceFails) {
    // Opening the device succeeds, but on Linux every write to it fails for lack of space, so both
    // record writes must report -1.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    BININI b("/dev/full", "wb");
    ASSERT_TRUE(b.fileIsOpen());
    EXPECT_EQ(b.writeNetAll(), -1);
    EXPECT_EQ(b.writeAllUp(), -1);
}

}  // namespace

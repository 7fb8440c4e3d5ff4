// iso_baza_editions_test.cpp - the converting readers in the edition this
// program is built for: the English edition first copies the listed
// second-language texts over their first-language twins within their widths;
// then both editions convert exactly the listed texts to ISO-8859-2.
//
// Each record is built byte by byte from the documented offsets with every
// text field holding a tag and the six letters that differ between the code
// pages; the expected record is the same bytes with the listed fields
// rewritten by hand, and the whole record is compared, so a field converted
// or copied that should not be fails as well as one left out.
#include "tables/edition/iso_baza.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/edition.h"
#include "tests/support/table_bytes.h"

namespace {

using tablebytes::Bytes;
using tablebytes::TableBytes;

// The letters Ś Ź ś ź Ą ą, and ł (the same in both), in each code page.
const std::string kWin = "\x8C\x8F\x9C\x9F\xA5\xB9\xB3";
const std::string kIso = "\xA6\xAC\xB6\xBC\xA1\xB1\xB3";

// Field - a text field: offset in the record and width
struct Field {
    std::size_t at, width;
};

// setField - the field holds exactly text, zero-padded to its width
void setField(Bytes& b, std::size_t base, Field f, const std::string& text) {
    ASSERT_LE(text.size(), f.width);
    std::memset(b.data() + base + f.at, 0, f.width);
    std::memcpy(b.data() + base + f.at, text.data(), text.size());
}

// putField - the field's text in a table image
void putField(TableBytes& t, std::size_t base, Field f, const std::string& text) {
    t.putText(base + f.at, text);
}

// bytesOf - the bytes of a record
template <class R>
Bytes bytesOf(const R& r) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&r);
    return Bytes(p, p + sizeof r);
}

// slice - len bytes of an image from offset at
Bytes slice(const Bytes& b, std::size_t at, std::size_t len) {
    return Bytes(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + len));
}

// goods record fields
const Field kName{4, 256}, kName2{260, 256}, kCode{516, 64}, kInfo{608, 256}, kInfo2{864, 256},
    kGif{1120, 192}, kNameGif{1312, 192}, kNameGif2{1504, 192}, kText1{1696, 80}, kText1_2{1776, 80},
    kText2{1856, 80}, kText2_2{1936, 80}, kLink{2016, 128}, kMedia{2144, 192};

struct Tagged {
    const char* tag;
    Field f;
};
const Tagged kGoodsTexts[] = {
    {"name", kName},   {"name2", kName2},     {"code", kCode},       {"info", kInfo},
    {"info2", kInfo2}, {"gif", kGif},         {"namegif", kNameGif}, {"namegif2", kNameGif2},
    {"text1", kText1}, {"text1_2", kText1_2}, {"text2", kText2},     {"text2_2", kText2_2},
    {"link", kLink},   {"media", kMedia},
};

class Goods : public ::testing::Test {
  protected:
    void SetUp() override {
        TableBytes t(3200, 2372, 10, 12);
        for (int slot : {0, 1}) {
            std::size_t at = t.live(slot);
            t.put32(at + 588, 4);
            for (const Tagged& x : kGoodsTexts) putField(t, at, x.f, x.tag + kWin);
        }
        // slot 1: the second-language name fills its field, no zero byte;
        // the second-language description is empty.
        putField(t, t.slot(1), kName2, std::string(256, 'N'));
        putField(t, t.slot(1), kInfo2, std::string(kInfo2.width, '\0'));
        image = t.image();
        t.save(path);
    }
    // expected - the prepared record of a slot, written by hand
    Bytes expected(int slot) {
        const std::size_t base = 3200 + 2372 * static_cast<std::size_t>(slot);
        Bytes b = slice(image, 0, image.size());
        if constexpr (velnora::kEnglish) {
            setField(b, base, kName, slot == 1 ? std::string(255, 'N') : "name2" + kIso);
            setField(b, base, kInfo, slot == 1 ? "" : "info2" + kIso);
            setField(b, base, kGif, "gif" + kIso);
            setField(b, base, kText1, "text1_2" + kIso);
            setField(b, base, kText2, "text2_2" + kIso);
            setField(b, base, kNameGif, "namegif2" + kWin);
        } else {
            setField(b, base, kName, "name" + kIso);
            setField(b, base, kInfo, "info" + kIso);
            setField(b, base, kGif, "gif" + kIso);
            setField(b, base, kText1, "text1" + kIso);
            setField(b, base, kText2, "text2" + kIso);
        }
        return slice(b, base, 2372);
    }
    ScratchDir dir;
    std::string path = dir.path("g.dat");
    Bytes image;
};

TEST_F(Goods, RecordsBySlotAndByGroup) {
    ISO_BAZA_TOWAR db(path.c_str());
    EXPECT_EQ(bytesOf(db.info_towar(0L)), expected(0));
    EXPECT_EQ(bytesOf(db.info_towar(1L)), expected(1));
    EXPECT_EQ(db.ile_towarow(4), 2);
    EXPECT_EQ(bytesOf(db.info_towar(4, 0)), expected(0));
    EXPECT_EQ(bytesOf(db.info_towar(4, 1)), expected(1));
    // The plain table still hands out the stored bytes.
    TOWARDB& plain = db;
    EXPECT_EQ(bytesOf(plain.info_towar(0L)), slice(image, 3200, 2372));
}

TEST_F(Goods, FailureRecordsPassThrough) {
    ISO_BAZA_TOWAR db(path.c_str());
    towaritem none = db.info_towar(4, 5);
    EXPECT_EQ(none.numid, -666);
    EXPECT_EQ(none.name[0], 0);
}

// goods header fields
constexpr std::size_t kCardNames = 56, kPlNames = 496, kTrNames = 716, kPlNames2 = 936, kTrNames2 = 1156,
                      kReserved = 1396, kTitle = 1436, kTitle2 = 1676, kPromGif = 1916, kButton = 2236,
                      kPromGif2 = 2556, kButton2 = 2876;

TEST(GoodsHeader, KindNamesAndPromotionTexts) {
    ScratchDir dir;
    TableBytes t(3200, 2372, 10, 12);
    Bytes b;
    auto fill = [&](std::size_t at, std::size_t width, int count, const std::string& tag) {
        for (int i = 0; i < count; ++i) t.putText(at + width * i, tag + std::to_string(i) + kWin);
    };
    fill(kCardNames, 44, 10, "card");
    fill(kPlNames, 44, 5, "pl");
    fill(kTrNames, 44, 5, "tr");
    fill(kPlNames2, 44, 5, "pl2_");
    fill(kTrNames2, 44, 5, "tr2_");
    t.putText(kReserved, std::string(40, '\x8C'));
    fill(kTitle, 60, 4, "title");
    fill(kTitle2, 60, 4, "title2_");
    fill(kPromGif, 80, 4, "gif");
    fill(kButton, 80, 4, "button");
    fill(kPromGif2, 80, 4, "gif2_");
    fill(kButton2, 80, 4, "button2_");
    t.putText(kButton2 + 80 * 3, std::string(79, 'b'));   // the longest name a field holds
    t.putText(kPromGif2 + 80 * 3, std::string(80, 'g'));  // no zero byte at all
    b = t.image();
    t.save(dir.path("g.dat"));

    Bytes want = b;
    auto set = [&](std::size_t at, std::size_t width, const std::string& text) {
        setField(want, 0, Field{at, width}, text);
    };
    if constexpr (velnora::kEnglish) {
        for (int i = 0; i < 5; ++i) {
            set(kPlNames + 44 * i, 44, "pl2_" + std::to_string(i) + kIso);
            set(kTrNames + 44 * i, 44, "tr2_" + std::to_string(i) + kIso);
        }
        for (int k = 0; k < 4; ++k) {
            set(kTitle + 60 * k, 60, "title2_" + std::to_string(k) + kIso);
            set(kButton + 80 * k, 80, k == 3 ? std::string(79, 'b') : "button2_" + std::to_string(k) + kWin);
            set(kPromGif + 80 * k, 80, k == 3 ? std::string(79, 'g') : "gif2_" + std::to_string(k) + kWin);
        }
    } else {
        for (int i = 0; i < 5; ++i) {
            set(kPlNames + 44 * i, 44, "pl" + std::to_string(i) + kIso);
            set(kTrNames + 44 * i, 44, "tr" + std::to_string(i) + kIso);
        }
        for (int k = 0; k < 4; ++k) set(kTitle + 60 * k, 60, "title" + std::to_string(k) + kIso);
    }
    ISO_BAZA_TOWAR db(dir.path("g.dat").c_str());
    EXPECT_EQ(bytesOf(db.info_header()), slice(want, 0, 3200));
}

// group record fields
const Field kGName{4, 64}, kGName2{68, 64}, kGGif{140, 80}, kGGif2{220, 80};

TEST(Groups, GroupRecordsAndFailureRecords) {
    ScratchDir dir;
    TableBytes t(20, 300, 20);
    for (int slot : {0, 1, 2}) {
        std::size_t at = t.live(slot);
        t.put32(at + 136, slot == 1 ? 1 : 0);
        putField(t, at, kGName, "name" + kWin);
        putField(t, at, kGName2, slot == 2 ? std::string(64, 'M') : "name2" + kWin);
        putField(t, at, kGGif, "gif" + kWin);
        putField(t, at, kGGif2, "gif2" + kWin);
    }
    const Bytes image = t.image();
    t.save(dir.path("g.dag"));

    auto want = [&](int slot) {
        const std::size_t base = 20 + 300 * static_cast<std::size_t>(slot);
        Bytes b = image;
        if constexpr (velnora::kEnglish) {
            setField(b, base, kGName, slot == 2 ? std::string(63, 'M') : "name2" + kIso);
            setField(b, base, kGGif, "gif2" + kWin);
        } else {
            setField(b, base, kGName, "name" + kIso);
        }
        return slice(b, base, 300);
    };
    ISO_BAZA_GROUP db(dir.path("g.dag").c_str());
    EXPECT_EQ(bytesOf(db.info_group(0L)), want(0));
    EXPECT_EQ(bytesOf(db.info_group(2L)), want(2));
    EXPECT_EQ(bytesOf(db.info_group(0, 0)), want(2));  // the first child of the top
    EXPECT_EQ(bytesOf(db.info_group(1, 0)), want(1));

    // A failure record is prepared like any other.
    branzaitem none = db.info_group(0, 1);
    EXPECT_EQ(none.numid, -666);
    branzaitem bad = db.info_group(5L);
    EXPECT_EQ(bad.numid, -666);
    if constexpr (velnora::kEnglish) {
        EXPECT_EQ(std::string(none.name), "");
    } else {
        EXPECT_EQ(std::string(none.name), "N/A Zapytanie spoza listy potomkow bran\xBFy.");
    }
    // The plain lookups stay unconverted.
    EXPECT_EQ(bytesOf(db.info_branza(0L)), slice(image, 20, 300));
}

// firm record fields
const Field kFName{4, 64}, kFName2{68, 64}, kFEmail{324, 64}, kFEmail2{388, 64}, kFPhone{452, 32},
    kFFax{484, 32}, kFDir{516, 128};

TEST(Firms, FirmRecords) {
    ScratchDir dir;
    WorkDir cwd(dir.path());
    TableBytes t(8, 644, 40);
    std::size_t at = t.live(0);
    for (const Field& f : {kFName, kFName2, kFEmail, kFEmail2, kFPhone, kFFax, kFDir})
        putField(t, at, f, "t" + kWin);
    t.putText(at + 132, std::string(192, '\xB9'));  // reserved range
    const Bytes image = t.image();
    t.save("f.daf");

    Bytes want = image;
    for (const Field& f : {kFName, kFName2, kFEmail, kFEmail2}) setField(want, 8, f, "t" + kIso);
    ISO_BAZA_FIRMA db("f.daf");
    EXPECT_EQ(bytesOf(db.firm(0L)), slice(want, 8, 644));
    EXPECT_EQ(std::string(db.Dir().AsDir()), "firmdat/");
    EXPECT_EQ(access("firmdat", F_OK), 0);

    firmitem bad = db.firm(3L);
    EXPECT_EQ(bad.numid, -666);
    EXPECT_EQ(std::string(bad.name), "blad podczas odczytu firmy");
}

}  // namespace

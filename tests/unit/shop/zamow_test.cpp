// The pieces of an order submission that need no process: the order's VAT
// rule, which is the basket's, the e-mail address check, and the customer's
// texts cut to the order record's fields (checked against the documented
// offsets and widths, with the bytes around each field).
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "tables/model.h"
#include "shop/koszyk_sumy.h"
#include "shop/zamow_dane.h"

namespace {

// goods - a goods record with a price, a VAT rate and a club discount rate.
towaritem goods(int32_t price, int32_t vat, int32_t club) {
    towaritem g{};
    g.pti_price = price;
    g.pti_vat = vat;
    g.pti_rabatklub = club;
    for (int k = 0; k < 5; ++k) g.pti_rodztr[k] = -1;
    return g;
}

// text - a LICZBA as the mails spell it
std::string text(LICZBA a) { return a.getValue(); }

TEST(OrderLine, VatIsTheQuantityTimesTheRoundedUnitVat) {
    const towarhdr h{};
    const LineValues z = lineValues(goods(1003, 2200, 0), h, 3, 0, false);
    EXPECT_EQ(text(z.unitVat), "2.21");
    EXPECT_EQ(text(z.vat), "6.63");
    EXPECT_EQ(text(z.net), "30.09");  // not the 6.62 that is the VAT of the line's net
}

TEST(OrderLine, ClubDiscountOnNetAndTheOrdersVat) {
    const towarhdr h{};
    const LineValues z = lineValues(goods(1003, 2200, 1000), h, 3, 0, true);
    EXPECT_EQ(text(z.club), "3.67");  // 10 % of 30.09 + 6.63
}

TEST(OrderAddress, OnePlainAddressOnly) {
    struct Case {
        const char* address;
        bool ok;
    } cases[] = {
        {"anna@k.test", true},        {"a.b-c_d+e@x.y", true}, {"a b@k.test", false},
        {"a\t@k.test", false},        {"a@k.test\r\n", false}, {"a@k.test\nRCPT TO:<x@y>", false},
        {"<a@k.test>", false},        {"a@k.test>", false},    {"a@k.test,b@k.test", false},
        {"a@k.test;b@k.test", false}, {"a\x7f@k.test", false}, {"\x01", false},
        {"\xB1@k.test", true},  // bytes above ASCII are the mail server's to judge
    };
    for (const Case& c : cases) EXPECT_EQ(adresPoprawny(c.address), c.ok) << c.address;
}

// Record offsets and widths as the order layout documents them.
constexpr size_t kName = 84, kAddress = 334, kPhone = 584, kEmail = 614, kNip = 678, kCard = 694, kEnd = 1696;

// bytesOf - a record's raw bytes
std::string bytesOf(const zamowienieitem& o) {
    return std::string(reinterpret_cast<const char*>(&o), sizeof o);
}

TEST(OrderRecord, TextsAreCutToTheirFieldsAndNothingBeyond) {
    DaneKlienta d;
    d.name.assign(255, 'N');
    d.street.assign(255, 'S');
    d.number.assign(255, 'R');
    d.code.assign(255, 'K');
    d.city.assign(255, 'M');
    d.phone.assign(255, 'T');
    d.email.assign(255, 'E');
    d.card = true;
    d.cardType.assign(255, 'A');
    d.cardNumber.assign(255, 'B');
    d.cardExpiry.assign(255, 'C');
    for (std::string& group : d.nip) group = std::to_string(INT_MIN);
    zamowienieitem o;
    std::memset(&o, 0x5A, sizeof o);
    wpiszKlienta(o, d, true, false);
    const std::string r = bytesOf(o);
    EXPECT_EQ(r.substr(kName, 250), std::string(248, 'N') + std::string(1, '\0') + "\x5A");
    EXPECT_EQ(r.substr(kAddress, 250), std::string(249, 'S') + std::string(1, '\0'));
    EXPECT_EQ(r.substr(kPhone, 30), std::string(28, 'T') + std::string(1, '\0') + "\x5A");
    EXPECT_EQ(r.substr(kEmail, 64), std::string(62, 'E') + std::string(1, '\0') + "\x5A");
    EXPECT_EQ(r.substr(kNip, 16), "-2147483648 -21" + std::string(1, '\0'));
    const std::string card =
        std::string(255, 'A') + " " + std::string(255, 'B') + " " + std::string(255, 'C');
    EXPECT_EQ(r.substr(kCard, 768), card.substr(0, 767) + std::string(1, '\0'));
    EXPECT_EQ(r.substr(kCard + 768), std::string(kEnd - kCard - 768, '\x5A'));
    // nothing before the name was touched
    EXPECT_EQ(r.substr(0, kName), std::string(kName, '\x5A'));
}

TEST(OrderRecord, TaxNumberByKindOfOrder) {
    DaneKlienta d;
    d.nip[0] = "1";
    d.nip[1] = "-2";
    d.nip[2] = "03";
    d.nip[3] = "044";
    d.memberNip = "123-456-78-90-XYZ";  // longer than the field takes
    struct Case {
        bool firm, member;
        std::string stored;
    } cases[] = {{false, false, "0-0-0-0"},
                 {false, true, "0-0-0-0"},
                 {true, false, "1 -2 03 044"},
                 {true, true, "123-456-78-90-"}};
    for (const Case& c : cases) {
        zamowienieitem o{};
        wpiszKlienta(o, d, c.firm, c.member);
        EXPECT_EQ(std::string(o.pzi_nip), c.stored);
        EXPECT_EQ(std::string(o.pzi_card), "");
    }
}

}  // namespace

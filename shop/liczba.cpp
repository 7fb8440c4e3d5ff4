// liczba.cpp - money amounts: carry arithmetic, rate rounding, text form.
//
// The rounding of operator* is the shop's historic one and is kept exactly:
// the hundredths are rounded to the nearest with an exact half going down,
// on the double value as computed (a half cent that the double holds a hair
// above the half goes up). Nothing here may be rewritten in a way the
// compiler could fuse or reorder; the build turns contraction off.
//
// Prices and rates come from record files the owner's manager writes, so any
// int32 may arrive. Every step is therefore taken in 64-bit integers (or in
// the double of the multiplication) and the result is then fitted back into
// the two int32 fields: an amount beyond what they can hold is held at the
// nearest one they can, and a factor that yields no number gives zero. For
// amounts that are not negative and fit, each step gives exactly the carry,
// borrow and rounding described above.
#include "shop/liczba.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "shop/zamowienie.h"

LICZBA::LICZBA() = default;

LICZBA::LICZBA(long hundredths)
    : whole_(static_cast<int32_t>(hundredths / 100)), hundredths_(static_cast<int32_t>(hundredths % 100)) {}

LICZBA::LICZBA(int whole, int hundredths) : whole_(whole), hundredths_(hundredths) {}

LICZBA::LICZBA(const LICZBA& b) : whole_(b.whole_), hundredths_(b.hundredths_) {}

LICZBA& LICZBA::operator=(const LICZBA& b) {
    whole_ = b.whole_;
    hundredths_ = b.hundredths_;
    return *this;
}

LICZBA& LICZBA::operator=(int n) {
    whole_ = n;
    hundredths_ = 0;
    return *this;
}

namespace {

// The largest amounts the two int32 fields can hold, in hundredths.
constexpr int64_t kMaxTotal = int64_t{INT32_MAX} * 100 + 99;
constexpr int64_t kMinTotal = int64_t{INT32_MIN} * 100 - 99;

// total - the amount whole + hundredths/100 in hundredths; never overflows
int64_t total(int64_t whole, int64_t hundredths) { return whole * 100 + hundredths; }

// fitted - an amount in hundredths as whole units and hundredths, held at the
// nearest amount the two fields can hold
LICZBA fitted(int64_t t) {
    if (t > kMaxTotal) t = kMaxTotal;
    if (t < kMinTotal) t = kMinTotal;
    return LICZBA(static_cast<int>(t / 100), static_cast<int>(t % 100));
}

}  // namespace

LICZBA LICZBA::operator+(const LICZBA& b) const {
    int64_t u = int64_t{hundredths_} + b.hundredths_;
    int64_t w = int64_t{whole_} + b.whole_;
    if (u >= 100) {
        u -= 100;
        w += 1;
    }
    return fitted(total(w, u));
}

LICZBA operator-(const LICZBA& a, const LICZBA& b) {
    int64_t u = int64_t{a.hundredths_} - b.hundredths_;
    int64_t w = int64_t{a.whole_} - b.whole_;
    if (u < 0) {
        u += 100;
        w -= 1;
    }
    return fitted(total(w, u));
}

LICZBA operator*(double x, const LICZBA& a) {
    double y = a.whole_ * x + (a.hundredths_ * x) / 100;
    if (std::isnan(y)) return LICZBA();
    // Beyond 2^31 whole units the result is held at the limit anyway; the
    // test keeps the double-to-integer conversions below within range.
    if (y >= 2147483648.0) return fitted(kMaxTotal);
    if (y <= -2147483649.0) return fitted(kMinTotal);
    double w = 0;
    double f = std::modf(y, &w);
    double r = std::ceil(f * 100 - 0.5);
    int64_t whole = static_cast<int64_t>(w);
    int64_t cents = static_cast<int64_t>(r);
    if (cents >= 100) return fitted(total(whole + 1, 0));
    return fitted(total(whole, cents));
}

int LICZBA::cmpLiczba(int h) const { return cmpLiczba(*this, LICZBA(static_cast<long>(h))); }

int LICZBA::cmpLiczba(const LICZBA& a, const LICZBA& b) const {
    if (a.whole_ != b.whole_) return a.whole_ < b.whole_ ? 1 : 2;
    return a.hundredths_ <= b.hundredths_ ? 1 : 2;
}

int LICZBA::getInt() const {
    int64_t t = total(whole_, hundredths_);
    if (t > INT32_MAX) return INT32_MAX;
    if (t < INT32_MIN) return INT32_MIN;
    return static_cast<int>(t);
}

// spell - "12.05"; an amount the shop never makes (negative, or hundredths
// outside 0..99) is spelt from its value, "-0.01", rather than field by field
void LICZBA::spell(char* out, std::size_t size) const {
    if (whole_ >= 0 && hundredths_ >= 0 && hundredths_ <= 99) {
        std::snprintf(out, size, hundredths_ >= 10 ? "%d.%d" : "%d.0%d", whole_, hundredths_);
        return;
    }
    int64_t t = total(whole_, hundredths_);
    int64_t a = t < 0 ? -t : t;
    std::snprintf(out, size, "%s%" PRId64 ".%02" PRId64, t < 0 ? "-" : "", a / 100, a % 100);
}

const char* LICZBA::getValue() {
    spell(text_.data(), text_.size());
    return text_.data();
}

ZAMOWIENIE& operator<<(ZAMOWIENIE& z, const LICZBA& a) {
    std::array<char, 65> text{};
    a.spell(text.data(), text.size());
    return z << text.data();
}

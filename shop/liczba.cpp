// liczba.cpp - money amounts: carry arithmetic, rate rounding, text form.
//
// The rounding of operator* is the shop's historic one and is kept exactly:
// the hundredths are rounded to the nearest with an exact half going down,
// on the double value as computed (a half cent that the double holds a hair
// above the half goes up). Nothing here may be rewritten in a way the
// compiler could fuse or reorder; the build turns contraction off.
#include "shop/liczba.h"

#include <cmath>
#include <cstdio>

#include "shop/zamowienie.h"

LICZBA::LICZBA() = default;

LICZBA::LICZBA(long hundredths)
    : whole_(static_cast<int32_t>(hundredths / 100)),
      hundredths_(static_cast<int32_t>(hundredths % 100)) {}

LICZBA::LICZBA(int whole, int hundredths) : whole_(whole), hundredths_(hundredths) {}

LICZBA::LICZBA(const LICZBA &b) : whole_(b.whole_), hundredths_(b.hundredths_) {}

LICZBA &LICZBA::operator=(const LICZBA &b) {
    whole_ = b.whole_;
    hundredths_ = b.hundredths_;
    return *this;
}

LICZBA &LICZBA::operator=(int n) {
    whole_ = n;
    hundredths_ = 0;
    return *this;
}

LICZBA LICZBA::operator+(const LICZBA &b) const {
    int32_t u = hundredths_ + b.hundredths_;
    if (u < 100) return LICZBA(whole_ + b.whole_, u);
    return LICZBA(whole_ + b.whole_ + 1, u - 100);
}

LICZBA operator-(const LICZBA &a, const LICZBA &b) {
    int32_t u = a.hundredths_ - b.hundredths_;
    if (u < 0) return LICZBA(a.whole_ - b.whole_ - 1, u + 100);
    return LICZBA(a.whole_ - b.whole_, u);
}

LICZBA operator*(double x, const LICZBA &a) {
    double y = a.whole_ * x + (a.hundredths_ * x) / 100;
    double w = 0;
    double f = std::modf(y, &w);
    double r = std::ceil(f * 100 - 0.5);
    int whole = static_cast<int>(w);
    int cents = static_cast<int>(r);
    if (cents >= 100) return LICZBA(whole + 1, 0);
    return LICZBA(whole, cents);
}

int LICZBA::cmpLiczba(int h) const {
    return cmpLiczba(*this, LICZBA(static_cast<long>(h)));
}

int LICZBA::cmpLiczba(const LICZBA &a, const LICZBA &b) const {
    if (a.whole_ != b.whole_) return a.whole_ < b.whole_ ? 1 : 2;
    return a.hundredths_ <= b.hundredths_ ? 1 : 2;
}

int LICZBA::getInt() const { return whole_ * 100 + hundredths_; }

const char *LICZBA::getValue() {
    if (hundredths_ >= 10 || hundredths_ < 0)
        std::snprintf(text_.data(), text_.size(), "%d.%d", whole_, hundredths_);
    else
        std::snprintf(text_.data(), text_.size(), "%d.0%d", whole_, hundredths_);
    return text_.data();
}

ZAMOWIENIE &operator<<(ZAMOWIENIE &z, const LICZBA &a) {
    z << a.getC() << '.';
    if (a.getU() < 10) z << '0';
    return z << a.getU();
}

// liczba.h - money amounts of the shop.
//
// LICZBA holds an amount as whole units and hundredths (two signed 32-bit
// integers), adds and subtracts with one carry between them, multiplies by a
// rate factor with the shop's own rounding, compares with an amount given in
// hundredths, and prints itself as "12.05" on pages and (operator<< on a
// ZAMOWIENIE) into order mails and the order log. Prices in the record files are
// hundredths; rates are 1/10000 units that callers divide by 10000 first.
//
// Contract: amounts the shop handles are not negative and their hundredths lie
// in 0..99. Any int32 inputs are safe: results beyond the two int32 fields are
// held at the nearest amount they can hold, and a negative amount is printed
// by its value ("-0.01"). The multiplication works on doubles exactly as written: the build
// forbids fused multiply-add contraction and fast-math reordering, so every
// build rounds the same cents. The text made by getValue() lives in the
// object and stays valid until the next getValue() or the object's end.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class ZAMOWIENIE;

class LICZBA {
  public:
    // LICZBA - zero
    LICZBA();
    // LICZBA - from an amount in hundredths (1234 gives 12 and 34)
    explicit LICZBA(long hundredths);
    // LICZBA - from whole units and hundredths as given
    LICZBA(int whole, int hundredths);
    // LICZBA - a copy takes the numbers; its text buffer is its own
    LICZBA(const LICZBA& b);
    ~LICZBA() = default;

    // operator= - copies whole units and hundredths only
    LICZBA& operator=(const LICZBA& b);
    // operator= - n whole units and no hundredths
    LICZBA& operator=(int n);

    // operator+ - sum with one carry at 100 hundredths
    LICZBA operator+(const LICZBA& b) const;
    // operator- - difference with one borrow below 0 hundredths
    friend LICZBA operator-(const LICZBA& a, const LICZBA& b);
    // operator* - amount times a factor, rounded to hundredths (half down)
    friend LICZBA operator*(double x, const LICZBA& a);

    // cmpLiczba - 1 when this amount is not greater than h hundredths, else 2
    int cmpLiczba(int h) const;
    // cmpLiczba - 1 when a is not greater than b, else 2; this object takes no part
    int cmpLiczba(const LICZBA& a, const LICZBA& b) const;

    // getC - whole units
    int getC() const { return whole_; }
    // getU - hundredths
    int getU() const { return hundredths_; }
    // getInt - the amount in hundredths, as the order records store it
    int getInt() const;
    // getValue - "12.05": whole units, a dot, the hundredths in two digits
    const char* getValue();

    // spell - the text getValue() and the order mail print, into out
    void spell(char* out, std::size_t size) const;

  private:
    int32_t whole_ = 0;
    int32_t hundredths_ = 0;
    std::array<char, 65> text_{};
};

// operator<< - the amount as getValue() spells it, into an order's mail and log
ZAMOWIENIE& operator<<(ZAMOWIENIE& z, const LICZBA& a);

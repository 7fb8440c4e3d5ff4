// model_fixed.h - the fixed records the table classes return on a failure
// or write into a new table.
//
// Interface: __firma_blad, __firma_recznie (firmitem), __reklama_blad
// (reklamaitem), __nomoreklients (happyklitem).
//
// Contract: constants built at compile time; every byte not named is 0.
// Texts are Windows-1250 bytes ("\xEA" is the letter e with ogonek). Callers
// copy them and may change the copy (REKLAMADB puts its text into the name).
#pragma once

#include <cstddef>

#include "tables/model_keyed.h"
#include "tables/model_tables.h"

namespace model_detail {

// setText - copies a literal with its zero byte into a field it must fit
template <std::size_t N, std::size_t M>
constexpr void setText(char (&dst)[N], const char (&src)[M]) {
    static_assert(M <= N, "text does not fit its field");
    for (std::size_t i = 0; i < M; ++i) dst[i] = src[i];
}

}  // namespace model_detail

// __firma_blad - the firm record of a failed read
inline constexpr firmitem __firma_blad = [] {
    firmitem f{};
    f.numid = -666;
    model_detail::setText(f.name, "blad podczas odczytu firmy");
    return f;
}();

// __firma_recznie - the fixed firm of goods entered by hand, slot 0
inline constexpr firmitem __firma_recznie = [] {
    firmitem f{};
    f.numid = 0;
    model_detail::setText(f.name,
                          "wpisane r\xEA"
                          "cznie");
    return f;
}();

// __reklama_blad - the advertisement record of a failed lookup
inline constexpr reklamaitem __reklama_blad = [] {
    reklamaitem r{};
    r.numid = -666;
    return r;
}();

// __nomoreklients - the club-member record of a failed lookup (ID 0: no member)
inline constexpr happyklitem __nomoreklients = [] {
    happyklitem k{};
    k.numid = -666;
    k.stamp = -666;
    k.ID = 0;
    model_detail::setText(k.phi_login, "no more klients");
    return k;
}();

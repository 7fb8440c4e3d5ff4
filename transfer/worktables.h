// worktables.h - the seven table files the reset and update exchanges
// replace, each as a working copy in the update directory and as the shop's
// live file, and sets of them.
//
// Interface:
//   WorkingCopy                 extension, working copy "baza/dafault.<ext>",
//                               live file "../baza/dafault.<ext>"
//   kTables[kTableCount]        firms, groups, goods, club, advertisements,
//                               promotions, stock: the order the copies go in
//   kGoodsIndex, kStockIndex    the goods and the stock among them
//   tableBit(i), kAllTables     a set of tables as bits (bit i: kTables[i])
//
// Contract: constants only; paths are relative to the update directory.
#pragma once

// WorkingCopy - one table's working copy and live file
struct WorkingCopy {
    const char* ext;
    const char* work;
    const char* live;
};

inline constexpr int kTableCount = 7;
inline constexpr int kGoodsIndex = 2;
inline constexpr int kStockIndex = 6;
extern const WorkingCopy kTables[kTableCount];

// tableBit - the bit of table i in a set of tables
constexpr unsigned tableBit(int i) { return 1u << i; }
inline constexpr unsigned kAllTables = (1u << kTableCount) - 1;

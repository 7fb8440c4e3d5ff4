// kvfault.h - why a synchronisation could not read its own keyed file, told
// so that the owner can find the file and repair it.
//
// Interface:
//   KVTableFault            what CreateKVT found wrong (kind kNone: nothing)
//     kWrongId              the file holds another table's id (found, want)
//     kShortFile            the header claims more slots than the file holds
//                           (claimed, held)
//     kUnreadable           anything else: not open, a damaged header, a
//                           slot that cannot be read (text: the table's
//                           error text, without a trailing newline)
//
// Contract: the fault describes the file as the run found it; a run that
// built its table whole reports kNone.
#pragma once

#include <cstdint>
#include <string>

// KVTableFault - why the own key table could not be built
struct KVTableFault {
    enum Kind { kNone, kWrongId, kShortFile, kUnreadable };
    Kind kind = kNone;
    int32_t found = 0, want = 0;  // kWrongId: the id word found, the table's own
    long claimed = 0, held = 0;   // kShortFile: slots the header claims, whole slots the file holds
    std::string text;             // kUnreadable: the table's error text
};

// kvtable.h - the key tables of the keyed-record synchronisation: lists of
// {record ID, version stamp} pairs, their order and their trace lines.
//
// Interface:
//   KVTable                       ChTTablica1D<KVStruct, 20>: travels as one
//                                 type-20 chunk (count, capacity, step, pairs)
//   KVStructCompare(a, b)         <0, 0, >0 as K of a is below, equal, above K of b
//   SortKVTable(t)                sorts t in place, ascending K
//   printfKVTable(f, t, label)    "%s items %d \n", then "%3d:K %4d V %4d\n"
//                                 per entry; returns the number of entries
//
// Contract: keys compare by sign, never by subtraction, so the extremes of
// the int32 range order correctly. printfKVTable writes nothing when f is
// null (a log that could not be opened) and flushes what it wrote, so the
// trace of a run broken off part-way is complete up to the break.
#pragma once

#include <cstdio>

#include "tables/kvstruct.h"
#include "transfer/chunktypes.h"
#include "transfer/inchunks.h"

using KVTable = ChTTablica1D<KVStruct, ChTypeKVTable>;

// KVStructCompare - the order of two KVStruct by K (qsort convention)
int KVStructCompare(const void* a, const void* b);

// SortKVTable - sort the entries in place, ascending by K
void SortKVTable(KVTable& t);

// printfKVTable - the label line and one line per entry; the number of entries
int printfKVTable(FILE* f, const KVTable& t, const char* label);

// kvstruct.h - KVStruct, a keyed record's ID and version stamp.
//
// Interface: KVStruct {K, V}.
//
// Contract: K is the record ID (master IDs are not negative, temporary slave
// IDs are), V the record's version stamp. Plain value, copied member by
// member; an array of them travels as 8 bytes each (K then V, int32
// little-endian), so the layout is pinned.
#pragma once

#include <cstddef>
#include <cstdint>

// KVStruct - one {ID, stamp} pair
struct KVStruct {
    int32_t K = 0;
    int32_t V = 0;
};

static_assert(sizeof(KVStruct) == 8);
static_assert(offsetof(KVStruct, K) == 0);
static_assert(offsetof(KVStruct, V) == 4);

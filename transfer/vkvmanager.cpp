// vkvmanager.cpp - the engine's tables, values and key lists on the wire
// (see vkvmanager.h); the two sides live in vkvslave.cpp and vkvproxy.cpp.
#include "transfer/vkvmanager.h"

#include <cstdint>

// The tables a run fills: own and peer tables hold a whole file's keys.
namespace {
constexpr int kListInitial = 10, kListStep = 10;
constexpr int kFileInitial = 1000, kFileStep = 10000;
constexpr int kListHead = 12;
}  // namespace

// VKVManager - no socket, values 0, empty tables
VKVManager::VKVManager()
    : hisval(0),
      myval(0),
      insreq(kListInitial, kListStep),
      newkeys(kListInitial, kListStep),
      peertab(kFileInitial, kFileStep),
      owntab(kFileInitial, kFileStep),
      sock(-1),
      slave(false) {}

// ~VKVManager - nothing beyond the tables
VKVManager::~VKVManager() = default;

// EmptyTables - count 0 in all four tables, storage kept
void VKVManager::EmptyTables() {
    peertab.ClearFrom(0);
    owntab.ClearFrom(0);
    insreq.ClearFrom(0);
    newkeys.ClearFrom(0);
}

// SendKVTable - the table as a type-20 chunk, raising on failure
void VKVManager::SendKVTable(const KVTable& t) {
    if (sock == -1) return;
    Chunk c = t;
    c.sende(static_cast<unsigned>(sock), 0);
}

// RecvAddKVTable - a type-20 chunk whose size matches its count, or the receive error
void VKVManager::RecvAddKVTable(KVTable& t) {
    if (sock == -1) return;
    Chunk c;
    if (c.recv(static_cast<unsigned>(sock), AllowedTypes(ChTypeKVTable), kChunkPlainLimit, 0) != 0)
        kvRunError();
    if (c.Size() < kListHead) kvRunError();
    const int32_t count = c.as_int()[0];
    if (count < 0 || static_cast<int64_t>(c.Size()) != kListHead + int64_t{count} * int64_t{sizeof(KVStruct)})
        kvRunError();
    t = KVTable(c);
}

// GetKVTable - CreateKVT, sort, copy
KVTable VKVManager::GetKVTable() {
    CreateKVT();
    SortKVTable(owntab);
    return owntab;
}

// SendValue - a type-2 chunk holding v
void VKVManager::SendValue(int32_t v) {
    Chunk c(4, ChTypePlain);
    c.as_int()[0] = v;
    c.sende(static_cast<unsigned>(sock), 0);
}

// RecvValue - a type-2 chunk of exactly 4 bytes, or the receive error
int32_t VKVManager::RecvValue() {
    Chunk c;
    if (c.recv(static_cast<unsigned>(sock), AllowedTypes(ChTypePlain), 4, 0) != 0 || c.Size() != 4)
        kvRunError();
    return c.as_int()[0];
}

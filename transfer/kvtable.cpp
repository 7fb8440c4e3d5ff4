// kvtable.cpp - order and trace of key tables (see kvtable.h).
#include "transfer/kvtable.h"

#include <algorithm>

// KVStructCompare - by K, without the overflow of a subtraction
int KVStructCompare(const void* a, const void* b) {
    const int32_t ka = static_cast<const KVStruct*>(a)->K;
    const int32_t kb = static_cast<const KVStruct*>(b)->K;
    return (ka > kb) - (ka < kb);
}

// SortKVTable - ascending K, in place
void SortKVTable(KVTable& t) {
    KVStruct* first = t.Data();
    if (first == nullptr) return;
    std::sort(first, first + t.Numitem(),
              [](const KVStruct& a, const KVStruct& b) { return KVStructCompare(&a, &b) < 0; });
}

// printfKVTable - label line, then one line per entry, flushed
int printfKVTable(FILE* f, const KVTable& t, const char* label) {
    const int n = t.Numitem();
    if (f == nullptr) return n;
    std::fprintf(f, "%s items %d \n", label, n);
    for (int i = 0; i < n; ++i) std::fprintf(f, "%3d:K %4d V %4d\n", i, t[i].K, t[i].V);
    std::fflush(f);
    return n;
}

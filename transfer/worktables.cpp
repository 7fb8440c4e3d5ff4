// worktables.cpp - the seven table files (see worktables.h).
#include "transfer/worktables.h"

// Adjacent string literals join at compile time, so ("dag") gives work "baza/dafault.dag" and live
// "../baza/dafault.dag".
#define VELNORA_TABLE(ext) \
    { ext, "baza/dafault." ext, "../baza/dafault." ext }
// kGoodsIndex (2), kStockIndex (6) and tableBit(i) refer to these positions, so reordering entries
// changes which tables they name.
const WorkingCopy kTables[kTableCount] = {
    VELNORA_TABLE("daf"), VELNORA_TABLE("dag"), VELNORA_TABLE("dat"), VELNORA_TABLE("dak"),
    VELNORA_TABLE("dar"), VELNORA_TABLE("dan"), VELNORA_TABLE("dam"),
};
#undef VELNORA_TABLE

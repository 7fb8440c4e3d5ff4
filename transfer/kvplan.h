// kvplan.h - the proxy's decisions: which records move where, from the two
// sides' key tables and the slave's value S.
//
// Interface:
//   KVPlan PlanKVSync(own, peer, S, log)
//     own, peer: the proxy's and the slave's {K, V} tables, sorted by K
//     del     -->x  slave-only, V below S: the slave deletes it
//     up      UP->  on both, the slave's V below the proxy's: sent to the slave
//     ins     IN->  proxy-only, V above S: the slave inserts it
//     fetch   UP<-  on both, the proxy's V below the slave's: sent to the proxy
//     insreq  <-IN  slave-only, V above S: the proxy stores it under a new key
//     owndel  x<--  proxy-only, V below S: the proxy deletes it, last
//
// Contract: one merge over the two sorted tables; every list comes out in
// ascending K. A key on both sides with equal stamps, and a key on one side
// whose stamp equals S, move nothing (the latter is traced as STRANGE).
// Each decision is traced to log ("Gen from both:", "Gen from onlyme",
// "Gen from onlyhe" sections, each line flushed); a null log traces nothing.
// Stamps are compared as int32, never subtracted.
#pragma once

#include <cstdint>
#include <cstdio>

#include "transfer/kvtable.h"

// KVPlan - the six lists of one run
struct KVPlan {
    KVPlan();
    KVTable del, up, ins, fetch, insreq, owndel;
};

// PlanKVSync - merge own and peer (both sorted) into the six lists, tracing each decision
KVPlan PlanKVSync(const KVTable& own, const KVTable& peer, int32_t S, FILE* log);

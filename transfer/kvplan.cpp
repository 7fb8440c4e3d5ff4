// kvplan.cpp - the proxy's merge and classification (see kvplan.h).
#include "transfer/kvplan.h"

#include "transfer/kvlog.h"

namespace {
// A list may hold a whole file's keys (a fresh slave gets every record).
constexpr int kInitial = 1000, kStep = 10000;

// The trace lines of the entries found on one side only.
struct OneSideTexts {
    const char* below;    // V below S
    const char* above;    // V above S
    const char* strange;  // V equal to S
};
constexpr OneSideTexts kOnlyMe = {"ID %4d  Val %4d x<-- \n", "ID %4d  Val %4d IN-> \n",
                                  "STRANGE Only me ID %4d  Val %4d is equl to hisval \n"};
constexpr OneSideTexts kOnlyHe = {"ID %4d  Val %4d -->x \n", "ID %4d  Val %4d <-IN \n",
                                  "STRANGE Only he ID %4d  Val %4d is equl to hisval \n"};

// Classify - entries of one side only: below S to below, above S to above, equal to none
void Classify(const KVTable& only, int32_t S, KVTable& below, KVTable& above, const OneSideTexts& texts,
              FILE* log) {
    for (int k = 0; k < only.Numitem(); ++k) {
        const KVStruct& e = only[k];
        const char* text = texts.strange;
        if (e.V < S) {
            below += e;
            text = texts.below;
        } else if (e.V > S) {
            above += e;
            text = texts.above;
        }
        kvLogEntry(log, text, e.K, e.V);
    }
    kvFlush(log);
}

}  // namespace

// KVPlan - six empty lists, sized for a whole file's keys
KVPlan::KVPlan()
    : del(kInitial, kStep),
      up(kInitial, kStep),
      ins(kInitial, kStep),
      fetch(kInitial, kStep),
      insreq(kInitial, kStep),
      owndel(kInitial, kStep) {}

// PlanKVSync - merge, then classify pairs, own-only and peer-only entries
KVPlan PlanKVSync(const KVTable& own, const KVTable& peer, int32_t S, FILE* log) {
    KVTable ownpair(kInitial, kStep), peerpair(kInitial, kStep);
    KVTable onlyme(kInitial, kStep), onlyhe(kInitial, kStep);
    int i = 0, j = 0;
    const int nown = own.Numitem(), npeer = peer.Numitem();
    while (i < nown && j < npeer) {
        if (own[i].K == peer[j].K) {
            ownpair += own[i++];
            peerpair += peer[j++];
        } else if (peer[j].K < own[i].K) {
            onlyhe += peer[j++];
        } else {
            onlyme += own[i++];
        }
    }
    while (j < npeer) onlyhe += peer[j++];
    while (i < nown) onlyme += own[i++];

    KVPlan plan;
    kvLog(log, "Gen from both:\n");
    for (int k = 0; k < ownpair.Numitem(); ++k) {
        const KVStruct& mine = ownpair[k];
        const int32_t his = peerpair[k].V;
        if (his < mine.V) {
            plan.up += mine;
            kvLogEntry(log, "ID %4d  Val %4d UP-> %4d\n", mine.K, mine.V, his);
        } else if (mine.V < his) {
            plan.fetch += mine;
            kvLogEntry(log, "ID %4d  Val %4d UP<- %4d\n", mine.K, mine.V, his);
        } else {
            kvLogEntry(log, "ID %4d  Val %4d  ==  %4d\n", mine.K, mine.V, his);
        }
    }

    kvFlush(log);
    kvLog(log, "Gen from onlyme (sID = %4d):\n", S);
    Classify(onlyme, S, plan.owndel, plan.ins, kOnlyMe, log);
    kvLog(log, "Gen from onlyhe (sID = %4d):\n", S);
    Classify(onlyhe, S, plan.del, plan.insreq, kOnlyHe, log);
    return plan;
}

// vkvproxy.cpp - VKVManager::BeProxy, the manager's side of a
// synchronisation (protocol and contract in vkvmanager.h).
//
// No program of the system runs it; it is the half of the protocol the
// slave is written against, and the tests run the two halves together.
#include <cstdio>

#include "foundation/tempfile.h"
#include "transfer/kvlog.h"
#include "transfer/kvplan.h"
#include "transfer/vkvmanager.h"

namespace {

// TraceTable - "<title> %d\n" and one "K%5d V%5d\n" per entry
void TraceTable(FILE* log, const char* title, const KVTable& t) {
    kvLogEntry(log, "%s %d\n", title, t.Numitem());
    for (int i = 0; i < t.Numitem(); ++i) kvLogEntry(log, "K%5d V%5d\n", t[i].K, t[i].V);
    kvFlush(log);
}

}  // namespace

// BeProxy - receive S and the slave's keys, decide, send the lists and records
void VKVManager::BeProxy(unsigned s) {
    Tempfile log(kProxyLogName, "a", false);
    EmptyTables();
    sock = static_cast<int>(s);
    slave = false;
    if (CreateKVT() != 0) kvRunError();

    hisval = RecvValue();
    myval = static_cast<int32_t>(CalcProxyVal());
    SendValue(myval);
    kvLog(log, "************************\n");
    kvLog(log, "myval = %d    hisval = %d\n", myval, hisval);

    peertab.ClearFrom(0);
    RecvAddKVTable(peertab);
    SortKVTable(owntab);
    SortKVTable(peertab);
    TraceTable(log, "Proxy got", peertab);
    TraceTable(log, "Proxy has", owntab);

    KVPlan plan = PlanKVSync(owntab, peertab, hisval, log);
    SendKVTable(plan.del);
    SendKVTable(plan.up);
    SendUpdateRecs(plan.up);
    SendKVTable(plan.ins);
    SendUpdateRecs(plan.ins);
    SendKVTable(plan.fetch);
    RecvUpdateRecs(plan.fetch);
    SendKVTable(plan.insreq);
    insreq = plan.insreq;
    newkeys.ClearFrom(0);
    ProxyRecvRecsInsWithCalc(insreq, newkeys);
    ValidateIDsMaster(insreq, newkeys);
    SendKVTable(newkeys);

    // Last: the proxy's own deletions, once the slave has all it needs.
    DeleteRecs(plan.owndel);
}

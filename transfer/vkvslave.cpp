// vkvslave.cpp - VKVManager::BeSlave, the server's side of a synchronisation
// (protocol and contract in vkvmanager.h).
//
// The slave decides nothing: it reports its value and keys, then carries out
// the proxy's lists in the order they come, tracing each list in
// "slave.log" before it acts on it.
#include <cstdio>

#include "foundation/tempfile.h"
#include "transfer/kvlog.h"
#include "transfer/vkvmanager.h"

namespace {

// NextList - receive the next list into t and trace it under label
void NextList(VKVManager& m, KVTable& t, FILE* log, const char* label) {
    m.RecvAddKVTable(t);
    printfKVTable(log, t, label);
}

}  // namespace

// BeSlave - report, receive the lists, act on each, store P last
void VKVManager::BeSlave(unsigned s) {
    EmptyTables();
    Tempfile log(kSlaveLogName, "a", false);
    sock = static_cast<int>(s);
    slave = true;

    // Before anything is sent: a file that cannot be read whole must not be
    // reported as holding fewer records, or the proxy would delete its copies.
    if (CreateKVT() != 0) kvRunError();
    myval = static_cast<int32_t>(GetSlaveVal());

    SendValue(myval);
    hisval = RecvValue();
    SendKVTable(owntab);
    SortKVTable(owntab);
    kvLog(log, "**********************\n hisval %d myval %d\n", hisval, myval);

    KVTable deleted, updated, inserted, fetched;
    NextList(*this, deleted, log, "mazane ");
    DeleteRecs(deleted);
    NextList(*this, updated, log, "updatewane ");
    RecvUpdateRecs(updated);
    NextList(*this, inserted, log, "wkladane ");
    SlaveRecvRecsIns(inserted);
    NextList(*this, fetched, log, "wyslane upsy ");
    SendUpdateRecs(fetched);

    insreq.ClearFrom(0);
    NextList(*this, insreq, log, "req o insy ");
    SlaveBeforeInsertSends(insreq);
    SendUpdateRecs(insreq);
    SlaveBeforeNewKeys();
    newkeys.ClearFrom(0);
    NextList(*this, newkeys, log, "nowe keye ");
    ValidateIDsSlave(insreq, newkeys);

    SetSlaveVal(hisval);
}

// vkvmanager.h - VKVManager, the keyed-record synchronisation engine: one
// keyed record file brought into step with the manager's copy over one
// connection, by {record ID K, version stamp V} pairs.
//
// Interface:
//   BeSlave(sock)    the server's side of one run ("slave.log")
//   BeProxy(sock)    the manager's side of one run ("proxy.log")
//   SendKVTable(t), RecvAddKVTable(t)   one key list as a type-20 chunk
//   GetKVTable()     the own table, freshly built and sorted
//   the record store, bound by a subclass (transfer/vkvrecords.h,
//   transfer/templkvman.h): CreateKVT, SendUpdateRecs, RecvUpdateRecs,
//   DeleteRecs, SlaveRecvRecsIns, ProxyRecvRecsInsWithCalc, GetSlaveVal,
//   SetSlaveVal, CalcProxyVal, ValidateIDsSlave, ValidateIDsMaster
//   OwnTableFault()  why the own table could not be built (transfer/kvfault.h)
//
// Protocol, in order (values: type 2 of 4 bytes; lists: type 20; records:
// the record type's code, one chunk per list entry, in list order):
//   1 slave -> proxy  the slave's SlaveVal S      2 proxy -> slave  its value P
//   3 slave -> proxy  every live {K, V}, ascending K
//   4 delete list (-->x)   5 update list (UP->) + the proxy's records
//   6 insert list (IN->) + the proxy's records
//   7 fetch list (UP<-), answered by the slave's records
//   8 insert-request list (<-IN), answered by the slave's records
//   9 new-key list: {new key, V} per insert request, same order
// Every list is sent, also when empty; the slave then stores P as SlaveVal.
//
// Contract:
// - Everything that arrives is checked before it is used: a value that is
//   not type 2 of exactly 4 bytes, a list that is not type 20 with a size of
//   exactly 12 + 8 * count (count not negative), a record chunk that is not
//   the record's type and size: each raises the receive error
//   (kChunkRecvError) instead of putting the stream out of step.
// - The same text is raised when the own key table cannot be built (before
//   anything is sent, so the peer is never told of an empty file), when a
//   key the peer asks for is not in the file (no blank record is sent in
//   its place), and when a record cannot be written; transfer failures
//   raise the texts of sende/recve. Nothing is caught here.
// - SlaveVal is written last: a run broken off part-way leaves the records
//   written so far (each whole) and the old SlaveVal, so the next run
//   compares against the old value again and completes the work.
// - A record the slave receives (update and insert lists) keeps the stamp
//   the proxy's list gives it, never above the proxy's value P, instead of a
//   fresh one: it is then equal on both sides and below the slave's next
//   SlaveVal, so an unchanged record is not sent back at the next run, and
//   one the proxy deletes meanwhile is deleted on the slave then, never
//   offered back to it as new. The proxy gives what it receives a fresh
//   stamp, as the manager does.
// - SlaveBeforeInsertSends is called with the insert-request list once it
//   has arrived and before the slave sends the first of its records: the
//   slave can note them as sent before the proxy may store any.
// - SlaveBeforeNewKeys is called once the slave has answered the insert
//   requests and before it waits for their new keys: the records it wrote
//   can be brought to the disk while the proxy stores what it fetched.
// - Both traces are opened for appending for the length of the run and
//   closed as an error passes; each piece is flushed as written.
#pragma once

#include <cstdint>

#include "transfer/chunk.h"
#include "transfer/kvfault.h"
#include "transfer/kvtable.h"

// kvRunError - end the run with the receive error
[[noreturn]] inline void kvRunError() { throw static_cast<const char*>(kChunkRecvError); }

// VKVManager - the engine over an abstract record store
class VKVManager {
  public:
    // VKVManager - no socket, both values 0, empty tables
    VKVManager();
    virtual ~VKVManager();
    VKVManager(const VKVManager&) = delete;
    VKVManager& operator=(const VKVManager&) = delete;

    // BeSlave - run the server's side on a connected socket
    void BeSlave(unsigned sock);
    // BeProxy - run the manager's side on a connected socket
    void BeProxy(unsigned sock);

    // SendKVTable - send t as one type-20 chunk (nothing without a socket)
    void SendKVTable(const KVTable& t);
    // RecvAddKVTable - replace t by the next list from the peer (nothing without a socket)
    void RecvAddKVTable(KVTable& t);
    // GetKVTable - build the own table, sort it and return a copy (empty when unreadable)
    KVTable GetKVTable();

    // CreateKVT - the own table: {ID, stamp} of every live record, ascending
    // K; 0, or -1 with an empty table when a record could not be read
    virtual int CreateKVT() = 0;
    // SendUpdateRecs - one record chunk per entry, the own record of its K
    virtual int SendUpdateRecs(const KVTable& t) = 0;
    // RecvUpdateRecs - one record chunk per entry, written over the own record of its K
    virtual int RecvUpdateRecs(const KVTable& t) = 0;
    // DeleteRecs - delete the own record of every entry's K
    virtual int DeleteRecs(const KVTable& t) = 0;
    // SlaveRecvRecsIns - one record chunk per entry, stored under the entry's K
    virtual int SlaveRecvRecsIns(const KVTable& t) = 0;
    // ProxyRecvRecsInsWithCalc - one record chunk per request, stored under a
    // new master key; fresh gets {new key, requested V} per request
    virtual int ProxyRecvRecsInsWithCalc(const KVTable& requested, KVTable& fresh) = 0;
    // GetSlaveVal - the file's SlaveVal
    virtual long GetSlaveVal() = 0;
    // SetSlaveVal - store v as the file's SlaveVal
    virtual void SetSlaveVal(long v) = 0;
    // CalcProxyVal - the proxy's value: above every stamp in its file
    virtual long CalcProxyVal() = 0;
    // ValidateIDsSlave - hook: the fetched keys and the keys the proxy gave them
    virtual void ValidateIDsSlave(const KVTable& old, const KVTable& fresh) = 0;
    // ValidateIDsMaster - the same hook on the proxy's side
    virtual void ValidateIDsMaster(const KVTable& old, const KVTable& fresh) = 0;
    // OwnTableFault - why the last CreateKVT could not build the own table (kNone: it could)
    virtual KVTableFault OwnTableFault() const { return {}; }
    // SlaveBeforeInsertSends - hook: the records the proxy asked to insert, not yet sent
    virtual void SlaveBeforeInsertSends(const KVTable& requested) { (void)requested; }
    // SlaveBeforeNewKeys - hook: the slave's writes of this run are done, its new keys not yet here
    virtual void SlaveBeforeNewKeys() {}

  protected:
    // SendValue - v as a type-2 chunk of 4 bytes
    void SendValue(int32_t v);
    // RecvValue - the int32 of a type-2 chunk of exactly 4 bytes
    int32_t RecvValue();
    // EmptyTables - forget every entry of the four tables
    void EmptyTables();

    int32_t hisval;   // the value received from the peer
    int32_t myval;    // the own value sent to the peer
    KVTable insreq;   // keys fetched for insertion on the proxy
    KVTable newkeys;  // the keys the proxy gave them, same order
    KVTable peertab;  // the peer's keys (proxy)
    KVTable owntab;   // the own keys, built by CreateKVT
    int sock;         // -1: none
    bool slave;       // this run is the slave's side: received records keep the proxy's stamps
};

// vkvrecords.h - VKVtemplstructManager<I, N>: the engine's record transfer,
// whole records of type I as single chunks of type N.
//
// Interface (over five record operations a file binding supplies):
//   UpdateRec(r, id)   write r over the record with that ID (none: nothing)
//   KeepRec(r, id, stamp)  the same under the given stamp
//   GetRec(r, id)      the record with that ID into r: 0, or -1 read
//                      failure, -2 no such record (r unchanged)
//   DelRec(id)         delete the record with that ID (none: nothing)
//   InsRec(id)         add a blank record under that ID
//   NewIDCalc()        a master ID no record holds
// it implements SendUpdateRecs, RecvUpdateRecs, DeleteRecs,
// SlaveRecvRecsIns and ProxyRecvRecsInsWithCalc; each returns the number of
// list entries.
//
// Contract:
// - Exactly one record chunk per list entry, in list order, both ways.
// - A received chunk must be of type N and exactly sizeof(I) bytes, or the
//   run ends with the receive error before anything is written for it.
// - A key the peer asks for that GetRec cannot deliver ends the run with the
//   receive error; nothing is sent in its place.
// - A received record is written with UpdateRec on the proxy's side (a
//   fresh stamp) and with KeepRec on the slave's: the stamp of its list
//   entry, or the proxy's value when the entry's is above it
//   (transfer/vkvmanager.h).
// - An inserted record is added only once its chunk has arrived whole, so a
//   run broken off part-way never leaves a blank record behind that the next
//   run would take for a real one.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "transfer/inchunks.h"
#include "transfer/vkvmanager.h"

// VKVtemplstructManager - record transfer for record type I under chunk code N
template <class I, int N>
class VKVtemplstructManager : public VKVManager {
    static_assert(std::is_trivially_copyable_v<I>, "records travel as raw bytes");

  public:
    // UpdateRec - write r over the record with that ID
    virtual void UpdateRec(const I& r, int id) = 0;
    // KeepRec - write r over the record with that ID under stamp
    virtual void KeepRec(const I& r, int id, int32_t stamp) = 0;
    // GetRec - the record with that ID into r; 0, -1 read failure, -2 none
    virtual int GetRec(I& r, int id) = 0;
    // DelRec - delete the record with that ID
    virtual void DelRec(int id) = 0;
    // InsRec - add a blank record under that ID
    virtual void InsRec(int id) = 0;
    // NewIDCalc - a master ID no record holds
    virtual int NewIDCalc() = 0;

    // SendUpdateRecs - the own record of each entry's K, one chunk each
    int SendUpdateRecs(const KVTable& t) override {
        for (int i = 0; i < t.Numitem(); ++i) {
            I r{};
            if (GetRec(r, t[i].K) != 0) kvRunError();
            TChunkSingle<I, N> c(r);
            c.sende(static_cast<unsigned>(this->sock), 0);
        }
        return t.Numitem();
    }

    // RecvUpdateRecs - one chunk per entry, written over the record of its K
    int RecvUpdateRecs(const KVTable& t) override {
        for (int i = 0; i < t.Numitem(); ++i) Take(RecvRec(), t[i]);
        return t.Numitem();
    }

    // DeleteRecs - DelRec of each entry's K
    int DeleteRecs(const KVTable& t) override {
        for (int i = 0; i < t.Numitem(); ++i) DelRec(t[i].K);
        return t.Numitem();
    }

    // SlaveRecvRecsIns - per entry: receive its record, add it under the entry's K
    int SlaveRecvRecsIns(const KVTable& t) override {
        for (int i = 0; i < t.Numitem(); ++i) {
            const I r = RecvRec();
            InsRec(t[i].K);
            Take(r, t[i]);
        }
        return t.Numitem();
    }

    // ProxyRecvRecsInsWithCalc - per request: receive, store under a new key, pair it
    int ProxyRecvRecsInsWithCalc(const KVTable& requested, KVTable& fresh) override {
        fresh.ClearFrom(0);
        for (int i = 0; i < requested.Numitem(); ++i) {
            const I r = RecvRec();
            const int k = NewIDCalc();
            InsRec(k);
            UpdateRec(r, k);
            fresh += KVStruct{k, requested[i].V};
        }
        return requested.Numitem();
    }

  protected:
    // Take - a received record over the own record of e's K: the slave keeps
    // the proxy's stamp (never above its value), the proxy stamps it afresh
    void Take(const I& r, const KVStruct& e) {
        if (this->slave)
            KeepRec(r, e.K, std::min(e.V, this->hisval));
        else
            UpdateRec(r, e.K);
    }

    // RecvRec - the next chunk, which must be one whole record of type N
    I RecvRec() {
        TChunkSingle<I, N> c;
        if (c.recv(static_cast<unsigned>(this->sock), AllowedTypes(N), static_cast<int>(sizeof(I)), 0) != 0 ||
            c.Size() != static_cast<int>(sizeof(I)))
            kvRunError();
        return c;
    }
};

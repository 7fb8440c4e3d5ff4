// veskgetzam_kept.cpp - an order collection cut short, finished by the next
// one before it synchronises (see veskgetzam.h).
//
// The kept keys are made only where a record still waits under the
// temporary key a pair names: a record that already has its permanent key
// is neither renamed nor its lines moved, whatever the file says. Then, for
// each file whose manager's value was kept, the records still under
// temporary keys with a stamp at or below it get a fresh stamp above it
// (they were not taken, and must be offered again rather than deleted as
// handled), and only then is the value stored as SlaveVal where it is
// higher: the records the cut synchronisation took under the manager's keys
// now lie below it (settleTaken lowers those whose own stamp was not), so
// one the owner deletes at the manager is deleted here too and never offered
// back as new.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <set>
#include <vector>

#include "foundation/clock.h"
#include "transfer/publish.h"
#include "transfer/slog.h"
#include "servers/veskgetzam/veskgetzam.h"
#include "servers/veskgetzam/veskgetzam_keys.h"
#include "servers/veskgetzam/veskgetzam_texts.h"
#include "tables/model.h"
#include "transfer/kvmanagers.h"
#include "transfer/zambrigge.h"

namespace {

// temporaryOnly - the pairs from a temporary key a record of the file still
// holds to a master key; every other pair logged and left out
template <class M>
KeyPairs temporaryOnly(const char* path, const KeyPairs& pairs) {
    if (pairs.empty()) return {};
    std::set<int32_t> held;
    {
        M file(path);
        const KVTable t = file.GetKVTable();
        for (int i = 0; i < t.Numitem(); ++i) held.insert(t[i].K);
    }
    KeyPairs out;
    for (const auto& [from, to] : pairs) {
        if (from < 0 && to >= 0 && held.count(from) != 0)
            out.emplace_back(from, to);
        else
            logLine(kKeptPairSkippedLine, from, to, path);
    }
    return out;
}

// settle - temporaries at or below value stamped above it, synced, then
// value as SlaveVal where that is lower, synced; true when all is done
template <class M, class I>
bool settle(const char* path, int32_t value) {
    if (value <= 0) return true;
    M file(path);
    if (!file.isopen()) return false;
    const int32_t fresh = stampAbove(value);
    I rec;
    for (long k = file.numitems() - 1; k >= 0; --k) {
        file.read(&rec, k);
        if (!file.allokie()) return false;
        if (rec.numid != k || rec.ID >= 0 || rec.stamp > value) continue;
        file.writekvAt(&rec, rec.ID, k, fresh);
        if (!file.allokie()) return false;
    }
    if (!file.sync()) return false;
    try {
        if (file.GetSlaveVal() < value) file.SetSlaveVal(value);
    } catch (const char*) {
        return false;
    }
    return file.sync();
}

// lowerTaken - each record renamed to a key of pairs with a stamp not below
// value given value - 1; the file synced when anything changed
template <class M, class I>
void lowerTaken(const char* path, const KeyPairs& pairs, int32_t value) {
    if (value <= 0 || pairs.empty()) return;
    std::set<int32_t> taken;
    for (const auto& pair : pairs) taken.insert(pair.second);
    M file(path);
    if (!file.isopen()) return;
    bool changed = false;
    I rec;
    for (long k = file.numitems() - 1; k >= 0; --k) {
        file.read(&rec, k);
        if (!file.allokie()) break;
        if (rec.numid != k || taken.count(rec.ID) == 0 || rec.stamp < value) continue;
        file.writekvAt(&rec, rec.ID, k, value - 1);
        if (!file.allokie()) break;
        changed = true;
    }
    if (changed) file.sync();
}

}  // namespace

// stampAbove - the current time, or value + 1 when that is not below it
int32_t stampAbove(long long value) {
    const long long now = CurrentLinuxDateTime();
    return static_cast<int32_t>(std::min<long long>(INT32_MAX, std::max(now, value + 1)));
}

// settleTaken - the records the manager took, below its values
void settleTaken(const KeyPairs& orders, const KeyPairs& lines, const PendingValues& values) {
    lowerTaken<TtemplKVZamowienieMan, zamowienieitem>(SERVER_FILE_ZAMOWIENIE, orders, values.orders);
    lowerTaken<TtemplKVElemZamMan, elemzamitem>(SERVER_FILE_ELEMZAM, lines, values.lines);
}

// finishCutCollection - the kept keys made, the kept values settled; whether a file was found
bool finishCutCollection(PendingValues& unsettled, std::vector<int32_t>& doubtful) {
    unsettled = PendingValues{};
    PendingKeys keys;
    const int found = loadPendingKeys(keys);
    if (found < 0) logLine("%s", kPendingKeysBadLine);
    doubtful = keys.doubtful;
    if (found <= 0) return found < 0;
    KeyPairs& orders = keys.orders;
    KeyPairs& lines = keys.lines;
    const PendingValues& values = keys.values;
    if (!orders.empty() || !lines.empty()) {
        logLine("%s", kPendingKeysDoneLine);
        ZamowieniaKeyUpdateRegistry kept(Path(SERVER_FILE_ZAMOWIENIE, '/'), Path(SERVER_FILE_ELEMZAM, '/'));
        orders = temporaryOnly<TtemplKVZamowienieMan>(SERVER_FILE_ZAMOWIENIE, orders);
        lines = temporaryOnly<TtemplKVElemZamMan>(SERVER_FILE_ELEMZAM, lines);
        kept.TakePairs(orders, lines);
        kept.ChangeKeys();
        syncNamedFile(SERVER_FILE_ELEMZAM);
        syncNamedFile(SERVER_FILE_ZAMOWIENIE);
        settleTaken(orders, lines, values);
    }
    if (!settle<TtemplKVZamowienieMan, zamowienieitem>(SERVER_FILE_ZAMOWIENIE, values.orders))
        unsettled.orders = values.orders;
    if (!settle<TtemplKVElemZamMan, elemzamitem>(SERVER_FILE_ELEMZAM, values.lines))
        unsettled.lines = values.lines;
    return true;
}

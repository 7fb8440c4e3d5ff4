// branzadb.cpp - the group table (see branzadb.h).
#include "tables/branzadb.h"

#include <cstring>
#include <vector>

#include "tables/picturelist.h"

namespace {

// fixedGroup - a zero record of the slot with its name and parent
branzaitem fixedGroup(int32_t slot, const char* name, int32_t parent) {
    branzaitem g{};
    g.numid = slot;
    std::strncpy(g.name, name, sizeof g.name - 1);
    g.pgi_parent = parent;
    return g;
}

}  // namespace

BRANZADB::BRANZADB(const char* path, const char* dir) : PLIKTABLICANAME(path), dir_(dir, '/') {
    // A table that did not open keeps its open error instead of a rebuild's.
    if (isopen() && numitems() < 2) recreate();
}

BRANZADB::~BRANZADB() = default;

// BRANZADB::recreate - the top group and the temporary group, each its own parent
void BRANZADB::recreate() {
    eraseall();
    branzahdr h{};
    writeheader(&h);
    flush();
    branzaitem top = fixedGroup(0, TXT_BRANZA_MAIN, 0);
    write(&top, 0);
    branzaitem temp = fixedGroup(1, TXT_BRANZA_TEMP, 1);
    write(&temp, 1);
    flush();
}

// BRANZADB::failure - numid -666, the text in name, everything else 0
branzaitem BRANZADB::failure(const char* text) { return fixedGroup(TABLE_FAIL, text, 0); }

// BRANZADB::info_branza - the record in the slot; sentinel and zeros on failure
branzaitem BRANZADB::info_branza(long slot) {
    branzaitem g{};
    read(&g, slot);
    return g;
}

// BRANZADB::info_branza - the n-th live child of parent, slot 0 never a child
branzaitem BRANZADB::info_branza(int parent, int n) {
    if (n < 0 || n >= numitems()) return failure(TXT_BRANZA_RANGE);
    int found = 0;
    for (long slot = 1; slot < numitems(); ++slot) {
        branzaitem g{};
        read(&g, slot);
        if (!allokie()) return failure(TXT_BRANZA_READ);
        if (g.numid == slot && g.pgi_parent == parent) {
            if (found == n) return g;
            ++found;
        }
    }
    return failure(TXT_BRANZA_NOCHILD);
}

// BRANZADB::ile_branz - live children of parent among slots 2 and up
int BRANZADB::ile_branz(long parent) {
    int count = 0;
    for (long slot = 2; slot < numitems(); ++slot) {
        branzaitem g{};
        read(&g, slot);
        if (!allokie()) {
            error(TXT_BRANZA_COUNT);
            return 0;
        }
        if (g.numid == slot && g.pgi_parent == parent) ++count;
    }
    success();
    return count;
}

// BRANZADB::przodek_group - pgi_parent of the slot's record; -666 when unreadable
long BRANZADB::przodek_group(long slot) {
    branzaitem g{};
    read(&g, slot);
    if (!allokie()) return TABLE_FAIL;
    return g.pgi_parent;
}

// BRANZADB::all_below - ancestor jumps repeated until every entry is settled
TTablica1D<long> BRANZADB::all_below(long root) {
    // t[i]: the highest ancestor of i found so far; i itself for a group
    // that leads nowhere (not live, the root, or a parent outside the table).
    // The first slot that cannot be read ends the table here: a damaged
    // header may claim far more slots than the file holds.
    std::vector<long> t;
    for (long i = 0; i < numitems(); ++i) {
        branzaitem g{};
        read(&g, i);
        if (!allokie()) break;
        t.push_back(g.numid != i || i == root ? i : g.pgi_parent);
    }
    const long n = static_cast<long>(t.size());
    for (long i = 0; i < n; ++i)
        if (t[i] < 0 || t[i] >= n) t[i] = i;
    // Each pass at least halves every remaining chain, so n passes always
    // settle it; a cycle settles on one of its own slots, never the root.
    for (long pass = 0; pass < n; ++pass) {
        bool changed = false;
        for (long i = 0; i < n; ++i) {
            long up = t[t[i]];
            if (up != t[i]) {
                t[i] = up;
                changed = true;
            }
        }
        if (!changed) break;
    }
    TTablica1D<long> below(10, 10);
    for (long i = 0; i < n; ++i)
        if (t[i] == root) below += i;
    // A root among the unreadable slots still stands for itself.
    if (root >= n && root < numitems()) below += root;
    return below;
}

// BRANZADB::gen_missing_files - pictures of live groups, highest slot first
void BRANZADB::gen_missing_files(TTablica1D<Path>& missing) {
    forLiveFromTop<branzaitem>(*this, [&](const branzaitem& g) {
        addIfMissing(missing, dir_, recordText(g.pgi_gif));
        addIfMissing(missing, dir_, recordText(g.pgi_gif2));
    });
}

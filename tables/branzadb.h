// branzadb.h - BRANZADB, the group table ("baza/dafault.dag", table id 20):
// the tree of goods groups, each record naming its parent's slot.
//
// Interface:
//   BRANZADB(path, dir)          opens the table; dir is the group picture
//                                directory; a table of fewer than 2 slots is
//                                rebuilt with the two fixed groups
//   recreate()                   slot 0 "Branża główna." (parent 0) and slot 1
//                                "Branża chwilowa." (parent 1) in an emptied table
//   info_branza(slot), info_group(slot)       the record as stored
//   info_branza(parent, n), info_group(...)   the n-th live child of parent
//   ile_branz(parent)            live children of parent, counted from slot 2
//   przodek_group(slot)          the parent slot; -666 when unreadable
//   all_below(root)              root and every group below it, ascending
//   gen_missing_files(missing)   group pictures missing from the directory
//   Dir()                        a copy of the picture directory
//
// Contract: lookups never fail silently: a failed one returns a record with
// numid -666, the reason in name, pgi_parent 0 and every other byte 0; a
// failed read of a slot returns the read's sentinel in numid and zeros.
// Slot 1, the temporary group, is its own parent: it is child 0 of group 1
// for info_branza, while ile_branz does not count it. all_below follows
// parents until nothing changes, so a subgroup found in a lower slot than
// its parent is still found; a parent outside the table, or a cycle that
// does not reach the root, leaves its groups out. Texts are Windows-1250.
#pragma once

#include "tables/model.h"
#include "foundation/path.h"
#include "foundation/tablica.h"
#include "tables/templ.h"

// the fixed groups and the failure texts of the group lookups
inline constexpr char TXT_BRANZA_MAIN[] =
    "Bran\xBF"
    "a g\xB3\xF3wna.";
inline constexpr char TXT_BRANZA_TEMP[] =
    "Bran\xBF"
    "a chwilowa.";
inline constexpr char TXT_BRANZA_RANGE[] = "BAZA_GROUP::info_group zapytanie o dane spoza obszaru bazy";
inline constexpr char TXT_BRANZA_READ[] =
    "B\xB3\xB9"
    "d odczytu z pliku";
inline constexpr char TXT_BRANZA_NOCHILD[] = "N/A Zapytanie spoza listy potomkow bran\xBFy.";
inline constexpr char TXT_BRANZA_COUNT[] = "BAZA_GROUP::ile_branz blad odczytu w petli";

class BRANZADB : public PLIKTABLICANAME<branzahdr, branzaitem, TID_BRANZA> {
  public:
    // BRANZADB - open the group table; rebuild it when it has fewer than 2 slots
    BRANZADB(const char* path, const char* dir);
    ~BRANZADB() override;

    // recreate - the two fixed groups in an emptied table
    void recreate() override;

    // info_branza - the record in the slot, as stored
    branzaitem info_branza(long slot);
    // info_branza - the n-th live child (from 0) of the parent group
    branzaitem info_branza(int parent, int n);
    // info_group - the same as info_branza(slot)
    branzaitem info_group(long slot) { return info_branza(slot); }
    // info_group - the same as info_branza(parent, n)
    branzaitem info_group(int parent, int n) { return info_branza(parent, n); }

    // ile_branz - number of live child groups of parent, from slot 2 up
    int ile_branz(long parent);
    // przodek_group - the parent of the group in the slot; -666 when unreadable
    long przodek_group(long slot);
    // all_below - root and the slots of every group below it, ascending
    TTablica1D<long> all_below(long root);
    // gen_missing_files - append the group pictures missing from the directory
    void gen_missing_files(TTablica1D<Path>& missing);

    // Dir - a copy of the group picture directory
    Path Dir() const { return dir_; }

  private:
    // failure - a lookup's failure record carrying text
    static branzaitem failure(const char* text);

    Path dir_;
};

// towardb.h - TOWARDB, the goods table ("baza/dafault.dat", table id 10).
//
// Interface:
//   TOWARDB(path, dir)           opens the table (dir is not used)
//   recreate()                   an emptied table with a zero header
//   ile_towarow(group)           live goods of the group
//   info_towar(group, k)         the k-th live goods (ascending slots) of the group
//   info_towar(slot)             the record in the slot, as stored
//   info_header()                the goods header, as stored
//   readrabat()                  the purchase-discount table; zeros when unreadable
//   find_towars_forward(pattern, field, groups, start, max)
//   find_towars_backward(...)    slots of live goods whose text holds the
//                                pattern and whose group is in groups, from
//                                start up (forward) or down (backward)
//   check_file_and_add(missing, firms, slot)  the goods' files missing from
//                                the firm picture directory
//   useGroupIndex()              take group lists from the index file beside
//                                the table (towardb_index.h) and keep it up;
//                                the shop's goods lists do, nothing else needs to
//
// Contract: one group's list of slots is kept between calls and rebuilt when
// another group is asked for or when this object has written to the table
// since (its write count changed); other processes' writes are not seen
// while the object lives. A failed read returns its sentinel in numid (or
// id) with every other byte 0; info_towar(group, k) outside the list returns
// numid -666 and zeros. The search compares the first-language texts as
// stored (Windows-1250), upper-casing a..z only on both sides, with the
// pattern cut to 255 bytes; it reads every text only inside its field.
// A slot is found once for every entry of groups equal to its group.
//
// Scans of the whole table (a group list, the search) read many slots at a
// time into one buffer the object keeps. With the group index in use, a
// group list comes from the index file when that belongs to the table as it
// is now, its length from the index's directory and each position from the
// block of the index that holds it (a block that fails its checks turns the
// list into a scan); otherwise one scan gathers every group's list, and the index is
// written from it when the table stood unchanged through the scan and long
// enough before it. A list taken from the index is checked against the
// records read through it: a record that is not live or not of the group
// condemns the index file (it is removed, and the next object scans).
#pragma once

#include <string>
#include <vector>

#include "tables/firmdb.h"
#include "tables/model.h"
#include "foundation/path.h"
#include "foundation/tablica.h"
#include "tables/templ.h"
#include "tables/towardb_index.h"

inline constexpr char TXT_TOWAR_NOFIRM[] = "TOWARDB::check_file_and_add null pointer as firm";

class TOWARDB : public PLIKTABLICANAME<towarhdr, towaritem, TID_TOWAR> {
  public:
    // TOWARDB - open the goods table; the list of no group is held yet
    TOWARDB(const char* path, const char* dir);
    ~TOWARDB() override;

    // recreate - empty the table and write a zero header
    void recreate() override;

    // ile_towarow - the number of live goods of the group
    int ile_towarow(int group);
    // info_towar - the k-th live goods of the group (from 0)
    towaritem info_towar(int group, int k);
    // info_towar - the record in the slot, as stored
    towaritem info_towar(long slot);
    // info_header - the goods header, as stored
    towarhdr info_header();
    // readrabat - the purchase-discount table; all zero when the header is unreadable
    rabat_info readrabat();

    // find_towars_forward - matching slots from start upwards, stopping at max
    TTablica1D<long> find_towars_forward(const char* pattern, const char* field,
                                         const TTablica1D<long>& groups, long start, int max);
    // find_towars_backward - matching slots from start downwards, stopping at max
    TTablica1D<long> find_towars_backward(const char* pattern, const char* field,
                                          const TTablica1D<long>& groups, long start, int max);

    // check_file_and_add - append the goods' pictures and media missing from the firm directory
    void check_file_and_add(TTablica1D<Path>& missing, FIRMDB* firms, int slot);

    // useGroupIndex - take group lists from the index file beside the table, and keep it up
    void useGroupIndex() { useIndex_ = true; }

  private:
    // makeList - bring the group list up to date for the group
    void makeList(int group);
    // listFromIndex - the group list from the index file; false when there is no usable one
    bool listFromIndex(int group);
    // scanList - the group list from one scan, writing the index when asked and safe
    void scanList(int group, bool index);
    // outside - the record a position outside the list gives: sentinel and zeros
    static towaritem outside();
    // find - the search walking from start by step (+1 or -1)
    TTablica1D<long> find(const char* pattern, const char* field, const TTablica1D<long>& groups, long start,
                          int max, int step);

    TTablica1D<long> list_;           // live goods slots of cachedGroup_, ascending (scanned)
    long cachedGroup_ = -666;         // the group list_ belongs to; -666 when invalid
    long cachedWrites_ = -1;          // writecount when list_ was built
    std::string path_;                // the table file, for the index beside it
    bool useIndex_ = false;           // group lists through the index file
    bool listIndexed_ = false;        // the list is read through view_, not list_
    bool indexCondemned_ = false;     // a record contradicted the index; it was removed
    GroupIndexView view_;             // the group's list in the index file
    std::vector<towaritem> scanbuf_;  // the blocks of a whole-table scan
};

// towardb_index.h - the group index of the goods table: every group's live
// goods slots, kept in a file beside the table so that a goods list need not
// read the whole table on every request.
//
// Interface:
//   groupIndexPath(table)         the index file of a table file: its path + ".idx"
//   GroupIndexKey                 the state of the table an index belongs to
//   GroupIndexView v;             one group's list in an index:
//     v.open(path, key, group)    true when the index is whole and of exactly key
//     v.count()                   the group's live goods
//     v.slotAt(k, slot)           the k-th of them (from 0); false when the
//                                 block holding it fails its checks
//   readGroupIndex(path, key, group, slots)
//                                 the group's whole list (ascending) through a view
//   GroupIndexBuilder b;          b.add(group, slot) for each live goods record
//                                 in ascending slot order, then
//   b.publish(path, key)          writes the index under a temporary name and
//                                 renames it over path
//   indexSettled(key, now)        whether an index of this state may be written
//   kIndexSettleSeconds           how long a table must have stood unchanged
//
// File (our own, derived; never shared with the manager): a 72-byte header
// (magic "VNGRPIX2", the key's words, the number of groups G and of listed
// slots N, a checksum of header and directory), G directory entries of 12
// bytes (group, first, count) in ascending group order, then the N slots as
// int32, group after group, cut into blocks of kIndexBlockSlots (the last
// one shorter), each block led by its own checksum (of its number and its
// slots). Little-endian. A page of a list thus reads the header, the
// directory and the block or two that hold its positions, whatever the size
// of the group or of the table.
//
// Contract: the index is never trusted over the table. It is read only when
// its key equals the table's identity (device, inode, size, modification and
// change times to the nanosecond) and slot count, its length is exactly what
// its header says, and its checksums, group order and slot bounds hold;
// anything else reads as no index, and the caller scans.
//
// A rewrite of the table within one tick of the file system's clock could
// leave all of the key as it was. So an index is written only from a whole
// scan of a table whose identity was the same before and after the scan, and
// whose modification and change times lie kIndexSettleSeconds or more before
// the clock (foundation/clock.h) read before the scan began. Any later change
// of the table gets a change time at or after that reading, later than the
// times in the key, so it cannot look like the state the index describes;
// a change during the scan shows in the identity taken after it. (The change
// time cannot be set by a program; the modification time can, so it is in
// the key but not relied on alone.) After every change of the table, pages
// therefore scan for up to kIndexSettleSeconds before an index is kept.
//
// Writing goes through a temporary file beside the index and one rename, so
// readers see the old index or the new one, never a part of one; a replaced
// table (a new file renamed over it) has a new inode and so a new key. Every
// failure (a directory the process may not write, a full disk) leaves no
// index and no temporary file, and the caller simply scans. All file access
// goes through the table files in force (table_files.h).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tables/table_files.h"

inline constexpr long kIndexSettleSeconds = 2;
inline constexpr int32_t kIndexBlockSlots = 256;

// GroupIndexKey - the table state an index belongs to
struct GroupIndexKey {
    FileIdentity table;
    int32_t slotCount = 0;
};

// groupIndexPath - the index file beside a table file
std::string groupIndexPath(const std::string& table);

// GroupIndexView - one group's list in an index file, read a block at a time
class GroupIndexView {
  public:
    // open - the group's directory entry in a whole index of exactly key; false when there is none
    bool open(const std::string& path, const GroupIndexKey& key, int32_t group);
    // count - the group's live goods
    int32_t count() const { return count_; }
    // slotAt - the k-th slot of the group; false when k is outside or its block fails its checks
    bool slotAt(int32_t k, int32_t& slot);

  private:
    // loadBlock - block b read and checked into block_
    bool loadBlock(int32_t b);

    TableHandlePtr file_;
    int32_t first_ = 0, count_ = 0;  // the group's positions in the slot list
    int32_t total_ = 0;              // slots listed in the file
    int32_t slotCount_ = 0;          // the table's slot count
    long long blocksAt_ = 0;         // the first block's offset
    int32_t loaded_ = -1;            // the block in block_; -1: none
    std::vector<int32_t> block_;
};

// readGroupIndex - the group's slots from a whole index of exactly this key; false when there is none
bool readGroupIndex(const std::string& path, const GroupIndexKey& key, int32_t group,
                    std::vector<int32_t>& slots);

// indexSettled - the table's times lie kIndexSettleSeconds or more before now
bool indexSettled(const GroupIndexKey& key, long now);

// GroupIndexBuilder - gathers the live goods of every group during one scan
class GroupIndexBuilder {
  public:
    // add - one live goods record of group in slot (slots ascending)
    void add(int32_t group, int32_t slot) { pairs_.emplace_back(group, slot); }
    // publish - write the index of key at path in one rename; false when it could not
    bool publish(const std::string& path, const GroupIndexKey& key);

  private:
    std::vector<std::pair<int32_t, int32_t>> pairs_;
};

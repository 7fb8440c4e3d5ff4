// templ_io.h - the file side of a record table: opening or creating the
// file, bounded seeks, whole-block reads and writes, all through the table
// files in force (table_files.h).
//
// Interface:
//   openTableFile(path, hdr, size, why)   the open handle, or none
//   tableSeek(f, offset, len)             seek for a block of len bytes
//   tableReadBlock(f, buf, len), tableWriteBlock(f, buf, len)
//   tableReadFresh(f, offset, buf, len)   exactly len bytes at offset, read
//                                         from the file as it is now
//   tableSlotOffset(hdrsize, recsize, i, off)
//   tableFileSlots(f, hdrsize, recsize)   whole slots the file holds now
//   kTableMaxBytes                        the largest file a table may address
//
// Contract: an existing file is opened for reading and writing and never
// truncated. An absent file is made holding the header bytes and linked into
// place whole (TableFiles::Create), synced with its folder: a process killed
// while making it leaves no file rather than an empty one that every later
// open would refuse. When another process made the file first it is opened
// as it is. When no file could be made `why` holds TXT_TABLE_NEW_OPEN.
// Offsets are 64-bit, but a table file addresses at most kTableMaxBytes (the
// manager's files count in signed 32-bit words): a block reaching past that
// is refused like a failed seek, so a slot number from outside cannot make
// a writer fill gigabytes. A write counts only once it has been flushed, so
// a full disk is reported by the write that hit it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tables/table_files.h"

inline constexpr long long kTableMaxBytes = INT32_MAX;

// openTableFile - open path read/write, or make it whole holding the header bytes
TableHandlePtr openTableFile(const char* path, const void* newheader, std::size_t hdrsize, const char*& why);

// tableSlotOffset - the offset of slot i; false when it lies beyond kTableMaxBytes
bool tableSlotOffset(std::size_t hdrsize, std::size_t recsize, long i, long long& offset);

// tableFileSlots - the number of whole slots the file holds behind its header
long tableFileSlots(TableHandle* f, std::size_t hdrsize, std::size_t recsize);

// tableSeek - position the file for a block of len bytes at offset
bool tableSeek(TableHandle* f, long long offset, std::size_t len);

// tableReadBlock - read exactly len bytes at the current position
bool tableReadBlock(TableHandle* f, void* buf, std::size_t len);

// tableReadFresh - read exactly len bytes at offset from the file itself, past any buffer
bool tableReadFresh(TableHandle* f, long long offset, void* buf, std::size_t len);

// tableWriteBlock - write exactly len bytes at the current position and flush them
bool tableWriteBlock(TableHandle* f, const void* buf, std::size_t len);

// templ_io.h - the file side of a record table: opening or creating the
// file, bounded seeks, whole-block reads and writes.
//
// Interface:
//   TableStream                           an owned stdio stream (closed when dropped)
//   openTableFile(path, hdr, size, why)   the open stream, or none
//   tableSeek(f, offset, len)             seek for a block of len bytes
//   tableReadBlock(f, buf, len), tableWriteBlock(f, buf, len)
//   tableSlotOffset(hdrsize, recsize, i, off)
//   tableFileSlots(f, hdrsize, recsize)   whole slots the file holds now
//   kTableMaxBytes                        the largest file a table may address
//
// Contract: an existing file is opened for reading and writing and never
// truncated. An absent file is created exclusively (mode 0666 before the
// umask) and given the header bytes, flushed; when the file appears between
// the two tries it is opened as it is. When the new file's header cannot be
// written, the empty file is removed again, so a later open can create it
// afresh instead of refusing an empty file forever; `why` then holds
// TXT_TABLE_NEW_WRITE, or TXT_TABLE_NEW_OPEN when no file could be created.
// Offsets are 64-bit, but a table file addresses at most kTableMaxBytes (the
// manager's files count in signed 32-bit words): a block reaching past that
// is refused like a failed seek, so a slot number from outside cannot make
// a writer fill gigabytes. A write counts only once the stream has flushed
// it, so a full disk is reported by the write that hit it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

inline constexpr long long kTableMaxBytes = INT32_MAX;

// TableStreamCloser - closes a table's stream
struct TableStreamCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using TableStream = std::unique_ptr<std::FILE, TableStreamCloser>;

// openTableFile - open path read/write, or create it holding the header bytes
TableStream openTableFile(const char* path, const void* newheader, std::size_t hdrsize, const char*& why);

// tableSlotOffset - the offset of slot i; false when it lies beyond kTableMaxBytes
bool tableSlotOffset(std::size_t hdrsize, std::size_t recsize, long i, long long& offset);

// tableFileSlots - the number of whole slots the file holds behind its header
long tableFileSlots(std::FILE* f, std::size_t hdrsize, std::size_t recsize);

// tableSeek - position the stream for a block of len bytes at offset
bool tableSeek(std::FILE* f, long long offset, std::size_t len);

// tableReadBlock - read exactly len bytes at the current position
bool tableReadBlock(std::FILE* f, void* buf, std::size_t len);

// tableWriteBlock - write exactly len bytes at the current position and flush them
bool tableWriteBlock(std::FILE* f, const void* buf, std::size_t len);

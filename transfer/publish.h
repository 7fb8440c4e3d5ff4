// publish.h - whole table files copied between the servers' working copies
// and the shop's live files.
//
// Interface:
//   replaceWithCopy(src, dst)  dst becomes a complete copy of src: 0; -1
//                        src cannot be read; -2 dst could not be replaced
//   deleteFile(path)     0 removed; -1 not removed (missing, for one)
//   copyOrLog(src, dst, ext)  replaceWithCopy; when it fails, kNoFileLine is
//                        logged with ext, the table file's extension; true
//                        when copied
//   markPublished()      writes kPublishedMarker: a reset or update exchange
//                        has published its working copies whole
//   clearPublished()     removes it as an exchange starts to prepare its
//                        working copies; false when it is still there
//   wasPublished()       whether it is there
//   markPublishing(tables)   writes kPublishingMarker naming a set of tables
//                        (worktables.h) whose working copies are complete
//                        and on the disk and are now to be published; true
//                        when it is on the disk
//   publishingTables()   the set it names; 0 when there is none (or it is
//                        not one this server wrote)
//   clearPublishing()    removes it once they are all live
//   syncNamedFile(path)  the file's content on the disk; 0 or -1
//
// Contract: the copy is made in a temporary file in dst's own directory and
// renamed over dst in one step (foundation/replacefile.h), keeping dst's
// permission bits. A shop request that opens dst meanwhile reads the old
// file or the new one, never a part of either, and an exchange killed
// part-way leaves dst as it was. A failed copy leaves dst untouched.
//
// The marker tells the order exchange whether the working copies of the
// update directory are the ones a completed reset or update published:
// while an exchange prepares and fills them (and after one that broke off
// or was refused) they may be empty or partial, and it is absent. The
// exchanges that touch it, and a shop request finishing a publishing, run
// one at a time under the exchange lock (transfer/exchangelock.h).
//
// The publishing marker holds one int32 (little-endian): the set of tables,
// bit i for kTables[i]. It is written (through a synced temporary file and
// a synced folder) only once the working copies it names have been synced,
// and removed only once every one of them has been copied over its live
// file, so while it is there the working copies are complete and the live
// tables may be a mixture of two generations: the shop's next request or
// the next exchange publishes them again (publishing.h).
#pragma once

#include <cstdint>

// a table file could not be copied ("%s": its extension)
inline constexpr char kNoFileLine[] = "Nie istnieje plik dafault.%s\n";
// the working copies were published whole
inline constexpr char kPublishedMarker[] = "baza/opublikowane";
// the working copies of a set of tables are being published
inline constexpr char kPublishingMarker[] = "baza/publikowanie";

// PublishingMark - the publishing marker's content
struct PublishingMark {
    int32_t tables;  // bit i: kTables[i] (worktables.h)
};
static_assert(sizeof(PublishingMark) == 4);

// replaceWithCopy - replace dst by a complete copy of src; 0, -1 or -2
int replaceWithCopy(const char* src, const char* dst);

// deleteFile - remove the file; 0 or -1
int deleteFile(const char* path);

// copyOrLog - replaceWithCopy, logging the table's line when it fails; true when copied
bool copyOrLog(const char* src, const char* dst, const char* ext);

// markPublished - the working copies were published whole
void markPublished();

// clearPublished - the working copies are about to change; false when the marker stays
bool clearPublished();

// wasPublished - the working copies are those a completed exchange published
bool wasPublished();

// markPublishing - the set of tables to publish, on the disk; true when written
bool markPublishing(unsigned tables);

// publishingTables - the set a publishing marker names; 0 when there is none
unsigned publishingTables();

// clearPublishing - the marker removed, the removal on the disk
void clearPublishing();

// syncNamedFile - the content of the file at path on the disk; 0 or -1
int syncNamedFile(const char* path);

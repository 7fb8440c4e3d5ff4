// publish.h - whole table files copied between the servers' working copies
// and the shop's live files.
//
// Interface:
//   copyFile(src, dst)   dst becomes a complete copy of src: 0; -1 src
//                        cannot be read; -2 dst could not be replaced
//   deleteFile(path)     0 removed; -1 not removed (missing, for one)
//   copyOrLog(src, dst, ext)  copyFile; when it fails, kNoFileLine is logged
//                        with ext, the table file's extension; true when copied
//   markPublished()      writes kPublishedMarker: a reset or update exchange
//                        has published its working copies whole
//   clearPublished()     removes it as an exchange starts to prepare its
//                        working copies; false when it is still there
//   wasPublished()       whether it is there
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
// exchanges that touch it run one at a time under the exchange lock
// (servers/exlock.h).
#pragma once

// a table file could not be copied ("%s": its extension)
inline constexpr char kNoFileLine[] = "Nie istnieje plik dafault.%s\n";
// the working copies were published whole
inline constexpr char kPublishedMarker[] = "baza/opublikowane";

// copyFile - replace dst by a complete copy of src; 0, -1 or -2
int copyFile(const char* src, const char* dst);

// deleteFile - remove the file; 0 or -1
int deleteFile(const char* path);

// copyOrLog - copyFile, logging the table's line when it fails; true when copied
bool copyOrLog(const char* src, const char* dst, const char* ext);

// markPublished - the working copies were published whole
void markPublished();

// clearPublished - the working copies are about to change; false when the marker stays
bool clearPublished();

// wasPublished - the working copies are those a completed exchange published
bool wasPublished();

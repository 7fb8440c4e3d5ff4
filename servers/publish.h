// publish.h - whole table files copied between the servers' working copies
// and the shop's live files.
//
// Interface:
//   copyFile(src, dst)   dst becomes a complete copy of src: 0; -1 src
//                        cannot be read; -2 dst could not be replaced
//   deleteFile(path)     0 removed; -1 not removed (missing, for one)
//   copyOrLog(src, dst, ext)  copyFile; when it fails, kNoFileLine is logged
//                        with ext, the table file's extension
//
// Contract: the copy is made in a temporary file in dst's own directory and
// renamed over dst in one step (foundation/replacefile.h), keeping dst's
// permission bits. A shop request that opens dst meanwhile reads the old
// file or the new one, never a part of either, and an exchange killed
// part-way leaves dst as it was. A failed copy leaves dst untouched.
#pragma once

// a table file could not be copied ("%s": its extension)
inline constexpr char kNoFileLine[] = "Nie istnieje plik dafault.%s\n";

// copyFile - replace dst by a complete copy of src; 0, -1 or -2
int copyFile(const char* src, const char* dst);

// deleteFile - remove the file; 0 or -1
int deleteFile(const char* path);

// copyOrLog - copyFile, logging the table's line when it fails
void copyOrLog(const char* src, const char* dst, const char* ext);

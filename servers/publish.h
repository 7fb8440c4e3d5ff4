// publish.h - whole table files copied between the servers' working copies
// and the shop's live files.
//
// Interface:
//   copyFile(src, dst)   dst becomes a complete copy of src: 0; -1 src
//                        cannot be read; -2 dst could not be replaced
//   deleteFile(path)     0 removed; -1 not removed (missing, for one)
//
// Contract: the copy is made in a temporary file in dst's own directory and
// renamed over dst in one step (foundation/replacefile.h), keeping dst's
// permission bits. A shop request that opens dst meanwhile reads the old
// file or the new one, never a part of either, and an exchange killed
// part-way leaves dst as it was. A failed copy leaves dst untouched.
#pragma once

// copyFile - replace dst by a complete copy of src; 0, -1 or -2
int copyFile(const char* src, const char* dst);

// deleteFile - remove the file; 0 or -1
int deleteFile(const char* path);

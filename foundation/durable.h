// durable.h - bringing what was written to the disk before it is promised.
//
// Interface:
//   syncFile(fd)              0 once the file's data and size are on the disk;
//                             -1 when the system refused (errno kept)
//   syncStream(f)             the stream's buffer written out, then syncFile;
//                             0 or -1
//   syncDirectory(dir)        0 once the folder's entries (a file created,
//                             linked in or renamed into it) are on the disk
//   syncDirectoryOf(path)     syncDirectory of the folder holding path ("."
//                             for a bare name)
//
// Contract: a write or a rename is only in the page cache until synced; a
// power loss may drop it, and a file renamed over a live one may come back
// empty on file systems that order neither for us. Whoever tells someone
// (a customer's thanks page, the manager's status) that data is stored
// syncs the data first and the folder after a new name appears in it.
// Interrupted calls are resumed. Nothing raises.
#pragma once

#include <cstdio>

// syncFile - data and size of the open file on the disk; 0 or -1
int syncFile(int fd);

// syncStream - flush the stream, then sync its file; 0 or -1
int syncStream(std::FILE* f);

// syncDirectory - the folder's entries on the disk; 0 or -1
int syncDirectory(const char* dir);

// syncDirectoryOf - the entries of the folder holding path on the disk; 0 or -1
int syncDirectoryOf(const char* path);

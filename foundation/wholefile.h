// wholefile.h - a new file that appears under its name complete or not at all.
//
// Interface:
//   linkWhole(path, data, len, durable)  0 once path names a new file holding
//                                        exactly the len bytes of data; -1
//                                        otherwise, errno EEXIST when path
//                                        already named a file (left as it was)
//
// Contract: the bytes are written into a file without a name (or, where the
// file system has no such files, a temporary name beside path) and that file
// is then linked to path; link never replaces an existing name, so of two
// processes making the same file one wins and the other sees EEXIST, as an
// exclusive create would give. Whoever is killed part-way leaves path absent,
// never empty or half written. With durable, the bytes are synced before the
// link and the folder after it, so the file is on the disk when the call
// returns. The mode is 0666 before the umask.
#pragma once

#include <cstddef>

// linkWhole - make path hold exactly data, or leave it absent; 0 or -1 (errno)
int linkWhole(const char* path, const void* data, std::size_t len, bool durable);

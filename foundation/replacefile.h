// replacefile.h - replacing a whole file so that no reader ever sees half of it.
//
// Interface:
//   replaceFile(path, data, len, mode)   0 the new content is in place;
//                                        -2 no temporary file could be made
//                                        beside path (its directory is missing
//                                        or not writable); -3 the content was
//                                        not written whole or not moved in
//   replaceFileFolderLater(path, data, len, mode)  as replaceFile, but the
//                                        folder is not synced: the caller
//                                        syncs it (foundation/durable.h)
//                                        before it relies on the new name
//                                        surviving a power loss; a kill
//                                        already finds the new content
//   replaceFileFrom(path, src, mode)     the same with the rest of the open
//                                        stream src as the content, read in
//                                        blocks; -1 when src cannot be read
//   replaceFileAt(dir, name, data, len, mode)  the same in the folder open
//                                        as dir, name being one component
//                                        (-2 when it is not, or dir is -1);
//                                        every step goes through dir, so a
//                                        folder changed on the way to it
//                                        meanwhile changes nothing
//   kKeepMode                            mode argument: the replaced file's
//                                        permission bits, or 0666 less the
//                                        umask for a new file
//   kPlainMode                           mode argument: 0644 less the umask,
//                                        whatever the replaced file carried
//
// Contract: the content goes to a temporary file in path's own directory
// (a hidden name beginning with '.' and holding the process id; the
// directory is opened once, links followed, and the temporary file made,
// renamed and removed through it) and is then
// renamed over path in one step, so a concurrent reader sees the
// old file or the new one, never a mixture. The temporary file is synced
// before the rename and the folder after it, so a power loss too leaves the
// old content or the whole new one. A symbolic link at path is
// replaced by a plain file, not followed. On every failure the temporary
// file is removed and path is left as it was. kPlainMode never makes a file
// executable, so content from outside cannot become a program by taking
// the place of one. Any other mode is set exactly (not reduced by the
// umask). Nothing raises.
#pragma once

#include <cstddef>
#include <cstdio>

inline constexpr int kKeepMode = -1;
inline constexpr int kPlainMode = -2;

// replaceFile - write len bytes as the new content of path; 0, -2 or -3
int replaceFile(const char* path, const char* data, std::size_t len, int mode);

// replaceFileAt - write len bytes as the new content of name in the open folder dir; 0, -2 or -3
int replaceFileAt(int dir, const char* name, const char* data, std::size_t len, int mode);

// replaceFileFolderLater - replaceFile, the folder's sync left to the caller; 0, -2 or -3
int replaceFileFolderLater(const char* path, const char* data, std::size_t len, int mode);

// replaceFileFrom - the rest of src as the new content of path; 0, -1, -2 or -3
int replaceFileFrom(const char* path, std::FILE* src, int mode);

// savebody.h - storing a received file body as a whole file.
//
// Interface:
//   saveBody(body, path)   0 saved; -1 not a file body (type 14), nothing
//                          touched; -2 no file could be made beside path (its
//                          directory is missing, for one); -3 not written
//                          whole, or an empty body (saved as an empty file)
//   saveBodyAt(body, dir, name)  the same for name (one component) in the
//                          folder open as dir, every step through dir
//
// Contract: the results are those of ChFileBody::Save, but the file is
// replaced atomically (foundation/replacefile.h), so a shop request reading
// it meanwhile sees the old content or the new, never half of one. What the
// manager sends is data, never a program: the file always gets mode 0644
// less the umask, whatever the file it replaces carried.
#pragma once

#include "transfer/chunk.h"

// saveBody - replace path by the body's content; 0, -1, -2 or -3
int saveBody(const Chunk& body, const char* path);

// saveBodyAt - replace name in the open folder dir by the body's content; 0, -1, -2 or -3
int saveBodyAt(const Chunk& body, int dir, const char* name);

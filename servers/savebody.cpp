// savebody.cpp - a received file body replacing a file atomically.
#include "servers/savebody.h"

#include "foundation/replacefile.h"

// saveBody - type check, atomic replacement with a plain mode, empty body counted as failed
int saveBody(const Chunk& body, const char* path) {
    if (body.GetType() != ChTypeFileBody) return -1;
    int r = replaceFile(path, static_cast<const char*>(body), static_cast<size_t>(body.Size()), kPlainMode);
    if (r != 0) return r;
    return body.Size() == 0 ? -3 : 0;
}

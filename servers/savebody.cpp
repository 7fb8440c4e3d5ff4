// savebody.cpp - a received file body replacing a file atomically.
#include "servers/savebody.h"

#include "foundation/replacefile.h"

namespace {

// stored - the result of one replacement: an empty body counts as failed
template <class Replace>
int stored(const Chunk& body, Replace&& replace) {
    if (body.GetType() != ChTypeFileBody) return -1;
    const int r = replace(static_cast<const char*>(body), static_cast<size_t>(body.Size()));
    if (r != 0) return r;
    return body.Size() == 0 ? -3 : 0;
}

}  // namespace

// saveBody - type check, atomic replacement with a plain mode, empty body counted as failed
int saveBody(const Chunk& body, const char* path) {
    return stored(body,
                  [&](const char* data, size_t len) { return replaceFile(path, data, len, kPlainMode); });
}

// saveBodyAt - the same through the open folder dir
int saveBodyAt(const Chunk& body, int dir, const char* name) {
    return stored(
        body, [&](const char* data, size_t len) { return replaceFileAt(dir, name, data, len, kPlainMode); });
}

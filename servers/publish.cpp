// publish.cpp - whole-file copies by rename, and removal (see publish.h).
#include "servers/publish.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "foundation/replacefile.h"
#include "servers/slog.h"

namespace {
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
}  // namespace

// copyFile - src read in blocks into a file beside dst, renamed over it
int copyFile(const char* src, const char* dst) {
    if (src == nullptr) return -1;
    std::unique_ptr<std::FILE, FileCloser> in(std::fopen(src, "rb"));
    if (!in) return -1;
    const int r = replaceFileFrom(dst, in.get(), kKeepMode);
    if (r == 0) return 0;
    return r == -1 ? -1 : -2;
}

// deleteFile - unlink the file
int deleteFile(const char* path) {
    if (path == nullptr) return -1;
    return ::unlink(path) == 0 ? 0 : -1;
}

// copyOrLog - the copy, or its line in the log
bool copyOrLog(const char* src, const char* dst, const char* ext) {
    if (copyFile(src, dst) == 0) return true;
    logLine(kNoFileLine, ext);
    return false;
}

// markPublished - an empty marker file
void markPublished() { replaceFile(kPublishedMarker, "", 0, kPlainMode); }

// clearPublished - unlink; only a marker that is gone counts
bool clearPublished() {
    ::unlink(kPublishedMarker);
    return !wasPublished();
}

// wasPublished - the marker exists (as anything: the test is its name)
bool wasPublished() {
    struct stat st;
    return ::lstat(kPublishedMarker, &st) == 0;
}

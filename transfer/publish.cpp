// publish.cpp - whole-file copies by rename, and removal (see publish.h).
#include "transfer/publish.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>

#include "foundation/durable.h"
#include "foundation/replacefile.h"
#include "transfer/slog.h"
#include "transfer/worktables.h"

static_assert(std::endian::native == std::endian::little, "the marker's int32 is written as it is held");

namespace {
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
}  // namespace

// replaceWithCopy - src read in blocks into a file beside dst, renamed over it
int replaceWithCopy(const char* src, const char* dst) {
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
    if (replaceWithCopy(src, dst) == 0) return true;
    logLine(kNoFileLine, ext);
    return false;
}

// markPublished - an empty marker file
void markPublished() { replaceFile(kPublishedMarker, "", 0, kPlainMode); }

// clearPublished - unlink, on the disk before the working copies change;
// only a marker that is gone counts
bool clearPublished() {
    if (::unlink(kPublishedMarker) == 0) syncDirectoryOf(kPublishedMarker);
    return !wasPublished();
}

// wasPublished - the marker exists (as anything: the test is its name)
bool wasPublished() {
    struct stat st;
    return ::lstat(kPublishedMarker, &st) == 0;
}

// markPublishing - one int32 through a synced temporary file
bool markPublishing(unsigned tables) {
    PublishingMark mark{static_cast<int32_t>(tables & kAllTables)};
    char bytes[sizeof mark];
    std::memcpy(bytes, &mark, sizeof mark);
    return replaceFile(kPublishingMarker, bytes, sizeof bytes, kPlainMode) == 0;
}

// publishingTables - exactly one int32 naming tables of ours, else none
unsigned publishingTables() {
    std::unique_ptr<std::FILE, FileCloser> in(std::fopen(kPublishingMarker, "rb"));
    if (!in) return 0;
    PublishingMark mark{};
    char extra;
    if (std::fread(&mark, sizeof mark, 1, in.get()) != 1 || std::fread(&extra, 1, 1, in.get()) != 0) return 0;
    const unsigned tables = static_cast<unsigned>(mark.tables);
    return (tables & ~kAllTables) != 0 ? 0 : tables;
}

// clearPublishing - unlink, then the folder
void clearPublishing() {
    if (::unlink(kPublishingMarker) == 0) syncDirectoryOf(kPublishingMarker);
}

// syncNamedFile - opened for reading only: a sync reaches the file whatever descriptor wrote it
int syncNamedFile(const char* path) {
    if (path == nullptr) return -1;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    const int r = syncFile(fd);
    ::close(fd);
    return r;
}

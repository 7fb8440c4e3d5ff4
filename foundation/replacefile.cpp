// replacefile.cpp - whole-file replacement through a temporary file and a
// rename (see replacefile.h for the contract).
#include "foundation/replacefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "foundation/durable.h"

namespace {

// writeAll - every byte to fd, resuming after interruptions; false on failure
bool writeAll(int fd, const char* data, std::size_t len) {
    while (len > 0) {
        ssize_t n = ::write(fd, data, len);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        len -= static_cast<std::size_t>(n);
    }
    return true;
}

// lessUmask - bits less the process's umask
mode_t lessUmask(mode_t bits) {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return bits & ~mask;
}

// targetMode - the permission bits the new file is to carry
mode_t targetMode(const char* path, int mode) {
    if (mode == kPlainMode) return lessUmask(0644);
    if (mode != kKeepMode) return static_cast<mode_t>(mode) & 07777;
    struct stat st;
    if (::lstat(path, &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
    return lessUmask(0666);
}

// openTemporary - a fresh file beside path, created exclusively; -1 on failure
int openTemporary(const std::string& path, std::string& name) {
    std::string::size_type slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = dir + "." + base + "." + std::to_string(::getpid()) + "." + std::to_string(attempt);
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// moveIn - sync and close the temporary file, rename it over path and sync
// the folder; 0, or -3 with it removed. The content reaches the disk before
// the rename, so a power loss leaves the old file or the whole new one, never
// an empty one; the folder's sync makes the new name itself survive.
int moveIn(int fd, bool whole, const std::string& temporary, const char* path) {
    if (whole && syncFile(fd) != 0) whole = false;
    if (::close(fd) != 0) whole = false;
    if (whole && std::rename(temporary.c_str(), path) == 0) {
        syncDirectoryOf(path);
        return 0;
    }
    ::unlink(temporary.c_str());
    return -3;
}

}  // namespace

// replaceFile - temporary file, rename over path
int replaceFile(const char* path, const char* data, std::size_t len, int mode) {
    if (path == nullptr || *path == '\0' || (data == nullptr && len > 0)) return -2;
    const mode_t bits = targetMode(path, mode);
    std::string temporary;
    int fd = openTemporary(path, temporary);
    if (fd < 0) return -2;
    const bool whole = ::fchmod(fd, bits) == 0 && writeAll(fd, data, len);
    return moveIn(fd, whole, temporary, path);
}

// replaceFileFrom - the stream copied block by block into the temporary file
int replaceFileFrom(const char* path, std::FILE* src, int mode) {
    if (path == nullptr || *path == '\0') return -2;
    if (src == nullptr) return -1;
    const mode_t bits = targetMode(path, mode);
    std::string temporary;
    int fd = openTemporary(path, temporary);
    if (fd < 0) return -2;
    bool whole = ::fchmod(fd, bits) == 0;
    char block[16384];
    while (whole) {
        const std::size_t n = std::fread(block, 1, sizeof block, src);
        if (n > 0 && !writeAll(fd, block, n)) whole = false;
        if (n < sizeof block) break;
    }
    if (std::ferror(src)) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return -1;
    }
    return moveIn(fd, whole, temporary, path);
}

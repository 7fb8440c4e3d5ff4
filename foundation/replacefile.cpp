// replacefile.cpp - whole-file replacement through a temporary file and a
// rename (see replacefile.h for the contract).
#include "foundation/replacefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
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

// targetMode - the permission bits the new file name in dir is to carry
mode_t targetMode(int dir, const char* name, int mode) {
    if (mode == kPlainMode) return lessUmask(0644);
    if (mode != kKeepMode) return static_cast<mode_t>(mode) & 07777;
    struct stat st;
    if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
    return lessUmask(0666);
}

// openTemporary - a fresh file beside name in dir, created exclusively; -1 on failure
int openTemporary(int dir, const char* name, std::string& temporary) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary =
            std::string(".") + name + "." + std::to_string(::getpid()) + "." + std::to_string(attempt);
        int fd = ::openat(dir, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// moveIn - sync and close the temporary file, rename it over name and sync
// the folder; 0, or -3 with it removed. The content reaches the disk before
// the rename, so a power loss leaves the old file or the whole new one, never
// an empty one; the folder's sync makes the new name itself survive.
int moveIn(int fd, bool whole, int dir, const std::string& temporary, const char* name, bool folder = true) {
    if (whole && syncFile(fd) != 0) whole = false;
    if (::close(fd) != 0) whole = false;
    if (whole && ::renameat(dir, temporary.c_str(), dir, name) == 0) {
        if (folder) syncFile(dir);
        return 0;
    }
    ::unlinkat(dir, temporary.c_str(), 0);
    return -3;
}

// isBareName - a name of one component, neither "." nor ".."
bool isBareName(const char* name) {
    return name != nullptr && *name != '\0' && std::strchr(name, '/') == nullptr &&
           std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

// HoldingFolder - the folder holding path, opened (links followed) for the *at calls
class HoldingFolder {
  public:
    explicit HoldingFolder(const char* path) {
        const std::string text(path);
        const std::string::size_type slash = text.rfind('/');
        name_ = slash == std::string::npos ? text : text.substr(slash + 1);
        const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : text.substr(0, slash);
        fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    HoldingFolder(const HoldingFolder&) = delete;
    HoldingFolder& operator=(const HoldingFolder&) = delete;
    ~HoldingFolder() {
        if (fd_ >= 0) ::close(fd_);
    }
    int fd() const { return fd_; }
    const char* name() const { return name_.c_str(); }

  private:
    int fd_ = -1;
    std::string name_;
};

// replaceIn - temporary file in dir, renamed over name; the folder synced when folder is set
int replaceIn(int dir, const char* name, const char* data, std::size_t len, int mode, bool folder) {
    if (dir < 0 || !isBareName(name) || (data == nullptr && len > 0)) return -2;
    const mode_t bits = targetMode(dir, name, mode);
    std::string temporary;
    int fd = openTemporary(dir, name, temporary);
    if (fd < 0) return -2;
    const bool whole = ::fchmod(fd, bits) == 0 && writeAll(fd, data, len);
    return moveIn(fd, whole, dir, temporary, name, folder);
}

}  // namespace

// replaceFileAt - temporary file in dir, renamed over name, the folder synced
int replaceFileAt(int dir, const char* name, const char* data, std::size_t len, int mode) {
    return replaceIn(dir, name, data, len, mode, true);
}

// replaceFile - replaceFileAt in the folder holding path
int replaceFile(const char* path, const char* data, std::size_t len, int mode) {
    if (path == nullptr || *path == '\0') return -2;
    const HoldingFolder folder(path);
    return replaceFileAt(folder.fd(), folder.name(), data, len, mode);
}

// replaceFileFolderLater - replaceFile without the folder's sync
int replaceFileFolderLater(const char* path, const char* data, std::size_t len, int mode) {
    if (path == nullptr || *path == '\0') return -2;
    const HoldingFolder folder(path);
    return replaceIn(folder.fd(), folder.name(), data, len, mode, false);
}

// replaceFileFrom - the stream copied block by block into the temporary file
int replaceFileFrom(const char* path, std::FILE* src, int mode) {
    if (path == nullptr || *path == '\0') return -2;
    if (src == nullptr) return -1;
    const HoldingFolder folder(path);
    if (folder.fd() < 0 || !isBareName(folder.name())) return -2;
    const mode_t bits = targetMode(folder.fd(), folder.name(), mode);
    std::string temporary;
    int fd = openTemporary(folder.fd(), folder.name(), temporary);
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
        ::unlinkat(folder.fd(), temporary.c_str(), 0);
        return -1;
    }
    return moveIn(fd, whole, folder.fd(), temporary, folder.name());
}

// wholefile.cpp - files born whole: written unnamed, then linked into place.
//
// O_TMPFILE makes a file in the folder without a name, so a process killed
// before the link leaves nothing behind. File systems without it get a
// temporary name beside path, removed once linked; only a kill between the
// two leaves that name, never a partial file under path.
#include "foundation/wholefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "foundation/durable.h"

namespace {

// folderOf - the folder part of path, "." where it has none
std::string folderOf(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// writeAll - every byte of data at the file's start; false on failure
bool writeAll(int fd, const void* data, std::size_t len) {
    const char* p = static_cast<const char*>(data);
    while (len > 0) {
        const ssize_t n = ::write(fd, p, len);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        len -= static_cast<std::size_t>(n);
    }
    return true;
}

// Fd - a descriptor closed on every path, errno kept
class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) {
            const int saved = errno;
            ::close(fd_);
            errno = saved;
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

// filled - data written (and synced when durable); false on failure
bool filled(int fd, const void* data, std::size_t len, bool durable) {
    if (!writeAll(fd, data, len)) return false;
    return !durable || syncFile(fd) == 0;
}

// linkUnnamed - an O_TMPFILE file linked to path; 0, -1, or 1 when the folder has no such files
int linkUnnamed(const std::string& path, const void* data, std::size_t len, bool durable) {
    Fd fd(::open(folderOf(path).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666));
    if (fd.get() < 0) return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? 1 : -1;
    if (!filled(fd.get(), data, len, durable)) return -1;
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd.get());
    if (::linkat(AT_FDCWD, self, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    // without /proc the unnamed file cannot be reached: a named one serves
    return errno == ENOENT ? 1 : -1;
}

// linkNamed - a temporary name beside path, linked to path, then removed; 0 or -1
int linkNamed(const std::string& path, const void* data, std::size_t len, bool durable) {
    std::string temp = path + ".new." + std::to_string(static_cast<long>(::getpid()));
    ::unlink(temp.c_str());  // left by a process of the same id that was killed
    int result = -1;
    {
        Fd fd(::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (fd.get() < 0) return -1;
        if (filled(fd.get(), data, len, durable)) result = ::link(temp.c_str(), path.c_str());
    }
    const int saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    return result == 0 ? 0 : -1;
}

}  // namespace

// linkWhole - unnamed where the file system allows, else named, then linked
int linkWhole(const char* path, const void* data, std::size_t len, bool durable) {
    if (path == nullptr || *path == '\0') {
        errno = ENOENT;
        return -1;
    }
    const std::string p(path);
    int r = linkUnnamed(p, data, len, durable);
    if (r == 1) r = linkNamed(p, data, len, durable);
    if (r != 0) return -1;
    if (durable && syncDirectoryOf(path) != 0) return -1;
    return 0;
}

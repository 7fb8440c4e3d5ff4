// files.cpp - modes, owners and in-process copies for the installer.
//
// Copies work through directory descriptors (openat and friends), so each
// name is looked at once, relative to a directory already opened, and a
// link that appears in the target tree is never followed by a write.
#include "installer/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <glob.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <array>
#include <string>
#include <vector>

namespace {

// Permission bits and the sticky bit; set-user and set-group bits stay behind.
constexpr mode_t kKeptBits = 01777;

// Fd - an open descriptor, closed when it goes
class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    // closeChecked - closes now; whether the last writes reached the file
    bool closeChecked() {
        int fd = fd_;
        fd_ = -1;
        return close(fd) == 0;
    }

  private:
    int fd_;
};

// Matches - a glob result, freed when it goes
struct Matches {
    glob_t g{};
    int rc;
    explicit Matches(const char* pattern) : rc(glob(pattern, 0, nullptr, &g)) {}
    ~Matches() { globfree(&g); }
    Matches(const Matches&) = delete;
    Matches& operator=(const Matches&) = delete;
};

// copyBytes - the whole content of one descriptor onto another
bool copyBytes(int in, int out) {
    std::vector<char> buf(1 << 16);
    for (;;) {
        ssize_t n = read(in, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(out, buf.data() + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) return false;
            done += w;
        }
    }
}

// sourceTimes - a source's access and modification times, as the time calls take them
std::array<struct timespec, 2> sourceTimes(const struct stat& st) { return {st.st_atim, st.st_mtim}; }

// keepModeAndTimes - the source's bits and access and modification times onto a target
bool keepModeAndTimes(int fd, const struct stat& st) {
    const auto times = sourceTimes(st);
    return fchmod(fd, st.st_mode & kKeptBits) == 0 && futimens(fd, times.data()) == 0;
}

// copyRegular - a regular file to a name under toDir; follow: whether a
// link in the source's place is followed
bool copyRegular(int fromDir, const char* from, int toDir, const char* to, bool follow) {
    // Non-blocking opens: a pipe in either place fails instead of hanging.
    int nofollow = follow ? 0 : O_NOFOLLOW;
    Fd in(openat(fromDir, from, O_RDONLY | O_NONBLOCK | O_CLOEXEC | nofollow));
    struct stat st;
    if (!in.ok() || fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    Fd out(openat(toDir, to, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    struct stat target;
    if (!out.ok() || fstat(out.get(), &target) != 0 || !S_ISREG(target.st_mode)) return false;
    return copyBytes(in.get(), out.get()) && keepModeAndTimes(out.get(), st) && out.closeChecked();
}

// copyLink - a symbolic link as a link, with its times
bool copyLink(int fromDir, const char* from, int toDir, const char* to, const struct stat& st) {
    std::string target(static_cast<size_t>(st.st_size) + 1, '\0');
    for (;;) {
        ssize_t n = readlinkat(fromDir, from, target.data(), target.size());
        if (n < 0) return false;
        if (static_cast<size_t>(n) < target.size()) {
            target.resize(static_cast<size_t>(n));
            break;
        }
        target.resize(target.size() * 2);  // the link changed under us
    }
    if (symlinkat(target.c_str(), toDir, to) != 0) return false;
    const auto times = sourceTimes(st);
    return utimensat(toDir, to, times.data(), AT_SYMLINK_NOFOLLOW) == 0;
}

// names - the entries of an open directory but "." and ".."
bool names(int dirFd, std::vector<std::string>& out) {
    int listing = dup(dirFd);
    if (listing < 0) return false;
    DIR* d = fdopendir(listing);
    if (d == nullptr) {
        close(listing);
        return false;
    }
    errno = 0;
    while (const dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            out.emplace_back(e->d_name);
    }
    bool ok = errno == 0;
    closedir(d);
    return ok;
}

bool copyEntry(int fromDir, const char* from, int toDir, const char* to);

// copyDir - a directory with everything in it; its bits and times set last,
// after its content changed them
bool copyDir(int fromDir, const char* from, int toDir, const char* to, const struct stat& st) {
    if (mkdirat(toDir, to, 0700) != 0 && errno != EEXIST) return false;
    Fd src(openat(fromDir, from, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    Fd dst(openat(toDir, to, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!src.ok() || !dst.ok()) return false;
    std::vector<std::string> entries;
    if (!names(src.get(), entries)) return false;
    for (const std::string& name : entries)
        if (!copyEntry(src.get(), name.c_str(), dst.get(), name.c_str())) return false;
    return keepModeAndTimes(dst.get(), st);
}

// copyEntry - one entry of any kind the copy knows, whole
bool copyEntry(int fromDir, const char* from, int toDir, const char* to) {
    struct stat st;
    if (fstatat(fromDir, from, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISREG(st.st_mode)) return copyRegular(fromDir, from, toDir, to, false);
    if (S_ISDIR(st.st_mode)) return copyDir(fromDir, from, toDir, to, st);
    if (S_ISLNK(st.st_mode)) return copyLink(fromDir, from, toDir, to, st);
    return false;
}

// lastName - the part of a path after its last '/'
const char* lastName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

}  // namespace

// Owner - looks both names up
Owner::Owner(const char* user, const char* group) {
    const passwd* pw = user ? getpwnam(user) : nullptr;
    const struct group* gr = group ? getgrnam(group) : nullptr;
    if (pw == nullptr || gr == nullptr) return;
    uid_ = pw->pw_uid;
    gid_ = gr->gr_gid;
    known_ = true;
}

// give - chown path to the user and the group
bool Owner::give(const char* path) const { return known_ && path != nullptr && chown(path, uid_, gid_) == 0; }

// setMode - chmod path to mode
bool setMode(const char* path, mode_t mode) { return path != nullptr && chmod(path, mode) == 0; }

// copyPreserving - one file with its permission bits and times
bool copyPreserving(const char* from, const char* to) {
    if (from == nullptr || to == nullptr) return false;
    return copyRegular(AT_FDCWD, from, AT_FDCWD, to, true);
}

// copyMatches - everything the pattern matches, recursively, into toDir
bool copyMatches(const char* pattern, const char* toDir) {
    if (pattern == nullptr || toDir == nullptr) return false;
    Matches found(pattern);
    if (found.rc != 0) return false;  // no match too: nothing would be copied
    Fd dst(open(toDir, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dst.ok()) return false;
    for (size_t i = 0; i < found.g.gl_pathc; ++i) {
        const char* path = found.g.gl_pathv[i];
        if (!copyEntry(AT_FDCWD, path, dst.get(), lastName(path))) return false;
    }
    return true;
}

// folder.cpp - folders opened and walked without following links (see
// folder.h for the contract).
#include "foundation/folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "foundation/path.h"

namespace {

// the deepest a walk up by ".." goes before it gives up
constexpr int kMaxDepth = 4096;

// OwnedFd - one descriptor, closed at the end of its scope
class OwnedFd {
  public:
    explicit OwnedFd(int fd = -1) : fd_(fd) {}
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    ~OwnedFd() { reset(-1); }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

  private:
    int fd_;
};

// openAt - openat resumed after a signal
int openAt(int dir, const char* name, int flags) {
    for (;;) {
        const int fd = ::openat(dir, name, flags | O_CLOEXEC);
        if (fd >= 0 || errno != EINTR) return fd;
    }
}

// isFolder - whether the descriptor is a folder; its stat in st
bool isFolder(int fd, struct stat& st) { return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode); }

// components - the names of an absolute path, empty ones dropped
std::vector<std::string> components(const std::string& absolute) {
    std::vector<std::string> out;
    std::string::size_type at = 0;
    while (at < absolute.size()) {
        const std::string::size_type slash = absolute.find('/', at);
        const std::string::size_type end = slash == std::string::npos ? absolute.size() : slash;
        if (end > at) out.push_back(absolute.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// walkFiles - this folder's regular files, then each real subfolder's
int walkFiles(int dir, const std::string& prefix, const Folder::FileFn& fn) {
    // The listing gets a descriptor of its own: closedir closes it.
    const int listFd = openAt(dir, ".", O_RDONLY | O_DIRECTORY);
    if (listFd < 0) return -1;
    DIR* listing = ::fdopendir(listFd);
    if (listing == nullptr) {
        ::close(listFd);
        return -1;
    }
    std::vector<std::string> files, folders;
    while (const dirent* entry = ::readdir(listing)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        if (prefix.size() + std::strlen(name) > Path::kPathMax) continue;
        struct stat st {};
        if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(st.st_mode)) files.emplace_back(name);
        if (S_ISDIR(st.st_mode)) folders.emplace_back(name);
    }
    ::closedir(listing);
    for (const std::string& name : files) fn(dir, name.c_str(), prefix + name);
    int result = 0;
    for (const std::string& name : folders) {
        OwnedFd sub(openAt(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW));
        if (sub.get() < 0 || walkFiles(sub.get(), prefix + name + "/", fn) != 0) result = -1;
    }
    return result;
}

}  // namespace

// FileId::Of - stat, links followed
FileId FileId::Of(const char* path) {
    FileId id;
    struct stat st {};
    if (path == nullptr || ::stat(path, &st) != 0) return id;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.valid = true;
    return id;
}

Folder::Folder(Folder&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Folder& Folder::operator=(Folder&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

// ~Folder - the descriptor goes with its owner
Folder::~Folder() {
    if (fd_ >= 0) ::close(fd_);
}

// Folder::OpenNoLinks - from "/" one component at a time; the folders on the
// way are opened for passing only, the last one for reading
Folder Folder::OpenNoLinks(const std::string& absolute) {
    if (absolute.empty() || absolute[0] != '/') return Folder();
    const std::vector<std::string> names = components(absolute);
    OwnedFd at(openAt(AT_FDCWD, "/", (names.empty() ? O_RDONLY : O_PATH) | O_DIRECTORY));
    for (std::size_t i = 0; i < names.size() && at.get() >= 0; ++i) {
        if (names[i] == "." || names[i] == "..") return Folder();
        const int how = i + 1 == names.size() ? O_RDONLY : O_PATH;
        at.reset(openAt(at.get(), names[i].c_str(), how | O_DIRECTORY | O_NOFOLLOW));
    }
    struct stat st {};
    if (at.get() < 0 || !isFolder(at.get(), st)) return Folder();
    return Folder(at.release());
}

// Folder::Id - fstat of the descriptor
FileId Folder::Id() const {
    FileId id;
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return id;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.valid = true;
    return id;
}

// Folder::IsBelow - up by ".." until the folder or the root is met
bool Folder::IsBelow(const FileId& id) const {
    if (fd_ < 0 || !id.valid) return false;
    OwnedFd at(openAt(fd_, ".", O_PATH | O_DIRECTORY));
    for (int depth = 0; depth < kMaxDepth && at.get() >= 0; ++depth) {
        struct stat here {};
        if (!isFolder(at.get(), here)) return false;
        if (here.st_dev == id.dev && here.st_ino == id.ino) return true;
        OwnedFd up(openAt(at.get(), "..", O_PATH | O_DIRECTORY));
        struct stat above {};
        if (up.get() < 0 || !isFolder(up.get(), above)) return false;
        if (above.st_dev == here.st_dev && above.st_ino == here.st_ino) return false;  // the root
        at.reset(up.release());
    }
    return false;
}

// Folder::ForEachFile - the walk from this folder
int Folder::ForEachFile(const std::string& prefix, const FileFn& fn) const {
    if (fd_ < 0) return -1;
    return walkFiles(fd_, prefix, fn);
}

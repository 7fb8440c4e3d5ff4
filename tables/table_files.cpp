// table_files.cpp - the system's table files and the process-wide seam (see table_files.h).
//
// A handle is a stdio stream: every seek clears the stream's error and end
// flags, so a short read before cannot spoil the next access, and every
// write is flushed before it counts, so a full disk is reported by the write
// that hit it. A seek back into what the stream has buffered may be answered
// from that buffer; ReadFresh goes past it to the file descriptor.
#include "tables/table_files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

#include "foundation/durable.h"
#include "foundation/wholefile.h"

namespace {

// StreamHandle - a table file open as a stdio stream
class StreamHandle : public TableHandle {
  public:
    explicit StreamHandle(std::FILE* f) : f_(f) {}
    ~StreamHandle() override { std::fclose(f_); }
    StreamHandle(const StreamHandle&) = delete;
    StreamHandle& operator=(const StreamHandle&) = delete;

    // Seek - position the stream, forgetting an earlier short read
    bool Seek(long long offset) override {
        std::clearerr(f_);
        return ::fseeko(f_, static_cast<off_t>(offset), SEEK_SET) == 0;
    }
    // Read - what fread gives
    std::size_t Read(void* buf, std::size_t len) override { return std::fread(buf, 1, len, f_); }
    // Write - the whole block, flushed
    bool Write(const void* buf, std::size_t len) override {
        if (std::fwrite(buf, 1, len, f_) != len) return false;
        return std::fflush(f_) == 0;
    }
    // ReadFresh - pread on the stream's descriptor, everything written flushed first
    std::size_t ReadFresh(long long offset, void* buf, std::size_t len) override {
        if (std::fflush(f_) != 0) return 0;
        std::size_t got = 0;
        while (got < len) {
            const ssize_t n = ::pread(::fileno(f_), static_cast<char*>(buf) + got, len - got,
                                      static_cast<off_t>(offset) + static_cast<off_t>(got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        return got;
    }
    // Size - the length with everything written flushed first
    long long Size() override {
        struct stat st {};
        if (std::fflush(f_) != 0 || ::fstat(::fileno(f_), &st) != 0) return -1;
        return static_cast<long long>(st.st_size);
    }
    // Truncate - everything written flushed, then the file cut
    bool Truncate(long long length) override {
        return std::fflush(f_) == 0 && ::ftruncate(::fileno(f_), static_cast<off_t>(length)) == 0;
    }
    // Identity - fstat of the stream's file
    bool Identity(FileIdentity& id) override {
        struct stat st {};
        if (std::fflush(f_) != 0 || ::fstat(::fileno(f_), &st) != 0) return false;
        id.device = static_cast<uint64_t>(st.st_dev);
        id.inode = static_cast<uint64_t>(st.st_ino);
        id.size = static_cast<int64_t>(st.st_size);
        id.mtimeSec = st.st_mtim.tv_sec;
        id.mtimeNsec = st.st_mtim.tv_nsec;
        id.ctimeSec = st.st_ctim.tv_sec;
        id.ctimeNsec = st.st_ctim.tv_nsec;
        return true;
    }
    // Sync - the stream flushed, then the file on the disk
    bool Sync() override { return syncStream(f_) == 0; }
    // WillRead - ask the system to start reading the range from disk now, so
    // that a scan works on one block while the next is on its way
    void WillRead(long long offset, long long len) override {
        ::posix_fadvise(::fileno(f_), static_cast<off_t>(offset), static_cast<off_t>(len),
                        POSIX_FADV_WILLNEED);
    }

  private:
    std::FILE* f_;
};

// wrap - a handle over fd, or null (fd closed) when no stream can be made
TableHandlePtr wrap(int fd, const char* mode) {
    if (fd < 0) return nullptr;
    std::FILE* f = ::fdopen(fd, mode);
    if (f == nullptr) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<StreamHandle>(f);
}

TableFiles* current = nullptr;

}  // namespace

// SystemTableFiles::Open - an existing file for reading and writing
TableHandlePtr SystemTableFiles::Open(const char* path) {
    return wrap(::open(path, O_RDWR | O_CLOEXEC), "r+b");
}

// SystemTableFiles::Create - a new file born whole and synced, never one that exists
bool SystemTableFiles::Create(const char* path, const void* data, std::size_t len) {
    return linkWhole(path, data, len, true) == 0;
}

// SystemTableFiles::OpenRead - an existing file for reading only
TableHandlePtr SystemTableFiles::OpenRead(const char* path) {
    return wrap(::open(path, O_RDONLY | O_CLOEXEC), "rb");
}

// SystemTableFiles::CreateTemp - path followed by a fresh suffix, created exclusively
TableHandlePtr SystemTableFiles::CreateTemp(const std::string& path, std::string& name) {
    std::vector<char> tmpl(path.begin(), path.end());
    for (char c : std::string(".XXXXXX")) tmpl.push_back(c);
    tmpl.push_back('\0');
    int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) return nullptr;
    // mkstemp makes the file for its owner alone; a derived file is meant
    // for every process that reads the table, as the umask allows.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    name = tmpl.data();
    TableHandlePtr h = wrap(fd, "w+b");
    if (!h) ::unlink(name.c_str());
    return h;
}

// SystemTableFiles::Rename - rename(2)
bool SystemTableFiles::Rename(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// SystemTableFiles::Remove - unlink(2)
bool SystemTableFiles::Remove(const std::string& path) { return ::unlink(path.c_str()) == 0; }

// CurrentTableFiles - the files a test set, or the system's
TableFiles& CurrentTableFiles() {
    static SystemTableFiles system;
    return current ? *current : system;
}

// SetTableFiles - replace the table files in force, returning the previous ones
TableFiles* SetTableFiles(TableFiles* f) {
    TableFiles* previous = current;
    current = f;
    return previous;
}

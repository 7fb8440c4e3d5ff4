// durable.cpp - fsync of files and folders (see durable.h for the contract).
#include "foundation/durable.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

// syncFile - fsync, resumed after a signal
int syncFile(int fd) {
    if (fd < 0) return -1;
    while (::fsync(fd) != 0) {
        if (errno != EINTR) return -1;
    }
    return 0;
}

// syncStream - fflush, then fsync of the stream's descriptor
int syncStream(std::FILE* f) {
    if (f == nullptr || std::fflush(f) != 0) return -1;
    return syncFile(::fileno(f));
}

// syncDirectory - open the folder read-only and fsync it
int syncDirectory(const char* dir) {
    if (dir == nullptr || *dir == '\0') return -1;
    const int fd = ::open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    const int result = syncFile(fd);
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return result;
}

// syncDirectoryOf - the folder part of path, "/" or "." where it has none
int syncDirectoryOf(const char* path) {
    if (path == nullptr || *path == '\0') return -1;
    const std::string text(path);
    const std::string::size_type slash = text.rfind('/');
    if (slash == std::string::npos) return syncDirectory(".");
    if (slash == 0) return syncDirectory("/");
    return syncDirectory(text.substr(0, slash).c_str());
}

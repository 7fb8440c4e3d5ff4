// templ_io.cpp - the file side of a record table (see templ_io.h).
#include "tables/templ_io.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "tables/templ_texts.h"

// openTableFile - open path read/write, or create it holding the header bytes
TableStream openTableFile(const char* path, const void* newheader, std::size_t hdrsize, const char*& why) {
    why = nullptr;
    if (path == nullptr) {
        why = TXT_TABLE_NEW_OPEN;
        return nullptr;
    }
    if (std::FILE* f = std::fopen(path, "r+b")) return TableStream(f);

    int fd = ::open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        // another process created it meanwhile: take it as it is
        if (errno == EEXIST)
            if (std::FILE* f = std::fopen(path, "r+b")) return TableStream(f);
        why = TXT_TABLE_NEW_OPEN;
        return nullptr;
    }
    std::FILE* f = ::fdopen(fd, "r+b");
    if (f == nullptr) {
        ::close(fd);
        ::unlink(path);
        why = TXT_TABLE_NEW_OPEN;
        return nullptr;
    }
    TableStream stream(f);
    if (!tableSeek(f, 0, hdrsize) || !tableWriteBlock(f, newheader, hdrsize)) {
        stream.reset();
        ::unlink(path);
        why = TXT_TABLE_NEW_WRITE;
        return nullptr;
    }
    return stream;
}

// tableSlotOffset - the offset of slot i; false when it lies beyond kTableMaxBytes
bool tableSlotOffset(std::size_t hdrsize, std::size_t recsize, long i, long long& offset) {
    if (i < 0 || recsize == 0) return false;
    long long room = kTableMaxBytes - static_cast<long long>(hdrsize) - static_cast<long long>(recsize);
    if (room < 0 || i > room / static_cast<long long>(recsize)) return false;
    offset = static_cast<long long>(hdrsize) + i * static_cast<long long>(recsize);
    return true;
}

// tableFileSlots - the number of whole slots the file holds behind its header
long tableFileSlots(std::FILE* f, std::size_t hdrsize, std::size_t recsize) {
    if (f == nullptr || recsize == 0 || std::fflush(f) != 0) return 0;
    struct stat st {};
    if (::fstat(::fileno(f), &st) != 0) return 0;
    long long body = static_cast<long long>(st.st_size) - static_cast<long long>(hdrsize);
    if (body <= 0) return 0;
    long long n = body / static_cast<long long>(recsize);
    return n > LONG_MAX ? LONG_MAX : static_cast<long>(n);
}

// tableSeek - position the stream for a block of len bytes at offset
bool tableSeek(std::FILE* f, long long offset, std::size_t len) {
    if (f == nullptr || offset < 0 || offset + static_cast<long long>(len) > kTableMaxBytes) return false;
    std::clearerr(f);  // a short read before must not spoil this access
    return ::fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0;
}

// tableReadBlock - read exactly len bytes at the current position
bool tableReadBlock(std::FILE* f, void* buf, std::size_t len) {
    return std::fread(buf, 1, len, f) == len;
}

// tableWriteBlock - write exactly len bytes at the current position and flush them
bool tableWriteBlock(std::FILE* f, const void* buf, std::size_t len) {
    if (std::fwrite(buf, 1, len, f) != len) return false;
    return std::fflush(f) == 0;
}

// templ_io.cpp - the file side of a record table (see templ_io.h).
#include "tables/templ_io.h"

#include <cerrno>
#include <climits>

#include "tables/templ_texts.h"

// openTableFile - open path read/write, or create it holding the header bytes
TableHandlePtr openTableFile(const char* path, const void* newheader, std::size_t hdrsize, const char*& why) {
    why = nullptr;
    if (path == nullptr) {
        why = TXT_TABLE_NEW_OPEN;
        return nullptr;
    }
    TableFiles& files = CurrentTableFiles();
    if (TableHandlePtr f = files.Open(path)) return f;

    // born whole: a process killed while making it leaves no empty file
    // that every later open would refuse; one that lost the race to another
    // process takes the file that process made
    if (!files.Create(path, newheader, hdrsize) && errno != EEXIST) {
        why = TXT_TABLE_NEW_OPEN;
        return nullptr;
    }
    if (TableHandlePtr f = files.Open(path)) return f;
    why = TXT_TABLE_NEW_OPEN;
    return nullptr;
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
long tableFileSlots(TableHandle* f, std::size_t hdrsize, std::size_t recsize) {
    if (f == nullptr || recsize == 0) return 0;
    long long body = f->Size() - static_cast<long long>(hdrsize);
    if (body <= 0) return 0;
    long long n = body / static_cast<long long>(recsize);
    return n > LONG_MAX ? LONG_MAX : static_cast<long>(n);
}

// tableSeek - position the file for a block of len bytes at offset
bool tableSeek(TableHandle* f, long long offset, std::size_t len) {
    if (f == nullptr || offset < 0 || offset + static_cast<long long>(len) > kTableMaxBytes) return false;
    return f->Seek(offset);
}

// tableReadBlock - read exactly len bytes at the current position
bool tableReadBlock(TableHandle* f, void* buf, std::size_t len) { return f->Read(buf, len) == len; }

// tableReadFresh - ReadFresh of exactly len bytes inside the addressable range
bool tableReadFresh(TableHandle* f, long long offset, void* buf, std::size_t len) {
    if (f == nullptr || offset < 0 || offset + static_cast<long long>(len) > kTableMaxBytes) return false;
    return f->ReadFresh(offset, buf, len) == len;
}

// tableWriteBlock - write exactly len bytes at the current position and flush them
bool tableWriteBlock(TableHandle* f, const void* buf, std::size_t len) { return f->Write(buf, len); }

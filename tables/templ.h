// templ.h - the record table file: a fixed-size header followed by fixed-size
// record slots, addressed by slot number.
//
// Interface:
//   PLIKTABLICA<H, I, HID>(path)   opens (or creates) the table file
//     virtual recreate() (pure), write(rec, i), del(i), error(text)
//     read, readslots, scanslots, isactive, numitems, numactiveitems, freeitem,
//     eraseall, flush, readheader, writeheader, success, allokie, errortext,
//     isopen, sync, identity, getfreehint, getwritecount, foundid
//   PLIKTABLICA2<H, I, HID>        adds virtual up2item(rec, i) and a virtual destructor
//   PLIKTABLICANAME<H, I, HID>     adds findname(login)
//
// File: the header H at offset 0, slot i at sizeof(H) + i * sizeof(I) for
// 0 <= i < itemsnum. A slot is live when its record's numid equals i, free
// when numid is TABLE_FREE (-10000, every other byte 0). The header's id must
// equal HID; the slot count comes from the header, never from the file
// length, and the file is never shortened. A missing file is created holding
// only a header, all zero but id.
//
// Contract: no exceptions. Every operation leaves success or an error text
// (owned by the object, so it cannot dangle); callers ask allokie(). Failed
// reads also put a sentinel into the caller's buffer: TABLE_NOTOPEN when the
// table is not open, TABLE_FAIL when the slot or header could not be read.
// Failures go through the virtual error, record writes the base makes on its
// own account (gap slots, deletions, up2item) through the virtual write,
// eraseall's deletions through the virtual del.
//
// The slot count is read once, at open, and changed only by this object's
// appends and eraseall. Rewriting the header (after every record write, in
// flush, on close) re-reads it from the file as it is now (readheader never
// answers from what the stream buffered) and puts back only id and, when
// this object has changed the count, itemsnum: a reader that stays open
// never writes its stale count over another process's appends. Writers that
// append must still hold their lock file from before the open. Closing
// rewrites the header only when this object has written to the file or
// changed its count: a reader leaves the file, and its modification time,
// as it found them.
//
// Every file access goes through the table files in force (table_files.h).
// Whole-table scans read many slots with one seek and one read (readslots,
// scanslots) into a buffer the caller keeps; their failures are those of
// read at the first slot that could not be read. While a scan works on one
// stretch it has already asked for what follows (TableHandle::WillRead), so
// a table read from disk comes in while the records are compared.
//
// freeitem and findname stop at the first slot that cannot be read: the file
// ends there, so a header claiming more slots than the file holds cannot
// make them run through billions of failing reads.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tables/templ_header.h"
#include "tables/templ_io.h"
#include "tables/templ_texts.h"

// PLIKTABLICA - one record table file of header H, record I and table id HID
template <class H, class I, int HID>
class PLIKTABLICA {
    static_assert(checkTableHeader<H>());
    static_assert(offsetof(I, numid) == 0, "numid must open the record");
    using Hdr = TableHeaderTrait<H>;

  public:
    // PLIKTABLICA - open the table file, creating it when absent
    explicit PLIKTABLICA(const char* path) {
        H fresh{};
        Hdr::id(fresh) = HID;
        const char* why = nullptr;
        plik = openTableFile(path, &fresh, sizeof(H), why);
        if (!plik) {
            error(TXT_TABLE_OPEN);
            return;
        }
        int32_t firstword = 0;
        const bool gotid = tableSeek(plik.get(), 0, sizeof firstword) &&
                           tableReadBlock(plik.get(), &firstword, sizeof firstword);
        if (gotid) openid = firstword;
        if (!gotid || firstword != HID) {
            plik.reset();
            error(TXT_TABLE_BAD_ID);
            return;
        }
        // A right id on a file shorter than its header, or a negative count,
        // is a damaged file: it is not opened rather than guessed at.
        H h;
        if (!tableSeek(plik.get(), 0, sizeof h) || !tableReadBlock(plik.get(), &h, sizeof h) ||
            Hdr::itemsnum(h) < 0) {
            plik.reset();
            error(TXT_TABLE_RDHDR_SHORT);
            return;
        }
        nitems = Hdr::itemsnum(h);
        success();
    }

    PLIKTABLICA(const PLIKTABLICA&) = delete;
    PLIKTABLICA& operator=(const PLIKTABLICA&) = delete;

    // recreate - fill an empty table with its default content (each table class)
    virtual void recreate() = 0;

    // write - write *rec into slot i (i < 0 appends; past the end fills the gap)
    virtual void write(I* rec, long i) {
        if (!plik) {
            rec->numid = TABLE_NOTOPEN;
            error(TXT_TABLE_NOT_OPENED);
            return;
        }
        if (i < 0) i = nitems;
        long long at = 0;
        if (!tableSlotOffset(sizeof(H), sizeof(I), i, at)) {
            error(TXT_TABLE_WRITE_SEEK);
            return;
        }
        if (i > nitems) {
            I gap;
            for (long k = nitems; k < i; ++k) {
                freeRecord(gap);
                write(&gap, k);
                if (!allokie()) return;
            }
        }
        if (!tableSeek(plik.get(), at, sizeof(I))) {
            error(TXT_TABLE_WRITE_SEEK);
            return;
        }
        touched = true;
        if (!tableWriteBlock(plik.get(), rec, sizeof(I))) {
            error(TXT_TABLE_WRITE_SHORT);
            return;
        }
        if (i == nitems) {
            ++nitems;
            countchanged = true;
        }
        flush();  // its failure is not the write's: the record is in the file
        if (i < freehint) freehint = i;
        ++writecount;
        success();
    }

    // del - turn slot i into a free slot
    virtual void del(long i) {
        if (!plik) {
            error(TXT_TABLE_NOT_OPENED);
            return;
        }
        I rec;
        freeRecord(rec);
        write(&rec, i);
        if (freehint < i) freehint = i;
    }

    // error - make text the error text (nullptr clears it)
    virtual void error(const char* text) {
        if (text == nullptr) {
            success();
            return;
        }
        errtext = text;
        haserror = true;
    }

    // read - slot i into *rec as stored; a sentinel in numid on failure
    void read(I* rec, long i) {
        if (!plik) {
            rec->numid = TABLE_NOTOPEN;
            error(TXT_TABLE_NOT_OPENED);
            return;
        }
        long long at = 0;
        if (i < 0 || i >= nitems) {
            rec->numid = TABLE_FAIL;
            error(TXT_TABLE_READ_RANGE);
            return;
        }
        if (!tableSlotOffset(sizeof(H), sizeof(I), i, at) || !tableSeek(plik.get(), at, sizeof(I))) {
            rec->numid = TABLE_FAIL;
            error(TXT_TABLE_READ_SEEK);
            return;
        }
        I got;
        if (!tableReadBlock(plik.get(), &got, sizeof got)) {
            rec->numid = TABLE_FAIL;
            error(TXT_TABLE_READ_SHORT);
            return;
        }
        *rec = got;
        success();
    }

    // readslots - slots first .. first + n - 1 into recs with one seek and one
    // read; the number of whole slots read, fewer with read's error text
    // where the file ends or fails
    long readslots(I* recs, long first, long n) {
        if (!plik) {
            error(TXT_TABLE_NOT_OPENED);
            return 0;
        }
        if (n <= 0) {
            success();
            return 0;
        }
        if (first < 0 || first >= nitems || n > nitems - first) {
            error(TXT_TABLE_READ_RANGE);
            return 0;
        }
        long long at = 0;
        if (!tableSlotOffset(sizeof(H), sizeof(I), first, at)) {
            error(TXT_TABLE_READ_SEEK);
            return 0;
        }
        // slots past the largest addressable offset fail as their seek would
        const long reach = static_cast<long>(std::min<long long>(n, (kTableMaxBytes - at) / sizeof(I)));
        if (reach <= 0 || !tableSeek(plik.get(), at, reach * sizeof(I))) {
            error(TXT_TABLE_READ_SEEK);
            return 0;
        }
        const long got = static_cast<long>(plik->Read(recs, reach * sizeof(I)) / sizeof(I));
        if (got < reach) {
            error(TXT_TABLE_READ_SHORT);
            return got;
        }
        if (reach < n) {
            error(TXT_TABLE_READ_SEEK);
            return got;
        }
        success();
        return got;
    }

    // scanslots - fn(record, slot) for the slots from `from` by step (+1 up to
    // the last slot, -1 down to 0) while fn returns true, read in blocks of
    // kScanBytes into buf; false when a read failed there (its error text
    // stays), true when the walk ended or fn stopped it
    template <class Fn>
    bool scanslots(std::vector<I>& buf, long from, int step, Fn&& fn) {
        const long perBlock = std::max<long>(1, static_cast<long>(kScanBytes / sizeof(I)));
        const long ahead = std::max<long>(perBlock, static_cast<long>(kReadAheadBytes / sizeof(I)));
        if (buf.size() < static_cast<std::size_t>(perBlock)) buf.resize(perBlock);
        long hinted = step > 0 ? from : from + 1;  // the far end of the slots asked for ahead
        for (long slot = from; step > 0 ? slot < nitems : slot >= 0;) {
            if (slot < 0 || slot >= nitems) {
                I none;  // the first slot visited lies outside: read says so
                read(&none, slot);
                return false;
            }
            const long n = std::min(perBlock, step > 0 ? nitems - slot : slot + 1);
            const long first = step > 0 ? slot : slot - n + 1;
            const long got = readslots(buf.data(), first, n);
            // less than a block asked for beyond this one: ask for the next stretch
            if (step > 0 && got == n && hinted - (first + n) < perBlock) {
                const long at = std::max(hinted, first + n);
                willReadSlots(at, first + n + ahead - at);
                hinted = first + n + ahead;
            } else if (step < 0 && got == n && first - hinted < perBlock) {
                const long end = std::min(hinted, first);
                willReadSlots(first - ahead, end - (first - ahead));
                hinted = first - ahead;
            }
            if (step > 0) {
                // slots up to the first one that could not be read
                for (long k = 0; k < got; ++k)
                    if (!fn(static_cast<const I&>(buf[k]), first + k)) {
                        success();
                        return true;
                    }
            } else if (got == n) {
                for (long k = n - 1; k >= 0; --k)
                    if (!fn(static_cast<const I&>(buf[k]), first + k)) return true;
            }
            // walking down, a short block fails at its highest slot, the first visited
            if (got < n) return false;
            slot += step * n;
        }
        return true;
    }

    // willReadSlots - hint that n slots from first (clipped to the table) are read next
    void willReadSlots(long first, long n) {
        if (first < 0) {
            n += first;
            first = 0;
        }
        n = std::min(n, nitems - first);
        long long at = 0;
        if (n > 0 && tableSlotOffset(sizeof(H), sizeof(I), first, at))
            plik->WillRead(at, static_cast<long long>(n) * static_cast<long long>(sizeof(I)));
    }

    // isactive - slot i holds a live record (its numid is i)
    bool isactive(long i) {
        if (!plik) {
            error(TXT_TABLE_NOT_OPENED);
            return false;
        }
        if (i < 0 || i >= nitems) return false;
        I rec;
        read(&rec, i);
        return allokie() && rec.numid == i;
    }

    // numitems - the slot count (0 while not open)
    long numitems() const { return nitems; }

    // numactiveitems - the number of live slots; TABLE_FAIL on a read failure
    long numactiveitems() {
        long n = 0;
        for (long i = 0; i < nitems; ++i) {
            if (isactive(i))
                ++n;
            else if (!allokie())
                return TABLE_FAIL;
        }
        return n;
    }

    // freeitem - the lowest free slot at or above the hint, else the slot count
    long freeitem() {
        if (!plik) {
            error(TXT_TABLE_NOT_OPENED);
            return TABLE_NOTOPEN;
        }
        // A slot that cannot be read is where the file ends, whatever count
        // its header claims: the slots above it cannot be read either.
        for (long k = freehint; k < nitems; ++k) {
            I rec;
            read(&rec, k);
            if (!allokie()) break;
            if (rec.numid == TABLE_FREE) {
                freehint = k;
                return k;
            }
        }
        return nitems;
    }

    // eraseall - free every slot from the top; the object then has no slots
    void eraseall() {
        if (!plik) error(TXT_TABLE_NOT_OPENED);
        for (long k = nitems - 1; k >= 0; --k) {
            del(k);
            if (!allokie()) break;
        }
        nitems = 0;
        freehint = 0;
        countchanged = true;
    }

    // flush - rewrite the header's id (and the count, when this object changed it)
    void flush() {
        if (!plik) {
            error(TXT_TABLE_NOT_OPENED);
            return;
        }
        H h;
        readheader(&h);
        if (!allokie()) return;
        rewriteheader(h);
    }

    // readheader - the whole header into *h; a sentinel in its id on failure
    void readheader(H* h) {
        if (!plik) {
            Hdr::id(*h) = TABLE_NOTOPEN;
            error(TXT_TABLE_NOT_OPENED);
            return;
        }
        if (!tableSeek(plik.get(), 0, sizeof(H))) {
            Hdr::id(*h) = TABLE_FAIL;
            error(TXT_TABLE_RDHDR_SEEK);
            return;
        }
        // From the file as it is now: another process's append may have
        // changed the count since this object last read it.
        H got;
        if (!tableReadFresh(plik.get(), 0, &got, sizeof got)) {
            Hdr::id(*h) = TABLE_FAIL;
            error(TXT_TABLE_RDHDR_SHORT);
            return;
        }
        *h = got;
        success();
    }

    // writeheader - write *h with id = HID and itemsnum = the slot count, set in *h too
    void writeheader(H* h) {
        if (!plik) {
            Hdr::id(*h) = TABLE_NOTOPEN;
            error(TXT_TABLE_NOT_OPENED);
            return;
        }
        if (!tableSeek(plik.get(), 0, sizeof(H))) {
            error(TXT_TABLE_WRHDR_SEEK);
            return;
        }
        Hdr::id(*h) = HID;
        Hdr::itemsnum(*h) = static_cast<int32_t>(nitems);
        putheader(*h);
    }

    // success - clear the error text
    void success() {
        haserror = false;
        errtext.clear();
    }

    // allokie - no error text is set
    bool allokie() const { return !haserror; }

    // errortext - the error text; empty when there is none
    const char* errortext() const { return errtext.c_str(); }

    // isopen - the table has its file open
    bool isopen() const { return static_cast<bool>(plik); }

    // getfreehint - the slot from which freeitem searches
    long getfreehint() const { return freehint; }

    // foundid - the table id word the file held when it was opened (0 when none was read)
    int32_t foundid() const { return openid; }

    // getwritecount - successful record writes through this object since it opened
    long getwritecount() const { return writecount; }

    // sync - everything written to the file, and its length, on the disk; false when not
    bool sync() { return plik && plik->Sync(); }

    // identity - the open file's device, inode, size and times; false when not open
    bool identity(FileIdentity& id) { return plik && plik->Identity(id); }

    // the bytes a whole-table scan reads at once: small enough to stay in
    // the processor's cache between the read and the look at each record
    static constexpr std::size_t kScanBytes = 1 << 17;
    // the bytes a scan asks the system for ahead of what it reads
    static constexpr std::size_t kReadAheadBytes = 1 << 20;

  protected:
    // ~PLIKTABLICA - close the table; not virtual, and protected so no one deletes through it
    ~PLIKTABLICA() { close(); }

    // close - rewrite the header when this object changed the file, and close
    // it (subclasses that must act after the close, such as releasing a lock
    // file, call it first)
    void close() {
        success();
        if (!plik) {
            error(TXT_TABLE_NOT_OPENED);
            return;
        }
        if (touched || countchanged) flush();
        plik.reset();
        nitems = 0;
        freehint = 0;
    }

    // rewriteheader - write h, freshly read from the file, with id and (when changed) the count
    void rewriteheader(H& h) {
        Hdr::id(h) = HID;
        if (countchanged) Hdr::itemsnum(h) = static_cast<int32_t>(nitems);
        putheader(h);
    }

    // freeRecord - a free slot: numid TABLE_FREE, every other byte 0
    static void freeRecord(I& rec) {
        std::memset(static_cast<void*>(&rec), 0, sizeof rec);
        rec.numid = TABLE_FREE;
    }

    TableHandlePtr plik;        // the open file; none while not open
    std::string errtext;        // the last failure's text
    bool haserror = false;      // errtext holds a failure
    long nitems = 0;            // slot count, read at open
    long freehint = 0;          // freeitem searches from here
    long writecount = 0;        // successful record writes since open
    int32_t openid = 0;         // the id word found at open
    bool countchanged = false;  // this object has appended or erased
    bool touched = false;       // this object has written to the file

  private:
    // putheader - write the whole header at offset 0 and flush
    void putheader(const H& h) {
        if (!tableSeek(plik.get(), 0, sizeof(H))) {
            error(TXT_TABLE_WRHDR_SEEK);
            return;
        }
        touched = true;
        if (!tableWriteBlock(plik.get(), &h, sizeof(H))) {
            error(TXT_TABLE_WRHDR_SHORT);
            return;
        }
        success();
    }
};

// PLIKTABLICA2 - a table whose record replacement a class may refine
template <class H, class I, int HID>
class PLIKTABLICA2 : public PLIKTABLICA<H, I, HID> {
  public:
    // PLIKTABLICA2 - open the table file, creating it when absent
    explicit PLIKTABLICA2(const char* path) : PLIKTABLICA<H, I, HID>(path) {}

    // up2item - replace the record in slot i (by default exactly write)
    virtual void up2item(I* rec, long i) { this->write(rec, i); }

    virtual ~PLIKTABLICA2() {}
};

// PLIKTABLICANAME - a table whose records can be found by login
template <class H, class I, int HID>
class PLIKTABLICANAME : public PLIKTABLICA2<H, I, HID> {
  public:
    // PLIKTABLICANAME - open the table file, creating it when absent
    explicit PLIKTABLICANAME(const char* path) : PLIKTABLICA2<H, I, HID>(path) {}

    // findname - the lowest live slot whose login equals login exactly; -1 when none
    long findname(const char* login) {
        if (login == nullptr) return -1;
        const std::size_t want = std::strlen(login);
        // The first slot that cannot be read ends the search: the file ends
        // there, so a header claiming more slots cannot make it run on.
        for (long k = 0; k < this->numitems(); ++k) {
            I rec;
            this->read(&rec, k);
            if (!this->allokie()) break;
            if (rec.numid != k) continue;
            const char* field = loginField(rec);
            const std::size_t width = loginWidth();
            const std::size_t have = strnlen(field, width);
            if (have == want && std::memcmp(field, login, have) == 0) return k;
        }
        return -1;
    }

  private:
    // The login is the text at offset 12: phi_login in the club-member record,
    // bounded by its field; other records are bounded by their own end.
    static constexpr std::size_t kLoginOffset = 12;

    // loginField - the login text of a record
    static const char* loginField(const I& rec) { return reinterpret_cast<const char*>(&rec) + kLoginOffset; }

    // loginWidth - the bytes the login text may fill
    static constexpr std::size_t loginWidth() {
        if constexpr (requires(I r) { r.phi_login; }) {
            static_assert(offsetof(I, phi_login) == kLoginOffset);
            return sizeof(I::phi_login);
        } else {
            return sizeof(I) - kLoginOffset;
        }
    }
};

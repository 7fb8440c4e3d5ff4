// table_files.h - the one seam through which the table layer reaches its
// files: every open, seek, read, write, size and identity query, and the
// temporary file, rename and removal of a derived file.
//
// Interface:
//   TableHandle                  one open file
//     Seek(offset)               position for the next Read or Write
//     Read(buf, len)             bytes read at the position (len unless the file ends or fails)
//     Write(buf, len)            true when all len bytes are written and flushed
//     ReadFresh(offset, buf, len) bytes at offset as the file holds them now
//     Size()                     the file's length now; -1 when it cannot be told
//     Truncate(length)           cut the file back to length bytes
//     Identity(id)               device, inode, size and times of the open file
//     WillRead(offset, len)      a hint that these bytes are read next (no effect on results)
//     Sync()                     what was written, and the length, on the disk
//   TableFiles                   opens handles and names files
//     Open(path)                 an existing file for reading and writing
//     Create(path, bytes, len)   a new file holding exactly those bytes, born
//                                whole (foundation/wholefile.h): it appears
//                                complete or not at all; fails with errno
//                                EEXIST when the name exists (mode 0666
//                                before the umask), and its folder is synced
//     OpenRead(path)             an existing file for reading only
//     CreateTemp(path, name)     a new file beside path, its name into name
//     Rename(from, to)           replace to by from in one step
//     Remove(path)               delete the name
//   CurrentTableFiles()          the one in force: the system's, or one a test set
//   SetTableFiles(&f) / SetTableFiles(nullptr)  replace it / go back; returns the previous one
//   ScopedTableFiles use(f);     replace it for one scope
//   FileIdentity                 what tells one state of a file from another
//
// Contract: the table layer never touches a file but through CurrentTableFiles(),
// so a test can make any one operation fail and see what the layer promises
// then. A null handle means the open failed. Handles close when dropped.
// Read may answer from what the handle buffered earlier; ReadFresh never
// does, so a word another process rewrites (a header's slot count after its
// append) is seen as it stands. It leaves the position unspecified: the
// next Read or Write seeks first.
// The seam is process-wide and not thread-safe: the programs have no threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// FileIdentity - one state of a file: its place on the disk, its length and
// the times of its last change, to the nanosecond
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t mtimeSec = 0, mtimeNsec = 0;
    int64_t ctimeSec = 0, ctimeNsec = 0;

    bool operator==(const FileIdentity&) const = default;
};

class TableHandle {
  public:
    virtual ~TableHandle() = default;
    // Seek - position the file at offset for the next Read or Write
    virtual bool Seek(long long offset) = 0;
    // Read - up to len bytes at the position; the number read
    virtual std::size_t Read(void* buf, std::size_t len) = 0;
    // Write - all len bytes at the position, flushed to the system
    virtual bool Write(const void* buf, std::size_t len) = 0;
    // ReadFresh - up to len bytes at offset from the file itself; the number
    // read (a handle that buffers nothing reads them as Seek and Read would)
    virtual std::size_t ReadFresh(long long offset, void* buf, std::size_t len) {
        return Seek(offset) ? Read(buf, len) : 0;
    }
    // Size - the file's length now; -1 when it cannot be told
    virtual long long Size() = 0;
    // Truncate - cut the file back to length bytes; false when it cannot be
    // (a handle that cannot cut leaves the file as it is)
    virtual bool Truncate(long long /*length*/) { return false; }
    // Identity - device, inode, size and times of the open file
    virtual bool Identity(FileIdentity& id) = 0;
    // WillRead - a hint that the bytes at offset are read next; handles may ignore it
    virtual void WillRead(long long /*offset*/, long long /*len*/) {}
    // Sync - everything written, and the length, on the disk; false when not
    virtual bool Sync() = 0;
};

using TableHandlePtr = std::unique_ptr<TableHandle>;

class TableFiles {
  public:
    virtual ~TableFiles() = default;
    // Open - an existing file for reading and writing; null when it cannot be opened
    virtual TableHandlePtr Open(const char* path) = 0;
    // Create - a new file holding exactly len bytes of data, linked in whole;
    // false when it exists (errno EEXIST) or cannot be made
    virtual bool Create(const char* path, const void* data, std::size_t len) = 0;
    // OpenRead - an existing file for reading only
    virtual TableHandlePtr OpenRead(const char* path) = 0;
    // CreateTemp - a new file of a fresh name beginning with path; the name into name
    virtual TableHandlePtr CreateTemp(const std::string& path, std::string& name) = 0;
    // Rename - give from the name to, replacing what had it, in one step
    virtual bool Rename(const std::string& from, const std::string& to) = 0;
    // Remove - delete the name
    virtual bool Remove(const std::string& path) = 0;
};

// SystemTableFiles - the files on the disk, through stdio streams
class SystemTableFiles : public TableFiles {
  public:
    TableHandlePtr Open(const char* path) override;
    bool Create(const char* path, const void* data, std::size_t len) override;
    TableHandlePtr OpenRead(const char* path) override;
    TableHandlePtr CreateTemp(const std::string& path, std::string& name) override;
    bool Rename(const std::string& from, const std::string& to) override;
    bool Remove(const std::string& path) override;
};

// CurrentTableFiles - the table files in force
TableFiles& CurrentTableFiles();

// SetTableFiles - make f the table files in force (nullptr: the system's); returns the previous one
TableFiles* SetTableFiles(TableFiles* f);

// ScopedTableFiles - puts table files in force for one scope and restores the previous ones
class ScopedTableFiles {
  public:
    explicit ScopedTableFiles(TableFiles& f) : previous_(SetTableFiles(&f)) {}
    ~ScopedTableFiles() { SetTableFiles(previous_); }
    ScopedTableFiles(const ScopedTableFiles&) = delete;
    ScopedTableFiles& operator=(const ScopedTableFiles&) = delete;

  private:
    TableFiles* previous_;
};

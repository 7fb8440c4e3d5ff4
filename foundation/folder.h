// folder.h - a folder held by its open descriptor, reached without following
// a symbolic link, so that what was checked about it is where the files go.
//
// Interface:
//   Folder::OpenNoLinks(absolute)   the folder named by an absolute path,
//                             opened one component at a time from "/",
//                             none of them followed if it is a link; a
//                             closed Folder when any component is a link,
//                             is not a folder, is "." or "..", or cannot be
//                             opened
//   f.IsOpen(), f.Fd()        the descriptor (-1 when closed); it may serve
//                             as the folder of openat, renameat, unlinkat
//                             and be synced
//   f.Id()                    the folder's FileId (device and inode)
//   f.IsBelow(id)             whether the folder with that id is this one or
//                             one of its ancestors, walking up by ".."
//   f.ForEachFile(prefix, fn) fn(dirFd, name, full) for every regular file
//                             below the folder, full being prefix followed
//                             by the file's path relative to the folder;
//                             0, or -1 when a folder below cannot be read
//   FileId::Of(path)          the id of what path names (links followed);
//                             an empty id when it does not exist
//
// Contract: nothing raises; descriptors are closed with their owner. Links
// are never entered: a walk opens each subfolder with O_NOFOLLOW and lists
// only regular files and real folders, leaving links and other entries
// alone; entries whose full text would exceed Path::kPathMax are skipped
// (as Path's walks skip them). The folders above a Folder need only be
// searchable, not readable; the Folder itself must be readable.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

// FileId - what tells one file from another on the machine
struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    bool valid = false;

    // Of - the id of the file path names, links followed
    static FileId Of(const char* path);
    bool operator==(const FileId& o) const { return valid && o.valid && dev == o.dev && ino == o.ino; }
};

class Folder {
  public:
    using FileFn = std::function<void(int dirFd, const char* name, const std::string& full)>;

    Folder() = default;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    Folder(Folder&& other) noexcept;
    Folder& operator=(Folder&& other) noexcept;
    // ~Folder - close the descriptor
    ~Folder();

    // OpenNoLinks - the folder at an absolute path, no link followed on the way
    static Folder OpenNoLinks(const std::string& absolute);

    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    // Id - device and inode of the open folder
    FileId Id() const;
    // IsBelow - whether the folder id is this one or above it
    bool IsBelow(const FileId& id) const;
    // ForEachFile - fn for every regular file below, links never entered; 0 or -1
    int ForEachFile(const std::string& prefix, const FileFn& fn) const;

  private:
    explicit Folder(int fd) : fd_(fd) {}
    int fd_ = -1;
};

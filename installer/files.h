// files.h - the installer's file-system work: modes, owners and copies.
//
// Everything is done by system calls inside the process, never by a
// command line, so no text of "install.ini" can start a program.
//
// Interface:
//   Owner owner("nobody", "users");  the user and group, looked up once
//   owner.give(path)                 chown to them: false when either is
//                                    unknown or the change fails
//   setMode(path, mode)              chmod: false on failure
//   copyPreserving(from, to)         one file (a link followed), its content,
//                                    permission bits and access and change
//                                    times; the target created or emptied
//   copyMatches(pattern, toDir)      every name the wildcard pattern matches
//                                    (names starting with '.' left out, as a
//                                    shell would), each copied whole into
//                                    toDir: directories with everything in
//                                    them, symbolic links as links, every
//                                    entry with its permission bits and times;
//                                    no match is a failure
//
// Contract: each answers true or false and prints nothing; the caller says
// what failed. A copy that fails stops where it is and leaves what it made.
// Copies belong to the running user: set-user and set-group bits are not
// carried over, since the owner they were meant for is not. Below the first
// level nothing follows a symbolic link: a link in the way of a copy fails
// it. Entries that are neither files, directories nor links fail the copy.
#pragma once

#include <sys/types.h>

// Owner - a user and a group to give the installed tree to
class Owner {
  public:
    // Owner - looks both names up
    Owner(const char* user, const char* group);
    // give - chown path to the user and the group
    bool give(const char* path) const;

  private:
    bool known_ = false;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
};

// setMode - chmod path to mode
bool setMode(const char* path, mode_t mode);

// copyPreserving - one file with its permission bits and times
bool copyPreserving(const char* from, const char* to);

// copyMatches - everything the pattern matches, recursively, into toDir
bool copyMatches(const char* pattern, const char* toDir);

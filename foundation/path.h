// path.h - Path, the one type through which the programs name files and
// directories, with its directory listings and tree walks.
//
// A Path owns its text, knows its separator ('/' or '\\'; every '/' and '\\'
// in the text is converted to it) and remembers its form: directory form
// (a non-empty text ends with the separator) or file form (one trailing
// separator removed). The empty text is the working directory.
//
// Interface:
//   Path(text, sepa)     copy of text in directory form; sepa '\\' or else '/'
//   AsDir(), AsFile()    switch form and return the text; Text() reads it as is
//   p += "b/c"           directory form, then the part appended unchanged:
//                        "a/" + "b" -> "a/b/", "" + "b" -> "b/", "a/" + "/b" -> "a//b/"
//   p += q, p + q        append the directory form of q
//   --p                  parent: "a/b/c/" -> "a/b" (file form), "abc/" -> ""
//   p--                  the same, except that with no separator left the text
//                        is emptied keeping the separator, in file form
//   p == q               AsFile() texts equal under q's separator (case counts);
//                        both are left in file form
//   IsGlobal, ExistsAsFile, ExistsAsDir, IsEmptyAsDir, MakeDir, DeleteAsFile
//   FindFiles, FindDirs  bare names matching a shell wildcard, descending
//   FindAllFiles         every regular file below, as full paths (appended)
//   FindDirsDeep         every leaf directory below, as full paths (appended)
//   RemoveAll            the whole tree, this directory included
//   IsSafeRelativeName   whether a name from outside stays below a directory
//
// Contract: nothing raises; listings and creations answer with the codes
// given at each function, tests answer false. The walks never follow a
// symbolic link: entries are examined with lstat, and only regular files and
// real directories are listed, descended into or removed. A walk leaves the
// Path it runs on as it found it, whether it succeeds or fails. Names whose
// full path would exceed kPathMax characters are skipped.
#pragma once

#include <cstddef>
#include <string>

#include "foundation/tablica.h"

class Path {
  public:
    // kPathMax - longest full name a listing examines
    static constexpr std::size_t kPathMax = 1023;

    // Path - the empty path with separator '/'
    Path();
    // Path - a copy of text (null: empty) with its separators converted, in directory form
    Path(const char* text, char sepa = '/');
    Path(const Path& other) = default;
    Path& operator=(const Path& other) = default;
    Path(Path&& other) = default;
    Path& operator=(Path&& other) = default;
    ~Path() = default;

    // AsDir - directory form; returns the text
    const char* AsDir();
    // AsFile - file form; returns the text
    const char* AsFile();
    // Text - the text in its present form
    const char* Text() const { return text_.c_str(); }
    // IsFileForm - whether the path is in file form
    bool IsFileForm() const { return fileForm_; }
    // ActSepa - the separator
    char ActSepa() const { return sepa_; }

    // operator+= - append a part unchanged after the directory form
    Path& operator+=(const char* part);
    // operator+= - append the other path's directory form (the other is left in it)
    Path& operator+=(Path& other);
    // operator+= - append the directory form of a copy of the other path
    Path& operator+=(const Path& other);
    // operator+ - a copy of this path with other appended
    Path operator+(const Path& other) const;
    // operator-- - move to the parent in place
    Path& operator--();
    // operator-- - move to the parent; with no separator left, empty in file form
    Path& operator--(int);

    // operator== - same file-form text under the other's separator
    bool operator==(Path& other);

    // IsGlobal - whether the text starts at the root or a drive ("x:")
    bool IsGlobal() const;
    // MakeNonGlobal - drop the first character of a global path
    void MakeNonGlobal();
    // ExistsAsFile - whether the file form names a readable file (not a directory)
    bool ExistsAsFile() const;
    // ExistsAsDir - whether the directory can be listed (the empty path: yes)
    bool ExistsAsDir() const;
    // IsEmptyAsDir - whether the directory exists and holds no file and no subdirectory
    bool IsEmptyAsDir() const;
    // MakeDir - create the last component: 0, -1 when it exists, -2 on failure
    int MakeDir(int mode);
    // DeleteAsFile - remove the file named by the file form: 0 or -1
    int DeleteAsFile();

    // FindFiles - regular files matching pattern, bare names, descending: 0, -1, -2
    int FindFiles(TTablica1D<Path>& out, const char* pattern);
    // FindDirs - subdirectories matching pattern, bare names, descending: 0, -1, -2
    int FindDirs(TTablica1D<Path>& out, const char* pattern);
    // FindAllFiles - append every regular file below, whatever the pattern: 0 or -1
    int FindAllFiles(TTablica1D<Path>& out, const char* pattern);
    // FindDirsDeep - append every leaf directory below: 0, -1 (unlistable), -2 (walk failed)
    int FindDirsDeep(TTablica1D<Path>& out, bool addSelf);
    // RemoveAll - delete the tree: 0, -1 (missing or an entry not removed), -3 (this one)
    int RemoveAll();

    // CurrentDir - the empty path
    static Path CurrentDir();
    // SetAsCurrentDir - has no effect
    void SetAsCurrentDir() const {}
    // FindAllFilesLocal - FindAllFiles on the empty path
    int FindAllFilesLocal(TTablica1D<Path>& out, const char* pattern);
    // FindDirsDeepLocal - FindDirsDeep(out, false) on the empty path
    int FindDirsDeepLocal(TTablica1D<Path>& out);

    // IsSafeRelativeName - name is non-empty, relative, without ".." or control bytes
    static bool IsSafeRelativeName(const char* name);
    // IsSafeRelativeName - the same for len bytes that may hold a zero byte
    static bool IsSafeRelativeName(const char* name, std::size_t len);

  private:
    // setsepas - convert every '/' and '\\' to the separator
    void setsepas();
    // moveUp - the common step of both forms of operator--
    void moveUp(bool keepSepa);
    // listOne - the common walk of FindFiles and FindDirs
    int listOne(TTablica1D<Path>& out, const char* pattern, bool dirs);
    // walkFiles - FindAllFiles on a working copy
    int walkFiles(TTablica1D<Path>& out);
    // walkLeaves - FindDirsDeep on a working copy
    int walkLeaves(TTablica1D<Path>& out, bool addSelf);
    // walkRemove - RemoveAll on a working copy
    int walkRemove();

    std::string text_;
    char sepa_;
    bool fileForm_;
};

// ini.h - INIFile, the reader of the installer's text settings "install.ini".
//
// The file is read whole when the object is built: one entry per line ended
// by a newline byte, at most 999 bytes taken at a time (the rest of a longer
// line is read as a line of its own); everything from the first '#' is a
// comment; a line without '=' is ignored; the line splits at its first '='
// into key and value, and every blank and tab is removed from both. A key
// may occur more than once: all are kept in file order, lookups find the
// last. A last line without its newline is not read.
//
// Interface:
//   INIFile ini("install.ini");    opens for reading ("r") and reads it
//   isactive()                     whether the file opened
//   getvalue(key, buf, size)       the value, cut to size-1, zero-padded: true;
//                                  false (buf untouched) when key is absent
//   setvalue(key, value, only)     replaces the last entry's value: true;
//                                  else appends it (unless only): false
//   defined(key)                   index of the last entry with key, or -1
//   setdefault(key, value)         appends when key is absent: true; else false
//   flush()                        when changed: rewrites the file ("w+") as
//                                  "key=value\n" lines, comments not kept
//   (destruction)                  flush, then close
//
// Contract: nothing reports an error beyond these results; a missing file
// gives an object without entries, a rewrite that cannot open writes
// nothing. Keys compare byte for byte. The path is held as the pointer
// passed, so it must outlive the object (callers pass literals).
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "foundation/tablica.h"

class INIFile {
  public:
    // kLineRoom - bytes of a line taken at a time, terminator included, so
    // no key or value is longer than kLineRoom - 1
    static constexpr int kLineRoom = 1000;

    // INIFile - opens path for reading and reads every entry
    explicit INIFile(const char* path);
    // ~INIFile - writes the entries back when changed, then closes the file
    ~INIFile();
    INIFile(const INIFile&) = delete;
    INIFile& operator=(const INIFile&) = delete;

    // isactive - whether the file opened
    bool isactive() const { return file_ != nullptr; }
    // getvalue - the last value of key into buf, at most size-1 bytes
    bool getvalue(const char* key, char* buf, int size) const;
    // setvalue - change the last entry of key, or append it unless onlyExisting
    bool setvalue(const char* key, const char* value, bool onlyExisting);
    // defined - index of the last entry with key; -1 when there is none
    int defined(const char* key) const;
    // setdefault - append key with value when it is not defined yet
    bool setdefault(const char* key, const char* value);
    // flush - rewrite the file from the entries when they changed
    void flush();
    // Numitem - number of entries
    int Numitem() const { return keys_.Numitem(); }

  private:
    struct FileCloser {
        void operator()(FILE* f) const { std::fclose(f); }
    };

    // readAll - every entry of the open file, in file order
    void readAll();
    // append - one more entry
    void append(const char* key, const char* value);

    std::unique_ptr<FILE, FileCloser> file_;
    TTablica1D<std::string> keys_{10, 10};
    TTablica1D<std::string> values_{10, 10};
    bool dirty_ = false;
    const char* path_;
};

// ini.cpp - reading "install.ini" into keys and values, and writing it back.
//
// A line is cut at its comment before it is split, so a '#' inside what
// would have been a value ends the value too; blanks are removed after the
// split, so "a b = c d" is the key "ab" with the value "cd".
#include "installer/ini.h"

#include <cstring>

#include "foundation/small.h"

// INIFile - opens path for reading and reads every entry
INIFile::INIFile(const char* path) : file_(path ? std::fopen(path, "r") : nullptr), path_(path) {
    if (file_) readAll();
}

// ~INIFile - writes the entries back when changed, then closes the file
INIFile::~INIFile() { flush(); }

// readAll - every entry of the open file, in file order
void INIFile::readAll() {
    char line[kLineRoom];
    // fscanline gives -1 for a last line that the end of the file cut short.
    while (fscanline(file_.get(), line, kLineRoom) >= 0) {
        if (char* hash = std::strchr(line, '#')) *hash = '\0';
        char* eq = std::strchr(line, '=');
        if (eq == nullptr) continue;
        *eq = '\0';
        strwos(line, line);
        strwos(eq + 1, eq + 1);
        append(line, eq + 1);
    }
}

// append - one more entry
void INIFile::append(const char* key, const char* value) {
    keys_ += std::string(key);
    values_ += std::string(value);
}

// defined - index of the last entry with key; -1 when there is none
int INIFile::defined(const char* key) const {
    if (key == nullptr) return -1;
    for (int i = keys_.Numitem() - 1; i >= 0; --i)
        if (keys_[i] == key) return i;
    return -1;
}

// getvalue - the last value of key into buf, at most size-1 bytes
bool INIFile::getvalue(const char* key, char* buf, int size) const {
    int i = defined(key);
    if (i < 0) return false;
    if (buf != nullptr && size > 0) safestrncpy(buf, values_[i].c_str(), size);
    return true;
}

// setvalue - change the last entry of key, or append it unless onlyExisting
bool INIFile::setvalue(const char* key, const char* value, bool onlyExisting) {
    if (key == nullptr) return false;
    if (value == nullptr) value = "";
    int i = defined(key);
    if (i >= 0) {
        values_[i] = value;
        dirty_ = true;
        return true;
    }
    if (!onlyExisting) {
        append(key, value);
        dirty_ = true;
    }
    return false;
}

// setdefault - append key with value when it is not defined yet
bool INIFile::setdefault(const char* key, const char* value) {
    if (key == nullptr || defined(key) >= 0) return false;
    append(key, value ? value : "");
    dirty_ = true;
    return true;
}

// flush - rewrite the file from the entries when they changed
void INIFile::flush() {
    if (!dirty_ || path_ == nullptr) return;
    file_.reset();
    file_.reset(std::fopen(path_, "w+"));
    if (!file_) return;
    for (int i = 0; i < keys_.Numitem(); ++i)
        std::fprintf(file_.get(), "%s=%s\n", keys_[i].c_str(), values_[i].c_str());
    std::fflush(file_.get());
}

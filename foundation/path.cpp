// path.cpp - Path: forms, joins, parents, tests, listings and tree walks.
//
// Listings sort names by plain byte order (what the alphabetical sort gives
// in the POSIX locale, which the programs never leave) and walk them from the
// last to the first, so results come out descending. Every entry is examined
// with lstat: symbolic links, devices, sockets and pipes are never listed,
// followed or removed. The recursive walks run on a working copy, joining and
// moving back on it, so the caller's Path is never left inside the tree.

#include "foundation/path.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// byteOrder - scandir comparison by plain byte order of the names
int byteOrder(const struct dirent** a, const struct dirent** b) {
    return std::strcmp((*a)->d_name, (*b)->d_name);
}

// scanSorted - the names of a directory in byte order; false when it cannot be read
bool scanSorted(const char* dir, std::vector<std::string>& names) {
    struct dirent** list = nullptr;
    int n = scandir(dir, &list, nullptr, byteOrder);
    if (n < 0) return false;
    names.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        names.emplace_back(list[i]->d_name);
        std::free(list[i]);
    }
    std::free(list);
    return true;
}

}  // namespace

// Path::Path - the empty path with '/'
Path::Path() : sepa_('/'), fileForm_(false) {}

// Path::Path - a copy of text in directory form under the chosen separator
Path::Path(const char* text, char sepa)
    : text_(text ? text : ""), sepa_(sepa == '\\' ? '\\' : '/'), fileForm_(false) {
    setsepas();
    AsDir();
}

// Path::setsepas - every '/' and '\\' becomes the separator
void Path::setsepas() {
    for (char& c : text_) {
        if (c == '/' || c == '\\') c = sepa_;
    }
}

// Path::AsDir - append the separator to a non-empty text that lacks it
const char* Path::AsDir() {
    if (!text_.empty() && text_.back() != sepa_) text_ += sepa_;
    fileForm_ = false;
    return text_.c_str();
}

// Path::AsFile - remove one trailing separator when in directory form
const char* Path::AsFile() {
    if (!fileForm_ && !text_.empty() && text_.back() == sepa_) text_.pop_back();
    fileForm_ = true;
    return text_.c_str();
}

// Path::operator+= - directory form, the part appended, separators converted
Path& Path::operator+=(const char* part) {
    std::string added = part ? part : "";  // part may point into this path's own text
    AsDir();
    text_ += added;
    setsepas();
    AsDir();
    return *this;
}

// Path::operator+= - append the directory form of other
Path& Path::operator+=(Path& other) { return *this += other.AsDir(); }

// Path::operator+= - append the directory form of a copy of other
Path& Path::operator+=(const Path& other) {
    Path copy(other);
    return *this += copy.AsDir();
}

// Path::operator+ - a joined copy
Path Path::operator+(const Path& other) const {
    Path joined(*this);
    joined += other;
    return joined;
}

// Path::moveUp - cut the trailing separator, then the last component; with
// no separator left the text is emptied, as the prefix or the postfix form wants
void Path::moveUp(bool keepSepa) {
    size_t pos = text_.rfind(sepa_);
    if (!fileForm_ && pos != std::string::npos) {
        text_.resize(pos);
        pos = text_.rfind(sepa_);
        fileForm_ = true;
    }
    if (pos != std::string::npos) {
        text_.resize(pos);
        fileForm_ = true;
    } else if (keepSepa) {
        text_.clear();
        fileForm_ = true;
    } else {
        text_.clear();
        sepa_ = '/';
        fileForm_ = false;
    }
}

// Path::operator-- - move to the parent; the empty path gets '/' in directory form
Path& Path::operator--() {
    moveUp(false);
    return *this;
}

// Path::operator-- (postfix) - move to the parent; an emptied path keeps its
// separator and is in file form
Path& Path::operator--(int) {
    moveUp(true);
    return *this;
}

// Path::operator== - compare the file forms under the other's separator
bool Path::operator==(Path& other) {
    AsFile();
    other.AsFile();
    std::string mine = text_;
    for (char& c : mine) {
        if (c == sepa_) c = other.sepa_;
    }
    return mine == other.text_;
}

// Path::IsGlobal - starts at the root, or names a drive
bool Path::IsGlobal() const {
    if (text_.empty()) return false;
    return text_[0] == sepa_ || (text_.size() >= 2 && text_[1] == ':');
}

// Path::MakeNonGlobal - drop the first character of a global path
void Path::MakeNonGlobal() {
    if (IsGlobal()) text_.erase(0, 1);
}

// Path::ExistsAsFile - the file form opens for reading and is not a directory
bool Path::ExistsAsFile() const {
    Path copy(*this);
    int fd = open(copy.AsFile(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool isFile = fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
    close(fd);
    return isFile;
}

// Path::ExistsAsDir - the directory can be listed; the empty path always
bool Path::ExistsAsDir() const {
    if (text_.empty()) return true;
    DIR* d = opendir(text_.c_str());
    if (d == nullptr) return false;
    closedir(d);
    return true;
}

// Path::IsEmptyAsDir - exists and holds no regular file and no subdirectory
bool Path::IsEmptyAsDir() const {
    if (!ExistsAsDir()) return false;
    Path copy(*this);
    TTablica1D<Path> found(0, 10);
    if (copy.FindFiles(found, "*") != 0 || found.Numitem() > 0) return false;
    if (copy.FindDirs(found, "*") != 0 || found.Numitem() > 0) return false;
    return true;
}

// Path::MakeDir - create the last component with the given mode
int Path::MakeDir(int mode) {
    if (ExistsAsDir()) return -1;
    return mkdir(AsDir(), static_cast<mode_t>(mode)) == 0 ? 0 : -2;
}

// Path::DeleteAsFile - unlink the file form
int Path::DeleteAsFile() { return unlink(AsFile()) == 0 ? 0 : -1; }

// Path::listOne - matching regular files or subdirectories, descending
int Path::listOne(TTablica1D<Path>& out, const char* pattern, bool dirs) {
    out.ClearFrom(0);
    if (!ExistsAsDir()) return -2;
    std::string dir = text_.empty() ? std::string(".") : std::string(AsDir());
    std::vector<std::string> names;
    if (!scanSorted(dir.c_str(), names)) return -1;
    std::string prefix = text_;  // "" for the working directory, else ends with the separator
    if (pattern == nullptr) pattern = "*";
    for (size_t k = names.size(); k > 0; --k) {
        const std::string& name = names[k - 1];
        std::string full = prefix + name;
        if (full.size() > kPathMax) continue;
        struct stat st;
        if (lstat(full.c_str(), &st) != 0) continue;
        if (dirs) {
            if (!S_ISDIR(st.st_mode) || name == "." || name == "..") continue;
        } else if (!S_ISREG(st.st_mode)) {
            continue;
        }
        if (fnmatch(pattern, name.c_str(), 0) != 0) continue;
        out += Path(name.c_str(), '/');
    }
    return 0;
}

// Path::FindFiles - matching regular files, bare names, descending
int Path::FindFiles(TTablica1D<Path>& out, const char* pattern) { return listOne(out, pattern, false); }

// Path::FindDirs - matching subdirectories, bare names, descending
int Path::FindDirs(TTablica1D<Path>& out, const char* pattern) { return listOne(out, pattern, true); }

// Path::FindAllFiles - every regular file below, on a working copy
int Path::FindAllFiles(TTablica1D<Path>& out, const char* /*pattern: every file is listed*/) {
    if (!ExistsAsDir()) return -1;
    Path walker(*this);
    return walker.walkFiles(out);
}

// Path::walkFiles - this directory's files, then each subdirectory's
int Path::walkFiles(TTablica1D<Path>& out) {
    TTablica1D<Path> local(0, 100);
    if (FindFiles(local, "*") != 0) return -1;
    for (int i = 0; i < local.Numitem(); ++i) {
        Path full(*this);
        full += local[i];
        out += full;
    }
    if (FindDirs(local, "*") != 0) return -1;
    for (int i = 0; i < local.Numitem(); ++i) {
        *this += local[i];
        int rc = walkFiles(out);
        --*this;
        if (rc != 0) return -1;
    }
    return 0;
}

// Path::FindDirsDeep - every leaf directory below, on a working copy
int Path::FindDirsDeep(TTablica1D<Path>& out, bool addSelf) {
    Path walker(*this);
    return walker.walkLeaves(out, addSelf);
}

// Path::walkLeaves - descend in ascending order; a directory without
// subdirectories is a leaf
int Path::walkLeaves(TTablica1D<Path>& out, bool addSelf) {
    TTablica1D<Path> local(5, 30);
    if (FindDirs(local, "*") != 0) return -1;
    if (local.Numitem() == 0) {
        if (addSelf) {
            AsDir();
            out += *this;
        }
        return 0;
    }
    for (int i = local.Numitem() - 1; i >= 0; --i) {
        *this += local[i];
        int rc = walkLeaves(out, true);
        --*this;
        if (rc != 0) return -2;
    }
    return 0;
}

// Path::RemoveAll - delete the tree, on a working copy
int Path::RemoveAll() {
    if (!ExistsAsDir()) return -1;
    Path walker(*this);
    return walker.walkRemove();
}

// Path::walkRemove - files first, then subdirectories, then this directory
int Path::walkRemove() {
    TTablica1D<Path> local(0, 100);
    if (FindFiles(local, "*") != 0) return -1;
    for (int i = 0; i < local.Numitem(); ++i) {
        *this += local[i];
        int rc = DeleteAsFile();
        --*this;
        if (rc != 0) return -1;
    }
    if (FindDirs(local, "*") != 0) return -1;
    for (int i = 0; i < local.Numitem(); ++i) {
        *this += local[i];
        int rc = walkRemove();
        --*this;
        if (rc != 0) return -1;
    }
    return rmdir(AsDir()) == 0 ? 0 : -3;
}

// Path::CurrentDir - the empty path
Path Path::CurrentDir() { return Path(); }

// Path::FindAllFilesLocal - FindAllFiles on the empty path
int Path::FindAllFilesLocal(TTablica1D<Path>& out, const char* pattern) {
    return CurrentDir().FindAllFiles(out, pattern);
}

// Path::FindDirsDeepLocal - FindDirsDeep(out, false) on the empty path
int Path::FindDirsDeepLocal(TTablica1D<Path>& out) { return CurrentDir().FindDirsDeep(out, false); }

// Path::IsSafeRelativeName - zero-terminated form
bool Path::IsSafeRelativeName(const char* name) {
    if (name == nullptr) return false;
    return IsSafeRelativeName(name, std::strlen(name));
}

// Path::IsSafeRelativeName - a name from outside that cannot leave its directory
bool Path::IsSafeRelativeName(const char* name, std::size_t len) {
    if (name == nullptr || len == 0) return false;
    if (name[0] == '/' || name[0] == '\\') return false;
    if (len >= 2 && name[1] == ':') return false;
    size_t start = 0;
    for (size_t i = 0; i <= len; ++i) {
        if (i < len) {
            unsigned char c = static_cast<unsigned char>(name[i]);
            if (c < 0x20 || c == 0x7F) return false;
            if (c != '/' && c != '\\') continue;
        }
        if (i - start == 2 && name[start] == '.' && name[start + 1] == '.') return false;
        start = i + 1;
    }
    return true;
}

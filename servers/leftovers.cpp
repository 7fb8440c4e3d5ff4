// leftovers.cpp - the temporaries of killed replacements swept (see leftovers.h).
#include "servers/leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "foundation/clock.h"

namespace {

constexpr const char* kFolders[] = {".", "baza", "../baza"};

// digitsBack - the decimal number ending just before end in name (from > 0
// digits, at most 9), its first position into begin; -1 when none
long digitsBack(const char* name, std::size_t end, std::size_t& begin) {
    std::size_t k = end;
    while (k > 0 && name[k - 1] >= '0' && name[k - 1] <= '9') --k;
    if (k == end || end - k > 9) return -1;
    begin = k;
    return std::stol(std::string(name + k, end - k));
}

// processGone - no process has that id
bool processGone(long pid) {
    if (pid <= 0) return false;
    if (pid == static_cast<long>(getpid())) return false;
    return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// sweepFolder - the folder's temporaries of processes that are gone, removed; how many
int sweepFolder(const char* folder, long boot) {
    DIR* d = opendir(folder);
    if (d == nullptr) return 0;
    const int fd = dirfd(d);
    int removed = 0;
    while (const dirent* e = readdir(d)) {
        long pid = 0;
        if (!isTemporaryName(e->d_name, pid)) continue;
        struct stat st;
        if (fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        if (!processGone(pid) && static_cast<long>(st.st_mtime) >= boot) continue;
        if (unlinkat(fd, e->d_name, 0) == 0) ++removed;
    }
    closedir(d);
    return removed;
}

}  // namespace

// isTemporaryName - "." name "." pid "." number, read from the end
bool isTemporaryName(const char* name, long& pid) {
    const std::size_t n = std::strlen(name);
    if (n < 6 || name[0] != '.') return false;
    std::size_t at = 0;
    if (digitsBack(name, n, at) < 0 || at < 2 || name[at - 1] != '.') return false;
    const std::size_t attemptDot = at - 1;
    pid = digitsBack(name, attemptDot, at);
    // a name of at least one byte between the leading dot and the pid's dot
    return pid > 0 && at >= 3 && name[at - 1] == '.';
}

// sweepTemporaries - every folder in turn
int sweepTemporaries() {
    const long boot = CurrentClock().BootTime();
    int removed = 0;
    for (const char* folder : kFolders) removed += sweepFolder(folder, boot);
    return removed;
}

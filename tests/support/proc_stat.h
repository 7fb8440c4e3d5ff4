// proc_stat.h - a process's start time and lock line, read for tests apart
// from the code under test: the 22nd field of /proc/<pid>/stat counted
// after the command name's closing parenthesis.
//
//   statStartTime(pid)   the start time in ticks since the boot; -1 when unread
//   lockLine(pid, start) "<pid> <start>\n", a lock file naming that process
#pragma once

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

// statStartTime - field 22 of /proc/<pid>/stat; -1 when it cannot be read
inline long long statStartTime(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    for (int n = 3; n <= 22; ++n)
        if (!(fields >> field)) return -1;
    return std::stoll(field);
}

// lockLine - what a lock file of the process pid, started at start, holds
inline std::string lockLine(long pid, long long start) {
    return std::to_string(pid) + " " + std::to_string(start) + "\n";
}

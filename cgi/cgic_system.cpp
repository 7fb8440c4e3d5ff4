// cgic_system.cpp - running a command without a shell.
//
// cgiSaferSystem splits the command at blanks and executes the words
// directly (the program found on PATH), so no byte of it is ever read by a
// shell: ";", "|", "&&", "$(...)" and backticks are plain argument text.
// Returns the child's wait status (as a shell would have reported it; a
// program that cannot be executed ends with 127), or -1 when the command
// is empty or no process could be started.
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "cgi/cgic.h"

namespace {

// splitWords - the command's words, separated by runs of blanks.
std::vector<std::string> splitWords(const char* command) {
    std::vector<std::string> words;
    std::string word;
    for (const char* p = command; *p != '\0'; ++p) {
        bool blank = *p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f';
        if (!blank) {
            word += *p;
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            word.clear();
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

}  // namespace

// cgiSaferSystem - fork, exec the words, wait.
int cgiSaferSystem(const char* command) {
    if (command == nullptr) return -1;
    try {
        std::vector<std::string> words = splitWords(command);
        if (words.empty()) return -1;
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        // What the page wrote so far must come before the child's output.
        std::fflush(nullptr);
        pid_t pid = fork();
        if (pid < 0) return -1;
        if (pid == 0) {
            execvp(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        while (waitpid(pid, &status, 0) < 0) {
            if (errno != EINTR) return -1;
        }
        return status;
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

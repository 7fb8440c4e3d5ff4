// subreaper.cpp - runs a program as a web server would start it and collects
// the exit status of every process it leaves behind, for the black-box tests
// of the forking servers.
//
// Usage: subreaper STATUSFILE PROGRAM [ARGS...]
// The program inherits the environment, the working directory, standard input
// and standard error; its standard output is this process's standard output,
// which this process itself closes at once, so a reader sees the end of the
// reply when the program and its children have closed theirs. This process is
// the child subreaper of everything below it: the program's own children are
// reaped here when their parent ends. Each reaped process adds one line to
// STATUSFILE, in the order reaped: "parent" for the program itself, "child"
// for any other, then "exit N" or "signal N" (N the exit status 0..255 or the
// signal number). Exits 0 once every descendant has ended, 2 on bad usage; a
// program that cannot be started is reported as "parent exit 127".
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: subreaper STATUSFILE PROGRAM [ARGS...]\n");
        return 2;
    }
    FILE* report = std::fopen(argv[1], "w");
    if (report == nullptr || prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0) {
        std::perror("subreaper");
        return 2;
    }
    pid_t program = fork();
    if (program < 0) {
        std::perror("subreaper: fork");
        return 2;
    }
    if (program == 0) {
        execv(argv[2], argv + 2);
        _exit(127);
    }
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDOUT_FILENO);

    for (;;) {
        int status = 0;
        pid_t pid = waitpid(-1, &status, 0);
        if (pid < 0) {
            if (errno == EINTR) continue;
            break;
        }
        const char* who = pid == program ? "parent" : "child";
        if (WIFSIGNALED(status))
            std::fprintf(report, "%s signal %d\n", who, WTERMSIG(status));
        else
            std::fprintf(report, "%s exit %d\n", who, WEXITSTATUS(status));
        std::fflush(report);
    }
    std::fclose(report);
    return 0;
}

// procstart_test.cpp - a process's start time: the field counted after the
// command name whatever the name holds, and real processes, one of them
// renamed to a name that looks like fields.
#include "foundation/procstart.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/support/proc_stat.h"

namespace {

// the fields after the name up to the start time (3rd to 21st), then the start time 98765
const std::string kFields = " S 1 1234 1234 0 -1 4194560 100 0 0 0 3 1 0 0 20 0 1 0 98765 8110080 200";

TEST(ProcStart, FieldCountedAfterTheLastParenthesis) {
    struct Case {
        const char* what;
        std::string line;
        long long start;
    } cases[] = {
        {"a plain name", "1234 (sh)" + kFields + " 18446744073709551615\n", 98765},
        {"spaces and parentheses in the name", "1234 (a) b (c d) )" + kFields + "\n", 98765},
        {"a name that looks like fields",
         "1234 (x) S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 777 1)" + kFields + "\n", 98765},
        {"the start time last, no line end", "1234 (sh)" + kFields.substr(0, kFields.rfind(' ')), 98765},
        {"the start time last, a line end", "1234 (sh)" + kFields.substr(0, kFields.rfind(' ')) + "\n",
         98765},
        {"an empty name", "1234 ()" + kFields + "\n", 98765},
        {"cut before the start time", "1234 (sh) S 1 1234 1234 0 -1 4194560 100 0 0 0 3 1 0 0 20 0 1 0", -1},
        {"cut in the name", "1234 (sh", -1},
        {"no name", "1234" + kFields, -1},
        {"empty", "", -1},
        {"not a number", "1234 (sh) S 1 1234 1234 0 -1 4194560 100 0 0 0 3 1 0 0 20 0 1 0 98x65 0\n", -1},
        {"a negative start", "1234 (sh) S 1 1234 1234 0 -1 4194560 100 0 0 0 3 1 0 0 20 0 1 0 -5 0\n", -1},
        {"too large",
         "1234 (sh) S 1 1234 1234 0 -1 4194560 100 0 0 0 3 1 0 0 20 0 1 0 99999999999999999999 0\n", -1},
        {"two spaces", "1234 (sh) S  1 1234 1234 0 -1 4194560 100 0 0 0 3 1 0 0 20 0 1 0 98765 0\n", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(startTimeFromStat(c.line.data(), c.line.size()), c.start) << c.what;
    EXPECT_EQ(startTimeFromStat(nullptr, 0), -1);
}

TEST(ProcStart, RealProcesses) {
    const long long self = processStartTime(getpid());
    EXPECT_GT(self, 0);
    EXPECT_EQ(self, statStartTime(getpid()));
    EXPECT_EQ(processStartTime(getppid()), statStartTime(getppid()));
    EXPECT_LE(processStartTime(getppid()), self);
    EXPECT_EQ(processStartTime(0), -1);
    EXPECT_EQ(processStartTime(-1), -1);

    int named[2], done[2];
    ASSERT_EQ(pipe(named), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // a name of its own choosing, shaped like the fields that follow it
        prctl(PR_SET_NAME, ") R 1 2 (3 4)");
        char c = 'n';
        if (write(named[1], &c, 1) != 1 || read(done[0], &c, 1) < 0) _exit(1);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(named[0], &c, 1), 1);
    const long long started = processStartTime(child);
    EXPECT_EQ(started, statStartTime(child));
    EXPECT_GE(started, self);
    ASSERT_EQ(write(done[1], "x", 1), 1);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(processStartTime(child), -1);  // gone and reaped
    for (int fd : {named[0], named[1], done[0], done[1]}) close(fd);
}

}  // namespace

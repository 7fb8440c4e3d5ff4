// publishing_test.cpp - a publishing cut short, as a caller that is no
// exchange meets it: the exchange lock held elsewhere leaves everything to
// its holder at once; the log's own test of its last line, which keeps a
// finish that cannot complete to one line.
#include "transfer/publishing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "transfer/exchangelock.h"
#include "transfer/publish.h"
#include "transfer/slog.h"
#include "transfer/worktables.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/table_bytes.h"

namespace {

// The log is opened once per process, in the first test's directory: one test.
TEST(Publishing, AtOnceLeavesABusyLockToItsHolderAndTheLogKnowsItsLastLine) {
    ScratchDir dir;
    ASSERT_EQ(mkdir(dir.path("baza").c_str(), 0755), 0);
    WorkDir in(dir.path());

    EXPECT_EQ(finishPublishingAtOnce(), AtOnce::Nothing);  // no marker: nothing to do
    ASSERT_TRUE(markPublishing(kAllTables));
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        ExchangeLock lock;
        char c = lock.take() == ExchangeLock::Take::Taken ? 'y' : 'n';
        if (write(ready[1], &c, 1) != 1) _exit(1);
        if (read(done[0], &c, 1) < 0) _exit(1);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    EXPECT_EQ(finishPublishingAtOnce(), AtOnce::Busy);
    EXPECT_EQ(publishingTables(), kAllTables);
    EXPECT_EQ(tablebytes::readFile(dir.path("update.log")), tablebytes::Bytes{});
    ASSERT_EQ(write(done[1], "x", 1), 1);
    int status = 0;
    waitpid(holder, &status, 0);

    // (the log's content, the line asked about, whether it is the last)
    struct Case {
        const char* log;
        const char* line;
        bool last;
    };
    const Case cases[] = {
        {"", "A\n", false},      {"A\n", "A\n", true},    {"XA\n", "A\n", false}, {"A\nB\n", "A\n", false},
        {"A\nB\n", "B\n", true}, {"B\nA\n", "A\n", true}, {"A\nA", "A\n", false},
    };
    ASSERT_NE(static_cast<FILE*>(slog()), nullptr);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.log);
        ASSERT_EQ(truncate(kLogFile, 0), 0);
        logLine("%s", k.log);
        EXPECT_EQ(lastLogLineIs(k.line), k.last);
    }
    const tablebytes::Bytes expected{'B', '\n', 'A', '\n', 'k', 'e', 'p', 't', '\n'};
    ASSERT_EQ(truncate(kLogFile, 0), 0);
    logLine("%s", "B\nA\n");
    {
        LogHush hush;
        logLine("%s", "dropped\n");
    }
    logLine("%s", "kept\n");
    EXPECT_EQ(tablebytes::readFile(dir.path("update.log")), expected);
}

}  // namespace

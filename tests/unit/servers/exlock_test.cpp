// exlock_test.cpp - the exchange lock: one holder at a time across
// processes, kept by a forked child after its parent lets go, released when
// the last holder ends however it ends.
#include "servers/exlock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/scratch_dir.h"

namespace {

// otherProcessTakes - whether a fresh process can take the lock now
bool otherProcessTakes() {
    const pid_t pid = fork();
    if (pid == 0) {
        ExchangeLock lock;
        _exit(lock.take() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(ExchangeLock, OneHolderAndTheForkedChildKeepsIt) {
    ScratchDir dir;
    WorkDir cwd(dir.path());
    pid_t child = -1;
    {
        ExchangeLock lock;
        ASSERT_TRUE(lock.take());
        EXPECT_TRUE(lock.held());
        EXPECT_FALSE(otherProcessTakes());
        child = fork();
        if (child == 0) {
            // the child of the fork goes on holding the lock, as a server's does
            pause();
            _exit(0);
        }
    }  // the parent's object is gone: its descriptor closed, the lock not released
    EXPECT_FALSE(otherProcessTakes());
    kill(child, SIGKILL);  // an exchange killed mid-way leaves no stale lock
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(otherProcessTakes());
}

}  // namespace

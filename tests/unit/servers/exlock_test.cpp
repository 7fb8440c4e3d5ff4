// exlock_test.cpp - the exchange lock: one holder at a time across
// processes, kept by a forked child after its parent lets go, released when
// the last holder ends however it ends; a busy lock waited for up to the
// bound (through a test clock, so nothing sleeps for real), an unusable lock
// file refused at once.
#include "servers/exlock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "foundation/clock.h"
#include "tests/support/scratch_dir.h"

namespace {

constexpr char kRefused[] = "HTTP/1.0 200 OK\nContent-type: text/html\n\nERR ERR \n";

// otherProcessTakes - whether a fresh process can take the lock now
bool otherProcessTakes() {
    const pid_t pid = fork();
    if (pid == 0) {
        ExchangeLock lock;
        _exit(lock.take() == ExchangeLock::Take::Taken ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// SleepCounter - a clock that does not sleep but counts, and can act at a sleep
struct SleepCounter : Clock {
    int sleeps = 0;
    long slept = 0;
    std::function<void(int)> onSleep;  // gets the number of the sleep, from 1
    long Now() override { return 1800000000; }
    void SleepMillis(int ms) override {
        ++sleeps;
        slept += ms;
        if (onSleep) onSleep(sleeps);
    }
};

// begin - beginExchange under the clock; its result and what it wrote to standard output
bool begin(ExchangeLock& lock, SleepCounter& clock, std::string& out) {
    ScopedClock use(clock);
    testing::internal::CaptureStdout();
    const bool held = beginExchange(lock);
    std::fflush(stdout);
    out = testing::internal::GetCapturedStdout();
    return held;
}

TEST(ExchangeLock, OneHolderAndTheForkedChildKeepsIt) {
    ScratchDir dir;
    WorkDir cwd(dir.path());
    pid_t child = -1;
    {
        ExchangeLock lock;
        ASSERT_EQ(lock.take(), ExchangeLock::Take::Taken);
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

TEST(ExchangeLock, ABusyLockIsWaitedForUpToTheBound) {
    ScratchDir dir;
    WorkDir cwd(dir.path());
    ExchangeLock other;
    ASSERT_EQ(other.take(), ExchangeLock::Take::Taken);
    ExchangeLock lock;
    EXPECT_EQ(lock.take(), ExchangeLock::Take::Busy);

    SleepCounter clock;
    std::string out;
    EXPECT_FALSE(begin(lock, clock, out));
    EXPECT_FALSE(lock.held());
    EXPECT_EQ(out, kRefused);
    EXPECT_EQ(clock.slept, 1000L * kExchangeWaitSeconds);
    EXPECT_EQ(clock.sleeps, 1000 * kExchangeWaitSeconds / kExchangeRetryMillis);
}

TEST(ExchangeLock, ALockLetGoDuringTheWaitIsTaken) {
    ScratchDir dir;
    WorkDir cwd(dir.path());
    dir.touch("stan.lck");  // left by a killed exchange
    auto other = std::make_unique<ExchangeLock>();
    ASSERT_EQ(other->take(), ExchangeLock::Take::Taken);

    SleepCounter clock;
    clock.onSleep = [&](int n) {
        if (n == 7) other.reset();  // the exchange before ends
    };
    ExchangeLock lock;
    std::string out;
    EXPECT_TRUE(begin(lock, clock, out));
    EXPECT_TRUE(lock.held());
    EXPECT_EQ(out, "");
    EXPECT_EQ(clock.sleeps, 7);
    EXPECT_FALSE(std::filesystem::exists(dir.path("stan.lck")));
    EXPECT_FALSE(otherProcessTakes());
}

TEST(ExchangeLock, AnUnusableLockFileIsRefusedAtOnce) {
    struct Case {
        const char* what;
        std::function<void(ScratchDir&)> plant;
    };
    const Case cases[] = {
        {"a link to a file", [](ScratchDir& d) { symlink(d.path("target").c_str(), kExchangeLockFile); }},
        {"a dangling link", [](ScratchDir& d) { symlink(d.path("nothing").c_str(), kExchangeLockFile); }},
        {"a directory", [](ScratchDir&) { mkdir(kExchangeLockFile, 0700); }},
        {"a fifo", [](ScratchDir&) { mkfifo(kExchangeLockFile, 0600); }},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        WorkDir cwd(dir.path());
        dir.touch("target");
        c.plant(dir);
        ExchangeLock lock;
        EXPECT_EQ(lock.take(), ExchangeLock::Take::Unusable) << c.what;
        EXPECT_STRNE(lock.reason(), "") << c.what;

        SleepCounter clock;
        std::string out;
        EXPECT_FALSE(begin(lock, clock, out)) << c.what;
        EXPECT_EQ(out, kRefused) << c.what;
        EXPECT_EQ(clock.sleeps, 0) << c.what;
        EXPECT_FALSE(std::filesystem::exists(dir.path("nothing"))) << c.what;
        EXPECT_EQ(fileBytes(dir.path("target")), "") << c.what;
    }
}

}  // namespace

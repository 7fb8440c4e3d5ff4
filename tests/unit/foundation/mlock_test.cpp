// mlock_test.cpp - lock files: taking, waiting, releasing, abandoned locks,
// and a second process kept out until the first lets go. Waits go through a
// test clock, so nothing here sleeps for real except the two-process case,
// which uses the short retry interval.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "foundation/clock.h"
#include "foundation/mlock.h"
#include "tests/support/scratch_test.h"

namespace fs = std::filesystem;

namespace {

// TestClock - a clock that stands still unless the test moves it, and
// runs a callback instead of sleeping
struct TestClock : Clock {
    long now = std::time(nullptr);
    int sleeps = 0;
    std::vector<int> sleptMillis;
    std::function<void(int)> onSleep;  // gets the number of the sleep, from 1
    std::function<void(int)> onNow;    // gets the number of the call, from 1
    int nows = 0;
    long boot = 0;  // the machine's start: before any lock file of these tests unless set

    long BootTime() override { return boot; }

    long Now() override {
        ++nows;
        if (onNow) onNow(nows);
        return now;
    }
    void SleepMillis(int ms) override {
        ++sleeps;
        sleptMillis.push_back(ms);
        if (onSleep) onSleep(sleeps);
    }
};

// LockDir - a scratch directory with the name of a lock file in it
class LockDir : public ScratchTest {
  protected:
    void SetUp() override {
        ScratchTest::SetUp();
        name = (dir / "zam.lck").string();
    }
    // plant - a lock file with the given content and modification time
    void plant(const std::string& content, long mtime) {
        std::ofstream(name) << content;
        timeval times[2] = {{mtime, 0}, {mtime, 0}};
        ASSERT_EQ(utimes(name.c_str(), times), 0);
    }
    // content - what the lock file holds now
    std::string content() { return bytes(name); }

    std::string name;
};

// ownText - what a lock file of this process holds
std::string ownText() { return std::to_string(static_cast<long>(getpid())) + "\n"; }

// deadPid - the id of a process that has ended and been reaped
pid_t deadPid() {
    pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

// A free lock is taken at once as a file naming its holder, and released by deletion.
TEST_F(LockDir, TakeAndRelease) {
    TestClock clock;
    ScopedClock use(clock);
    EXPECT_EQ(mLock(name.c_str()), 1);
    EXPECT_EQ(clock.sleeps, 0);
    ASSERT_TRUE(fs::exists(name));
    EXPECT_EQ(content(), ownText());
    EXPECT_EQ(mUnLock(name.c_str()), 1);
    EXPECT_FALSE(fs::exists(name));
    EXPECT_EQ(mUnLock(name.c_str()), -1);
}

// A lock file that cannot be created for another reason is reported, not waited on.
TEST_F(LockDir, CreationFailureIsReported) {
    TestClock clock;
    clock.onSleep = [](int n) {
        if (n > 3) FAIL() << "waited on a lock that can never be created";
    };
    ScopedClock use(clock);
    std::string inMissing = (dir / "no" / "stan.lck").string();
    EXPECT_EQ(mLock(inMissing.c_str()), -1);
    EXPECT_EQ(mLock(""), -1);
    EXPECT_EQ(clock.sleeps, 0);
}

// A held lock is waited for, a short interval at a time, until released.
TEST_F(LockDir, WaitsUntilReleased) {
    TestClock clock;
    plant("held", clock.now);
    clock.onSleep = [&](int n) {
        if (n == 3) mUnLock(name.c_str());  // the holder lets go
    };
    ScopedClock use(clock);
    EXPECT_EQ(mLock(name.c_str()), 1);
    EXPECT_EQ(clock.sleeps, 3);
    for (int ms : clock.sleptMillis) {
        EXPECT_EQ(ms, kLockRetryMillis);
        EXPECT_LT(ms, 1000);
    }
    EXPECT_EQ(content(), ownText());  // our own, fresh lock file
}

// Age limits: more than 120 seconds is abandoned, 120 is not.
TEST_F(LockDir, AbandonedLockAges) {
    struct Case {
        long age;
        bool removedAtFirstTry;
    } cases[] = {{121, true}, {500, true}, {120, false}, {0, false}};
    for (const Case& c : cases) {
        TestClock clock;
        plant("old", clock.now - c.age);
        std::vector<bool> existedAtSleep;
        clock.onSleep = [&](int n) {
            existedAtSleep.push_back(fs::exists(name));
            clock.now += 1;                       // time passes while waiting
            if (n >= 200) mUnLock(name.c_str());  // stop a runaway wait
        };
        ScopedClock use(clock);
        EXPECT_EQ(mLock(name.c_str()), 1) << c.age;
        ASSERT_FALSE(existedAtSleep.empty()) << c.age;
        EXPECT_EQ(existedAtSleep.front(), !c.removedAtFirstTry) << c.age;
        // Taken the try after the age passed the limit.
        int expectedSleeps = c.age > kLockStaleSeconds ? 1 : static_cast<int>(kLockStaleSeconds - c.age) + 2;
        EXPECT_EQ(clock.sleeps, expectedSleeps) << c.age;
        EXPECT_EQ(content(), ownText()) << c.age;
        mUnLock(name.c_str());
    }
}

// A fresh lock taken by another process between the judgement "abandoned"
// and the removal survives; the waiter keeps waiting for it.
TEST_F(LockDir, FreshLockTakenMeanwhileIsNotRemoved) {
    TestClock clock;
    clock.now = std::time(nullptr);
    plant("dead", clock.now - 300);
    bool replaced = false;
    clock.onNow = [&](int) {
        if (replaced) return;
        // Another waiter removed the dead lock and a third process took it.
        replaced = true;
        fs::remove(name);
        std::ofstream(name) << "fresh";
    };
    std::vector<std::string> seenAtSleep;
    clock.onSleep = [&](int n) {
        seenAtSleep.push_back(fs::exists(name) ? content() : "<none>");
        if (n == 2) mUnLock(name.c_str());
    };
    ScopedClock use(clock);
    EXPECT_EQ(mLock(name.c_str()), 1);
    EXPECT_TRUE(replaced);
    EXPECT_EQ(seenAtSleep, (std::vector<std::string>{"fresh", "fresh"}));
    for (const auto& entry : fs::directory_iterator(dir)) {
        EXPECT_EQ(entry.path().filename(), "zam.lck");  // nothing left aside
    }
}

// Holders by what their file says: a process that is gone frees the lock at
// once, whatever the file's age; a living one, or a text that names no
// process, keeps it until the age rule.
TEST_F(LockDir, HolderNamedInTheFile) {
    struct Case {
        std::string text;
        bool freedAtOnce;
    } cases[] = {
        {std::to_string(deadPid()) + "\n", true},
        {std::to_string(getppid()) + "\n", false},  // alive
        {ownText(), false},                         // never judged dead by itself
        {std::to_string(deadPid()), false},         // no line end: not written by a lock
        {"", false},
        {"12ab\n", false},
        {"99999999999999999999\n", false},
    };
    for (const Case& c : cases) {
        TestClock clock;
        plant(c.text, clock.now);
        clock.onSleep = [&](int n) {
            if (n >= 5) mUnLock(name.c_str());  // the living holder lets go
        };
        ScopedClock use(clock);
        EXPECT_EQ(mLock(name.c_str()), 1) << c.text;
        EXPECT_EQ(clock.sleeps, c.freedAtOnce ? 1 : 5) << c.text;
        EXPECT_EQ(content(), ownText()) << c.text;
        mUnLock(name.c_str());
    }
}

// After a power loss or a reboot: a lock file from before the boot is free
// at once, whatever process it names (ids start afresh at the boot), and so
// is an empty one a few seconds old (its content never reached the disk);
// a fresh empty file, or one made since the boot by a living process, holds.
TEST_F(LockDir, LocksFromBeforeTheBootOrLeftEmpty) {
    const std::string living = std::to_string(getppid()) + "\n";
    struct Case {
        const char* what;
        std::string text;
        long age;         // seconds before now
        long bootBefore;  // the boot, seconds before now
        bool freedAtOnce;
    } cases[] = {
        {"before the boot, a living id", living, 60, 30, true},
        {"before the boot, empty", "", 60, 30, true},
        {"since the boot, a living id", living, 20, 30, false},
        {"the boot's own second", living, 30, 30, false},
        {"empty, older than the empty limit", "", kLockEmptySeconds + 1, 3600, true},
        {"empty, at the empty limit", "", kLockEmptySeconds, 3600, false},
        {"empty, just made", "", 0, 3600, false},
    };
    for (const Case& c : cases) {
        TestClock clock;
        clock.boot = clock.now - c.bootBefore;
        plant(c.text, clock.now - c.age);
        clock.onSleep = [&](int n) {
            if (n >= 5) mUnLock(name.c_str());  // the holder lets go
        };
        ScopedClock use(clock);
        EXPECT_EQ(mLock(name.c_str()), 1) << c.what;
        EXPECT_EQ(clock.sleeps, c.freedAtOnce ? 1 : 5) << c.what;
        EXPECT_EQ(content(), ownText()) << c.what;
        mUnLock(name.c_str());
    }
}

// The system's boot time lies in the past, and not before the first boot a
// machine of ours could have had.
TEST(BootTime, TheSystemsLiesBeforeNow) {
    SystemClock clock;
    const long boot = clock.BootTime();
    EXPECT_LE(boot, clock.Now());
    EXPECT_GT(boot, 946684800L);  // 2000-01-01
    EXPECT_EQ(StandingClock(5000).BootTime(), 0);
    EXPECT_EQ(StandingClock(5000, 4000).BootTime(), 4000);
}

// Several waiters race for the lock of a dead holder: each gets it in turn,
// never two at once, and nothing is left aside.
TEST_F(LockDir, RacingWaitersOverADeadHolder) {
    plant(std::to_string(deadPid()) + "\n", std::time(nullptr));
    const std::string inside = (dir / "inside").string();
    std::vector<pid_t> children;
    for (int k = 0; k < 6; ++k) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (mLock(name.c_str()) != 1) _exit(2);
            int fd = open(inside.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0666);
            if (fd < 0) _exit(3);  // another holder at the same time
            close(fd);
            usleep(5000);
            unlink(inside.c_str());
            _exit(mUnLock(name.c_str()) == 1 ? 0 : 4);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    EXPECT_TRUE(fs::is_empty(dir));
}

// waitByte - whether a byte arrives on fd within ms milliseconds
bool waitByte(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return false;
    char c;
    return read(fd, &c, 1) == 1;
}

// A second process does not get the lock until the first releases it.
TEST_F(LockDir, SecondProcessBlockedUntilRelease) {
    ASSERT_EQ(mLock(name.c_str()), 1);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        int rc = mLock(name.c_str());
        char c = rc == 1 ? 'L' : 'E';
        ssize_t n = write(fds[1], &c, 1);
        _exit(n == 1 && rc == 1 ? 0 : 1);
    }
    close(fds[1]);
    EXPECT_FALSE(waitByte(fds[0], 400)) << "the second process got a held lock";
    EXPECT_EQ(mUnLock(name.c_str()), 1);
    EXPECT_TRUE(waitByte(fds[0], 10000)) << "the second process never got the lock";
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(fds[0]);
    EXPECT_TRUE(fs::exists(name));  // now held by the child's leftover file
}

}  // namespace

// mlock_test.cpp - lock files: taking, waiting, releasing, abandoned locks,
// a bounded wait, and a second process kept out until the first lets go.
// Waits go through a test clock, so nothing here sleeps for real except the
// two-process case, which uses the short retry interval. A lock held by a
// living process is planted as the line of this test's parent, a process
// that lives for the whole test and is none of the lock's takers.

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
#include "tests/support/proc_stat.h"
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
std::string ownText() { return lockLine(getpid(), statStartTime(getpid())); }

// livingText - the lock line of a living process that is not this one
std::string livingText() { return lockLine(getppid(), statStartTime(getppid())); }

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
    EXPECT_EQ(mLockWithin(inMissing.c_str(), 10 * kLockRetryMillis), -1);
    EXPECT_EQ(mLock(""), -1);
    EXPECT_EQ(clock.sleeps, 0);
}

// A held lock is waited for, a short interval at a time, until released.
TEST_F(LockDir, WaitsUntilReleased) {
    TestClock clock;
    plant(livingText(), clock.now);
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
        plant(livingText(), clock.now - c.age);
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
        std::ofstream(name) << livingText();
    };
    std::vector<std::string> seenAtSleep;
    clock.onSleep = [&](int n) {
        seenAtSleep.push_back(fs::exists(name) ? content() : "<none>");
        if (n == 2) mUnLock(name.c_str());
    };
    ScopedClock use(clock);
    EXPECT_EQ(mLock(name.c_str()), 1);
    EXPECT_TRUE(replaced);
    EXPECT_EQ(seenAtSleep, (std::vector<std::string>{livingText(), livingText()}));
    for (const auto& entry : fs::directory_iterator(dir)) {
        EXPECT_EQ(entry.path().filename(), "zam.lck");  // nothing left aside
    }
}

// Holders by what their file says. Freed at once: a lock naming a process
// that is gone; one whose ID another process wears now, or this process
// with another start time (a container started afresh, a restored copy, IDs
// wrapped around); anything that is neither form of a lock line. Kept until
// the age rule: a living holder of either form, this process's own lock, and
// an empty file (the empty rule frees it after a few seconds).
TEST_F(LockDir, HolderNamedInTheFile) {
    const long self = getpid();
    const long parent = getppid();
    const long long selfStart = statStartTime(self);
    const long long parentStart = statStartTime(parent);
    ASSERT_GT(selfStart, 0);
    ASSERT_GT(parentStart, 0);
    const std::string dead = std::to_string(deadPid());
    struct Case {
        const char* what;
        std::string text;
        bool freedAtOnce;
    } cases[] = {
        {"old form, gone", dead + "\n", true},
        {"old form, living", std::to_string(parent) + "\n", false},
        {"old form, this process", std::to_string(self) + "\n", false},
        {"new form, gone", lockLine(std::stol(dead), parentStart), true},
        {"new form, living", livingText(), false},
        {"new form, this process", ownText(), false},
        {"new form, ID worn by a later process", lockLine(parent, parentStart - 1), true},
        {"new form, ID worn by an earlier process", lockLine(parent, parentStart + 1), true},
        {"new form, this process's ID, another start", lockLine(self, selfStart + 1), true},
        {"new form, start zero", lockLine(parent, 0), true},
        {"empty", "", false},
        {"no line end", dead, true},
        {"new form, no line end", std::to_string(parent) + " " + std::to_string(parentStart), true},
        {"letters", "12ab\n", true},
        {"a word", "held", true},
        {"ID too large", "99999999999999999999\n", true},
        {"start too large", std::to_string(parent) + " 99999999999999999999\n", true},
        {"ID zero", "0\n", true},
        {"ID zero, new form", "0 5\n", true},
        {"a sign", "+" + std::to_string(parent) + "\n", true},
        {"leading space", " " + std::to_string(parent) + "\n", true},
        {"two spaces", std::to_string(parent) + "  " + std::to_string(parentStart) + "\n", true},
        {"a tab", std::to_string(parent) + "\t" + std::to_string(parentStart) + "\n", true},
        {"a third field", livingText().substr(0, livingText().size() - 1) + " 1\n", true},
        {"a second line", livingText() + "\n", true},
        {"a line end alone", "\n", true},
        {"a zero byte", std::string("5\0\n", 3), true},
        {"too long", std::to_string(parent) + " " + std::string(40, '1') + "\n", true},
    };
    for (const Case& c : cases) {
        TestClock clock;
        plant(c.text, clock.now);
        clock.onSleep = [&](int n) {
            if (n >= 5) mUnLock(name.c_str());  // the living holder lets go
        };
        ScopedClock use(clock);
        EXPECT_EQ(mLock(name.c_str()), 1) << c.what;
        EXPECT_EQ(clock.sleeps, c.freedAtOnce ? 1 : 5) << c.what;
        EXPECT_EQ(content(), ownText()) << c.what;
        mUnLock(name.c_str());
    }
}

// A bounded wait gives up once its waits add up to the limit and leaves the
// holder's file as it was; a lock let go, or abandoned, within it is taken.
TEST_F(LockDir, BoundedWait) {
    struct Case {
        const char* what;
        long limit;
        bool abandoned;  // the file planted is no one's lock
        int releasedAt;  // the sleep at which the holder lets go; 0: never
        int result;
        int sleeps;
    } cases[] = {
        {"no wait: one look", 0, false, 0, 0, 0},
        {"one interval", kLockRetryMillis, false, 0, 0, 1},
        {"part of an interval counts whole", 2 * kLockRetryMillis + 1, false, 0, 0, 3},
        {"three intervals", 3 * kLockRetryMillis, false, 0, 0, 3},
        {"let go within the limit", 10 * kLockRetryMillis, false, 4, 1, 4},
        {"let go at the last interval", 4 * kLockRetryMillis, false, 4, 1, 4},
        {"no limit", kLockNoLimit, false, 30, 1, 30},
        {"abandoned", 2 * kLockRetryMillis, true, 0, 1, 1},
    };
    for (const Case& c : cases) {
        TestClock clock;
        const std::string text = c.abandoned ? lockLine(deadPid(), 1) : livingText();
        plant(text, clock.now);
        clock.onSleep = [&](int n) {
            if (n == c.releasedAt) mUnLock(name.c_str());
            if (n >= 200) mUnLock(name.c_str());  // stop a runaway wait
        };
        ScopedClock use(clock);
        EXPECT_EQ(mLockWithin(name.c_str(), c.limit), c.result) << c.what;
        EXPECT_EQ(clock.sleeps, c.sleeps) << c.what;
        for (int ms : clock.sleptMillis) EXPECT_EQ(ms, kLockRetryMillis) << c.what;
        EXPECT_EQ(content(), c.result == 1 ? ownText() : text) << c.what;
        fs::remove(name);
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
        {"since the boot, a living holder", livingText(), 20, 30, false},
        {"before the boot, a living holder", livingText(), 60, 30, true},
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

// leftovers_test.cpp - the temporaries of killed replacements: which names
// count as such, and which files an exchange sweeps in its three folders.
#include "servers/leftovers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/clock.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/scratch_test.h"

namespace fs = std::filesystem;

namespace {

// deadPid - the id of a process that has ended and been reaped
long deadPid() {
    pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

TEST(TemporaryName, TheFormOfAReplacementsTemporary) {
    struct Case {
        const char* name;
        bool temporary;
        long pid;
    } cases[] = {
        {".dafault.dat.123.0", true, 123},
        {".x.7.99", true, 7},
        {".noweklucze.dat.4567.12", true, 4567},
        {"dafault.dat.123.0", false, 0},  // no leading dot
        {"..123.0", false, 0},            // no name
        {".dafault.dat.123", false, 0},   // no number after the id
        {".dafault.dat.12a.0", false, 0},
        {".dafault.dat..0", false, 0},
        {".dafault.dat.123.", false, 0},
        {".htaccess", false, 0},
        {".", false, 0},
        {"..", false, 0},
        {".x.0.1", false, 0},  // no process has id 0
    };
    for (const Case& c : cases) {
        long pid = 0;
        EXPECT_EQ(isTemporaryName(c.name, pid), c.temporary) << c.name;
        if (c.temporary) {
            EXPECT_EQ(pid, c.pid) << c.name;
        }
    }
}

class Sweep : public ScratchTest {
  protected:
    void SetUp() override {
        fs::create_directories(dir / "cgi" / "update" / "baza");
        fs::create_directories(dir / "cgi" / "baza");
    }
    // plant - a file under cgi/ modified the given seconds ago
    void plant(const std::string& path, long age = 0) {
        const fs::path p = dir / "cgi" / path;
        std::ofstream(p) << "x";
        const long when = std::time(nullptr) - age;
        timeval times[2] = {{when, 0}, {when, 0}};
        ASSERT_EQ(utimes(p.c_str(), times), 0);
    }
    bool there(const std::string& path) { return fs::exists(dir / "cgi" / path); }
};

// Gone: a dead process's, and anything from before the boot. Kept: a living
// process's made since the boot, and every other name or kind of file.
TEST_F(Sweep, DeadProcessesTemporariesGoLivingOnesStay) {
    const std::string dead = std::to_string(deadPid()), living = std::to_string(getppid());
    struct Case {
        std::string path;
        long age;
        bool swept;
    } cases[] = {
        {"update/.dafault.dat." + dead + ".0", 0, true},
        {"update/baza/.dafault.dam." + dead + ".3", 0, true},
        {"baza/.dafault.dat." + dead + ".0", 0, true},
        {"update/.noweklucze.dat." + living + ".0", 0, false},
        {"update/baza/.dafault.dak." + living + ".0", 7200, true},  // before the boot
        {"update/baza/.dafault.dag." + living + ".0", 60, false},   // since the boot
        {"update/baza/dafault.dat", 7200, false},
        {"update/.htaccess", 7200, false},
        {"zamowienia/.data.zam." + dead + ".0", 0, false},  // not one of the three folders
    };
    fs::create_directories(dir / "cgi" / "zamowienia");
    for (const Case& c : cases) plant(c.path, c.age);
    fs::create_directory(dir / "cgi" / "update" / (".kat." + dead + ".0"));  // not a plain file
    {
        StandingClock clock(std::time(nullptr), std::time(nullptr) - 3600);
        ScopedClock use(clock);
        WorkDir in((dir / "cgi" / "update").string());
        EXPECT_EQ(sweepTemporaries(), 4);
    }
    for (const Case& c : cases) EXPECT_EQ(there(c.path), !c.swept) << c.path;
    EXPECT_TRUE(fs::is_directory(dir / "cgi" / "update" / (".kat." + dead + ".0")));
}

// A missing folder is no failure: the others are swept all the same.
TEST_F(Sweep, AMissingFolderIsSkipped) {
    fs::remove(dir / "cgi" / "baza");
    plant("update/.dafault.dat." + std::to_string(deadPid()) + ".0");
    WorkDir in((dir / "cgi" / "update").string());
    EXPECT_EQ(sweepTemporaries(), 1);
}

}  // namespace

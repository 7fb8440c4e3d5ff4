// errlog_test.cpp - messages appended to a named log, and the exiting form.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/errlog.h"
#include "tests/support/scratch_test.h"

namespace fs = std::filesystem;

namespace {

// LogDir - a scratch directory with the name of a log in it
class LogDir : public ScratchTest {
  protected:
    void SetUp() override {
        ScratchTest::SetUp();
        file = (dir / "stan.log").string();
    }
    std::string file;
};

// A new file is created; later calls append in order, without added newlines.
TEST_F(LogDir, AppendsInOrder) {
    errLogRet(file.c_str(), "Stan %d: %s\n", 7, "ok");
    errLogRet(file.c_str(), "%s", "no newline");
    errLogRet(file.c_str(), "%s\n", "100% \x9C");  // data with '%' passes as an argument
    EXPECT_EQ(bytes(file), "Stan 7: ok\nno newline100% \x9C\n");
}

// A log that cannot be opened loses the message quietly.
TEST_F(LogDir, UnopenableFileIsIgnored) {
    std::string bad = (dir / "missing" / "x.log").string();
    errLogRet(bad.c_str(), "lost %d\n", 1);
    EXPECT_FALSE(fs::exists(bad));
}

// errLogBye writes the message and the exit line, then ends with status 1.
TEST_F(LogDir, ByeWritesAndExits) {
    std::string path = file;
    EXPECT_EXIT(errLogBye(path.c_str(), "fatal %s\n", "here"), ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(bytes(file), "fatal here\nerrLOG: exit\n");
}

}  // namespace

// tempfile_test.cpp - a named stream closed, and on request deleted, by its owner.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/tempfile.h"
#include "tests/support/scratch_test.h"

namespace fs = std::filesystem;

namespace {

using TempDir = ScratchTest;

// Appending objects write through the stream and keep the file; on request the file goes.
TEST_F(TempDir, OpenWriteCloseAndRemove) {
    struct Case {
        const char* mode;
        bool remove;
        const char* expected;  // content after two objects wrote "one" and "two"; null: gone
    } cases[] = {
        {"a", false, "onetwo"},
        {"a+", false, "onetwo"},
        {"w", false, "two"},
        {"a", true, nullptr},
    };
    int k = 0;
    for (const Case& c : cases) {
        fs::path p = dir / ("update" + std::to_string(k++) + ".log");
        for (const char* text : {"one", "two"}) {
            Tempfile t(p.c_str(), c.mode, c.remove);
            ASSERT_NE(static_cast<FILE*>(t), nullptr) << c.mode;
            EXPECT_STREQ(t.Name(), p.c_str());
            EXPECT_STREQ(t.Mode(), c.mode);
            std::fputs(text, t);
        }
        if (c.expected) {
            EXPECT_EQ(bytes(p), c.expected) << c.mode;
        } else {
            EXPECT_FALSE(fs::exists(p)) << c.mode;
        }
    }
}

// A failed open has no stream and no name, and its destruction touches nothing.
TEST_F(TempDir, FailedOpenDoesNothing) {
    fs::path missing = dir / "missing" / "slave.log";
    {
        Tempfile t(missing.c_str(), "a", true);
        EXPECT_EQ(static_cast<FILE*>(t), nullptr);
        EXPECT_STREQ(t.Name(), "");
    }
    fs::path existing = dir / "kept";
    std::ofstream(existing) << "data";
    {
        Tempfile t(existing.c_str(), "bad mode", true);
        EXPECT_EQ(static_cast<FILE*>(t), nullptr);
    }
    EXPECT_EQ(bytes(existing), "data");
}

}  // namespace

// durable_test.cpp - which folder a path's sync reaches, and refusals that
// must be reported rather than taken for a sync.
#include "foundation/durable.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/scratch_test.h"

namespace {

class DurableTest : public ScratchTest {};

TEST_F(DurableTest, FoldersOfPaths) {
    const std::string inside = (dir / "plik").string();
    struct Case {
        std::string path;
        int expected;
    } cases[] = {
        {inside, 0},                             // the scratch folder
        {"plik", 0},                             // a bare name: the working folder
        {"/plik", 0},                            // the root
        {(dir / "brak" / "plik").string(), -1},  // a folder that is not there
        {"", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(syncDirectoryOf(c.path.c_str()), c.expected) << c.path;
}

TEST_F(DurableTest, FilesAndStreams) {
    const std::string path = (dir / "plik").string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("abc", f);
    EXPECT_EQ(syncStream(f), 0);
    EXPECT_EQ(bytes(dir / "plik"), "abc");  // the buffer was written out, not only synced
    std::fclose(f);
    EXPECT_EQ(syncFile(-1), -1);
    EXPECT_EQ(syncStream(nullptr), -1);
    EXPECT_EQ(syncDirectory(path.c_str()), -1);  // a file is no folder
}

}  // namespace

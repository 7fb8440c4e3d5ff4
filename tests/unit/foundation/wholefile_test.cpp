// wholefile_test.cpp - files born whole: the bytes under the name at once,
// an existing name left as it was (EEXIST, as an exclusive create gives),
// nothing left beside it, and a new table file made holding its header.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "foundation/wholefile.h"
#include "tables/templ_io.h"
#include "tests/support/scratch_test.h"

namespace {

class WholeFile : public ScratchTest {};

TEST_F(WholeFile, NewNameHoldsTheBytesExistingOneIsKept) {
    const std::string path = (dir / "data.zam").string();
    for (bool durable : {false, true}) {
        SCOPED_TRACE(durable);
        std::filesystem::remove(path);
        EXPECT_EQ(linkWhole(path.c_str(), "abc", 3, durable), 0);
        EXPECT_EQ(bytes(path), "abc");
        errno = 0;
        EXPECT_EQ(linkWhole(path.c_str(), "xyz!", 4, durable), -1);
        EXPECT_EQ(errno, EEXIST);
        EXPECT_EQ(bytes(path), "abc");
        int entries = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir)) entries += e.exists() ? 1 : 0;
        EXPECT_EQ(entries, 1);  // no temporary left beside it
    }
    EXPECT_EQ(linkWhole((dir / "no" / "x").string().c_str(), "a", 1, true), -1);
    EXPECT_NE(errno, EEXIST);
}

// A table file that is not there is made holding its header; one that is
// there (made by another process first) is opened as it stands.
TEST_F(WholeFile, TableFileBornWithItsHeader) {
    const std::string path = (dir / "t.dat").string();
    const char header[8] = {70, 0, 0, 0, 0, 0, 0, 0};
    const char* why = nullptr;
    EXPECT_TRUE(openTableFile(path.c_str(), header, sizeof header, why));
    EXPECT_EQ(bytes(path), std::string(header, sizeof header));
    std::ofstream(path, std::ios::binary) << "other";
    EXPECT_TRUE(openTableFile(path.c_str(), header, sizeof header, why));
    EXPECT_EQ(bytes(path), "other");
}

}  // namespace

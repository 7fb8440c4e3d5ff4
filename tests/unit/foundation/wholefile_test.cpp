// wholefile_test.cpp - files born whole: the bytes under the name at once,
// an existing name left as it was (EEXIST, as an exclusive create gives),
// and nothing left beside it.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "foundation/wholefile.h"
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

}  // namespace

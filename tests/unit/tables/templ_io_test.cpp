// templ_io_test.cpp - a new table file is made holding its header, whole.
#include <gtest/gtest.h>

#include <fstream>

#include "tables/templ_io.h"
#include "tests/support/scratch_test.h"

namespace {

class TableIo : public ScratchTest {};

// A table file that is not there is made holding its header; one that is
// there (made by another process first) is opened as it stands.
TEST_F(TableIo, TableFileBornWithItsHeader) {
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

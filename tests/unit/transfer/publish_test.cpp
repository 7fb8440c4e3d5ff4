// publish_test.cpp - whole table files copied by rename and removed: the
// results replaceWithCopy and deleteFile give, and a reader that holds the old file
// open keeps reading it whole.
#include "transfer/publish.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tests/support/scratch_dir.h"
#include "tests/support/table_bytes.h"

namespace {

using tablebytes::Bytes;

TEST(Publish, CopyResultsAndTheOldFileStaysWhole) {
    ScratchDir dir;
    const std::string src = dir.path("work.dat"), dst = dir.path("live.dat");
    const Bytes fresh(50000, 0xAB), old(30000, 0x11);
    tablebytes::writeFile(src, fresh);
    tablebytes::writeFile(dst, old);
    ASSERT_EQ(chmod(dst.c_str(), 0640), 0);
    // This handle is opened on the old file before it is replaced.
    std::FILE* reader = std::fopen(dst.c_str(), "rb");  // a shop request in the middle of reading
    ASSERT_NE(reader, nullptr);

    EXPECT_EQ(replaceWithCopy(src.c_str(), dst.c_str()), 0);
    EXPECT_EQ(tablebytes::readFile(dst), fresh);
    struct stat st {};
    ASSERT_EQ(stat(dst.c_str(), &st), 0);
    // The replaced file keeps the old destination's 0640 mode.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // The buffer is larger than the old 30000 bytes, so a read of exactly 30000 shows the reader
    // got the old file whole and none of the new 50000.
    Bytes seen(40000);
    EXPECT_EQ(std::fread(seen.data(), 1, seen.size(), reader), old.size());
    seen.resize(old.size());
    EXPECT_EQ(seen, old);
    std::fclose(reader);

    struct Case {
        const char* what;
        std::string from, to;
        int result;
    };
    const Case cases[] = {
        {"missing source", dir.path("none.dat"), dst, -1},
        {"no directory for the copy", src, dir.path("none/live.dat"), -2},
        {"null source", "", dst, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(replaceWithCopy(c.from.empty() ? nullptr : c.from.c_str(), c.to.c_str()), c.result)
            << c.what;
    EXPECT_EQ(tablebytes::readFile(dst), fresh);

    EXPECT_EQ(deleteFile(src.c_str()), 0);
    // A second delete of the same file, and a null name, both give -1.
    EXPECT_EQ(deleteFile(src.c_str()), -1);
    EXPECT_EQ(deleteFile(nullptr), -1);
}

TEST(Publish, ThePublishingMarkerNamesItsTablesInOneInt32) {
    ScratchDir dir;
    ASSERT_EQ(mkdir(dir.path("baza").c_str(), 0755), 0);
    WorkDir in(dir.path());
    EXPECT_EQ(publishingTables(), 0u);  // none
    ASSERT_TRUE(markPublishing(0x44));
    // The marker holds the table set as four little-endian bytes, so 0x44 is stored as 44 00 00
    // 00.
    EXPECT_EQ(tablebytes::readFile(dir.path("baza/publikowanie")), (Bytes{0x44, 0, 0, 0}));
    EXPECT_EQ(publishingTables(), 0x44u);

    // (what the file holds, the set read from it)
    struct Case {
        const char* what;
        Bytes bytes;
        unsigned tables;
    };
    // Only the bits inside 0x7f are accepted: a set with bit 0x80, or a file that is not exactly
    // four bytes long, reads as the empty set.
    const Case cases[] = {
        {"all seven", {0x7f, 0, 0, 0}, 0x7fu},
        {"a table we do not have", {0x80, 0, 0, 0}, 0u},
        {"short", {0x7f, 0, 0}, 0u},
        {"long", {0x7f, 0, 0, 0, 0}, 0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tablebytes::writeFile(dir.path("baza/publikowanie"), c.bytes);
        EXPECT_EQ(publishingTables(), c.tables);
    }
    clearPublishing();
    EXPECT_EQ(publishingTables(), 0u);
    struct stat st {};
    // After clearPublishing the marker file no longer exists.
    EXPECT_NE(stat(dir.path("baza/publikowanie").c_str(), &st), 0);
}

}  // namespace

// filebody_test.cpp - file requests, file bodies read from real files and
// saved back, request tables built from paths, and the status word.
#include "transfer/filebody.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/scratch_test.h"

namespace {

// Copies exactly Size() bytes from the chunk's data pointer, so embedded zero bytes are kept and
// compared.
std::string Payload(const Chunk& c) { return std::string(static_cast<char*>(c), c.Size()); }

class FileBodyTest : public ScratchTest {
  protected:
    std::string At(const std::string& name) const { return (dir / name).string(); }

    void Put(const std::string& name, const std::string& bytes) const {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the next line reads it.
        std::ofstream(At(name), std::ios::binary) << bytes;
    }

    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }
};

// A request's payload is the path plus two zero bytes: the 16 characters of gifs/brdat/a.gif give
// size 18, under type 13; a default-constructed request has type 0 and no payload.
TEST(FileRequest, NameThenTwoZeros) {
    ChFileReq r("gifs/brdat/a.gif");
    EXPECT_EQ(r.GetType(), 13);
    EXPECT_EQ(r.Size(), 18);
    EXPECT_EQ(Payload(r), std::string("gifs/brdat/a.gif\0\0", 18));
    ChFileReq none;
    EXPECT_EQ(none.GetType(), 0);
    EXPECT_EQ(none.Size(), 0);
}

TEST_F(FileBodyTest, ReadingFiles) {
    Put("empty", "");
    Put("abc", "abc");
    Put("binary", std::string("\0\xFF\r\n\0", 5));
    ASSERT_EQ(::mkdir(At("sub").c_str(), 0755), 0);
    struct Case {
        const char* name;
        int type;
        std::string content;
    };
    // Readable files become type 14 with their exact bytes, zeros included; a missing path and a
    // directory both give type 2 with an empty payload.
    const Case cases[] = {
        {"empty", 14, ""},  {"abc", 14, "abc"}, {"binary", 14, std::string("\0\xFF\r\n\0", 5)},
        {"missing", 2, ""}, {"sub", 2, ""},
    };
    for (const Case& c : cases) {
        ChFileBody body(At(c.name).c_str());
        EXPECT_EQ(body.GetType(), c.type) << c.name;
        EXPECT_EQ(Payload(body), c.content) << c.name;
    }
}

TEST_F(FileBodyTest, SavingResults) {
    Put("empty", "");
    Put("abc", "abc");
    struct Case {
        const char* what;
        ChFileBody body;
        std::string target;
        int result;
        bool created;
        std::string content;
    };
    // Save's expected codes: 0 after writing a non-empty body; -3 for an empty body, though the
    // target is still created empty; -1 for a body that failed to read or a placeholder, with no
    // file made; -2 when the target's directory does not exist.
    const Case cases[] = {
        {"3-byte body", ChFileBody(At("abc").c_str()), At("out1"), 0, true, "abc"},
        {"empty body", ChFileBody(At("empty").c_str()), At("out2"), -3, true, ""},
        {"body not read", ChFileBody(At("missing").c_str()), At("out3"), -1, false, ""},
        {"placeholder", ChFileBody(), At("out4"), -1, false, ""},
        {"missing directory", ChFileBody(At("abc").c_str()), At("nodir/out5"), -2, false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.body.Save(c.target.c_str()), c.result) << c.what;
        EXPECT_EQ(Exists(c.target), c.created) << c.what;
        if (c.created) {
            EXPECT_EQ(bytes(c.target), c.content) << c.what;
        }
    }
}

TEST_F(FileBodyTest, SaveReplacesTheWholeFile) {
    Put("short", "xy");
    Put("long", "a much longer old content");
    // Writing 2 bytes over a 25-byte file must leave only xy, so Save truncates rather than
    // writing over the start.
    EXPECT_EQ(ChFileBody(At("short").c_str()).Save(At("long").c_str()), 0);
    EXPECT_EQ(bytes(At("long")), "xy");
}

TEST(FileRequestTable, OneFileFormRequestPerPath) {
    TTablica1D<Path> paths(0, 10);
    paths += Path("gifs/reklama/a.gif", '/');
    paths += Path("b.gif/", '/');
    paths += Path("c\\d.gif", '/');
    // The trailing slash of b.gif/ is dropped and the backslash in c\d.gif comes out as /, as the
    // payloads below check; each payload is the path plus two zeros, e.g. 18 + 2 = 20 bytes.
    ChFileReqTable table(paths, 2, 5);
    ASSERT_EQ(table.Numitem(), 3);
    EXPECT_EQ(table.Capacity(), 15);
    EXPECT_EQ(Payload(table[0]), std::string("gifs/reklama/a.gif\0\0", 20));
    EXPECT_EQ(Payload(table[1]), std::string("b.gif\0\0", 7));
    EXPECT_EQ(Payload(table[2]), std::string("c/d.gif\0\0", 9));
    EXPECT_EQ(table[2].GetType(), 13);
}

TEST(Status, GenStatusHoldsTheValue) {
    EXPECT_EQ(GenStatus(0).status, 0);
    EXPECT_EQ(GenStatus(-1).status, -1);
}

}  // namespace

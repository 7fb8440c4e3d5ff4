// folder_test.cpp - folders opened without following a link anywhere on the
// way, their place among the folders above them, the walk that never enters
// a link, and a file replaced through an open folder.
#include "foundation/folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/replacefile.h"
#include "tests/support/scratch_test.h"

namespace fs = std::filesystem;

namespace {

// Tree - a/b/c real, a/link -> a/b, out/ with a file, a/b/out -> out
class FolderTest : public ScratchTest {
  protected:
    // a/link points to a/b inside the tree, a/b/out points to out outside it, and a/b/near.gif is
    // a file link to out/far.gif.
    void SetUp() override {
        fs::create_directories(dir / "a/b/c");
        fs::create_directories(dir / "out");
        fs::create_directory_symlink(dir / "a/b", dir / "a/link");
        fs::create_directory_symlink(dir / "out", dir / "a/b/out");
        scratch.touch("a/b/one.gif");
        scratch.touch("a/b/c/two.gif");
        scratch.touch("out/far.gif");
        fs::create_symlink(dir / "out/far.gif", dir / "a/b/near.gif");
    }
    // The scratch path is canonicalized, so a link in the scratch folder's own path cannot make
    // every case fail.
    std::string real(const std::string& name) const { return fs::canonical(dir).string() + "/" + name; }
};

TEST_F(FolderTest, OpenedOnlyWhereNoLinkLiesOnTheWay) {
    struct Case {
        std::string path;
        bool opens;
    };
    // Doubled and trailing slashes are accepted. A link at any step, a "." or ".." step, a regular
    // file, a missing entry, a relative path and an empty path are all refused, even where they
    // name a real folder.
    const Case cases[] = {
        {real("a/b/c"), true},
        {real("a/b/c/"), true},
        {real("a//b"), true},
        {real("a/link"), false},
        {real("a/link/c"), false},
        {real("a/b/out"), false},
        {real("a/b/one.gif"), false},
        {real("a/b/../b"), false},
        {real("a/./b"), false},
        {real("a/none"), false},
        {"a/b", false},
        {"", false},
        {"/", true},
    };
    for (const Case& c : cases) EXPECT_EQ(Folder::OpenNoLinks(c.path).IsOpen(), c.opens) << c.path;
}

TEST_F(FolderTest, PlaceAmongTheFoldersAbove) {
    const Folder c = Folder::OpenNoLinks(real("a/b/c"));
    ASSERT_TRUE(c.IsOpen());
    // IsBelow holds for the folder itself and every folder above it up to "/". a/link counts
    // because FileId::Of resolves it to a/b; the sibling out and a missing path never match.
    EXPECT_TRUE(c.IsBelow(FileId::Of(real("a/b/c").c_str())));
    EXPECT_TRUE(c.IsBelow(FileId::Of(real("a").c_str())));
    EXPECT_TRUE(c.IsBelow(FileId::Of(real("a/link").c_str())));  // the folder it names
    EXPECT_TRUE(c.IsBelow(FileId::Of("/")));
    EXPECT_FALSE(c.IsBelow(FileId::Of(real("out").c_str())));
    EXPECT_FALSE(c.IsBelow(FileId::Of(real("a/none").c_str())));
    EXPECT_EQ(c.Id(), FileId::Of(real("a/b/c").c_str()));
}

TEST_F(FolderTest, WalkListsRegularFilesAndEntersNoLink) {
    const Folder a = Folder::OpenNoLinks(real("a"));
    ASSERT_TRUE(a.IsOpen());
    std::vector<std::string> seen;
    // Each full name is the prefix plus the path below a. Sorting removes any dependence on walk
    // order. Neither the two folder links nor the file link near.gif shows up.
    EXPECT_EQ(a.ForEachFile("p/", [&](int, const char*, const std::string& full) { seen.push_back(full); }),
              0);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"p/b/c/two.gif", "p/b/one.gif"}));
}

TEST_F(FolderTest, FileReplacedThroughTheOpenFolderOnly) {
    const Folder b = Folder::OpenNoLinks(real("a/b"));
    ASSERT_TRUE(b.IsOpen());
    EXPECT_EQ(replaceFileAt(b.Fd(), "one.gif", "GIF", 3, kPlainMode), 0);
    // The link itself is replaced by a regular file, while its target out/far.gif stays empty.
    EXPECT_EQ(replaceFileAt(b.Fd(), "near.gif", "GIF", 3, kPlainMode), 0);  // the link replaced
    // A slash inside the name, an empty name, ".", ".." and an absolute name are all refused with
    // -2, as is an fd of -1.
    for (const char* bad : {"c/two.gif", "", ".", "..", "/one.gif"})
        EXPECT_EQ(replaceFileAt(b.Fd(), bad, "X", 1, kPlainMode), -2) << bad;
    EXPECT_EQ(replaceFileAt(-1, "one.gif", "X", 1, kPlainMode), -2);
    EXPECT_EQ(bytes(dir / "a/b/one.gif"), "GIF");
    EXPECT_FALSE(fs::is_symlink(dir / "a/b/near.gif"));
    EXPECT_EQ(bytes(dir / "a/b/near.gif"), "GIF");
    EXPECT_EQ(bytes(dir / "out/far.gif"), "");
    EXPECT_EQ(bytes(dir / "a/b/c/two.gif"), "");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir / "a/b")) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    // Only the four original entries remain, so the replacements leave no extra files in a/b.
    EXPECT_EQ(names, (std::vector<std::string>{"c", "near.gif", "one.gif", "out"}));
}

}  // namespace

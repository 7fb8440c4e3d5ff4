// replacefile_test.cpp - whole-file replacement: content, permission bits,
// failures that leave the old file, and no temporary file left behind.
#include "foundation/replacefile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/scratch_test.h"

namespace fs = std::filesystem;

namespace {

// Every path is built inside the fixture's scratch directory `dir`, so a test sees only its own
// files; Entries depends on this when it checks that no temporary file was left behind.
class ReplaceFileTest : public ScratchTest {
  protected:
    std::string At(const std::string& name) const { return (dir / name).string(); }
    void Put(const std::string& name, const std::string& bytes, mode_t mode) const {
        // The temporary stream is closed at the end of this statement, so the bytes are on disk
        // before chmod sets the exact mode, which, unlike a create mode, is not reduced by the
        // umask.
        std::ofstream(At(name), std::ios::binary) << bytes;
        ::chmod(At(name).c_str(), mode);
    }
    static mode_t Mode(const std::string& path) {
        struct stat st;
        // lstat reports a symbolic link's own mode rather than its target's, and masking with
        // 07777 keeps the permission, setuid, setgid and sticky bits but drops the file type; a
        // missing path gives 0.
        return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
    // Entries - every name in the directory
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
        // Sorting makes the comparison independent of the order in which the directory lists its
        // entries.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(ReplaceFileTest, NewContentAndItsMode) {
    // The explicit length keeps the embedded zero byte, so a replacement that stopped at a zero
    // byte or wrote the content as text would fail the byte comparison.
    const std::string content("a\0b\xFF", 4);
    Put("kept", "old", 0640);
    Put("forced", "old", 0644);
    EXPECT_EQ(replaceFile(At("kept").c_str(), content.data(), content.size(), kKeepMode), 0);
    EXPECT_EQ(replaceFile(At("forced").c_str(), content.data(), content.size(), 0600), 0);
    EXPECT_EQ(replaceFile(At("fresh").c_str(), "", 0, 0600), 0);
    EXPECT_EQ(bytes(dir / "kept"), content);
    EXPECT_EQ(bytes(dir / "forced"), content);
    EXPECT_EQ(bytes(dir / "fresh"), "");
    EXPECT_EQ(Mode(At("kept")), 0640u);
    EXPECT_EQ(Mode(At("forced")), 0600u);
    EXPECT_EQ(Mode(At("fresh")), 0600u);
    // There is no old file to take a mode from, so under mask 022 the expected result is 0644; the
    // caller's mask is restored right after.
    mode_t mask = ::umask(022);
    EXPECT_EQ(replaceFile(At("plain").c_str(), "x", 1, kKeepMode), 0);
    ::umask(mask);
    EXPECT_EQ(Mode(At("plain")), 0644u);
    // the folder's sync left to the caller: the same content and mode
    Put("later", "old", 0640);
    EXPECT_EQ(replaceFileFolderLater(At("later").c_str(), content.data(), content.size(), kKeepMode), 0);
    EXPECT_EQ(bytes(dir / "later"), content);
    EXPECT_EQ(Mode(At("later")), 0640u);
    // A missing parent folder gives -2 and creates nothing, as the final listing shows.
    EXPECT_EQ(replaceFileFolderLater(At("nofolder/x").c_str(), "x", 1, kKeepMode), -2);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"forced", "fresh", "kept", "later", "plain"}));
}

TEST_F(ReplaceFileTest, PlainModeIsNeverExecutable) {
    // Whatever the replaced file carried, the new one is 0644 less the umask.
    struct Case {
        const char* name;
        mode_t before;  // 0: no file there
        mode_t umaskBits;
        mode_t after;
    };
    // Worked cases: "masked" expects 0644 less umask 077, which is 0600; "setuid" with umask 0
    // still expects 0644, so neither the execute nor the setuid bit of the old file survives.
    const Case cases[] = {
        {"program", 0755, 022, 0644}, {"setuid", 04755, 0, 0644},  {"private", 0600, 022, 0644},
        {"fresh", 0, 022, 0644},      {"masked", 0777, 077, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A before value of 0 means no file is created first, which tests the fresh-file path.
        if (c.before != 0) Put(c.name, "old", c.before);
        mode_t mask = ::umask(c.umaskBits);
        EXPECT_EQ(replaceFile(At(c.name).c_str(), "new", 3, kPlainMode), 0);
        ::umask(mask);
        EXPECT_EQ(Mode(At(c.name)), c.after);
        EXPECT_EQ(bytes(dir / c.name), "new");
    }
}

TEST_F(ReplaceFileTest, SymbolicLinkIsReplacedNotFollowed) {
    Put("elsewhere", "untouched", 0644);
    fs::create_symlink(At("elsewhere"), At("link"));
    EXPECT_EQ(replaceFile(At("link").c_str(), "new", 3, kKeepMode), 0);
    EXPECT_FALSE(fs::is_symlink(At("link")));
    EXPECT_EQ(bytes(dir / "link"), "new");
    EXPECT_EQ(bytes(dir / "elsewhere"), "untouched");
}

TEST_F(ReplaceFileTest, FailuresLeaveTheOldStateAndNoTemporaryFile) {
    fs::create_directory(At("sub"));
    Put("sub/inner", "x", 0644);
    EXPECT_EQ(replaceFile(At("missing/file").c_str(), "x", 1, kKeepMode), -2);
    // A directory at the target gives -3 and stays a directory; an empty or null path gives -2.
    EXPECT_EQ(replaceFile(At("sub").c_str(), "x", 1, kKeepMode), -3);
    EXPECT_EQ(replaceFile("", "x", 1, kKeepMode), -2);
    EXPECT_EQ(replaceFile(nullptr, "x", 1, kKeepMode), -2);
    EXPECT_TRUE(fs::is_directory(At("sub")));
    EXPECT_EQ(Entries(), (std::vector<std::string>{"sub"}));
}

}  // namespace

TEST_F(ReplaceFileTest, FromAStreamInBlocks) {
    std::string content;
    for (int i = 0; i < 40000; ++i) content += static_cast<char>(i * 7);  // more than two blocks
    Put("src", content, 0644);
    Put("dst", "old", 0640);
    std::FILE* src = std::fopen(At("src").c_str(), "rb");
    ASSERT_NE(src, nullptr);
    EXPECT_EQ(replaceFileFrom(At("dst").c_str(), src, kKeepMode), 0);
    std::fclose(src);
    EXPECT_EQ(bytes(dir / "dst"), content);
    EXPECT_EQ(Mode(At("dst")), 0640u);

    // The directory opens as a stream, but every read from it fails, so the replacement must
    // report -1 and leave dst as it was.
    std::FILE* dirStream = std::fopen(dir.c_str(), "rb");  // reads fail: a directory
    ASSERT_NE(dirStream, nullptr);
    EXPECT_EQ(replaceFileFrom(At("dst").c_str(), dirStream, kKeepMode), -1);
    std::fclose(dirStream);
    EXPECT_EQ(replaceFileFrom(At("dst").c_str(), nullptr, kKeepMode), -1);
    // A missing folder gives -2, which is distinct from the -1 returned for a stream that fails.
    EXPECT_EQ(replaceFileFrom(At("missing/dst").c_str(), stdin, kKeepMode), -2);
    EXPECT_EQ(bytes(dir / "dst"), content);
    // Only the two files remain, so none of the failed attempts left a temporary file.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"dst", "src"}));
}

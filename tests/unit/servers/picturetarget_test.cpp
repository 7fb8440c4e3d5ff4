// picturetarget_test.cpp - where a picture from the manager may land: only
// inside the static pages tree with links followed, never in the shop's cgi
// directory nor anywhere in the web server's cgi root (other shops); written
// through the folder that was checked, so a folder swapped for a link
// meanwhile moves nothing; and the marks and log texts that keep the manager
// link from hurting the shop.
#include "servers/picturetarget.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "transfer/publish.h"
#include "transfer/slog.h"
#include "tests/support/scratch_dir.h"
#include "transfer/chunk.h"

namespace fs = std::filesystem;

namespace {

// PictureTree - root/cgi-bin/cgi/update (the working directory; cgi-bin is
// the web server's cgi root, cgi-bin/other another shop), root/html/gifs/brdat,
// a directory outside them, and links between them
class PictureTree : public ::testing::Test {
  protected:
    // layOut - the directories and links; the working directory's name
    static std::string layOut(const ScratchDir& d) {
        for (const char* sub : {"cgi-bin/cgi/update/baza", "cgi-bin/other/update", "html/gifs/brdat",
                                "html/gifs/promocje", "outside"})
            fs::create_directories(d.dir() / sub);
        fs::create_directory_symlink(d.path("outside"), d.path("html/gifs/away"));
        fs::create_directory_symlink(d.path("cgi-bin/cgi"), d.path("html/gifs/shop"));
        fs::create_directory_symlink(d.path("cgi-bin/other"), d.path("html/gifs/sibling"));
        fs::create_directory_symlink(d.path("html/gifs/promocje"), d.path("html/gifs/promo"));
        fs::create_directory_symlink(d.path("cgi-bin/cgi"), d.path("cgi-link"));
        fs::create_directory_symlink(d.path("html"), d.path("html-link"));
        return d.path("cgi-bin/cgi/update");
    }
    std::string real(const std::string& name) const {
        return fs::canonical(dir.path()).string() + "/" + name;
    }
    // entries - the names in a directory below the scratch directory, sorted
    std::vector<std::string> entries(const std::string& name) const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir.path(name))) out.push_back(e.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }

    ScratchDir dir;
    WorkDir in{layOut(dir)};
};

TEST_F(PictureTree, TargetsInsideTheTreeOnly) {
    struct Case {
        const char* html;    // below the scratch directory, with its separator
        const char* target;  // below html
        const char* placed;  // below the scratch directory resolved; nullptr: refused
    };
    const Case cases[] = {
        {"html/", "gifs/brdat/a.gif", "html/gifs/brdat/a.gif"},
        {"html/", "top.gif", "html/top.gif"},
        {"html-link/", "gifs/brdat/a.gif", "html/gifs/brdat/a.gif"},
        {"html/", "gifs/promo/p.gif", "html/gifs/promocje/p.gif"},
        {"html/", "gifs/away/x.gif", nullptr},      // a link out of the tree
        {"html/", "gifs/shop/vesk.exe", nullptr},   // a link into the cgi directory
        {"html/", "gifs/sibling/passwd", nullptr},  // a link into another shop
        {"html/", "gifs/none/x.gif", nullptr},      // no such directory
        {"html/", "gifs/brdat/..", nullptr},        // not a file name
        {"html/", "gifs/brdat/.", nullptr},
        {"html/", "gifs/brdat/", nullptr},
        {"cgi-bin/cgi/", "vesk.exe", nullptr},  // the pages directory is the cgi directory
        {"cgi-link/", "vesk.exe", nullptr},
        {"cgi-bin/cgi/update/", "nph-x.exe", nullptr},
        // the pages directory is the cgi root or another shop's directory
        {"cgi-bin/", "other/passwd", nullptr},
        {"cgi-bin/", "other/update/nph-veskpass.exe", nullptr},
        {"cgi-bin/", "x.gif", nullptr},
        {"cgi-bin/other/", "vesk.exe", nullptr},
        // the pages tree holds the cgi root: its programs stay out of reach
        {"", "cgi-bin/cgi/vesk.exe", nullptr},
        {"", "cgi-bin/other/passwd", nullptr},
        {"", "cgi-bin/cgi/update/nph-x.exe", nullptr},
        {"", "top.gif", "top.gif"},
        {"nowhere/", "a.gif", nullptr},
    };
    for (const Case& c : cases) {
        const std::string html = c.html[0] == '\0' ? dir.path() + "/" : dir.path(c.html);
        const std::string target = html + c.target;
        EXPECT_EQ(pictureTarget(html.c_str(), target.c_str()), c.placed ? real(c.placed) : "")
            << c.html << c.target;
    }
    EXPECT_EQ(pictureTarget(nullptr, "a.gif"), "");
    EXPECT_EQ(pictureTarget("", "a.gif"), "");
}

TEST_F(PictureTree, SavedPlainOverAProgramOrALinkAndRefusedWithoutTrace) {
    const std::string html = dir.path("html/");
    const std::string program = dir.touch("cgi-bin/cgi/vesk.exe");
    const std::string sibling = dir.touch("cgi-bin/other/passwd");
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    const std::string old = dir.touch("html/gifs/brdat/old.gif");
    ASSERT_EQ(chmod(old.c_str(), 0755), 0);
    fs::create_symlink(program, dir.path("html/gifs/brdat/l.gif"));
    const Chunk body(6, "GIF89a", ChTypeFileBody);

    const mode_t mask = ::umask(022);
    EXPECT_EQ(savePicture(body, html.c_str(), old.c_str()), 0);
    EXPECT_EQ(savePicture(body, html.c_str(), dir.path("html/gifs/brdat/l.gif").c_str()), 0);
    EXPECT_EQ(savePicture(body, html.c_str(), dir.path("html/gifs/shop/vesk.exe").c_str()), -1);
    EXPECT_EQ(savePicture(body, dir.path("cgi-bin/cgi/").c_str(), program.c_str()), -1);
    EXPECT_EQ(savePicture(body, dir.path("cgi-bin/").c_str(), sibling.c_str()), -1);
    EXPECT_EQ(savePicture(body, html.c_str(), dir.path("html/gifs/sibling/passwd").c_str()), -1);
    ::umask(mask);
    EXPECT_EQ(fileBytes(sibling), "");
    EXPECT_EQ(entries("html/gifs/brdat"), (std::vector<std::string>{"l.gif", "old.gif"}));
    EXPECT_EQ(entries("cgi-bin/other"), (std::vector<std::string>{"passwd", "update"}));

    for (const char* name : {"html/gifs/brdat/old.gif", "html/gifs/brdat/l.gif"}) {
        struct stat st {};
        ASSERT_EQ(lstat(dir.path(name).c_str(), &st), 0) << name;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
        EXPECT_EQ(st.st_mode & 07777, 0644u) << name;
        EXPECT_EQ(fileBytes(dir.path(name)), "GIF89a") << name;
    }
    struct stat st {};
    ASSERT_EQ(stat(program.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    EXPECT_EQ(fileBytes(program), "");
}

// Swapper - exchanges a folder and a link to the cgi directory over and
// over, as someone who may write in the pages tree could, until dropped
class Swapper {
  public:
    Swapper(std::string a, std::string b) : a_(std::move(a)), b_(std::move(b)), thread_([this] { run(); }) {}
    ~Swapper() { stop(); }
    // stop - no more exchanges; the number made
    long stop() {
        done_ = true;
        if (thread_.joinable()) thread_.join();
        return swaps_;
    }

  private:
    void run() {
        while (!done_)
            if (::renameat2(AT_FDCWD, a_.c_str(), AT_FDCWD, b_.c_str(), RENAME_EXCHANGE) == 0) ++swaps_;
    }
    std::string a_, b_;
    std::atomic<bool> done_{false};
    std::atomic<long> swaps_{0};
    std::thread thread_;
};

TEST_F(PictureTree, AFolderSwappedForALinkMovesNoPicture) {
    const std::string html = dir.path("html/");
    const std::string folder = dir.path("html/gifs/brdat");
    const std::string link = dir.path("html/gifs/swap");
    fs::create_directory_symlink(dir.path("cgi-bin/cgi"), link);
    const std::vector<std::string> cgiBefore = entries("cgi-bin/cgi");
    const Chunk body(6, "GIF89a", ChTypeFileBody);

    constexpr int kPictures = 300;
    std::vector<std::string> saved;
    long swaps = 0;
    {
        Swapper swapper(folder, link);
        for (int i = 0; i < kPictures; ++i) {
            const std::string name = "p" + std::to_string(i) + ".gif";
            const int result = savePicture(body, html.c_str(), (folder + "/" + name).c_str());
            ASSERT_TRUE(result == 0 || result == -1) << result;
            if (result == 0) saved.push_back(name);
        }
        swaps = swapper.stop();
    }
    EXPECT_GT(swaps, 0);
    // the real folder back under its own name
    if (fs::is_symlink(folder)) {
        ASSERT_EQ(::renameat2(AT_FDCWD, folder.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE), 0);
    }
    ASSERT_FALSE(fs::is_symlink(folder));

    EXPECT_EQ(entries("cgi-bin/cgi"), cgiBefore);  // no picture, no temporary file
    std::sort(saved.begin(), saved.end());
    EXPECT_EQ(entries("html/gifs/brdat"), saved);  // the saved ones whole, no temporary file
    for (const std::string& name : saved) EXPECT_EQ(fileBytes(folder + "/" + name), "GIF89a") << name;
}

TEST_F(PictureTree, PublishedMarkComesAndGoes) {
    EXPECT_FALSE(wasPublished());
    EXPECT_TRUE(clearPublished());
    markPublished();
    EXPECT_TRUE(wasPublished());
    EXPECT_TRUE(fs::exists(dir.path("cgi-bin/cgi/update/baza/opublikowane")));
    EXPECT_TRUE(clearPublished());
    EXPECT_FALSE(wasPublished());
}

TEST(PeerText, ControlBytesEscapedTheRestAsItStands) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"2.8.1", "2.8.1"},
        {"2.8.1\r\nWersja serwera: 2.8.1", "2.8.1\\x0D\\x0AWersja serwera: 2.8.1"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"\x1f\x7f\x80\xb9\xff", "\\x1F\\x7F\x80\xb9\xff"},
        {"gifs\\brdat/a.gif", "gifs\\brdat/a.gif"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(peerText(c.in), c.out) << c.out;
}

}  // namespace

// picturetarget_test.cpp - where a picture from the manager may land: only
// inside the static pages tree with links followed, never in the shop's cgi
// directory; and the marks and log texts that keep the manager link from
// hurting the shop.
#include "servers/picturetarget.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "servers/publish.h"
#include "servers/slog.h"
#include "tests/support/scratch_dir.h"
#include "transfer/chunk.h"

namespace fs = std::filesystem;

namespace {

// PictureTree - root/cgi/update (the working directory), root/html/gifs/brdat,
// a directory outside both, and links between them
class PictureTree : public ::testing::Test {
  protected:
    // layOut - the directories and links; the working directory's name
    static std::string layOut(const ScratchDir& d) {
        for (const char* sub : {"cgi/update/baza", "html/gifs/brdat", "html/gifs/promocje", "outside"})
            fs::create_directories(d.dir() / sub);
        fs::create_directory_symlink(d.path("outside"), d.path("html/gifs/away"));
        fs::create_directory_symlink(d.path("cgi"), d.path("html/gifs/shop"));
        fs::create_directory_symlink(d.path("html/gifs/promocje"), d.path("html/gifs/promo"));
        fs::create_directory_symlink(d.path("cgi"), d.path("cgi-link"));
        fs::create_directory_symlink(d.path("html"), d.path("html-link"));
        return d.path("cgi/update");
    }
    std::string real(const std::string& name) const {
        return fs::canonical(dir.path()).string() + "/" + name;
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
        {"html/", "gifs/away/x.gif", nullptr},     // a link out of the tree
        {"html/", "gifs/shop/vesk.exe", nullptr},  // a link into the cgi directory
        {"html/", "gifs/none/x.gif", nullptr},     // no such directory
        {"html/", "gifs/brdat/..", nullptr},       // not a file name
        {"html/", "gifs/brdat/.", nullptr},
        {"html/", "gifs/brdat/", nullptr},
        {"cgi/", "vesk.exe", nullptr},  // the pages directory is the cgi directory
        {"cgi-link/", "vesk.exe", nullptr},
        {"cgi/update/", "nph-x.exe", nullptr},
        // the pages tree holds the cgi directory: its programs stay out of reach
        {"", "cgi/vesk.exe", nullptr},
        {"", "cgi/update/nph-x.exe", nullptr},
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
    const std::string program = dir.touch("cgi/vesk.exe");
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    const std::string old = dir.touch("html/gifs/brdat/old.gif");
    ASSERT_EQ(chmod(old.c_str(), 0755), 0);
    fs::create_symlink(program, dir.path("html/gifs/brdat/l.gif"));
    const Chunk body(6, "GIF89a", ChTypeFileBody);

    const mode_t mask = ::umask(022);
    EXPECT_EQ(savePicture(body, html.c_str(), old.c_str()), 0);
    EXPECT_EQ(savePicture(body, html.c_str(), dir.path("html/gifs/brdat/l.gif").c_str()), 0);
    EXPECT_EQ(savePicture(body, html.c_str(), dir.path("html/gifs/shop/vesk.exe").c_str()), -1);
    EXPECT_EQ(savePicture(body, dir.path("cgi/").c_str(), program.c_str()), -1);
    ::umask(mask);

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

TEST_F(PictureTree, PublishedMarkComesAndGoes) {
    EXPECT_FALSE(wasPublished());
    EXPECT_TRUE(clearPublished());
    markPublished();
    EXPECT_TRUE(wasPublished());
    EXPECT_TRUE(fs::exists(dir.path("cgi/update/baza/opublikowane")));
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

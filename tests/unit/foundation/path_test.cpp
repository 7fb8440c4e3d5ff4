// path_test.cpp - Path forms, joins, parents, comparisons, listings and walks.
// Trees are laid out with the standard library, independently of Path.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/path.h"
#include "tests/support/scratch_test.h"

namespace fs = std::filesystem;

namespace {

// texts - the texts of an array of paths, in array order
std::vector<std::string> texts(TTablica1D<Path>& a) {
    std::vector<std::string> out;
    for (int i = 0; i < a.Numitem(); ++i) out.emplace_back(a[i].Text());
    return out;
}

// Construction converts separators and leaves directory form.
TEST(PathForm, Construction) {
    struct Case {
        const char* text;
        char sepa;
        const char* dir;
        const char* file;
        char actSepa;
    } cases[] = {
        {"a\\b", '/', "a/b/", "a/b", '/'},
        {"a/b", '\\', "a\\b\\", "a\\b", '\\'},
        {"", '/', "", "", '/'},
        {"", '\\', "", "", '\\'},
        {"x/", '/', "x/", "x", '/'},
        {"x", 'q', "x/", "x", '/'},  // any other separator means '/'
        {"/abs/dir", '/', "/abs/dir/", "/abs/dir", '/'},
    };
    for (const Case& c : cases) {
        Path p(c.text, c.sepa);
        EXPECT_FALSE(p.IsFileForm()) << c.text;
        EXPECT_EQ(p.ActSepa(), c.actSepa) << c.text;
        EXPECT_STREQ(p.Text(), c.dir) << c.text;
        EXPECT_STREQ(p.AsFile(), c.file) << c.text;
        EXPECT_TRUE(p.IsFileForm()) << c.text;
        EXPECT_STREQ(p.AsDir(), c.dir) << c.text;
    }
    Path empty;
    EXPECT_STREQ(empty.Text(), "");
    EXPECT_EQ(empty.ActSepa(), '/');
    Path null(nullptr, '/');
    EXPECT_STREQ(null.Text(), "");
}

// AsFile removes one trailing separator only, and only once.
TEST(PathForm, AsFileRemovesOneSeparator) {
    Path p("x//");
    EXPECT_STREQ(p.AsFile(), "x/");
    EXPECT_STREQ(p.AsFile(), "x/");
    Path q("x");
    EXPECT_STREQ(q.AsDir(), "x/");
    EXPECT_STREQ(q.AsDir(), "x/");
}

// Joins append the part unchanged after the directory form.
TEST(PathForm, Joins) {
    struct Case {
        const char* base;
        char sepa;
        const char* part;
        const char* result;
    } cases[] = {
        {"a/", '/', "b", "a/b/"},   {"", '/', "b", "b/"},         {"a/", '/', "b/c", "a/b/c/"},
        {"a/", '/', "/b", "a//b/"}, {"a", '/', "b\\c", "a/b/c/"}, {"a", '\\', "b/c", "a\\b\\c\\"},
        {"a", '/', "", "a/"},
    };
    for (const Case& c : cases) {
        Path p(c.base, c.sepa);
        p.AsFile();
        p += c.part;
        EXPECT_STREQ(p.Text(), c.result) << c.base << " + " << c.part;
        EXPECT_FALSE(p.IsFileForm());
    }
}

// Joining paths: the argument's directory form is appended.
TEST(PathForm, JoinPaths) {
    Path base("root");
    Path other("sub/leaf");
    other.AsFile();
    base += other;  // non-const argument: left in directory form
    EXPECT_STREQ(base.Text(), "root/sub/leaf/");
    EXPECT_FALSE(other.IsFileForm());

    const Path constant("c");
    Path viaConst("b");
    viaConst += constant;
    EXPECT_STREQ(viaConst.Text(), "b/c/");

    Path longName("a-directory-name-longer-than-small-strings");
    longName.AsFile();
    Path twice(longName);   // a copy holds no spare room, so the join reallocates
    twice += twice.Text();  // joined with its own text
    EXPECT_STREQ(twice.Text(),
                 "a-directory-name-longer-than-small-strings/a-directory-name-longer-than-small-strings/");

    Path left("x");
    left.AsFile();
    Path sum = left + Path("y");
    EXPECT_STREQ(sum.Text(), "x/y/");
    EXPECT_STREQ(left.Text(), "x");
}

// Parent: prefix and postfix forms.
TEST(PathForm, Parent) {
    struct Case {
        const char* text;
        bool fileForm;
        char sepa;
        const char* prefix;
        bool prefixFile;
        char prefixSepa;
        const char* postfix;
        bool postfixFile;
        char postfixSepa;
    } cases[] = {
        {"a/b/c/", false, '/', "a/b", true, '/', "a/b", true, '/'},
        {"a/b", true, '/', "a", true, '/', "a", true, '/'},
        {"abc/", false, '/', "", false, '/', "", true, '/'},
        {"abc", true, '\\', "", false, '/', "", true, '\\'},
        {"/abc/", false, '/', "", true, '/', "", true, '/'},
        {"a\\b\\", false, '\\', "a", true, '\\', "a", true, '\\'},
        {"", false, '/', "", false, '/', "", true, '/'},
    };
    for (const Case& c : cases) {
        Path pre(c.text, c.sepa);
        if (c.fileForm) pre.AsFile();
        Path post(pre);
        --pre;
        EXPECT_STREQ(pre.Text(), c.prefix) << "--" << c.text;
        EXPECT_EQ(pre.IsFileForm(), c.prefixFile) << "--" << c.text;
        EXPECT_EQ(pre.ActSepa(), c.prefixSepa) << "--" << c.text;
        post--;
        EXPECT_STREQ(post.Text(), c.postfix) << c.text << "--";
        EXPECT_EQ(post.IsFileForm(), c.postfixFile) << c.text << "--";
        EXPECT_EQ(post.ActSepa(), c.postfixSepa) << c.text << "--";
    }
    Path p("a/b/c/");
    --p;
    EXPECT_STREQ(p.AsDir(), "a/b/");
}

// Equality ignores a trailing separator and the separator kind, not case.
TEST(PathForm, Equality) {
    struct Case {
        const char* a;
        char sa;
        const char* b;
        char sb;
        bool equal;
    } cases[] = {
        {"a/", '/', "a", '\\', true},    {"A", '/', "a", '/', false}, {"x/y", '/', "x\\y\\", '\\', true},
        {"x/y", '/', "x/z", '/', false}, {"", '/', "", '\\', true},   {"a", '/', "a/b", '/', false},
    };
    for (const Case& c : cases) {
        Path a(c.a, c.sa), b(c.b, c.sb);
        EXPECT_EQ(a == b, c.equal) << c.a << " == " << c.b;
        EXPECT_TRUE(a.IsFileForm());
        EXPECT_TRUE(b.IsFileForm());
        EXPECT_EQ(a.ActSepa(), c.sa == '\\' ? '\\' : '/');  // restored
        for (const char* t = a.Text(); *t; ++t) EXPECT_NE(*t, c.sa == '\\' ? '/' : '\\');
    }
}

// Global paths and dropping their first character.
TEST(PathForm, GlobalAndNonGlobal) {
    struct Case {
        const char* text;
        char sepa;
        bool global;
        const char* afterMakeNonGlobal;
    } cases[] = {
        {"/usr/lib", '/', true, "usr/lib/"},
        {"c:/dir", '/', true, ":/dir/"},
        {"\\x", '\\', true, "x\\"},
        {"rel/x", '/', false, "rel/x/"},
        {"", '/', false, ""},
        {"c", '/', false, "c/"},
    };
    for (const Case& c : cases) {
        Path p(c.text, c.sepa);
        EXPECT_EQ(p.IsGlobal(), c.global) << c.text;
        p.MakeNonGlobal();
        EXPECT_STREQ(p.Text(), c.afterMakeNonGlobal) << c.text;
    }
}

// Names from outside: only non-empty relative names without ".." or control bytes.
TEST(PathForm, SafeRelativeNames) {
    struct Case {
        std::string name;
        bool safe;
    } cases[] = {
        {"pic.gif", true},
        {"gifs/reklama/a.gif", true},
        {"a..b", true},
        {"..a/b..", true},
        {"./x", true},
        {"", false},
        {"..", false},
        {"../x", false},
        {"a/../../etc/passwd", false},
        {"a/..", false},
        {"a\\..\\b", false},
        {"/etc/passwd", false},
        {"\\x", false},
        {"c:x", false},
        {std::string("a\0b", 3), false},
        {"a\nb", false},
        {"a\x7f", false},
        {"\xB1\xB6.gif", true},  // Polish letters are fine
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Path::IsSafeRelativeName(c.name.data(), c.name.size()), c.safe) << c.name;
    }
    EXPECT_FALSE(Path::IsSafeRelativeName(nullptr));
    EXPECT_TRUE(Path::IsSafeRelativeName("ok.txt"));
    EXPECT_FALSE(Path::IsSafeRelativeName("../ok.txt"));
}

// TreeFixture - a scratch directory to lay trees out in
class TreeFixture : public ScratchTest {
  protected:
    // file - create a file with a little content below the scratch directory
    void file(const std::string& rel) {
        fs::create_directories((root() / rel).parent_path());
        std::ofstream(root() / rel) << "x";
    }
    // mkdirs - create a directory (and its parents) below the scratch directory
    void mkdirs(const std::string& rel) { fs::create_directories(root() / rel); }
    // at - a Path naming a place below the scratch directory
    Path at(const std::string& rel = "") { return Path((root() / rel).c_str(), '/'); }
    // root - the scratch directory
    const fs::path& root() const { return dir; }
};

// FindFiles: regular files matching the pattern, bare names, descending.
TEST_F(TreeFixture, FindFilesMatchesAndOrders) {
    file("1.tmp");
    file("2.tmp");
    file("a.txt");
    mkdirs("3.tmp");
    file(".hidden.tmp");
    fs::create_symlink(root() / "1.tmp", root() / "4.tmp");
    ASSERT_EQ(mkfifo((root() / "5.tmp").c_str(), 0600), 0);

    struct Case {
        const char* pattern;
        std::vector<std::string> names;
    } cases[] = {
        {"*.tmp", {"2.tmp/", "1.tmp/", ".hidden.tmp/"}},
        {"*", {"a.txt/", "2.tmp/", "1.tmp/", ".hidden.tmp/"}},
        {"?.t*", {"a.txt/", "2.tmp/", "1.tmp/"}},
        {"none*", {}},
    };
    for (const Case& c : cases) {
        Path p = at();
        TTablica1D<Path> out(0, 100);
        out += Path("stale");
        EXPECT_EQ(p.FindFiles(out, c.pattern), 0) << c.pattern;
        EXPECT_EQ(texts(out), c.names) << c.pattern;
        for (int i = 0; i < out.Numitem(); ++i) EXPECT_EQ(out[i].ActSepa(), '/');
    }
}

// FindDirs: subdirectories only, never "." or "..", links not followed.
TEST_F(TreeFixture, FindDirsListsRealDirectories) {
    mkdirs("alpha");
    mkdirs("beta/inner");
    mkdirs(".dot");
    file("file");
    fs::create_directory_symlink(root() / "alpha", root() / "link");
    Path p = at();
    TTablica1D<Path> out(0, 10);
    EXPECT_EQ(p.FindDirs(out, "*"), 0);
    EXPECT_EQ(texts(out), (std::vector<std::string>{"beta/", "alpha/", ".dot/"}));
}

// Listing a missing directory: -2 and an emptied result.
TEST_F(TreeFixture, ListingMissingDirectory) {
    Path p = at("missing");
    TTablica1D<Path> out(0, 10);
    out += Path("old");
    EXPECT_EQ(p.FindFiles(out, "*"), -2);
    EXPECT_EQ(out.Numitem(), 0);
    out += Path("old");
    EXPECT_EQ(p.FindDirs(out, "*"), -2);
    EXPECT_EQ(out.Numitem(), 0);
    out += Path("old");
    EXPECT_EQ(p.FindAllFiles(out, "*"), -1);
    EXPECT_EQ(out.Numitem(), 1);  // appends only; nothing appended
}

// FindAllFiles: files of a directory before its subdirectories', all descending,
// whatever the pattern; appends; the Path is left where it was.
TEST_F(TreeFixture, FindAllFilesWalk) {
    file("b.txt");
    file("a.tmp");
    file("d1/x");
    file("d1/sub/deep");
    file("d2/y");
    file("outside/secret");
    fs::create_directory_symlink(root() / "outside", root() / "d2/link");
    fs::create_symlink(root() / "b.txt", root() / "d2/flink");
    Path p = at();
    p.AsFile();
    std::string before = p.Text();
    TTablica1D<Path> out(0, 100);
    out += Path("kept");
    ASSERT_EQ(p.FindAllFiles(out, "*.tmp"), 0);
    std::string r = root().string() + "/";
    std::vector<std::string> expected = {
        "kept/",     r + "b.txt/", r + "a.tmp/",       r + "outside/secret/",
        r + "d2/y/", r + "d1/x/",  r + "d1/sub/deep/",
    };
    EXPECT_EQ(texts(out), expected);
    EXPECT_STREQ(p.Text(), before.c_str());
    EXPECT_TRUE(p.IsFileForm());
}

// FindDirsDeep: leaf directories in ascending order; the start is never added.
TEST_F(TreeFixture, FindDirsDeepLeaves) {
    mkdirs("b/y");
    mkdirs("b/x");
    mkdirs("a");
    mkdirs("c/k/m");
    file("c/k/file");
    fs::create_directory_symlink(root() / "a", root() / "c/link");
    Path p = at();
    TTablica1D<Path> out(5, 30);
    ASSERT_EQ(p.FindDirsDeep(out, false), 0);
    std::string r = root().string() + "/";
    EXPECT_EQ(texts(out), (std::vector<std::string>{r + "a/", r + "b/x/", r + "b/y/", r + "c/k/m/"}));
    EXPECT_STREQ(p.Text(), (r).c_str());

    Path leaf = at("a");
    TTablica1D<Path> none(5, 30);
    EXPECT_EQ(leaf.FindDirsDeep(none, false), 0);
    EXPECT_EQ(none.Numitem(), 0);
    EXPECT_EQ(leaf.FindDirsDeep(none, true), 0);
    EXPECT_EQ(none.Numitem(), 1);

    Path missing = at("nope");
    EXPECT_EQ(missing.FindDirsDeep(none, false), -1);
}

// MakeDir: -1 on an existing directory, 0 for a new one, -2 under a missing parent.
TEST_F(TreeFixture, MakeDirCodes) {
    mkdirs("exists");
    file("exists/keep");
    struct Case {
        const char* rel;
        int rc;
        bool existsAfter;
    } cases[] = {
        {"exists", -1, true},
        {"fresh", 0, true},
        {"no/such/parent", -2, false},
    };
    for (const Case& c : cases) {
        Path p = at(c.rel);
        EXPECT_EQ(p.MakeDir(0755), c.rc) << c.rel;
        EXPECT_EQ(fs::is_directory(root() / c.rel), c.existsAfter) << c.rel;
    }
    EXPECT_TRUE(fs::exists(root() / "exists/keep"));
}

// Existence tests, emptiness and single-file deletion.
TEST_F(TreeFixture, ExistenceAndDeletion) {
    file("f");
    mkdirs("d");
    mkdirs("full/sub");
    Path f = at("f"), d = at("d"), full = at("full"), missing = at("missing");
    EXPECT_TRUE(f.ExistsAsFile());
    EXPECT_FALSE(d.ExistsAsFile());
    EXPECT_FALSE(missing.ExistsAsFile());
    EXPECT_TRUE(d.ExistsAsDir());
    EXPECT_FALSE(f.ExistsAsDir());
    EXPECT_FALSE(missing.ExistsAsDir());
    EXPECT_TRUE(Path().ExistsAsDir());
    EXPECT_TRUE(d.IsEmptyAsDir());
    EXPECT_FALSE(full.IsEmptyAsDir());
    EXPECT_FALSE(missing.IsEmptyAsDir());

    EXPECT_EQ(f.DeleteAsFile(), 0);
    EXPECT_FALSE(fs::exists(root() / "f"));
    EXPECT_EQ(f.DeleteAsFile(), -1);
    EXPECT_EQ(d.DeleteAsFile(), -1);
    EXPECT_TRUE(fs::is_directory(root() / "d"));
}

// RemoveAll deletes the tree but never follows a link out of it.
TEST_F(TreeFixture, RemoveAllTree) {
    file("t/a");
    file("t/s/b");
    mkdirs("t/s/empty");
    file("keep/precious");
    Path t = at("t");
    EXPECT_EQ(t.RemoveAll(), 0);
    EXPECT_FALSE(fs::exists(root() / "t"));
    EXPECT_EQ(t.RemoveAll(), -1);
    EXPECT_TRUE(fs::exists(root() / "keep/precious"));
}

// RemoveAll stops at an entry it must not delete, and leaves the Path as it was.
TEST_F(TreeFixture, RemoveAllBlockedByLink) {
    file("keep/precious");
    file("t/a");
    mkdirs("t/s");
    fs::create_directory_symlink(root() / "keep", root() / "t/s/link");
    Path t = at("t");
    std::string before = t.Text();
    EXPECT_EQ(t.RemoveAll(), -1);  // t/s holds the link, so t/s stays
    EXPECT_STREQ(t.Text(), before.c_str());
    EXPECT_TRUE(fs::exists(root() / "keep/precious"));
    EXPECT_FALSE(fs::exists(root() / "t/a"));

    mkdirs("u");
    ASSERT_EQ(mkfifo((root() / "u/pipe").c_str(), 0600), 0);
    Path u = at("u");
    EXPECT_EQ(u.RemoveAll(), -3);
    EXPECT_TRUE(fs::exists(root() / "u/pipe"));
}

}  // namespace

// ini_test.cpp - reading "install.ini": comments, blanks, repeated keys,
// long and unfinished lines, lookups into short buffers, and the rewrite.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "installer/ini.h"
#include "tests/support/scratch_test.h"

namespace {

class IniFile : public ScratchTest {
  protected:
    // write - the file's bytes as given
    std::string write(const std::string& text) {
        std::string path = (dir / "install.ini").string();
        std::ofstream(path, std::ios::binary) << text;
        paths.push_back(path);
        return paths.back();
    }
    // value - the value of key with ample room, or "<none>"
    static std::string value(const INIFile& ini, const char* key) {
        char buf[INIFile::kLineRoom];
        return ini.getvalue(key, buf, sizeof buf) ? std::string(buf) : "<none>";
    }
    // Paths outlive the objects that hold them as pointers.
    std::vector<std::string> paths;
};

// Each line as read: its key and value, or nothing.
TEST_F(IniFile, LinesAsTheyAreRead) {
    struct Case {
        const char* line;
        int entries;
        const char* key;
        const char* value;
    } cases[] = {
        {"Cgi Bin Path = /usr/local/www/cgi-bin #comment\n", 1, "CgiBinPath", "/usr/local/www/cgi-bin"},
        {"a=b=c\n", 1, "a", "b=c"},
        {"#a=b\n", 0, "a", nullptr},
        {"=x\n", 1, "", "x"},
        {"\tk\t=\tv w\t\n", 1, "k", "vw"},
        {"no equals sign\n", 0, "noequalssign", nullptr},
        {"\n", 0, "", nullptr},
        {"k=v#x=y\n", 1, "k", "v"},
        {"k=\n", 1, "k", ""},
        {"k=v\r\n", 1, "k", "v\r"},
        {"IPHost=10.0.0.1", 0, "IPHost", nullptr},  // the last line lacks its newline
    };
    for (const Case& c : cases) {
        INIFile ini(write(c.line).c_str());
        EXPECT_TRUE(ini.isactive());
        EXPECT_EQ(ini.Numitem(), c.entries) << c.line;
        EXPECT_EQ(value(ini, c.key), c.value ? c.value : "<none>") << c.line;
    }
}

// A repeated key is kept twice; lookups find the last one.
TEST_F(IniFile, LastOfARepeatedKeyCounts) {
    INIFile ini(write("MaxTow=5\nOther=1\nMaxTow=7\n").c_str());
    EXPECT_EQ(value(ini, "MaxTow"), "7");
    EXPECT_EQ(ini.defined("MaxTow"), 2);
    EXPECT_EQ(ini.defined("Other"), 1);
    EXPECT_EQ(ini.defined("maxtow"), -1);
}

// Keys compare byte for byte: letter case counts.
TEST_F(IniFile, KeysKeepTheirCase) {
    INIFile ini(write("cgibinpath=/x\n").c_str());
    EXPECT_EQ(value(ini, "CgiBinPath"), "<none>");
    EXPECT_EQ(value(ini, "cgibinpath"), "/x");
}

// A line longer than 999 bytes: the rest is read as a line of its own.
TEST_F(IniFile, LongLineReadInPieces) {
    std::string first = "a=" + std::string(997, 'v');  // 999 bytes
    INIFile ini(write(first + "b=c\n" + std::string(999, 'w') + "\nd=e\n").c_str());
    EXPECT_EQ(value(ini, "a"), std::string(997, 'v'));
    EXPECT_EQ(value(ini, "b"), "c");
    EXPECT_EQ(value(ini, "d"), "e");
    EXPECT_EQ(ini.Numitem(), 3);
}

// getvalue cuts to the room less one and zero-pads; an absent key leaves buf.
TEST_F(IniFile, ValueIntoShortBuffer) {
    INIFile ini(write("k=abcdef\n").c_str());
    char buf[8] = {'Z', 'Z', 'Z', 'Z', 'Z', 'Z', 'Z', 'Z'};
    EXPECT_TRUE(ini.getvalue("k", buf, 4));
    EXPECT_EQ(std::string(buf, 5), std::string("abc\0Z", 5));
    std::fill(buf, buf + 8, 'Z');
    EXPECT_TRUE(ini.getvalue("k", buf, 8));
    EXPECT_EQ(std::string(buf, 8), std::string("abcdef\0\0", 8));
    std::fill(buf, buf + 8, 'Z');
    EXPECT_FALSE(ini.getvalue("absent", buf, 8));
    EXPECT_EQ(std::string(buf, 8), "ZZZZZZZZ");
}

// A missing file: no entries, and destroying the object writes nothing.
TEST_F(IniFile, MissingFileStaysMissing) {
    std::string path = (dir / "install.ini").string();
    {
        INIFile ini(path.c_str());
        EXPECT_FALSE(ini.isactive());
        EXPECT_EQ(ini.Numitem(), 0);
        EXPECT_EQ(ini.defined("CgiBinPath"), -1);
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Unchanged, the file is left as it was, comments and spacing too.
TEST_F(IniFile, ReadingAloneNeverRewrites) {
    const std::string text = "# settings\nk = v\n\nlast";
    std::string path = write(text);
    {
        INIFile ini(path.c_str());
        EXPECT_FALSE(ini.setvalue("absent", "x", true));
        EXPECT_FALSE(ini.setdefault("k", "other"));
        EXPECT_EQ(value(ini, "k"), "v");
    }
    EXPECT_EQ(bytes(path), text);
}

// Changes: setvalue on the last entry of a key, appends, setdefault; the
// destructor writes key=value lines only.
TEST_F(IniFile, ChangesRewriteTheFile) {
    std::string path = write("# top\nk = 1\nk=2\nm=3 # x\n");
    {
        INIFile ini(path.c_str());
        EXPECT_TRUE(ini.setvalue("k", "9", true));
        EXPECT_FALSE(ini.setvalue("new", "n", false));
        EXPECT_TRUE(ini.setdefault("dflt", "d"));
        EXPECT_EQ(value(ini, "k"), "9");
        EXPECT_EQ(ini.defined("new"), 3);
    }
    EXPECT_EQ(bytes(path), "k=1\nk=9\nm=3\nnew=n\ndflt=d\n");
}

// A rewrite of a file that was missing creates it.
TEST_F(IniFile, RewriteCreatesAMissingFile) {
    std::string path = (dir / "new.ini").string();
    {
        INIFile ini(path.c_str());
        EXPECT_FALSE(ini.setvalue("a", "b", false));
    }
    EXPECT_EQ(bytes(path), "a=b\n");
}

}  // namespace

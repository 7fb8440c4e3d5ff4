// values_test.cpp - the installer's values: the longest each settings field
// holds (one byte more is refused, naming the key), the joined fields, the
// start page's name, and MaxTow read as a number.

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>

#include "installer/inst.h"
#include "installer/values.h"
#include "tests/support/scratch_test.h"

namespace {

// A complete "install.ini" with short values; a case replaces some.
std::map<std::string, std::string> complete() {
    return {{"CgiBinPath", "/c"}, {"VNDir", "s/"},        {"HtdocsPath", "/h"},  {"HTMLDir", "p/"},
            {"AlarmVN", "a@x"},   {"UrlVN", "http://u/"}, {"IPHost", "1.2.3.4"}, {"IndexHtml", "i.html"},
            {"MailSerwer", "m"},  {"RootVN", "r@x"},      {"MaxTow", "5"}};
}

class Values : public ScratchTest {
  protected:
    // check - checkValues on a file of these values; its output
    std::string check(const std::map<std::string, std::string>& values, bool* ok) {
        std::string path = (dir / "install.ini").string();
        {
            std::ofstream out(path, std::ios::binary);
            for (const auto& [k, v] : values) out << k << "=" << v << "\n";
        }
        INIFile ini(path.c_str());
        testing::internal::CaptureStdout();
        *ok = checkValues(ini);
        return testing::internal::GetCapturedStdout();
    }
};

// Every key at its limit passes; one byte more stops with the key named.
TEST_F(Values, LongestValueOfEachKey) {
    struct Case {
        const char* key;
        size_t longest;
    } cases[] = {
        {"CgiBinPath", 255}, {"VNDir", 118},      {"AlarmVN", 127}, {"IPHost", 63},
        {"IndexHtml", 63},   {"MailSerwer", 127}, {"RootVN", 127},  {"MaxTow", 255},
    };
    for (const Case& c : cases) {
        auto values = complete();
        bool ok = false;
        values[c.key] = std::string(c.longest, '7');
        EXPECT_EQ(check(values, &ok), "") << c.key;
        EXPECT_TRUE(ok) << c.key;
        values[c.key] += "7";
        EXPECT_EQ(check(values, &ok), std::string("Za dluga wartosc ") + c.key + " w install.ini\n");
        EXPECT_FALSE(ok) << c.key;
    }
}

// The joined fields: URL = UrlVN + HTMLDir within 127, charged to UrlVN; the
// pages directory with its "/" within 255, charged to HTMLDir.
TEST_F(Values, JoinedFields) {
    struct Case {
        std::string url;
        std::string htdocs;
        std::string html;
        const char* refused;  // nullptr: accepted
    };
    const std::string url100 = "http://" + std::string(92, 'u') + "/";  // 100 bytes
    const std::string dir27 = std::string(26, 'd') + "/";
    const std::string dir28 = std::string(27, 'd') + "/";
    const std::string htdocs227 = "/" + std::string(226, 'h');  // joined: 227 + "/" + 27
    const Case cases[] = {
        {url100, "/h", dir27, nullptr},          {url100, "/h", dir28, "UrlVN"},
        {"u/", htdocs227, dir27, nullptr},       {"u/", htdocs227, dir28, "HTMLDir"},
        {"u/", htdocs227 + "/", dir27, nullptr},  // one separator either way
    };
    for (const Case& c : cases) {
        auto values = complete();
        values["UrlVN"] = c.url;
        values["HtdocsPath"] = c.htdocs;
        values["HTMLDir"] = c.html;
        bool ok = false;
        std::string out = check(values, &ok);
        if (c.refused == nullptr) {
            EXPECT_TRUE(ok) << out;
        } else {
            EXPECT_FALSE(ok);
            EXPECT_EQ(out, std::string("Za dluga wartosc ") + c.refused + " w install.ini\n");
        }
    }
}

// Missing keys are left to the installation, which names them where needed.
TEST_F(Values, MissingKeysPassTheCheck) {
    bool ok = false;
    EXPECT_EQ(check({{"VNDir", std::string(119, 'v')}}, &ok), "Za dluga wartosc VNDir w install.ini\n");
    EXPECT_EQ(check({{"UrlVN", std::string(127, 'u')}}, &ok), "");
    EXPECT_TRUE(ok);
    EXPECT_EQ(check({}, &ok), "");
    EXPECT_TRUE(ok);
}

// The start page is written in the working directory: a bare file name only.
TEST_F(Values, IndexHtmlIsABareName) {
    const char* refused[] = {"", ".", "..", "a/b.html", "/etc/x", "../x.html", "x/"};
    const char* accepted[] = {"index.html", "..x", "$(touch${IFS}x)", "a;b"};
    for (const char* name : refused) {
        auto values = complete();
        values["IndexHtml"] = name;
        bool ok = true;
        EXPECT_EQ(check(values, &ok), "Wartosc IndexHtml w install.ini nie jest sama nazwa pliku\n") << name;
        EXPECT_FALSE(ok);
    }
    for (const char* name : accepted) {
        auto values = complete();
        values["IndexHtml"] = name;
        bool ok = false;
        EXPECT_EQ(check(values, &ok), "") << name;
        EXPECT_TRUE(ok);
    }
}

// Values that would make the installer overwrite its own files or build
// outside its directories: refused before anything is written, the value named.
TEST_F(Values, RefusedValues) {
    enum Verdict { Accepted, OwnFile, Outside };
    struct Case {
        const char* key;
        const char* value;
        Verdict verdict;
    } cases[] = {
        {"IndexHtml", "net.ini", OwnFile},
        {"IndexHtml", "vesk.ini", OwnFile},
        {"IndexHtml", "veskup.ini", OwnFile},
        {"IndexHtml", "install.ini", OwnFile},
        {"IndexHtml", "lclient.dat", OwnFile},
        {"IndexHtml", "vesk.exe", OwnFile},
        {"IndexHtml", "nph-veskpass.exe", OwnFile},
        {"IndexHtml", "veskinst", OwnFile},
        {"IndexHtml", "NET.INI", Accepted},
        {"IndexHtml", "net.ini.html", Accepted},
        {"VNDir", "../../x/", Outside},
        {"VNDir", "/srv/shop/", Outside},
        {"VNDir", "a/../b/", Outside},
        {"VNDir", "..", Outside},
        {"VNDir", "a/..", Outside},
        {"VNDir", "..a/b../", Accepted},
        {"VNDir", "a/b/", Accepted},
        {"HTMLDir", "../x/", Outside},
        {"HTMLDir", "/var/www/x/", Outside},
        {"HTMLDir", "p/q/", Accepted},
    };
    for (const Case& c : cases) {
        auto values = complete();
        values[c.key] = c.value;
        const std::string named = std::string("Wartosc ") + c.key + " w install.ini (" + c.value + ")";
        const std::string want = c.verdict == OwnFile   ? named + " jest nazwa pliku instalacji\n"
                                 : c.verdict == Outside ? named + " nie jest sciezka wzgledna bez \"..\"\n"
                                                        : "";
        bool ok = false;
        EXPECT_EQ(check(values, &ok), want) << c.key << "=" << c.value;
        EXPECT_EQ(ok, c.verdict == Accepted) << c.key << "=" << c.value;
    }
}

// MaxTow: an optional sign and the leading digits, 0 when there are none.
TEST(LeadingNumber, AsTheSettingIsRead) {
    struct Case {
        const char* text;
        int value;
    } cases[] = {
        {"100", 100},
        {"abc", 0},
        {"", 0},
        {"12x3", 12},
        {"-5", -5},
        {"+7", 7},
        {"-", 0},
        {"--3", 0},
        {"007", 7},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-99999999999999999999", INT_MIN},
        {"99999999999999999999999", INT_MAX},
    };
    for (const Case& c : cases) EXPECT_EQ(leadingNumber(c.text), c.value) << c.text;
}

}  // namespace

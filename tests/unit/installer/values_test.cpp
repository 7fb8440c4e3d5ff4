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
    struct Case {
        const char* key;
        const char* value;
        const char* message;  // empty: accepted
    } cases[] = {
        {"IndexHtml", "net.ini", "Wartosc IndexHtml w install.ini (net.ini) jest nazwa pliku instalacji\n"},
        {"IndexHtml", "vesk.ini", "Wartosc IndexHtml w install.ini (vesk.ini) jest nazwa pliku instalacji\n"},
        {"IndexHtml", "veskup.ini",
         "Wartosc IndexHtml w install.ini (veskup.ini) jest nazwa pliku instalacji\n"},
        {"IndexHtml", "install.ini",
         "Wartosc IndexHtml w install.ini (install.ini) jest nazwa pliku instalacji\n"},
        {"IndexHtml", "lclient.dat",
         "Wartosc IndexHtml w install.ini (lclient.dat) jest nazwa pliku instalacji\n"},
        {"IndexHtml", "vesk.exe", "Wartosc IndexHtml w install.ini (vesk.exe) jest nazwa pliku instalacji\n"},
        {"IndexHtml", "nph-veskpass.exe",
         "Wartosc IndexHtml w install.ini (nph-veskpass.exe) jest nazwa pliku instalacji\n"},
        {"IndexHtml", "veskinst", "Wartosc IndexHtml w install.ini (veskinst) jest nazwa pliku instalacji\n"},
        {"IndexHtml", "NET.INI", ""},
        {"IndexHtml", "net.ini.html", ""},
        {"VNDir", "../../x/",
         "Wartosc VNDir w install.ini (../../x/) nie jest sciezka wzgledna bez \"..\"\n"},
        {"VNDir", "/srv/shop/",
         "Wartosc VNDir w install.ini (/srv/shop/) nie jest sciezka wzgledna bez \"..\"\n"},
        {"VNDir", "a/../b/", "Wartosc VNDir w install.ini (a/../b/) nie jest sciezka wzgledna bez \"..\"\n"},
        {"VNDir", "..", "Wartosc VNDir w install.ini (..) nie jest sciezka wzgledna bez \"..\"\n"},
        {"VNDir", "a/..", "Wartosc VNDir w install.ini (a/..) nie jest sciezka wzgledna bez \"..\"\n"},
        {"VNDir", "..a/b../", ""},
        {"VNDir", "a/b/", ""},
        {"HTMLDir", "../x/", "Wartosc HTMLDir w install.ini (../x/) nie jest sciezka wzgledna bez \"..\"\n"},
        {"HTMLDir", "/var/www/x/",
         "Wartosc HTMLDir w install.ini (/var/www/x/) nie jest sciezka wzgledna bez \"..\"\n"},
        {"HTMLDir", "p/q/", ""},
    };
    for (const Case& c : cases) {
        auto values = complete();
        values[c.key] = c.value;
        bool ok = false;
        EXPECT_EQ(check(values, &ok), c.message) << c.key << "=" << c.value;
        EXPECT_EQ(ok, c.message[0] == '\0') << c.key << "=" << c.value;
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

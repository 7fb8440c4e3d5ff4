// dispatcher_editions_test - command selection and the I/O error page that
// ends a request whose handler failed, in both editions.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/edition.h"
#include "cgi/cgic.h"
#include "shop/dispatcher.h"
#include "page_fixture.h"
#include "tests/support/golden.h"

namespace {

namespace fs = std::filesystem;
// Edition switch that picks which golden error title and message the expected page is built from.
constexpr bool en = velnora::kEnglish;

// Reset to "(none)" before each case, so a case in which no handler ran still leaves a value to
// compare.
std::string seen;  // what the test handlers were given

// Copies the whole word it was given, so the long-word check below sees exactly what the
// dispatcher passed on.
void recordWord(char* command) { seen = command; }
// Writes part of a page before throwing, to show that output already written stays in front of the
// error page.
void failAfterWriting(char*) {
    std::fputs("<p>half a page", cgiOut);
    throw std::runtime_error("order log");
}
// Throws a value not derived from std::exception; the test expects the same error page for it.
void failWithInt(char*) { throw 7; }

// Selection is by the first character and is case-sensitive: 'x' is listed, while 'X' falls
// through to the about page.
const ShopCommand kTable[] = {
    {'2', recordWord}, {'x', recordWord}, {'F', failAfterWriting}, {'I', failWithInt}};

class DispatcherTest : public PageFixture {
  protected:
    void SetUp() override {
        PageFixture::SetUp();
        // net.ini is 580 bytes of fixed fields at offsets 0, 128 and 256, zero-padded so each
        // string ends inside its field; the second and third fields reappear as URL and INDEX in
        // the error page.
        std::vector<char> net(580, 0);
        std::memcpy(&net[0], "/cgi-bin/shop/", 14);
        std::memcpy(&net[128], "http://h/v/", 11);
        std::memcpy(&net[256], "index.html", 10);
        std::ofstream("net.ini", std::ios::binary).write(net.data(), 580);
        seen = "(none)";
    }
    std::string run(int argc, const char* word) {
        // dispatchCommand must return 0 even when the handler throws.
        EXPECT_EQ(dispatchCommand(argc, word, kTable), 0);
        return page();
    }
};

const std::string kHeader = "Content-type: text/html\n\n";

std::string ioErrorPage() {
    const std::string edition = en ? "en" : "pl";
    const std::string head = golden(
        "page_head.txt",
        {{"CHARSET", "iso-8859-2"}, {"HELP_SCRIPT", golden("help_script.txt")}, {"PAGE_TITLE", "Velnora"}});
    return golden("io_error_page.txt", {{"PAGE_HEAD", head},
                                        {"TITLE", golden("error_title." + edition + ".txt")},
                                        {"MESSAGE", golden("io_error_message." + edition + ".txt")},
                                        {"URL", "http://h/v/"},
                                        {"INDEX", "index.html"}});
}

TEST_F(DispatcherTest, FailedHandlerEndsInTheIoErrorPage) {
    EXPECT_EQ(run(2, "F"), kHeader + "<p>half a page" + ioErrorPage());
    EXPECT_EQ(run(2, "I"), kHeader + ioErrorPage());
}

TEST_F(DispatcherTest, OnlyTheFirstCharacterSelects) {
    struct Case {
        int argc;
        const char* word;
        const char* handled;  // the word a handler saw, or "(none)" for the about page
    };
    const std::string longWord = "x" + std::string(600, 'y');
    const Case cases[] = {
        {2, "2abc", "2abc"}, {2, "2", "2"},      {2, "x", "x"},
        {2, "X", "(none)"},  {2, "7", "(none)"}, {2, "", "(none)"},
        {2, "%", "(none)"},  {1, "2", "(none)"}, {0, nullptr, "(none)"},
    };
    for (const Case& c : cases) {
        seen = "(none)";
        std::string page = run(c.argc, c.word);
        EXPECT_EQ(seen, c.handled) << (c.word ? c.word : "null");
        // rfind at position 0 tests only for a prefix: every page, handled or not, starts with the
        // header.
        EXPECT_EQ(page.rfind(kHeader, 0), 0u) << (c.word ? c.word : "null");
        // "?0>" marks the about page; it must appear exactly when no handler ran.
        bool about = page.find("?0>") != std::string::npos;
        EXPECT_EQ(about, std::string(c.handled) == "(none)") << (c.word ? c.word : "null");
    }
    // A 601-character word reaches the handler cut to its first 511 characters.
    run(2, longWord.c_str());
    EXPECT_EQ(seen, longWord.substr(0, 511));
}

TEST_F(DispatcherTest, TheShopTableSelectsOnlyRealLetters) {
    // Entries with no handler are skipped; the letters of the others must not be NUL or '7', which
    // the cases above expect to select nothing.
    for (const ShopCommand& c : shopCommands()) {
        if (c.run == nullptr) continue;
        EXPECT_NE(c.letter, '\0');
        EXPECT_NE(c.letter, '7');
    }
}

}  // namespace

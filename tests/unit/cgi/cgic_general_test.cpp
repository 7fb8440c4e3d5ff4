// cgic_general_test - the intake's general operations: header lines, the
// shell-free command runner, and saving and restoring a request.
//
// Saved-request fixtures are laid out by hand from the documented format
// (int32 little-endian lengths and values), not by the code under test.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cgi/cgic.h"
#include "tests/support/scratch_test.h"

namespace {

namespace fs = std::filesystem;
using Fields = std::vector<std::pair<std::string, std::string>>;

// Fixture for tests that need files. TearDown frees the intake's entries and texts, then reloads
// the variables with a null lookup, so no test starts with another test's request.
class TempDir : public ScratchTest {
  protected:
    void TearDown() override {
        cgiFreeResources();
        cgiLoadVariables(nullptr);
    }
    // Builds a path inside the fixture's scratch directory as a std::string, for the C calls that
    // take file names.
    std::string path(const std::string& name) const { return (dir / name).string(); }
    static std::string slurp(const std::string& p) { return fileBytes(p); }
    static void put(const std::string& p, const std::string& bytes) {
        // Binary mode writes the bytes unchanged. The temporary stream is closed at the end of
        // this statement, so the file is complete before the code under test opens it.
        std::ofstream(p, std::ios::binary) << bytes;
    }
};

// --- header lines ---------------------------------------------------------

// captured - what fn writes to cgiOut.
template <typename Fn>
std::string captured(Fn fn) {
    // open_memstream makes buf and len hold the text only once the stream is flushed or closed.
    // cgiOut is restored before fclose, so cgiOut never points at a closed stream.
    char* buf = nullptr;
    size_t len = 0;
    FILE* out = open_memstream(&buf, &len);
    FILE* saved = cgiOut;
    cgiOut = out;
    fn();
    cgiOut = saved;
    std::fclose(out);
    std::string text(buf, len);
    std::free(buf);
    return text;
}

// Each header is one line, and each call ends the header block with an empty line, hence the
// "\n\n".
TEST(CgicHeaders, LinesEndWithAnEmptyLine) {
    EXPECT_EQ(captured([] { cgiHeaderContentType("text/html"); }), "Content-type: text/html\n\n");
    EXPECT_EQ(captured([] { cgiHeaderLocation("http://shop/x.html"); }), "Location: http://shop/x.html\n\n");
    EXPECT_EQ(captured([] { cgiHeaderStatus(404, "Not Found"); }), "Status: 404 Not Found\n\n");
}

// --- commands without a shell -----------------------------------------------

// runCapturingStdout - cgiSaferSystem with fd 1 sent to a file.
std::pair<int, std::string> runCapturingStdout(const std::string& command, const std::string& file) {
    // Flushing first keeps earlier buffered stdout out of the capture file. dup keeps the real fd
    // 1 so it can be put back afterwards.
    std::fflush(stdout);
    int saved = dup(1);
    FILE* f = std::fopen(file.c_str(), "wb");
    // The command writes to fd 1, which now points at the capture file.
    dup2(fileno(f), 1);
    int status = cgiSaferSystem(command.c_str());
    // Flushes again before fd 1 is restored, so nothing buffered during the call reaches the
    // terminal later.
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::fclose(f);
    // The file is read only after fclose, so every byte written is in it.
    std::ifstream in(file, std::ios::binary);
    return {status, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())};
}

// Each attempt hides a second command, a redirection or a substitution that a shell would act on.
// Passing means status 0, no marker file, and echo printing the rest of the line as plain words.
TEST_F(TempDir, SaferSystemRunsNoSecondCommand) {
    const std::string marker = path("marker");
    const std::vector<std::string> attempts = {
        "echo one; touch " + marker,    "echo one;touch " + marker,    "echo one | touch " + marker,
        "echo one && touch " + marker,  "echo one || touch " + marker, "echo one & touch " + marker,
        "echo $(touch " + marker + ")", "echo `touch " + marker + "`", "echo one\ntouch " + marker,
        "echo one > " + marker,
    };
    for (const std::string& command : attempts) {
        SCOPED_TRACE(command);
        auto [status, output] = runCapturingStdout(command, path("out"));
        EXPECT_EQ(status, 0);
        EXPECT_FALSE(fs::exists(marker));
        // echo got every later word as plain text, blanks between them.
        std::string words;
        std::string word;
        // substr(5) drops "echo ", and the extra blank flushes the last word. A newline counts as
        // a blank. For example, "echo $(touch M)" expects "$(touch M)\n", and "echo one\ntouch M"
        // expects "one touch M\n".
        for (char c : command.substr(5) + " ") {
            if (c == ' ' || c == '\n') {
                if (!word.empty()) words += (words.empty() ? "" : " ") + word;
                word.clear();
            } else {
                word += c;
            }
        }
        EXPECT_EQ(output, words + "\n");
    }
}

// The result is a wait status for the command, so WIFEXITED and WEXITSTATUS apply. Blanks around
// "false" do not matter. A program that cannot be run exits with 127. An empty or all-blank
// command gives -1.
TEST(CgicSaferSystem, StatusIsTheChildsWaitStatus) {
    int status = cgiSaferSystem("true");
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    status = cgiSaferSystem("  false  ");
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    status = cgiSaferSystem("/nonexistent/program arg");
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 127);
    EXPECT_EQ(cgiSaferSystem(""), -1);
    EXPECT_EQ(cgiSaferSystem(" \t "), -1);
}

// --- saved requests -----------------------------------------------------------

// Saved - a saved request built by hand: texts as int32 length + bytes.
struct Saved {
    std::string bytes;
    // Writes the low byte first (little-endian). 41 becomes 29 00 00 00 in hex, and -1 becomes FF
    // FF FF FF, because the cast to uint32_t keeps the bit pattern.
    Saved& int32(int32_t v) {
        auto u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) bytes += static_cast<char>((u >> (8 * i)) & 0xFF);
        return *this;
    }
    Saved& text(const std::string& s) {
        // The length counts bytes, so texts with high bytes or embedded characters are framed
        // exactly.
        int32(static_cast<int32_t>(s.size()));
        bytes += s;
        return *this;
    }
};

// The variables of one request, in saved order, and its saved form.
const char* const kOrder[18] = {"SERVER_SOFTWARE", "SERVER_NAME",    "GATEWAY_INTERFACE", "SERVER_PROTOCOL",
                                "SERVER_PORT",     "REQUEST_METHOD", "PATH_INFO",         "PATH_TRANSLATED",
                                "SCRIPT_NAME",     "QUERY_STRING",   "REMOTE_HOST",       "REMOTE_ADDR",
                                "AUTH_TYPE",       "REMOTE_USER",    "REMOTE_IDENT",      "CONTENT_TYPE",
                                "HTTP_ACCEPT",     "HTTP_USER_AGENT"};
// Only these five variables are set. Every other name in kOrder is saved as an empty text.
const std::map<std::string, std::string> kEnv = {
    {"SERVER_NAME", "shop.example.pl"},        {"REQUEST_METHOD", "POST"},
    {"SCRIPT_NAME", "/cgi-bin/shop/vesk.exe"}, {"CONTENT_TYPE", "application/x-www-form-urlencoded"},
    {"HTTP_USER_AGENT", "Mozilla/4.0"},
};
// The high bytes and the entry with an empty name and empty value check that the format carries
// any bytes, including zero-length texts.
const Fields kFields = {{"fklient", "12"},
                        {"fname",
                         "Jan \xA3\xF3"
                         "d\xBC"},
                        {"", ""}};

// Layout: the 18 variable texts in kOrder order, then the content length as int32, then name and
// value texts in pairs until end of file.
std::string savedRequest() {
    Saved s;
    for (const char* name : kOrder) {
        auto it = kEnv.find(name);
        s.text(it == kEnv.end() ? "" : it->second);
    }
    s.int32(41);
    for (const auto& [name, value] : kFields) s.text(name).text(value);
    return s.bytes;
}

// Sets up intake state the way a live request would. Variables come from kEnv, and names it lacks
// give nullptr. The content length matches the value savedRequest writes, and the entries are
// appended in kFields order. Freeing first clears entries left by earlier calls.
void loadRequest() {
    cgiFreeResources();
    cgiLoadVariables([](const char* name) -> const char* {
        auto it = kEnv.find(name);
        return it == kEnv.end() ? nullptr : it->second.c_str();
    });
    cgiContentLength = 41;
    for (const auto& [name, value] : kFields) cgiAppendEntry(name, value);
}

// Walks the entry list from cgiFormEntryFirst, keeping list order.
Fields entries() {
    Fields out;
    for (const cgiFormEntryStruct* e = cgiFormEntryFirst; e != nullptr; e = e->next)
        out.emplace_back(e->name, e->value);
    return out;
}

// 2 means success. The file must equal the hand-built bytes exactly.
TEST_F(TempDir, WrittenRequestHasTheDocumentedBytes) {
    loadRequest();
    EXPECT_EQ(cgiWriteEnvironment(path("req").c_str()), 2);
    EXPECT_EQ(slurp(path("req")), savedRequest());
}

// Both a missing parent directory and a path that is itself a directory give 0.
TEST_F(TempDir, WriteToAnUncreatableFileFails) {
    loadRequest();
    EXPECT_EQ(cgiWriteEnvironment(path("no/such/dir/req").c_str()), 0);
    EXPECT_EQ(cgiWriteEnvironment(dir.c_str()), 0);
}

// The "old" entry added before the read must not survive. After the read, the entries equal
// kFields exactly, so a restore replaces the list rather than appending to it.
TEST_F(TempDir, RestoredRequestFillsGlobalsAndEntries) {
    put(path("req"), savedRequest());
    cgiLoadVariables(nullptr);
    cgiAppendEntry("old", "entry");
    ASSERT_EQ(cgiReadEnvironment(path("req").c_str()), 2);
    EXPECT_TRUE(cgiRestored);
    for (const cgiVariable& v : cgiVariables) {
        auto it = kEnv.find(v.name);
        EXPECT_STREQ(*v.global, it == kEnv.end() ? "" : it->second.c_str()) << v.name;
    }
    EXPECT_EQ(cgiContentLength, 41);
    EXPECT_EQ(entries(), kFields);
    // The value is 8 bytes plus its terminator, well inside 32.
    char name[32];
    EXPECT_EQ(cgiFormString("fname", name, sizeof name), cgiFormSuccess);
    EXPECT_STREQ(name,
                 "Jan \xA3\xF3"
                 "d\xBC");

    // Freeing a restored request frees its texts too: the globals become "".
    cgiFreeResources();
    EXPECT_FALSE(cgiRestored);
    EXPECT_EQ(cgiFormEntryFirst, nullptr);
    EXPECT_STREQ(cgiRequestMethod, "");
    EXPECT_STREQ(cgiScriptName, "");
}

// A round trip: written from live state, freed, read back, and equal.
TEST_F(TempDir, RestoreOfAWrittenRequestGivesItBack) {
    loadRequest();
    ASSERT_EQ(cgiWriteEnvironment(path("req").c_str()), 2);
    cgiFreeResources();
    cgiLoadVariables(nullptr);
    ASSERT_EQ(cgiReadEnvironment(path("req").c_str()), 2);
    EXPECT_STREQ(cgiUserAgent, "Mozilla/4.0");
    EXPECT_EQ(entries(), kFields);
}

// The entries part is built exactly as in savedRequest, so headerEnd is where the first entry name
// starts, right after the content length.
TEST_F(TempDir, DamagedSavedRequestRestoresNothing) {
    const std::string good = savedRequest();
    const size_t headerEnd = good.size() - Saved()
                                               .text("fklient")
                                               .text("12")
                                               .text("fname")
                                               .text(
                                                   "Jan \xA3\xF3"
                                                   "d\xBC")
                                               .text("")
                                               .text("")
                                               .bytes.size();
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"inside the first text", good.substr(0, 2)},
        {"inside the content length", good.substr(0, headerEnd - 2)},
        {"name without value", good.substr(0, headerEnd) + Saved().text("fklient").bytes},
        {"value cut short", good.substr(0, headerEnd) + Saved().text("a").int32(5).bytes + "ab"},
        {"stray bytes after an entry", good + "xy"},
        {"negative length", Saved().int32(-1).bytes},
        {"length past the end", Saved().int32(0x7FFFFFFF).bytes + "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The variables are reloaded with only REQUEST_METHOD set to "GET". A failed read must
        // leave that global as it was, clear the entries and leave cgiRestored false, so the
        // restore is all-or-nothing.
        loadRequest();
        cgiLoadVariables([](const char* name) -> const char* {
            return std::string(name) == "REQUEST_METHOD" ? "GET" : nullptr;
        });
        put(path("bad"), c.bytes);
        EXPECT_EQ(cgiReadEnvironment(path("bad").c_str()), 0);
        EXPECT_EQ(cgiFormEntryFirst, nullptr);
        EXPECT_FALSE(cgiRestored);
        EXPECT_STREQ(cgiRequestMethod, "GET");  // globals as they were
    }
    // The request without entries is complete.
    put(path("bare"), good.substr(0, headerEnd));
    EXPECT_EQ(cgiReadEnvironment(path("bare").c_str()), 2);
    EXPECT_EQ(cgiFormEntryFirst, nullptr);
    EXPECT_STREQ(cgiServerName, "shop.example.pl");
    EXPECT_EQ(cgiReadEnvironment(path("absent").c_str()), 0);
}

}  // namespace

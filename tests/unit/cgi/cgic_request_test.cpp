// cgic_request_test - whole requests run in-process through the form intake:
// environment and body in, entries and command word seen by the dispatcher,
// exit status and page bytes out.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cgi/cgic.h"

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// What the stand-in dispatcher saw.
struct Seen {
    bool called = false;
    int argc = 0;
    std::optional<std::string> command;
    Fields fields;
    std::map<std::string, std::string> globals;
    int contentLength = 0;
};
// A global, because the dispatcher is a plain function pointer and has nowhere else to report.
Seen seen;

// recordingDispatcher - notes the request and writes a one-line page.
int recordingDispatcher(int argc, char* command) {
    seen.called = true;
    seen.argc = argc;
    // A null command leaves the optional empty, so tests can tell "no command word" from an empty
    // one.
    if (command != nullptr) seen.command = command;
    for (const cgiFormEntryStruct* e = cgiFormEntryFirst; e != nullptr; e = e->next)
        seen.fields.emplace_back(e->name, e->value);
    for (const cgiVariable& v : cgiVariables) {
        // Every global must be non-null. "(null)" still records an entry, so the map size stays
        // checkable.
        EXPECT_NE(*v.global, nullptr) << v.name;
        seen.globals[v.name] = *v.global ? *v.global : "(null)";
    }
    seen.contentLength = cgiContentLength;
    // The header plus "page" makes the expected output "Content-type: text/html\n\npage".
    cgiHeaderContentType("text/html");
    std::fputs("page", cgiOut);
    return 0;
}

// Request - an environment and a body, run through cgiRunRequest.
struct Request {
    std::map<std::string, std::string> env;
    std::string body;
    std::vector<std::string> args = {"vesk.exe"};

    // CONTENT_LENGTH is set to the body's byte count, so the whole body is announced.
    static Request post(const std::string& body) {
        Request r;
        r.env = {{"REQUEST_METHOD", "POST"},
                 {"CONTENT_TYPE", "application/x-www-form-urlencoded"},
                 {"CONTENT_LENGTH", std::to_string(body.size())}};
        r.body = body;
        return r;
    }
    // No CONTENT_LENGTH is set; a GET takes its length from the query.
    static Request get(const std::string& query) {
        Request r;
        r.env = {{"REQUEST_METHOD", "GET"}, {"QUERY_STRING", query}};
        return r;
    }

    // run - the status; the page lands in output.
    int run(std::string* output, int (*dispatcher)(int, char*) = recordingDispatcher) {
        // Resets the previous run's record first, so a dispatcher that is never called leaves
        // called false.
        seen = Seen{};
        // An empty body reads from /dev/null, so cgiRunRequest always gets an open stream, at end
        // of file from the start.
        FILE* inFile =
            body.empty() ? std::fopen("/dev/null", "rb") : fmemopen(body.data(), body.size(), "rb");
        char* outBuf = nullptr;
        size_t outLen = 0;
        FILE* outFile = open_memstream(&outBuf, &outLen);
        std::vector<char*> argv;
        // The pointers point into args' strings, so args must not change until the run ends. The
        // trailing null follows the argv convention.
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        cgiRequestSource source;
        // Answers from env only. Unset names give nullptr, as getenv does.
        source.getenv = [this](const char* name) -> const char* {
            auto it = env.find(name);
            return it == env.end() ? nullptr : it->second.c_str();
        };
        source.in = inFile;
        source.out = outFile;
        int status = cgiRunRequest(static_cast<int>(args.size()), argv.data(), dispatcher, source);
        std::fclose(outFile);
        std::fclose(inFile);
        if (output != nullptr) output->assign(outBuf, outLen);
        std::free(outBuf);
        // Resets the globals to the standard streams, because the memory streams were just closed
        // and later tests must not use them.
        cgiIn = stdin;
        cgiOut = stdout;
        return status;
    }
};

// Fields are read only for POST in any letter case, with a content type equal to the form type
// ignoring case. A parameter, another type, another method or an unset method reads no fields. The
// dispatcher still runs and writes the page each time.
TEST(CgicRequest, MethodAndContentTypeDecideWhetherFieldsAreRead) {
    struct Case {
        const char* method;  // nullptr: unset
        const char* contentType;
        bool fieldsRead;
    } cases[] = {
        {"POST", "application/x-www-form-urlencoded", true},
        {"post", "Application/X-WWW-Form-Urlencoded", true},
        {"POST", "application/x-www-form-urlencoded; charset=ISO-8859-2", false},
        {"POST", "multipart/form-data; boundary=xyz", false},
        {"POST", "", false},
        {"HEAD", "application/x-www-form-urlencoded", false},
        {"PUT", "application/x-www-form-urlencoded", false},
        {nullptr, "application/x-www-form-urlencoded", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method ? c.method : "(unset)") + " / " + c.contentType);
        Request r = Request::post("fklient=12");
        r.env["CONTENT_TYPE"] = c.contentType;
        if (c.method)
            r.env["REQUEST_METHOD"] = c.method;
        else
            r.env.erase("REQUEST_METHOD");
        std::string page;
        EXPECT_EQ(r.run(&page), 0);
        EXPECT_TRUE(seen.called);
        EXPECT_EQ(page, "Content-type: text/html\n\npage");
        if (c.fieldsRead)
            EXPECT_EQ(seen.fields, (Fields{{"fklient", "12"}}));
        else
            EXPECT_TRUE(seen.fields.empty());
    }
}

// '&' separates pairs, '+' becomes a blank and %XX is decoded. "%66%6B=%2B+%26" gives name "fk"
// and value "+ &". A name runs up to '=', so "b&c=1" names "b&c". A last segment without '=' and
// empty segments give no entry, and %00 ends the value.
TEST(CgicRequest, BodyIsSplitIntoEntriesInRequestOrder) {
    struct Case {
        const char* body;
        Fields fields;
    } cases[] = {
        {"a=1&a=2&b", {{"a", "1"}, {"a", "2"}}},
        {"x=%41%4a+b%2", {{"x", "AJ b"}}},
        {"x=%G1", {{"x", "\x01"}}},
        {"x=%", {{"x", ""}}},
        {"x=ab%00cd&y=1", {{"x", "ab"}, {"y", "1"}}},
        {"%66%6B=%2B+%26", {{"fk", "+ &"}}},
        {"=v&k=&&", {{"", "v"}, {"k", ""}}},
        {"b&c=1", {{"b&c", "1"}}},
        {"k=v&", {{"k", "v"}}},
        {"k=a=b", {{"k", "a=b"}}},
        {"d12a7", {}},
        {"", {}},
        {"t=\xB3\xF3"
         "d\xBC",
         {{"t",
           "\xB3\xF3"
           "d\xBC"}}},  // ISO-8859-2 bytes pass unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        Request r = Request::post(c.body);
        EXPECT_EQ(r.run(nullptr), 0);
        EXPECT_EQ(seen.fields, c.fields);
    }
}

// firstOfA - the dispatcher reads "a" as a handler would.
std::string readA;
// Reads "a" through the form API into a 16-byte buffer and keeps it in readA.
int firstOfA(int, char*) {
    char buf[16];
    cgiFormString("a", buf, sizeof buf);
    readA = buf;
    return 0;
}

TEST(CgicRequest, RepeatedNameReadsItsFirstValue) {
    Request r = Request::post("a=1&a=2&b");
    EXPECT_EQ(r.run(nullptr, firstOfA), 0);
    EXPECT_EQ(readA, "1");
}

// Each malformed or oversized CONTENT_LENGTH, and a body shorter than announced, gives -1. The
// dispatcher is not called, not even a header is written, and the entries are freed. The page
// starts as "untouched" to show it is overwritten with the empty output.
TEST(CgicRequest, UnreadableFormDataEndsWithMinusOneAndNoOutput) {
    struct Case {
        const char* contentLength;
        std::string body;
    } cases[] = {
        {"10", "a=1"},                           // body shorter than announced
        {"-1", "a=1"},                           // negative
        {"abc", "a=1"},                          // not a number
        {"3x", "a=1"},                           // not a number either
        {"-", "a=1"},                            //
        {"1048577", std::string(1048577, 'a')},  // above the bound
        {"99999999999999999999", "a=1"},         // beyond any int
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contentLength);
        Request r = Request::post(c.body);
        r.env["CONTENT_LENGTH"] = c.contentLength;
        std::string page = "untouched";
        EXPECT_EQ(r.run(&page), -1);
        EXPECT_FALSE(seen.called);
        EXPECT_EQ(page, "");
        EXPECT_EQ(cgiFormEntryFirst, nullptr);
    }
}

// Only CONTENT_LENGTH bytes are read: "3" keeps "a=1" of "a=1&b=2". Zero, unset and empty read
// nothing but still return 0, unlike the malformed values. "+3" is taken as 3.
TEST(CgicRequest, ContentLengthBoundsTheBodyRead) {
    struct Case {
        const char* contentLength;  // nullptr: unset
        const char* body;
        Fields fields;
    } cases[] = {
        {"3", "a=1&b=2", {{"a", "1"}}},  // the rest of the stream is not read
        {"0", "a=1", {}},
        {nullptr, "a=1", {}},
        {"", "a=1", {}},
        {"+3", "a=1", {{"a", "1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contentLength ? c.contentLength : "(unset)");
        Request r = Request::post(c.body);
        if (c.contentLength)
            r.env["CONTENT_LENGTH"] = c.contentLength;
        else
            r.env.erase("CONTENT_LENGTH");
        EXPECT_EQ(r.run(nullptr), 0);
        EXPECT_EQ(seen.fields, c.fields);
    }
}

// The body is exactly cgiMaxContentLength bytes: "a=" plus max-2 letters, which come back as one
// value of max-2 bytes.
TEST(CgicRequest, LargestAllowedBodyIsRead) {
    std::string body = "a=" + std::string(cgiMaxContentLength - 2, 'x');
    Request r = Request::post(body);
    EXPECT_EQ(r.run(nullptr), 0);
    ASSERT_EQ(seen.fields.size(), 1u);
    EXPECT_EQ(seen.fields[0].second.size(), static_cast<size_t>(cgiMaxContentLength - 2));
}

// A query without '=' gives no fields and arrives as the argument after the program name, which
// the dispatcher gets as the command. The content length becomes the query's length, ignoring 77:
// "fgroup=5&x=%7E" gives 14.
TEST(CgicRequest, GetParsesTheQueryStringAndPassesTheCommandWord) {
    struct Case {
        const char* query;
        std::vector<std::string> args;
        Fields fields;
        std::optional<std::string> command;
    } cases[] = {
        {"2", {"vesk.exe", "2"}, {}, "2"},
        {"d12a7", {"vesk.exe", "d12a7"}, {}, "d12a7"},
        {"fgroup=5&x=%7E", {"vesk.exe"}, {{"fgroup", "5"}, {"x", "~"}}, std::nullopt},
        {"", {"vesk.exe"}, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        Request r = Request::get(c.query);
        r.args = c.args;
        r.env["CONTENT_LENGTH"] = "77";  // a GET takes the query's length instead
        EXPECT_EQ(r.run(nullptr), 0);
        EXPECT_EQ(seen.fields, c.fields);
        EXPECT_EQ(seen.argc, static_cast<int>(c.args.size()));
        EXPECT_EQ(seen.command, c.command);
        EXPECT_EQ(seen.contentLength, static_cast<int>(std::string(c.query).size()));
    }
}

// Each global is its variable's value, or "" when unset. Exactly 18 globals are reported, and
// cgiScriptName keeps its value after the run returns.
TEST(CgicRequest, GlobalsHoldTheVariablesOrEmptyTexts) {
    Request r = Request::get("");
    r.env["SERVER_NAME"] = "shop.example.pl";
    r.env["SCRIPT_NAME"] = "/cgi-bin/shop/vesk.exe";
    r.env["HTTP_USER_AGENT"] = "Mozilla/4.0";
    r.env["REMOTE_ADDR"] = "10.1.2.3";
    EXPECT_EQ(r.run(nullptr), 0);
    for (const auto& [name, value] : seen.globals) {
        auto it = r.env.find(name);
        EXPECT_EQ(value, it == r.env.end() ? "" : it->second) << name;
    }
    EXPECT_EQ(seen.globals.size(), 18u);
    EXPECT_STREQ(cgiScriptName, "/cgi-bin/shop/vesk.exe");
}

// fails - a dispatcher whose result must come back as the status.
int fails(int, char*) {
    std::fputs("x", cgiOut);
    return 3;
}

// The dispatcher's 3 comes back unchanged, and the entries are freed once it returns.
TEST(CgicRequest, DispatcherResultIsTheStatusAndEntriesAreFreedAfter) {
    Request r = Request::post("a=1");
    std::string page;
    EXPECT_EQ(r.run(&page, fails), 3);
    EXPECT_EQ(page, "x");
    EXPECT_EQ(cgiFormEntryFirst, nullptr);
}

// With no arguments, argc is 0 and there is no command word, even though the query "2" would
// otherwise supply one.
TEST(CgicRequest, NoArgumentsGiveNoCommandWord) {
    Request r = Request::get("2");
    r.args = {};
    EXPECT_EQ(r.run(nullptr), 0);
    EXPECT_EQ(seen.argc, 0);
    EXPECT_EQ(seen.command, std::nullopt);
}

}  // namespace

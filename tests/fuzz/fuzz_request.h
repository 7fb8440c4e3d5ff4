// fuzz_request.h - one shop request run in-process for the fuzz targets.
//
//   fuzzPageSink()        a page stream that keeps nothing and counts bytes
//   fuzzPageBytes()       how many bytes the sink has taken so far
//   fuzzRunRequest(env, body, argc, argv, dispatcher)
//                         the request through the form intake: env is the
//                         CGI environment (a missing name is unset), body
//                         the standard input, the page goes to the sink.
//                         Returns the request's status, or nullopt when the
//                         body stream could not be made (nothing ran).
//   fuzzPostShopPage(command, body)
//                         body posted urlencoded to the shop (cgiMain) with
//                         the command word; the request's status and the
//                         page bytes it wrote, or nullopt when nothing ran.
//   fuzzPostShop(command, body)
//                         the same, and aborts, as a finding, when the
//                         request ends with status 0 or 1 (a visit that got
//                         no client number) but wrote nothing, or with any
//                         other status than -1 (form unreadable, nothing
//                         written; or a refused club login "j" after its
//                         page).
//   fuzzRemoveBaskets(keep)
//                         removes every file in "temp/" but keep, so the
//                         baskets new visits make do not pile up.
#pragma once

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "cgi/cgic.h"

namespace fuzzrequest {

// bytes - the sink's running count.
inline size_t& bytes() {
    static size_t count = 0;
    return count;
}

// countBytes - the sink's write: counts and drops.
inline ssize_t countBytes(void*, const char*, size_t n) {
    bytes() += n;
    return static_cast<ssize_t>(n);
}

}  // namespace fuzzrequest

// fuzzPageSink - the one page stream of the process.
inline FILE* fuzzPageSink() {
    static FILE* page =
        fopencookie(nullptr, "w", cookie_io_functions_t{nullptr, fuzzrequest::countBytes, nullptr, nullptr});
    return page;
}

// fuzzPageBytes - the bytes written to the sink, buffered ones included.
inline size_t fuzzPageBytes() {
    std::fflush(fuzzPageSink());
    return fuzzrequest::bytes();
}

// fuzzRunRequest - env and body through cgiRunRequest to dispatcher.
inline std::optional<int> fuzzRunRequest(const std::map<std::string, std::string>& env, std::string& body,
                                         int argc, char** argv, int (*dispatcher)(int argc, char* command)) {
    FILE* bodyFile = body.empty() ? std::fopen("/dev/null", "rb") : fmemopen(body.data(), body.size(), "rb");
    if (bodyFile == nullptr) return std::nullopt;
    cgiRequestSource source;
    source.getenv = [&env](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    };
    source.in = bodyFile;
    source.out = fuzzPageSink();
    int status = cgiRunRequest(argc, argv, dispatcher, source);
    std::fclose(bodyFile);
    return status;
}

// FuzzOutcome - how a request ended: its status and the page bytes written.
struct FuzzOutcome {
    int status;
    size_t written;
};

// fuzzPostShopPage - one POST through the whole shop, its outcome returned.
inline std::optional<FuzzOutcome> fuzzPostShopPage(char* command, std::string& body) {
    const std::map<std::string, std::string> env = {
        {"REQUEST_METHOD", "POST"},
        {"CONTENT_TYPE", "application/x-www-form-urlencoded"},
        {"CONTENT_LENGTH", std::to_string(body.size())},
    };
    char program[] = "vesk.exe";
    char* argv[] = {program, command, nullptr};
    const size_t before = fuzzPageBytes();
    const std::optional<int> status = fuzzRunRequest(env, body, 2, argv, cgiMain);
    if (!status) return std::nullopt;
    return FuzzOutcome{*status, fuzzPageBytes() - before};
}

// fuzzPostShop - one POST through the whole shop, its outcome checked.
inline void fuzzPostShop(char* command, std::string& body) {
    const std::optional<FuzzOutcome> r = fuzzPostShopPage(command, body);
    if (!r) return;
    const bool paged = r->status == 0 || r->status == 1;
    // a refused club login ends with -1 after its page
    const bool refusedLogin = command[0] == 'j' && r->status == -1 && r->written > 0;
    if (refusedLogin) return;
    if (paged ? r->written == 0 : (r->status != -1 || r->written != 0)) std::abort();
}

// fuzzRemoveBaskets - every basket of the working directory's "temp/" but keep.
inline void fuzzRemoveBaskets(const std::string& keep) {
    DIR* d = opendir("temp");
    if (d == nullptr) std::abort();
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != ".." && name != keep) names.push_back("temp/" + name);
    }
    closedir(d);
    for (const std::string& n : names) std::remove(n.c_str());
}

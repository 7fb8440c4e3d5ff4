// form_intake_fuzz - whole requests through the form intake from fuzz bytes.
//
// The bytes choose the method, the content type and the CONTENT_LENGTH text
// (the body's true length, a number near it, or arbitrary text), then the
// query string; the rest is the POST body. The stand-in dispatcher reads
// the fields through every reader and checks that no result leaves its
// buffer and that a failed read wrote nothing.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cgi/cgic.h"
#include "tests/fuzz/fuzz_request.h"

namespace {

// check - stops the run on a broken promise.
void check(bool ok) {
    if (!ok) __builtin_trap();
}

// readEverything - every reader on the names the request carries.
int readEverything(int, char*) {
    static const char* const choices[] = {"", "a", "1", "x y"};
    std::vector<std::string> names = {"a", "", "fklient"};
    for (const cgiFormEntryStruct* e = cgiFormEntryFirst; e != nullptr && names.size() < 8; e = e->next)
        names.push_back(e->name);
    for (const std::string& name : names) {
        const char* n = name.c_str();
        for (int max : {1, 2, 5, 16}) {
            char buf[32];
            std::memset(buf, 0x5A, sizeof buf);
            int code = cgiFormString(n, buf, max);
            check(code >= 0 && code <= 7);
            check(std::strlen(buf) < static_cast<size_t>(max));
            check(buf[max] == 0x5A);
            std::memset(buf, 0x5A, sizeof buf);
            cgiFormStringNoNewlines(n, buf, max);
            check(std::strlen(buf) < static_cast<size_t>(max) && buf[max] == 0x5A);
        }
        int need = 0;
        cgiFormStringSpaceNeeded(n, &need);
        std::string whole(static_cast<size_t>(need), '\0');
        cgiFormString(n, whole.data(), 0);
        check(std::strlen(whole.c_str()) < static_cast<size_t>(need));
        int i = 0;
        cgiFormInteger(n, &i, 0);
        cgiFormIntegerBounded(n, &i, -5, 5, 0);
        check(i >= -5 && i <= 5);
        double d = 0;
        cgiFormDouble(n, &d, 0);
        cgiFormDoubleBounded(n, &d, -1.0, 1.0, 0);
        check(d >= -1.0 && d <= 1.0);
        int index = 0, flags[4], invalid = 0;
        cgiFormSelectSingle(n, choices, 4, &index, -1);
        check(index >= -1 && index < 4);
        cgiFormSelectMultiple(n, choices, 4, flags, &invalid);
        cgiFormCheckboxSingle(n);
        char** all = nullptr;
        cgiFormStringMultiple(n, &all);
        cgiStringArrayFree(all);
        for (cgiFormEntryStruct* e = cgiFormEntryFindFirst(n); e != nullptr; e = cgiFormEntryFindNext())
            check(e->name == name);
    }
    cgiHeaderContentType("text/html");
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    static const char* const methods[] = {"POST", "GET", "post", "Get", "HEAD", ""};
    static const char* const types[] = {
        "application/x-www-form-urlencoded", "APPLICATION/X-WWW-FORM-URLENCODED",
        "application/x-www-form-urlencoded; charset=UTF-8", "multipart/form-data", ""};
    std::map<std::string, std::string> env;
    env["REQUEST_METHOD"] = methods[in.ConsumeIntegralInRange<size_t>(0, 5)];
    env["CONTENT_TYPE"] = types[in.ConsumeIntegralInRange<size_t>(0, 4)];
    int lengthMode = in.ConsumeIntegralInRange<int>(0, 3);
    int lengthDelta = in.ConsumeIntegralInRange<int>(-3, 3);
    std::string lengthText = in.ConsumeRandomLengthString(24);
    env["QUERY_STRING"] = in.ConsumeRandomLengthString(512);
    std::string body = in.ConsumeRemainingBytesAsString();
    switch (lengthMode) {
        case 0:
            env["CONTENT_LENGTH"] = std::to_string(body.size());
            break;
        case 1:
            env["CONTENT_LENGTH"] = std::to_string(static_cast<long>(body.size()) + lengthDelta);
            break;
        case 2:
            env["CONTENT_LENGTH"] = lengthText;
            break;
        default:
            break;  // unset
    }

    char program[] = "vesk.exe";
    char command[] = "2";
    char* argv[] = {program, command, nullptr};
    size_t before = fuzzPageBytes();
    std::optional<int> status = fuzzRunRequest(env, body, 2, argv, readEverything);
    if (!status) return 0;
    if (*status == -1)
        check(fuzzPageBytes() == before);  // a failed read writes nothing
    else
        check(*status == 0);
    return 0;
}

// cgic_memory_test - the form intake when memory runs out.
//
// This program replaces the allocation functions so that one chosen
// allocation fails (a throwing new throws, a nothrow new gives null). Each
// test fails the first, then the second, ... allocation of one operation
// until the operation gets through, and checks every failure on the way:
// the documented code, nothing half made, nothing leaked (the sanitizer
// build reports leaks at exit).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "cgi/cgic.h"
#include "tests/support/scratch_dir.h"

namespace {

// Allocations left before the one that fails; -1: none fails.
long failAfter = -1;

// allocate - malloc, unless this is the allocation chosen to fail.
void* allocate(std::size_t n) {
    if (failAfter >= 0 && failAfter-- == 0) return nullptr;
    return std::malloc(n == 0 ? 1 : n);
}

// arm - the k-th allocation from now on fails (0: the next one).
void arm(long k) { failAfter = k; }
// disarm - every allocation succeeds again.
void disarm() { failAfter = -1; }

// allocateOrThrow - the throwing forms.
void* allocateOrThrow(std::size_t n) {
    void* p = allocate(n);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

}  // namespace

void* operator new(std::size_t n) { return allocateOrThrow(n); }
void* operator new[](std::size_t n) { return allocateOrThrow(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

// Tries - each allocation of an operation failed in turn.
class Tries : public ::testing::Test {
  protected:
    void TearDown() override {
        failAfter = -1;
        cgiFreeResources();
        cgiLoadVariables(nullptr);
    }
    static constexpr long kEnough = 10000;  // more allocations than any operation here makes

    // eachFailure - op with its first, second, ... allocation failing until it
    // returns done; each other result goes to failed. The number of failures.
    template <typename Op, typename Failed>
    static long eachFailure(int done, Op op, Failed failed) {
        for (long k = 0; k < kEnough; ++k) {
            SCOPED_TRACE(k);
            arm(k);
            int result = op();
            disarm();
            if (result == done) return k;
            failed(result);
        }
        ADD_FAILURE() << "the operation never got through";
        return kEnough;
    }
};

TEST_F(Tries, StringMultipleGivesCodeSevenAndNoArray) {
    cgiAppendEntry("v", "first value, longer than a short text");
    cgiAppendEntry("w", "x");
    cgiAppendEntry("v", "second");
    cgiAppendEntry("v", "third value, also longer than a short text");
    char** values = nullptr;
    long failures = eachFailure(
        cgiFormSuccess,
        [&values] {
            values = reinterpret_cast<char**>(&values);  // must be overwritten
            return cgiFormStringMultiple("v", &values);
        },
        [&values](int code) {
            EXPECT_EQ(code, cgiFormMemory);
            EXPECT_EQ(values, nullptr);
        });
    ASSERT_NE(values, nullptr);
    EXPECT_STREQ(values[2], "third value, also longer than a short text");
    EXPECT_EQ(values[3], nullptr);
    cgiStringArrayFree(values);
    EXPECT_EQ(failures, 4);  // the array and each of the three copies
}

// The request of the next test, and whether its dispatcher ran.
std::string body = "name=a+value+longer+than+a+short+text&fklient=12&x=%41%42%43";
const char* lookup(const char* name) {
    static const std::string length = std::to_string(body.size());
    if (std::string(name) == "REQUEST_METHOD") return "POST";
    if (std::string(name) == "CONTENT_TYPE") return "application/x-www-form-urlencoded";
    if (std::string(name) == "CONTENT_LENGTH") return length.c_str();
    if (std::string(name) == "HTTP_USER_AGENT") return "an agent text longer than a short text";
    return nullptr;
}
bool dispatched = false;
int dispatcher(int, char*) {
    disarm();
    dispatched = true;
    std::fputs("page", cgiOut);
    return 0;
}

TEST_F(Tries, UnreadableRequestEndsWithMinusOneAndNoOutput) {
    long failures = 0;
    for (long k = 0; k < kEnough; ++k) {
        SCOPED_TRACE(k);
        FILE* in = fmemopen(body.data(), body.size(), "rb");
        char* page = nullptr;
        size_t pageLength = 0;
        FILE* out = open_memstream(&page, &pageLength);
        cgiRequestSource source;
        source.getenv = lookup;
        source.in = in;
        source.out = out;
        char program[] = "vesk.exe";
        char* argv[] = {program, nullptr};
        dispatched = false;
        arm(k);
        int status = cgiRunRequest(1, argv, dispatcher, source);
        disarm();
        std::fclose(out);
        std::fclose(in);
        std::string written(page, pageLength);
        std::free(page);
        cgiIn = stdin;
        cgiOut = stdout;
        if (dispatched) {
            EXPECT_EQ(status, 0);
            EXPECT_EQ(written, "page");
            break;
        }
        EXPECT_EQ(status, -1);
        EXPECT_EQ(written, "");
        EXPECT_EQ(cgiFormEntryFirst, nullptr);
        ++failures;
    }
    EXPECT_GT(failures, 3);  // texts, the body and the entries were all tried
}

TEST_F(Tries, SavedRequestIsWrittenWholeOrNotAtAll) {
    namespace fs = std::filesystem;
    ScratchDir dir;
    const fs::path file = dir.dir() / "saved.req";
    cgiAppendEntry("name", "a value longer than a short text");
    cgiAppendEntry("fklient", "12");
    long failures = eachFailure(
        2, [&file] { return cgiWriteEnvironment(file.c_str()); },
        [&file](int result) {
            EXPECT_EQ(result, 0);
            EXPECT_FALSE(fs::exists(file));
        });
    EXPECT_GT(failures, 0);
    ASSERT_TRUE(fs::exists(file));

    // Restoring it: code 1 and no entries until it gets through.
    failures = eachFailure(
        2, [&file] { return cgiReadEnvironment(file.c_str()); },
        [](int result) {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(cgiFormEntryFirst, nullptr);
        });
    EXPECT_GT(failures, 0);
    char value[64];
    EXPECT_EQ(cgiFormString("name", value, sizeof value), cgiFormSuccess);
    EXPECT_STREQ(value, "a value longer than a short text");
}

}  // namespace

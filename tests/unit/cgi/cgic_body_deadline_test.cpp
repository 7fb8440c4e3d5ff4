// cgic_body_deadline_test - a posted body read from a real pipe, as the web
// server hands it over: a body that never completes, or that trickles in for
// longer than the deadline, ends the request with -1 and no output at the
// deadline; a body that arrives in pieces within it is read whole.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cgi/cgic.h"

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;
using Millis = std::chrono::milliseconds;

Fields seenFields;
bool dispatched = false;

// pageDispatcher - notes the fields and writes a one-line page.
int pageDispatcher(int, char*) {
    dispatched = true;
    for (const cgiFormEntryStruct* e = cgiFormEntryFirst; e != nullptr; e = e->next)
        seenFields.emplace_back(e->name, e->value);
    cgiHeaderContentType("text/html");
    std::fputs("page", cgiOut);
    return 0;
}

// PipedPost - a POST whose body stream is the read end of a pipe; the test
// writes the body through the other end, and the body ends only when the
// writer closes it.
class PipedPost {
  public:
    explicit PipedPost(size_t announced) : announced_(announced) {
        int fds[2];
        if (pipe(fds) == 0) {
            in_ = fdopen(fds[0], "rb");
            writeEnd_ = fds[1];
        }
    }
    ~PipedPost() {
        stopWriter();
        closeWriter();
        if (in_ != nullptr) std::fclose(in_);
    }
    PipedPost(const PipedPost&) = delete;
    PipedPost& operator=(const PipedPost&) = delete;

    bool ready() const { return in_ != nullptr && writeEnd_ >= 0; }

    // send - bytes into the pipe now.
    void send(const std::string& bytes) {
        ASSERT_EQ(write(writeEnd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // closeWriter - ends the body where it stands.
    void closeWriter() {
        if (writeEnd_ >= 0) close(writeEnd_);
        writeEnd_ = -1;
    }
    // trickle - from another thread, one piece every gap, until the pieces run
    // out or the test stops it; the write end stays open.
    void trickle(std::vector<std::string> pieces, Millis gap) {
        writer_ = std::thread([this, pieces = std::move(pieces), gap] {
            for (const std::string& piece : pieces) {
                for (Millis waited{0}; waited < gap && !stop_; waited += Millis(5))
                    std::this_thread::sleep_for(Millis(5));
                if (stop_) return;
                if (write(writeEnd_, piece.data(), piece.size()) < 0) return;
            }
        });
    }
    void stopWriter() {
        stop_ = true;
        if (writer_.joinable()) writer_.join();
    }

    // run - the request with the given deadline: status, page, time taken.
    int run(int deadlineMillis, std::string* page, Millis* took) {
        seenFields.clear();
        dispatched = false;
        std::map<std::string, std::string> env = {{"REQUEST_METHOD", "POST"},
                                                  {"CONTENT_TYPE", "application/x-www-form-urlencoded"},
                                                  {"CONTENT_LENGTH", std::to_string(announced_)}};
        char* outBuf = nullptr;
        size_t outLen = 0;
        FILE* out = open_memstream(&outBuf, &outLen);
        cgiRequestSource source;
        source.getenv = [&env](const char* name) -> const char* {
            auto it = env.find(name);
            return it == env.end() ? nullptr : it->second.c_str();
        };
        source.in = in_;
        source.out = out;
        source.bodyDeadlineMillis = deadlineMillis;
        char program[] = "vesk.exe";
        char* argv[] = {program, nullptr};
        auto start = std::chrono::steady_clock::now();
        int status = cgiRunRequest(1, argv, pageDispatcher, source);
        *took = std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now() - start);
        std::fclose(out);
        page->assign(outBuf, outLen);
        std::free(outBuf);
        cgiIn = stdin;
        cgiOut = stdout;
        return status;
    }

  private:
    size_t announced_;
    FILE* in_ = nullptr;
    int writeEnd_ = -1;
    std::thread writer_;
    std::atomic<bool> stop_{false};
};

// Bounds are ratios of the deadline under test, never seconds of their own:
// a loaded or sanitized machine makes a request late by some multiple of
// its own work, which is tiny beside a deadline, while a read that ignores
// the deadline waits as long as the writer keeps its end open (here: until
// the test ends it), far past any multiple.
constexpr int kLateRatio = 100;

TEST(CgicBodyDeadline, BodyThatNeverCompletesEndsAtTheDeadlineWithNoOutput) {
    PipedPost post(10);
    ASSERT_TRUE(post.ready());
    post.send("fklient=1");  // one byte short; the writer stays open
    std::string page;
    Millis took{};
    EXPECT_EQ(post.run(300, &page, &took), -1);
    EXPECT_EQ(page, "");
    EXPECT_FALSE(dispatched);
    EXPECT_GE(took, Millis(300));
    EXPECT_LT(took, Millis(300) * kLateRatio);
}

TEST(CgicBodyDeadline, DeadlineBoundsTheWholeReadNotEachByte) {
    // One byte every 100 ms keeps every single wait short, but the 60 bytes
    // would take six seconds: the read ends at the deadline all the same.
    PipedPost post(60);
    ASSERT_TRUE(post.ready());
    post.trickle(std::vector<std::string>(60, "x"), Millis(100));
    std::string page;
    Millis took{};
    EXPECT_EQ(post.run(400, &page, &took), -1);
    EXPECT_EQ(page, "");
    EXPECT_FALSE(dispatched);
    EXPECT_GE(took, Millis(400));
    EXPECT_LT(took, Millis(400) * kLateRatio);
}

TEST(CgicBodyDeadline, BodyArrivingInPiecesWithinTheDeadlineIsReadWhole) {
    const std::string body = "fklient=12&fbutton=OK";
    PipedPost post(body.size());
    ASSERT_TRUE(post.ready());
    post.send(body.substr(0, 5));
    post.trickle({body.substr(5, 7), body.substr(12)}, Millis(50));
    std::string page;
    Millis took{};
    EXPECT_EQ(post.run(10000, &page, &took), 0);
    EXPECT_EQ(page, "Content-type: text/html\n\npage");
    EXPECT_EQ(seenFields, (Fields{{"fklient", "12"}, {"fbutton", "OK"}}));
}

TEST(CgicBodyDeadline, BodyEndingEarlyFailsAtOnce) {
    PipedPost post(10);
    ASSERT_TRUE(post.ready());
    post.send("a=1");
    post.closeWriter();
    std::string page;
    Millis took{};
    // at once: long before a deadline that a waiting read would have to reach
    EXPECT_EQ(post.run(60000, &page, &took), -1);
    EXPECT_EQ(page, "");
    EXPECT_FALSE(dispatched);
    EXPECT_LT(took, Millis(60000) / 2);
}

TEST(CgicBodyDeadline, ProgramsWaitTheFullDeadline) {
    // The shop program reads its body through the process source; only tests
    // shorten the wait. A customer's form never comes near it.
    EXPECT_EQ(cgiProcessSource().bodyDeadlineMillis, cgiBodyDeadlineMillis);
    EXPECT_EQ(cgiRequestSource{}.bodyDeadlineMillis, cgiBodyDeadlineMillis);
    EXPECT_GE(cgiBodyDeadlineMillis, 10000);
}

}  // namespace

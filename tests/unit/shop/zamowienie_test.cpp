// Basket file, client counter and monthly order log, checked against bytes
// written and read back independently of the code (literal byte strings).
#include "shop/zamowienie.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/clock.h"
#include "shop/klient.h"
#include "shop/log.h"
#include "tests/support/scratch_test.h"

namespace {

// utc - seconds since 1970 of a UTC date and time.
long utc(int y, int mon, int d, int h, int min) {
    // Every field left at zero means no seconds; timegm reads the fields as UTC whatever TZ says,
    // so utc(2000, 1, 1, 0, 0) gives 946684800.
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mon - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = min;
    return static_cast<long>(timegm(&t));
}

// Reads the whole file as bytes, so zero bytes and torn lines compare exactly.
std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Truncates first, so the file holds exactly bytes and nothing from a previous case.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << bytes;
}

// openFiles - the number of file descriptors this process holds.
size_t openFiles() {
    // The count also takes in ".", ".." and the DIR stream's own descriptor; tests only compare
    // two counts taken the same way, so that constant share cancels out.
    size_t n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d) != nullptr) ++n;
        closedir(d);
    }
    return n;
}

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// le - an int32 as its 4 little-endian bytes.
std::string le(int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    std::string s;
    for (int i = 0; i < 4; ++i) s += static_cast<char>((u >> (8 * i)) & 0xFF);
    return s;
}

// One 16-byte basket line: goods, quantity, then the two values that z.linia's third and fourth
// fields carry, each as four little-endian bytes.
std::string line(int32_t goods, int32_t qty, int32_t pay, int32_t tr) {
    return le(goods) + le(qty) + le(pay) + le(tr);
}

// Newline, 50 dashes, newline: 52 bytes that close every log entry.
const std::string kSeparator = "\n" + std::string(50, '-') + "\n";

// Each test runs in a fresh working directory with "temp/" and "baza/".
class ShopFiles : public ScratchTest {
  protected:
    // TZ=UTC makes local time equal the UTC times utc() builds, which the log names and date lines
    // depend on; temp/ holds baskets and baza/ the client counter.
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        mkdir((dir / "temp").c_str(), 0755);
        mkdir((dir / "baza").c_str(), 0755);
    }
    WorkDir cwd_{dir.string()};
};

// Only decimal digits with no leading zero and a value from 1 to 2147483647 pass, so no sign,
// space, slash or dot can reach a basket's file name; klientZTekstu gives 0 for a text beyond that
// range.
TEST(ClientText, OnlyPlainNumbersNameBaskets) {
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {"1", true},          {"12", true},          {"1234567890", true},
        {"2147483647", true}, {"2147483648", false}, {"12345678901", false},
        {"0", false},         {"00", false},         {"012", false},
        {"", false},          {"-1", false},         {"+1", false},
        {"12a", false},       {"../x", false},       {"1/2", false},
        {" 1", false},        {"1 ", false},         {"99999999999999999999", false},
    };
    for (const Case& c : cases) EXPECT_EQ(poprawnyKlient(c.text), c.ok) << c.text;
    EXPECT_FALSE(poprawnyKlient(nullptr));
    EXPECT_EQ(klientZTekstu("2147483647"), 2147483647);
    EXPECT_EQ(klientZTekstu("90"), 90);
    EXPECT_EQ(klientZTekstu("4294967297"), 0);
}

// The basket file is opened only if it already exists, so every call fails with -1 and zapisDoTemp
// leaves no file behind.
TEST_F(ShopFiles, AMissingBasketIsNeverCreatedByOpeningIt) {
    {
        ZAMOWIENIE z("1234");
        EXPECT_FALSE(z.otwarty());
        headerKlub h;
        EXPECT_EQ(z.readHeader(&h), -1);
        EXPECT_EQ(z.ileElem(), -1);
        EXPECT_EQ(z.writeTowar(&z.linia), -1);
    }
    KLIENT k;
    EXPECT_EQ(k.zapisDoTemp("1234", 1, 1, 0, 0), -1);
    EXPECT_FALSE(exists("temp/1234.tmp"));
}

// An empty file opens, but readHeader fails until 4 header bytes exist; after writeHeader the file
// holds exactly those 4 bytes and ileElem is still 0.
TEST_F(ShopFiles, AnEmptyBasketTakesItsHeader) {
    writeFile("temp/1234.tmp", "");
    {
        ZAMOWIENIE z("1234");
        EXPECT_TRUE(z.otwarty());
        headerKlub h;
        EXPECT_EQ(z.readHeader(&h), -1);  // no header yet
        EXPECT_EQ(z.ileElem(), 0);
        z.naglowek = -9;
        EXPECT_EQ(z.writeHeader(&z.naglowek), 1);
        EXPECT_EQ(z.ileElem(), 0);
    }
    EXPECT_EQ(readFile("temp/1234.tmp"), std::string("\xF7\xFF\xFF\xFF", 4));
    ZAMOWIENIE z("1234");
    headerKlub h = 0;
    EXPECT_EQ(z.readHeader(&h), 1);
    EXPECT_EQ(h, -9);
}

// Lines go after the 4-byte header, 16 bytes each; readTowar counts from 0, and an index past the
// last line or below 0 gives -1.
TEST_F(ShopFiles, LinesAreSixteenBytesAppendedAfterTheHeader) {
    writeFile("temp/7.tmp", le(-9));
    {
        ZAMOWIENIE z("7");
        z.linia = {12, 3, 1, 4};
        EXPECT_EQ(z.writeTowar(&z.linia), 1);
        z.linia = {-5, 2, 0, 0};
        EXPECT_EQ(z.writeTowar(&z.linia), 1);
        EXPECT_EQ(z.ileElem(), 2);
        EXPECT_EQ(z.readTowar(&z.linia, 0), 1);
        EXPECT_EQ(z.linia.towar, 12);
        EXPECT_EQ(z.linia.transport, 4);
        EXPECT_EQ(z.readTowar(&z.linia, 2), -1);
        EXPECT_EQ(z.readTowar(&z.linia, -1), -1);
    }
    EXPECT_EQ(readFile("temp/7.tmp"), le(-9) + line(12, 3, 1, 4) + line(-5, 2, 0, 0));
}

// The line count is (size - 4) / 16 rounded down, 0 below 4 bytes: 35 bytes give 31 / 16 = 1 line,
// 36 give 2, 19 give 0.
TEST_F(ShopFiles, LineCountTruncatesPartialLines) {
    struct Case {
        size_t size;
        int lines;
    } cases[] = {{0, 0}, {3, 0}, {4, 0}, {19, 0}, {20, 1}, {35, 1}, {36, 2}};
    for (const Case& c : cases) {
        writeFile("temp/5.tmp", std::string(c.size, '\x01'));
        ZAMOWIENIE z("5");
        EXPECT_EQ(z.ileElem(), c.lines) << c.size;
    }
}

// The three torn bytes are dropped: the new line lands at 4 + 16 × 1 = 20, the slot that one whole
// line implies, not after the torn bytes.
TEST_F(ShopFiles, AppendAfterATornLineKeepsLinesOnTheirSlots) {
    writeFile("temp/5.tmp", le(-9) + line(1, 1, 0, 0) + "\x09\x09\x09");
    {
        ZAMOWIENIE z("5");
        z.linia = {2, 2, 0, 0};
        EXPECT_EQ(z.writeTowar(&z.linia), 1);
    }
    EXPECT_EQ(readFile("temp/5.tmp"), le(-9) + line(1, 1, 0, 0) + line(2, 2, 0, 0));
}

// An empty file or a 2-byte header gives -1 and leaves the file byte for byte as found; a whole
// header lets the line through.
TEST_F(ShopFiles, NoLineIsAppendedToABasketWithoutHeader) {
    KLIENT k;
    for (const std::string& start : {std::string(), std::string("\xF7\xFF", 2)}) {
        writeFile("temp/8.tmp", start);
        EXPECT_EQ(k.zapisDoTemp("8", 1, 1, 0, 0), -1);
        EXPECT_EQ(readFile("temp/8.tmp"), start);
    }
    writeFile("temp/8.tmp", le(-9));
    EXPECT_EQ(k.zapisDoTemp("8", 4, 2, 1, 3), 1);
    EXPECT_EQ(readFile("temp/8.tmp"), le(-9) + line(4, 2, 1, 3));
}

// rezygnujTowar(1, n) works on the second line: an n below the quantity subtracts it (3 - 2 = 1),
// n = 0 changes nothing, and an n at or above the quantity, or a negative one, marks the goods
// -666 and keeps the quantity; index 2 lies past both lines and gives -1.
TEST_F(ShopFiles, CancellingPieces) {
    struct Case {
        int32_t goods, qty;
        int n;
        int32_t goodsAfter, qtyAfter;
    } cases[] = {
        {6, 3, 0, 6, 3},    {6, 3, 2, 6, 1},     {6, 3, 3, -666, 3},
        {6, 3, 5, -666, 3}, {6, 3, -1, -666, 3}, {-666, 3, 0, -666, 3},
    };
    for (const Case& c : cases) {
        writeFile("temp/3.tmp", le(-9) + line(1, 1, 0, 0) + line(c.goods, c.qty, 2, 1));
        {
            ZAMOWIENIE z("3");
            EXPECT_EQ(z.rezygnujTowar(1, c.n), 1);
            EXPECT_EQ(z.rezygnujTowar(2, c.n), -1);
        }
        EXPECT_EQ(readFile("temp/3.tmp"), le(-9) + line(1, 1, 0, 0) + line(c.goodsAfter, c.qtyAfter, 2, 1))
            << c.goods << " " << c.qty << " " << c.n;
    }
}

// The last check shows that no call re-creates the removed temp directory.
TEST_F(ShopFiles, ABasketThatIsNotOpenFailsEveryOperation) {
    // a client text that is no number opens nothing; a missing temp/ creates nothing
    for (const char* name : {"../baza/lclient", "x", "12345678901"}) {
        ZAMOWIENIE z(name);
        EXPECT_FALSE(z.otwarty());
    }
    ASSERT_EQ(rmdir("temp"), 0);
    ZAMOWIENIE z("9");
    EXPECT_FALSE(z.otwarty());
    headerKlub h = -9;
    EXPECT_EQ(z.readHeader(&h), -1);
    EXPECT_EQ(z.writeHeader(&h), -1);
    EXPECT_EQ(z.readTowar(&z.linia, 0), -1);
    EXPECT_EQ(z.writeTowar(&z.linia), -1);
    EXPECT_EQ(z.rezygnujTowar(0, 1), -1);
    EXPECT_EQ(z.ileElem(), -1);
    KLIENT k;
    EXPECT_EQ(k.zapisDoTemp("9", 1, 1, 0, 0), -1);
    EXPECT_FALSE(exists("temp"));
    EXPECT_FALSE(exists("x.tmp"));
}

TEST_F(ShopFiles, RemoveFileDeletesTheBasket) {
    writeFile("temp/4.tmp", le(-9));
    ZAMOWIENIE z("4");
    EXPECT_EQ(z.removeFile("4"), 0);
    EXPECT_FALSE(exists("temp/4.tmp"));
    EXPECT_EQ(z.removeFile("4"), -1);
}

// The new number is written over the old from the first byte: "99\n" becomes "100" because the
// third digit covers the newline, and "junk" reads as 0, so "1" covers the "j".
TEST_F(ShopFiles, CounterIssuesTheNextNumberInPlace) {
    struct Case {
        std::string before;
        int issued;
        std::string after;
    } cases[] = {
        {"41", 42, "42"},
        {"", 1, "1"},
        {"41\n", 42, "42\n"},
        {"99\n", 100, "100"},
        {"7\nrest", 8, "8\nrest"},
        {"junk", 1, "1unk"},
        // a counter that cannot be raised starts again, keeping only its line end
        {"2147483647", 1, "1"},
        {"2147483647\n", 1, "1\n"},
        {"-7\r\n", 1, "1\r\n"},
        {"99999999999999999999", 1, "1"},
        {"2147483646", 2147483647, "2147483647"},
    };
    KLIENT k;
    for (const Case& c : cases) {
        writeFile("baza/lclient.dat", c.before);
        EXPECT_EQ(k.nrKlienta(), c.issued) << c.before;
        EXPECT_EQ(readFile("baza/lclient.dat"), c.after) << c.before;
    }
}

// No counter file means -1, and nrKlienta must not create one.
TEST_F(ShopFiles, MissingCounterGivesMinusOneAndCreatesNothing) {
    KLIENT k;
    EXPECT_EQ(k.nrKlienta(), -1);
    EXPECT_FALSE(exists("baza/lclient.dat"));
}

// Six processes take 40 numbers each from a counter at 100; all 240 must be distinct and run from
// 101 to 340, with "340\n" left in the file.
TEST_F(ShopFiles, ConcurrentProcessesNeverShareANumber) {
    writeFile("baza/lclient.dat", "100\n");
    const int kProcs = 6, kEach = 40;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::vector<pid_t> kids;
    for (int p = 0; p < kProcs; ++p) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            KLIENT k;
            for (int i = 0; i < kEach; ++i) {
                int n = k.nrKlienta();
                // Each int is one write smaller than the pipe's atomic size, so writes from the
                // children never interleave inside a number.
                if (write(fds[1], &n, sizeof n) != sizeof n) _exit(2);
            }
            _exit(0);
        }
        kids.push_back(pid);
    }
    // Closing the parent's write end lets read return 0 once every child has exited, which ends
    // the loop.
    close(fds[1]);
    std::multiset<int> got;
    int n;
    while (read(fds[0], &n, sizeof n) == sizeof n) got.insert(n);
    close(fds[0]);
    for (pid_t pid : kids) {
        int st = 0;
        waitpid(pid, &st, 0);
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    }
    ASSERT_EQ(got.size(), static_cast<size_t>(kProcs * kEach));
    std::set<int> distinct(got.begin(), got.end());
    EXPECT_EQ(distinct.size(), got.size());
    EXPECT_EQ(*distinct.begin(), 101);
    EXPECT_EQ(*distinct.rbegin(), 100 + kProcs * kEach);
    EXPECT_EQ(readFile("baza/lclient.dat"), std::to_string(100 + kProcs * kEach) + "\n");
}

// The name is the month, a dash and the years since 1900: July 2026 gives 7-126.dat and January
// 2000 gives 1-100.dat.
TEST_F(ShopFiles, LogNameIsMonthThenYearsSince1900) {
    struct Case {
        long when;
        const char* name;
    } cases[] = {
        {utc(1999, 12, 31, 23, 0), "12-99.dat"},
        {utc(2000, 1, 1, 0, 0), "1-100.dat"},
        {utc(2026, 7, 4, 12, 0), "7-126.dat"},
    };
    for (const Case& c : cases) {
        StandingClock clock(c.when);
        ScopedClock use(clock);
        char buf[64];
        EXPECT_STREQ(LOG::makename(buf), c.name);
        {
            LOG log("a+t");
            // The values are appended with no separator between them, and this plain LOG adds none
            // at the end.
            log << 5L << ' ' << 7 << ' ' << 'x' << " text";
        }
        EXPECT_EQ(readFile(c.name), "5 7 x text");
    }
}

// A directory in the log file's place makes opening fail with LogExcept.
TEST_F(ShopFiles, LogThatCannotBeOpenedThrows) {
    StandingClock clock(utc(2000, 1, 15, 10, 0));
    ScopedClock use(clock);
    mkdir("1-100.dat", 0755);  // a directory cannot be opened for appending
    try {
        LOG log("a+t");
        FAIL() << "no exception";
    } catch (const LOG::LogExcept& e) {
        EXPECT_STREQ(e.what(), "Log Error : Can't open log file");
    }
    // the basket opened before the log failed is closed again, not leaked
    writeFile("temp/5.tmp", le(-9));
    const size_t before = openFiles();
    // This constructor opens the basket before the log, so an equal descriptor count shows the
    // basket was closed when the log failed, and the basket file itself survives.
    EXPECT_THROW(ZAMOWIENIE("5", true, "a@b", "localhost", "Zamowienie", "c@d"), LOG::LogExcept);
    EXPECT_EQ(openFiles(), before);
    EXPECT_TRUE(exists("temp/5.tmp"));
}

TEST_F(ShopFiles, OrderNumberAndDateLines) {
    StandingClock clock(utc(1999, 5, 7, 14, 5));
    ScopedClock use(clock);
    {
        ZAMOWIENIE z("12", true, "shop@example.com", "localhost", "Zamowienie", "shop@example.com");
        // Only the true call reaches the log, and the false call's 24 leaves nothing in it; the
        // date line prints 14:05 as "14:5", without padding the minutes.
        EXPECT_EQ(z.writeNrZam("12", true), 1);
        EXPECT_EQ(z.writeNrZam("12", false), 24);
        EXPECT_EQ(z.writeDate(), 1);
        z << "Suma: " << 5 << ' ' << 7L;
    }
    EXPECT_EQ(readFile("5-99.dat"),
              "nr. zamowienia: 991257\n\nDzien: 7 Czas: 14:5\n\nSuma: 5 7" + kSeparator);
}

// The destructor closes each entry with the separator, even an empty one; a basket opened with
// false writes nothing to the log.
TEST_F(ShopFiles, EveryLogEntryEndsWithTheSeparator) {
    StandingClock clock(utc(2000, 1, 2, 3, 4));
    ScopedClock use(clock);
    { ZAMOWIENIE z("1", true, "a@b", "localhost", "Zamowienie", "a@b"); }
    EXPECT_EQ(readFile("1-100.dat"), kSeparator);
    {
        ZAMOWIENIE z("1", true, "a@b", "localhost", "Zamowienie", "a@b");
        z << "second";
    }
    EXPECT_EQ(readFile("1-100.dat"), kSeparator + "second" + kSeparator);
    {
        ZAMOWIENIE z("1", false, "a@b", "localhost", "Zamowienie", "a@b");
        z << "mail only";
    }
    EXPECT_EQ(readFile("1-100.dat"), kSeparator + "second" + kSeparator);
}

// An entry and its separator are one write: a checkout killed once its
// entry is written leaves it whole, and a log whose last entry was cut short
// (by an older version, or a power loss) gets the separator before the next
// entry, which starts on its own.
TEST_F(ShopFiles, TheNextEntryStartsOnItsOwn) {
    // wstrzymajLog holds the entry back until zapiszLog writes it and its separator together.
    StandingClock clock(utc(2000, 1, 2, 3, 4));
    ScopedClock use(clock);
    struct Case {
        const char* what;
        std::string before;     // the log as found
        bool killedAfterEntry;  // a checkout killed after its entry is written
        std::string after;      // the log once the next entry is written
    } cases[] = {
        {"killed after the entry", "", true, "first" + kSeparator + "next" + kSeparator},
        {"cut before the separator", "old entry", false, "old entry" + kSeparator + "next" + kSeparator},
        {"cut inside the separator", "old" + kSeparator.substr(0, 20), false,
         "old" + kSeparator.substr(0, 20) + kSeparator + "next" + kSeparator},
        {"whole", "old" + kSeparator, false, "old" + kSeparator + "next" + kSeparator},
    };
    for (const Case& c : cases) {
        writeFile("1-100.dat", c.before);
        if (c.killedAfterEntry) {
            pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // The object is never deleted and _exit skips all cleanup, so only what zapiszLog
                // wrote reaches the file.
                auto* z = new ZAMOWIENIE("1", true, "a@b", "localhost", "Zamowienie", "a@b");
                z->wstrzymajLog();
                *z << "first";
                _exit(z->zapiszLog() ? 0 : 1);  // killed before its destructor runs
            }
            int st = 0;
            waitpid(child, &st, 0);
            ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << c.what;
        }
        {
            ZAMOWIENIE z("1", true, "a@b", "localhost", "Zamowienie", "a@b");
            z.wstrzymajLog();
            z << "next";
            EXPECT_TRUE(z.zapiszLog()) << c.what;
        }
        EXPECT_EQ(readFile("1-100.dat"), c.after) << c.what;
    }
}

// waitForBlockedLock - true once process who waits for a lockf lock.
bool waitForBlockedLock(pid_t who) {
    // Polls /proc/locks up to 5000 times, 1 ms apart (about 5 s); a line for a waiting lock
    // contains "->" and the process id set off by spaces.
    for (int i = 0; i < 5000; ++i) {
        std::ifstream f("/proc/locks");
        std::string l;
        while (std::getline(f, l)) {
            if (l.find("->") != std::string::npos &&
                l.find(" " + std::to_string(who) + " ") != std::string::npos)
                return true;
        }
        usleep(1000);
    }
    return false;
}

// The first basket holds the log lock from construction until its destructor, so the child's
// entry, blocked meanwhile, can only follow the first entry and its separator.
TEST_F(ShopFiles, TheLogLockSerialisesTwoProcesses) {
    StandingClock clock(utc(2000, 1, 2, 3, 4));
    ScopedClock use(clock);
    pid_t child = -1;
    {
        ZAMOWIENIE first("1", true, "a@b", "localhost", "Zamowienie", "a@b");
        first << "first-begin ";
        child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            {
                ZAMOWIENIE second("2", true, "a@b", "localhost", "Zamowienie", "a@b");
                second << "second";
            }
            _exit(0);
        }
        ASSERT_TRUE(waitForBlockedLock(child)) << "the second process never waited";
        first << "first-end";
    }
    int st = 0;
    waitpid(child, &st, 0);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    EXPECT_EQ(readFile("1-100.dat"), "first-begin first-end" + kSeparator + "second" + kSeparator);
}

}  // namespace

// grave_test.cpp - clearing old basket files and the pictures no live record
// names, in a layout of the shop's directories: cgi-bin/shop/ (the shop's
// cgi directory in the web server's cgi root) with update/ (the working
// directory), temp/, baza/, and the static pages html/gifs/...
//
// The live tables are written from the documented layouts: advertisements
// (header 16, records 532, picture at 456, id 50), groups (header 20,
// records 300, pictures at 140 and 220, id 20), goods (header 3200 with its
// count at 12 and the sixteen promotion pictures of 80 bytes from 1916;
// records 2372 with pictures at 1120, 1312, 1504 and the media file at 2144).
#include "servers/grave.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "foundation/clock.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/table_bytes.h"
#include "tests/support/zone_guard.h"

namespace {

using tablebytes::TableBytes;

// utc - seconds since 1970 of a UTC date and time
time_t utc(int year, int month, int day, int hour, int minute) {
    tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    return timegm(&t);
}

class Shop : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* d : {"cgi-bin", "cgi-bin/shop", "cgi-bin/shop/update", "cgi-bin/shop/temp",
                              "cgi-bin/shop/baza", "html", "html/gifs", "html/gifs/reklama",
                              "html/gifs/brdat", "html/gifs/firmdat", "html/gifs/promocje"})
            ASSERT_EQ(mkdir(dir.path(d).c_str(), 0755), 0) << d;
    }
    // touch - a file (its directories made) last changed at when
    void touch(const std::string& name, time_t when = 0) {
        const std::string full = dir.path(name);
        for (std::size_t at = full.find('/', dir.path().size() + 1); at != std::string::npos;
             at = full.find('/', at + 1))
            mkdir(full.substr(0, at).c_str(), 0755);
        tablebytes::writeFile(full, {'x'});
        if (when != 0) {
            utimbuf times{when, when};
            ASSERT_EQ(utime(full.c_str(), &times), 0);
        }
    }
    bool exists(const std::string& name) const {
        struct stat st {};
        return lstat(dir.path(name).c_str(), &st) == 0;
    }
    // html - HTML_PATH as the servers hold it (trailing separator)
    std::string html() const { return dir.path("html") + "/"; }

    ScratchDir dir;
};

TEST_F(Shop, BasketsJudgedEachByItsOwnAge) {
    ZoneGuard zone("UTC");
    struct Case {
        const char* what;
        time_t now;
        time_t changed;
        bool kept;
    };
    const Case cases[] = {
        {"08:05 at 10:30", utc(2026, 3, 5, 10, 30), utc(2026, 3, 5, 8, 5), true},
        {"08:00 at 10:59", utc(2026, 3, 5, 10, 59), utc(2026, 3, 5, 8, 0), true},
        {"07:59 at 10:30", utc(2026, 3, 5, 10, 30), utc(2026, 3, 5, 7, 59), false},
        {"the day before", utc(2026, 3, 5, 10, 30), utc(2026, 3, 4, 10, 30), false},
        {"23:50 at 00:30", utc(2026, 3, 6, 0, 30), utc(2026, 3, 5, 23, 50), true},
        {"22:00 at 00:30 over a month end", utc(2026, 4, 1, 0, 30), utc(2026, 3, 31, 22, 0), true},
        {"21:59 at 00:30 over a year end", utc(2027, 1, 1, 0, 30), utc(2026, 12, 31, 21, 59), false},
        {"changed after now", utc(2026, 3, 5, 10, 30), utc(2026, 3, 5, 11, 0), true},
    };
    for (const Case& c : cases) {
        // A young basket sorts first (descending names); the old one after
        // it is judged all the same.
        touch("cgi-bin/shop/temp/9.tmp", c.now);
        touch("cgi-bin/shop/temp/5.tmp", c.changed);
        StandingClock clock(static_cast<long>(c.now));
        ScopedClock use(clock);
        WorkDir cwd(dir.path("cgi-bin/shop/update"));
        EXPECT_EQ(removeTemps(), 0);
        EXPECT_TRUE(exists("cgi-bin/shop/temp/9.tmp")) << c.what;
        EXPECT_EQ(exists("cgi-bin/shop/temp/5.tmp"), c.kept) << c.what;
    }
}

TEST_F(Shop, OnlyRegularBasketFilesGo) {
    ZoneGuard zone("UTC");
    const time_t old = utc(2026, 3, 1, 0, 0);
    touch("cgi-bin/shop/temp/3.dat", old);
    touch("keep.tmp", old);
    ASSERT_EQ(symlink("../../../keep.tmp", dir.path("cgi-bin/shop/temp/4.tmp").c_str()), 0);
    ASSERT_EQ(mkdir(dir.path("cgi-bin/shop/temp/6.tmp").c_str(), 0755), 0);
    StandingClock clock(static_cast<long>(utc(2026, 3, 5, 10, 0)));
    ScopedClock use(clock);
    WorkDir cwd(dir.path("cgi-bin/shop/update"));
    removeTemps();
    EXPECT_TRUE(exists("cgi-bin/shop/temp/3.dat"));
    EXPECT_TRUE(exists("cgi-bin/shop/temp/4.tmp"));
    EXPECT_TRUE(exists("keep.tmp"));
    EXPECT_TRUE(exists("cgi-bin/shop/temp/6.tmp"));
}

// adverts - live advertisement table: slots 0 and 2 live, 1 free, each naming a picture
TableBytes adverts(const std::vector<std::string>& gifs) {
    TableBytes t(16, 532, 50);
    for (int i = 0; i < static_cast<int>(gifs.size()); ++i) {
        const std::size_t at = i == 1 ? t.freeSlot(i) : t.live(i);
        t.putText(at + 456, gifs[i]);
    }
    return t;
}

TEST_F(Shop, PicturesNoLiveRecordNames) {
    adverts({"a.gif", "freed.gif", "sub/b.gif"}).save(dir.path("cgi-bin/shop/baza/dafault.dar"));
    TableBytes groups(20, 300, 20);
    groups.live(0);
    groups.putText(groups.live(1) + 140, "g1.gif");
    groups.putText(groups.slot(1) + 220, "g2.gif");
    groups.save(dir.path("cgi-bin/shop/baza/dafault.dag"));
    TableBytes goods(3200, 2372, 10, 12);
    goods.putText(1916, "prom0.gif");
    goods.putText(1916 + 15 * 80, "prom15.gif");
    const std::size_t g = goods.live(0);
    goods.putText(g + 1120, "f1/card.gif");
    goods.putText(g + 1312, "f1/title.gif");
    goods.putText(g + 1504, "f1/title2.gif");
    goods.putText(g + 2144, "f1/film.avi");
    goods.putText(goods.freeSlot(1) + 1120, "f1/freed.gif");
    goods.save(dir.path("cgi-bin/shop/baza/dafault.dat"));

    const std::vector<std::string> kept = {
        "html/gifs/reklama/a.gif",         "html/gifs/reklama/sub/b.gif",   "html/gifs/brdat/g1.gif",
        "html/gifs/brdat/g2.gif",          "html/gifs/firmdat/f1/card.gif", "html/gifs/firmdat/f1/title.gif",
        "html/gifs/firmdat/f1/title2.gif", "html/gifs/firmdat/f1/film.avi", "html/gifs/promocje/prom0.gif",
        "html/gifs/promocje/prom15.gif"};
    const std::vector<std::string> gone = {"html/gifs/reklama/freed.gif",   "html/gifs/reklama/b.gif",
                                           "html/gifs/reklama/A.GIF",       "html/gifs/brdat/g3.gif",
                                           "html/gifs/firmdat/card.gif",    "html/gifs/firmdat/f1/freed.gif",
                                           "html/gifs/firmdat/f2/card.gif", "html/gifs/promocje/prom1.gif"};
    for (const auto& f : kept) touch(f);
    for (const auto& f : gone) touch(f);
    touch("outside.gif");
    ASSERT_EQ(symlink("../../../outside.gif", dir.path("html/gifs/reklama/link.gif").c_str()), 0);

    WorkDir cwd(dir.path("cgi-bin/shop/update"));
    removeImg(html().c_str());
    for (const auto& f : kept) EXPECT_TRUE(exists(f)) << f;
    for (const auto& f : gone) EXPECT_FALSE(exists(f)) << f;
    EXPECT_TRUE(exists("html/gifs/reklama/link.gif"));
    EXPECT_TRUE(exists("outside.gif"));
}

TEST_F(Shop, TheSweepStaysInsideThePagesTree) {
    adverts({"a.gif"}).save(dir.path("cgi-bin/shop/baza/dafault.dar"));
    TableBytes groups(20, 300, 20);
    groups.live(0);
    groups.save(dir.path("cgi-bin/shop/baza/dafault.dag"));
    TableBytes goods(3200, 2372, 10, 12);
    goods.live(0);
    goods.save(dir.path("cgi-bin/shop/baza/dafault.dat"));
    // promocje: a link to a folder outside the tree holding a program, a
    // table and a picture; brdat: a link into the shop's data; firmdat: a
    // link to a folder inside the tree; reklama real, with a link to a
    // folder outside below it
    const std::vector<std::string> outside = {"elsewhere/vesk.exe", "elsewhere/dafault.dat",
                                              "elsewhere/x.gif", "deep/y.gif"};
    for (const auto& f : outside) touch(f);
    for (const char* d : {"html/gifs/promocje", "html/gifs/brdat", "html/gifs/firmdat"})
        ASSERT_EQ(rmdir(dir.path(d).c_str()), 0) << d;
    ASSERT_EQ(symlink(dir.path("elsewhere").c_str(), dir.path("html/gifs/promocje").c_str()), 0);
    ASSERT_EQ(symlink("../../cgi-bin/shop/baza", dir.path("html/gifs/brdat").c_str()), 0);
    touch("html/firmy/f1/stale.gif");
    ASSERT_EQ(symlink("../firmy", dir.path("html/gifs/firmdat").c_str()), 0);
    touch("html/gifs/reklama/a.gif");
    touch("html/gifs/reklama/stale.gif");
    ASSERT_EQ(symlink(dir.path("deep").c_str(), dir.path("html/gifs/reklama/deep").c_str()), 0);

    WorkDir cwd(dir.path("cgi-bin/shop/update"));
    removeImg(html().c_str());
    for (const auto& f : outside) EXPECT_TRUE(exists(f)) << f;
    for (const char* f :
         {"cgi-bin/shop/baza/dafault.dar", "cgi-bin/shop/baza/dafault.dag", "cgi-bin/shop/baza/dafault.dat",
          "html/gifs/reklama/a.gif", "html/gifs/reklama/deep"})
        EXPECT_TRUE(exists(f)) << f;
    EXPECT_FALSE(exists("html/gifs/reklama/stale.gif"));
    EXPECT_FALSE(exists("html/firmy/f1/stale.gif"));
    const std::string log = fileBytes(dir.path("cgi-bin/shop/update/update.log"));
    for (const char* sub : {"gifs/brdat", "gifs/promocje"}) {
        const std::string line =
            "Katalog " + html() + sub +
            " lezy poza drzewem stron lub w katalogu cgi. Pliki w nim nie zostaly usuniete.\n";
        EXPECT_NE(log.find(line), std::string::npos) << log;
    }
    EXPECT_EQ(log.find("gifs/reklama"), std::string::npos) << log;
    EXPECT_EQ(log.find("gifs/firmdat"), std::string::npos) << log;
}

TEST_F(Shop, ATableThatCannotBeReadDeletesNothing) {
    TableBytes broken = adverts({"a.gif"});
    tablebytes::Bytes img = broken.image();
    img[4] = 9;  // the header claims slots the file does not hold
    tablebytes::writeFile(dir.path("cgi-bin/shop/baza/dafault.dar"), img);
    // no group or goods table at all
    const std::vector<std::string> pictures = {"html/gifs/reklama/x.gif", "html/gifs/brdat/x.gif",
                                               "html/gifs/firmdat/x.gif", "html/gifs/promocje/x.gif"};
    for (const auto& f : pictures) touch(f);
    WorkDir cwd(dir.path("cgi-bin/shop/update"));
    removeImg(html().c_str());
    for (const auto& f : pictures) EXPECT_TRUE(exists(f)) << f;
    EXPECT_FALSE(exists("cgi-bin/shop/baza/dafault.dag"));  // a missing live table is not created
    EXPECT_FALSE(exists("cgi-bin/shop/baza/dafault.dat"));
}

}  // namespace

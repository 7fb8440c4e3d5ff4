// The new-client function: the counter advanced, a random number whose basket
// is created exclusively with its header word, a clash drawn again, and every
// failure leaving no basket behind. The random source is replaced by a list
// of draws; baskets and the counter are read back as plain bytes.
#include "shop/nowy_klient.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/scratch_test.h"

namespace {

std::vector<uint32_t> draws;
size_t next = 0;

// listedDraws - hands out `draws` in turn, then fails
bool listedDraws(uint32_t* out) {
    if (next >= draws.size()) return false;
    *out = draws[next++];
    return true;
}

class NewClient : public ScratchTest {
  protected:
    WorkDir cwd_{dir.string()};
    void SetUp() override {
        std::filesystem::create_directories("temp");
        std::filesystem::create_directories("baza");
        put("baza/lclient.dat", "41\n");
        next = 0;
        previous_ = setRandomSource(listedDraws);
    }
    void TearDown() override { setRandomSource(previous_); }
    static void put(const std::string& path, const std::string& data) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
    }
    static std::vector<std::string> baskets() {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator("temp"))
            names.push_back(e.path().filename().string());
        return names;
    }

  private:
    std::filesystem::path old_;
    RandomSource previous_ = nullptr;
};

TEST_F(NewClient, DrawsAreMaskedToPositive31BitsAndZeroIsDrawnAgain) {
    struct Case {
        std::vector<uint32_t> draws;
        int client;
    } cases[] = {
        {{12345}, 12345},
        {{0x80000007u}, 7},
        {{0x7FFFFFFFu}, 2147483647},
        {{0, 0x80000000u, 99}, 99},  // both first draws are 0 once masked
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all("temp");
        std::filesystem::create_directories("temp");
        draws = c.draws;
        next = 0;
        EXPECT_EQ(nowyKlient(), c.client);
        EXPECT_EQ(bytes("temp/" + std::to_string(c.client) + ".tmp"), std::string("\xF7\xFF\xFF\xFF", 4));
        EXPECT_EQ(baskets().size(), 1u);
    }
    // the counter went up once per client, in place
    EXPECT_EQ(bytes("baza/lclient.dat"), "45\n");
}

TEST_F(NewClient, AnExistingBasketIsNeverTakenOver) {
    put("temp/500.tmp", std::string("\x03\x00\x00\x00", 4) + "line");
    draws = {500, 500, 501};
    EXPECT_EQ(nowyKlient(), 501);
    EXPECT_EQ(bytes("temp/500.tmp"), std::string("\x03\x00\x00\x00", 4) + "line");
    EXPECT_EQ(bytes("temp/501.tmp"), std::string("\xF7\xFF\xFF\xFF", 4));
}

TEST_F(NewClient, AClubMembersBasketTakesTheMembersSlot) {
    draws = {77};
    EXPECT_EQ(nowyKlient(12), 77);
    EXPECT_EQ(bytes("temp/77.tmp"), std::string("\x0C\x00\x00\x00", 4));
}

TEST_F(NewClient, FailuresHandOutNothingAndLeaveNoBasket) {
    // the random source fails
    draws = {};
    EXPECT_EQ(nowyKlient(), -1);
    // every draw clashes: the draws are bounded
    put("temp/9.tmp", "");
    draws.assign(1000, 9);
    next = 0;
    EXPECT_EQ(nowyKlient(), -1);
    EXPECT_LT(next, 1000u);
    EXPECT_EQ(baskets(), std::vector<std::string>{"9.tmp"});
    // no counter: the visit fails before anything is drawn
    std::filesystem::remove("baza/lclient.dat");
    draws = {5};
    next = 0;
    EXPECT_EQ(nowyKlient(), -1);
    EXPECT_EQ(next, 0u);
    EXPECT_FALSE(std::filesystem::exists("baza/lclient.dat"));
    // no basket directory
    put("baza/lclient.dat", "1");
    std::filesystem::remove_all("temp");
    EXPECT_EQ(nowyKlient(), -1);
    EXPECT_FALSE(std::filesystem::exists("temp"));
}

TEST_F(NewClient, TheSystemSourceGivesDifferentNumbers) {
    setRandomSource(nullptr);
    std::vector<int> got;
    for (int i = 0; i < 8; ++i) got.push_back(nowyKlient());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_GT(got[i], 0);
        for (size_t j = 0; j < i; ++j) EXPECT_NE(got[i], got[j]);
    }
    EXPECT_EQ(baskets().size(), 8u);
    EXPECT_EQ(bytes("baza/lclient.dat"), "49\n");
}

}  // namespace

// The group sort of the catalogue pages: ascending display order, with the
// order of equal keys that the pages have always shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "shop/towary.h"

namespace {

// sorted - the slots of groups with these display orders, after quickSort.
std::vector<int> sorted(const std::vector<int>& orders) {
    std::vector<branzaitem> items(orders.size());
    for (size_t i = 0; i < orders.size(); ++i) {
        items[i] = branzaitem{};
        items[i].numid = static_cast<int32_t>(i);
        items[i].pgi_order = orders[i];
    }
    quickSort(0, static_cast<int>(items.size()) - 1, items.data());
    std::vector<int> out;
    for (const branzaitem& b : items) out.push_back(b.numid);
    return out;
}

TEST(GroupSort, EqualKeysComeOutInTheSchemesOrder) {
    struct Case {
        std::vector<int> orders;
        std::vector<int> slots;
    } cases[] = {
        {{5, 1, 5, 3}, {1, 3, 2, 0}}, {{2, 2}, {1, 0}}, {{4, 4, 4}, {2, 1, 0}},   {{1, 2, 3}, {0, 1, 2}},
        {{3, 2, 1}, {2, 1, 0}},       {{7}, {0}},       {{-5, 0, -5}, {2, 0, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(sorted(c.orders), c.slots);
}

TEST(GroupSort, LargeInputsAreSortedPermutations) {
    std::mt19937 rng(12345);
    for (int n : {0, 1, 2, 17, 300, 2000}) {
        for (int spread : {1, 3, 1000}) {
            std::vector<int> orders(n);
            for (int& o : orders) o = static_cast<int>(rng() % spread);
            std::vector<int> slots = sorted(orders);
            ASSERT_EQ(slots.size(), orders.size());
            std::vector<int> seen(slots);
            std::sort(seen.begin(), seen.end());
            for (int i = 0; i < n; ++i) ASSERT_EQ(seen[i], i);
            for (int i = 1; i < n; ++i) ASSERT_LE(orders[slots[i - 1]], orders[slots[i]]);
        }
    }
}

}  // namespace

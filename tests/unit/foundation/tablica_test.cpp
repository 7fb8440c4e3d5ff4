// tablica_test.cpp - growth, copying and indexing rules of TTablica1D.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/path.h"
#include "foundation/tablica.h"

namespace {

// Construction: the capacity and step rules, including the corrections.
TEST(Tablica, ConstructionRules) {
    struct Case {
        int initial, step;
        int capacity, stepAfter;
    } cases[] = {
        {10, 10, 10, 10}, {0, 100, 0, 100}, {-1, 5, 10, 5}, {3, 0, 3, 10}, {3, -7, 3, 10},
    };
    for (const Case& c : cases) {
        TTablica1D<int> a(c.initial, c.step);
        EXPECT_EQ(a.Numitem(), 0) << c.initial << "," << c.step;
        EXPECT_EQ(a.Capacity(), c.capacity) << c.initial << "," << c.step;
        EXPECT_EQ(a.Step(), c.stepAfter) << c.initial << "," << c.step;
    }
}

// Growth depends on the index reached: i + step + 1.
TEST(Tablica, WritableIndexGrowsToIndexPlusStepPlusOne) {
    TTablica1D<int> a(10, 10);
    a[15] = 7;
    EXPECT_EQ(a.Capacity(), 26);
    EXPECT_EQ(a.Numitem(), 16);
    EXPECT_EQ(a[15], 7);

    TTablica1D<int> b(0, 100);
    b += 1;
    EXPECT_EQ(b.Capacity(), 101);
    EXPECT_EQ(b.Numitem(), 1);
}

// Appends to a full array grow by step + 1 each time.
TEST(Tablica, AppendGrowthSequence) {
    TTablica1D<int> a(10, 10);
    std::vector<int> capacities{a.Capacity()};
    for (int i = 0; i < 40; ++i) {
        a += i;
        if (a.Capacity() != capacities.back()) capacities.push_back(a.Capacity());
    }
    EXPECT_EQ(capacities, (std::vector<int>{10, 21, 32, 43}));
    for (int i = 0; i < 40; ++i) EXPECT_EQ(a[i], i);
}

// A read through the writable index makes the element exist; the const one does not.
TEST(Tablica, ReadThroughWritableIndexGrowsConstDoesNot) {
    TTablica1D<int> a(10, 10);
    a += 11;
    a += 22;
    const TTablica1D<int>& ca = a;
    EXPECT_EQ(ca[a.Numitem() + 3], 11);  // beyond count: element 0
    EXPECT_EQ(ca[-1], 11);
    EXPECT_EQ(a.Numitem(), 2);
    (void)a[a.Numitem() + 3];
    EXPECT_EQ(a.Numitem(), 6);
}

// Negative writable index designates element 0 and changes nothing.
TEST(Tablica, NegativeWritableIndexIsElementZero) {
    TTablica1D<int> a(4, 4);
    a += 5;
    a[-3] = 9;
    EXPECT_EQ(a[0], 9);
    EXPECT_EQ(a.Numitem(), 1);
    EXPECT_EQ(a.Capacity(), 4);
}

// Capacity 0: no index may reach memory the array does not own.
TEST(Tablica, IndexOnEmptyStorageStaysInside) {
    const TTablica1D<long> empty(0, 10);
    EXPECT_EQ(empty[0], 0);
    EXPECT_EQ(empty[-5], 0);
    EXPECT_EQ(empty[7], 0);
    EXPECT_EQ(empty.Numitem(), 0);

    TTablica1D<long> a(0, 10);
    a[-1] = 42;  // allocates, count unchanged
    EXPECT_EQ(a.Numitem(), 0);
    EXPECT_GE(a.Capacity(), 1);
    a += 5;
    EXPECT_EQ(a[0], 5);
}

// Assignment fills from the last element, so the target grows once.
TEST(Tablica, AssignmentGrowsTargetOnce) {
    TTablica1D<int> source(50, 10);
    for (int i = 0; i < 50; ++i) source += i * 3;
    TTablica1D<int> target(10, 10);
    target += -1;
    target = source;
    EXPECT_EQ(target.Capacity(), 60);
    EXPECT_EQ(target.Step(), 10);
    ASSERT_EQ(target.Numitem(), 50);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(target[i], i * 3);

    TTablica1D<int> empty(3, 3);
    target = empty;
    EXPECT_EQ(target.Numitem(), 0);
    EXPECT_EQ(target.Capacity(), 60);
}

// Self-assignment keeps everything.
TEST(Tablica, SelfAssignmentIsNoOp) {
    TTablica1D<Path> a(2, 2);
    a += Path("x/y");
    a += Path("z");
    TTablica1D<Path>& same = a;
    a = same;
    ASSERT_EQ(a.Numitem(), 2);
    EXPECT_STREQ(a[0].Text(), "x/y/");
    EXPECT_STREQ(a[1].Text(), "z/");
}

// The copy takes capacity, step and elements, and is independent.
TEST(Tablica, CopyIsDeepAndKeepsShape) {
    TTablica1D<Path> a(4, 7);
    a += Path("one");
    a += Path("two");
    TTablica1D<Path> b(a);
    EXPECT_EQ(b.Capacity(), 4);
    EXPECT_EQ(b.Step(), 7);
    ASSERT_EQ(b.Numitem(), 2);
    b[0] += "deeper";
    EXPECT_STREQ(a[0].Text(), "one/");
    EXPECT_STREQ(b[0].Text(), "one/deeper/");
}

// ClearFrom(0) keeps the storage and the old slot values for reuse.
TEST(Tablica, ClearFromReusesStorage) {
    TTablica1D<int> a(10, 10);
    for (int i = 0; i < 15; ++i) a += i;
    int capacity = a.Capacity();
    a.ClearFrom(0);
    EXPECT_EQ(a.Numitem(), 0);
    EXPECT_EQ(a.Capacity(), capacity);
    a += 100;
    EXPECT_EQ(a.Numitem(), 1);
    EXPECT_EQ(a.Capacity(), capacity);
    EXPECT_EQ(a[0], 100);
    a.ClearFrom(5);  // beyond count: ignored
    EXPECT_EQ(a.Numitem(), 1);
}

// Class elements: grown storage keeps the used texts and holds empty paths elsewhere.
TEST(Tablica, PathElementsSurviveGrowth) {
    TTablica1D<Path> a(5, 5);
    const char* names[] = {"a", "b/c", "d", "e", "f"};
    for (const char* n : names) a += Path(n);
    a += Path("g");  // grows from 5
    EXPECT_EQ(a.Capacity(), 11);
    std::string expected[] = {"a/", "b/c/", "d/", "e/", "f/", "g/"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(a[i].Text(), expected[i]);
    for (int i = 6; i < a.Capacity(); ++i) {
        EXPECT_STREQ(a.Data()[i].Text(), "");
        EXPECT_EQ(a.Data()[i].ActSepa(), '/');
    }
}

// Appending an element of the array itself while it grows stays valid.
TEST(Tablica, AppendOwnElementAcrossGrowth) {
    TTablica1D<Path> a(1, 1);
    a += Path("first/second");
    a += a[0];
    ASSERT_EQ(a.Numitem(), 2);
    EXPECT_STREQ(a[1].Text(), "first/second/");
}

// The storage is reachable for in-place sorting.
TEST(Tablica, StorageConversion) {
    struct Pair {
        int key, version;
    };
    TTablica1D<Pair> a(3, 3);
    a += Pair{2, 20};
    a += Pair{1, 10};
    Pair* raw = static_cast<Pair*>(a);
    EXPECT_EQ(raw, a.Data());
    EXPECT_EQ(raw[1].key, 1);
}

}  // namespace

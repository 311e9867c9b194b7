/*
 * Pins down how TIntList keeps its count and its capacity apart. Adds grow the array by one
 * element when it is full, the setters enlarge, shrink or ignore, and element access is checked
 * against the count. Each test builds its own list with Add and reads the values back.
 */
#include "model/diff/diffexception.h"
#include "model/diff/intlist.h"

#include <gtest/gtest.h>

namespace intlisttest {

TEST(IntListTest, AddGrowsTheCapacityOneByOne)
{
    TIntList list;
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 0);
    // There is no array before the first add.
    EXPECT_EQ(list.ItemList(), nullptr);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(list.Add(10 * i), i);
        EXPECT_EQ(list.Count(), i + 1);
        EXPECT_EQ(list.Capacity(), i + 1);
    }
    ASSERT_NE(list.ItemList(), nullptr);
    EXPECT_EQ(list.ItemList()[4], 40);
    list.SetItem(2, -7);
    EXPECT_EQ(list.GetItem(2), -7);
    EXPECT_EQ(list[0], 0);
}

TEST(IntListTest, CapacityAndCountSetters)
{
    TIntList list;
    list.Add(1);
    list.Add(2);
    list.SetCapacity(10);
    EXPECT_EQ(list.Capacity(), 10);
    // Adds fill the reserved room without growing it.
    EXPECT_EQ(list.Add(3), 2);
    EXPECT_EQ(list.Capacity(), 10);
    // A capacity not above the count is ignored.
    list.SetCapacity(3);
    EXPECT_EQ(list.Capacity(), 10);
    list.SetCapacity(2);
    EXPECT_EQ(list.Capacity(), 10);
    // The count is 3, so 4 is the smallest capacity above it: the array shrinks from 10 and keeps
    // its elements.
    list.SetCapacity(4);
    EXPECT_EQ(list.Capacity(), 4);
    EXPECT_EQ(list.GetItem(2), 3);

    // Lowering the count leaves the array alone, so the next add reuses index 1.
    list.SetCount(1);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Capacity(), 4);
    EXPECT_EQ(list.Add(9), 1);
    // A count beyond the array enlarges it, so every counted element can be read.
    list.SetCount(6);
    EXPECT_EQ(list.Capacity(), 6);
    EXPECT_EQ(list.GetItem(5), 0);
    // A negative count acts as 0, and the array is released with it.
    list.SetCount(-3);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.ItemList(), nullptr);
}

TEST(IntListTest, IndexesOutsideTheCountAreRefused)
{
    TIntList list;
    list.Add(1);
    list.SetCapacity(8);
    // With one element and a capacity of 8, indexes 1 and 7 lie inside the array but beyond the
    // count.
    for (int index : {-1, 1, 7, 8}) {
        SCOPED_TRACE(index);
        EXPECT_THROW(list.GetItem(index), DiffException);
        EXPECT_THROW(list.SetItem(index, 0), DiffException);
    }
    EXPECT_EQ(list.GetItem(0), 1);
}

TEST(IntListTest, ManyAddsKeepEveryValue)
{
    TIntList list;
    const int count = 100000;
    for (int i = 0; i < count; ++i)
        list.Add(i * 3);
    ASSERT_EQ(list.Count(), count);
    EXPECT_EQ(list.Capacity(), count);
    // Samples every 997th value, which still reaches far into the array after its many
    // enlargements.
    for (int i = 0; i < count; i += 997)
        EXPECT_EQ(list.GetItem(i), i * 3);
}

} // namespace intlisttest

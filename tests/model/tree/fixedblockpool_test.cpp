// The pool of equal blocks that property objects come from.

#include "model/tree/fixedblockpool.h"
#include "model/tree/moduleproperty.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace treetest {

// Sizes that no class of the program uses, so that each case starts with an empty pool.
using ReusePool = FixedBlockPool<40>;
using ThreadEndPool = FixedBlockPool<56>;

TEST(FixedBlockPool, FreedBlockIsTheNextOneHandedOut)
{
    if (!ReusePool::Enabled)
        GTEST_SKIP() << "the address sanitizer build takes every object from the general heap";
    void *first = ReusePool::allocate(40);
    void *second = ReusePool::allocate(40);
    ASSERT_NE(first, second);
    ReusePool::deallocate(first, 40);
    EXPECT_EQ(ReusePool::allocate(40), first);
    ReusePool::deallocate(first, 40);
    ReusePool::deallocate(second, 40);
    // Another size (a derived class) goes to the general heap and back.
    void *larger = ReusePool::allocate(64);
    ReusePool::deallocate(larger, 64);
}

TEST(FixedBlockPool, ThreadThatEndsHandsItsBlocksBack)
{
    if (!ThreadEndPool::Enabled)
        GTEST_SKIP() << "the address sanitizer build takes every object from the general heap";
    void *freed = nullptr;
    std::thread([&freed] {
        freed = ThreadEndPool::allocate(56);
        ThreadEndPool::deallocate(freed, 56);
    }).join();
    void *taken = nullptr;
    std::thread([&taken] {
        taken = ThreadEndPool::allocate(56);
        ThreadEndPool::deallocate(taken, 56);
    }).join();
    EXPECT_EQ(taken, freed);
}

// A new property takes the block the last freed one left, and each keeps its own value.
TEST(FixedBlockPool, PropertyTakesTheBlockOfTheLastFreedOne)
{
    auto first = std::make_unique<TOracleModuleProperty>(nullptr, 0, QStringLiteral("first"));
    auto second = std::make_unique<TOracleModuleProperty>(nullptr, 0, QStringLiteral("second"));
    EXPECT_EQ(first->Value().toString(), QStringLiteral("first"));
    EXPECT_EQ(second->Value().toString(), QStringLiteral("second"));
    TOracleModuleProperty *place = first.get();
    first.reset();
    auto third = std::make_unique<TOracleModuleProperty>(nullptr, 0, QStringLiteral("third"));
    if (FixedBlockPool<sizeof(TOracleModuleProperty)>::Enabled) {
        EXPECT_EQ(third.get(), place);
    }
    EXPECT_EQ(third->Value().toString(), QStringLiteral("third"));
    EXPECT_EQ(second->Value().toString(), QStringLiteral("second"));
}

} // namespace treetest

#include "core/system/heapsettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace heapsettingstest {

// The configured heap faults its growth in ahead of use and hands freed memory back:
// blocks keep what was written to them, and fresh memory still reads as zeros, which
// calloc relies on for memory the heap has just grown by.
TEST(HeapSettings, GrownAndHandedBackMemoryKeepsItsContents)
{
    ConfigureHeap();
    for (int round = 0; round < 2; ++round) {
        std::vector<std::unique_ptr<int[]>> blocks;
        // Well past several growth steps and past what the heap keeps for reuse.
        for (int i = 0; i < 40000; ++i) {
            blocks.push_back(std::make_unique<int[]>(600));
            blocks.back()[0] = i;
            blocks.back()[599] = -i;
        }
        for (int i = 0; i < int(blocks.size()); ++i)
            ASSERT_TRUE(blocks[size_t(i)][0] == i && blocks[size_t(i)][599] == -i) << i;
        for (size_t i = 0; i < blocks.size(); i += 2)
            blocks[i].reset();
        ReleaseFreedHeap();
        for (size_t i = 1; i < blocks.size(); i += 2)
            ASSERT_EQ(blocks[i][0], int(i)) << i;
        blocks.clear();
        ReleaseFreedHeap();

        // Blocks below the size that is mapped apart come from the heap itself.
        const size_t count = 256 << 10;
        std::vector<unsigned char *> zeroed;
        size_t nonZero = 0;
        for (int i = 0; i < 64; ++i) {
            zeroed.push_back(static_cast<unsigned char *>(std::calloc(count, 1)));
            ASSERT_NE(zeroed.back(), nullptr);
            for (size_t at = 0; at < count; at += 512)
                nonZero += zeroed.back()[at] != 0;
        }
        for (unsigned char *block : zeroed)
            std::free(block);
        EXPECT_EQ(nonZero, 0u);

        // Blocks mapped apart are faulted in as they are taken: they keep what is
        // written to them, also through a realloc, and calloc's still read as zeros.
        const size_t large = (8 << 20) + 123;
        auto *bytes = static_cast<unsigned char *>(std::malloc(large));
        ASSERT_NE(bytes, nullptr);
        for (size_t at = 0; at < large; at += 4096)
            bytes[at] = static_cast<unsigned char>(at / 4096);
        bytes[large - 1] = 0x5a;
        auto *grown = static_cast<unsigned char *>(std::realloc(bytes, 2 * large));
        ASSERT_NE(grown, nullptr);
        for (size_t at = 0; at < large; at += 4096)
            ASSERT_EQ(grown[at], static_cast<unsigned char>(at / 4096)) << at;
        EXPECT_EQ(grown[large - 1], 0x5a);
        std::free(grown);
        auto *cleared = static_cast<unsigned char *>(std::calloc(large, 1));
        ASSERT_NE(cleared, nullptr);
        for (size_t at = 0; at < large; at += 512)
            nonZero += cleared[at] != 0;
        std::free(cleared);
        EXPECT_EQ(nonZero, 0u);
    }
}

} // namespace heapsettingstest

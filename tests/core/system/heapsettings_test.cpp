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
    }
}

} // namespace heapsettingstest

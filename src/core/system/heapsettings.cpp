#include "core/system/heapsettings.h"

#include <malloc.h>

void ConfigureHeap()
{
    constexpr int keptFreeBytes = 64 << 20;
    constexpr int heapBlockLimit = 1 << 20;
    mallopt(M_TRIM_THRESHOLD, keptFreeBytes);
    mallopt(M_MMAP_THRESHOLD, heapBlockLimit);
    // No fast bins: a module tree frees hundreds of thousands of small blocks at
    // once, and fast bins keep them apart until the next larger request merges them
    // all in one long pass. Freed blocks are merged as they are freed instead; the
    // per-thread cache still serves the quick reuse of small blocks.
    mallopt(M_MXFAST, 0);
}

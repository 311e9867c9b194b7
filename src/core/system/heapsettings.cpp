#include "core/system/heapsettings.h"

#include <malloc.h>

void ConfigureHeap()
{
    constexpr int keptFreeBytes = 64 << 20;
    constexpr int heapBlockLimit = 1 << 20;
    mallopt(M_TRIM_THRESHOLD, keptFreeBytes);
    mallopt(M_MMAP_THRESHOLD, heapBlockLimit);
}

#include "core/system/heapsettings.h"

#include "core/system/sanitizedbuild.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <malloc.h>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Freed memory the heap keeps for reuse rather than hand back to the system.
constexpr int keptFreeBytes = 64 << 20;
// A block at least this large is mapped apart (see ConfigureHeap), fresh each time.
constexpr std::size_t heapBlockLimit = 1 << 20;
// The step the heap grows by at the start: a short run (usage text, a small file) stays
// within a step or two, and each step is faulted in whole (see populateHeapGrowth).
constexpr int growthStep = 1 << 20;

#if !QUELVAR_SANITIZED_BUILD
// Set by ConfigureHeap: programs that do not call it keep the heap as it comes.
std::atomic<bool> populating{false};
// The end of the heap as far as its pages were faulted in at once.
std::atomic<std::uintptr_t> populatedEnd{0};
// As the heap holds more it grows in larger steps: a run that builds module trees then
// takes fewer steps, each of them mostly huge pages, while a short run stays small.
struct GrowthStep
{
    std::uintptr_t heldAbove;  // once the heap holds more than this
    int step;                  // it grows by this
};
constexpr GrowthStep laterSteps[] = {{4 << 20, 4 << 20}, {16 << 20, 16 << 20}};
// Where the heap ended when ConfigureHeap was called.
std::uintptr_t heapStart = 0;
// How many of laterSteps are in force.
std::size_t stepsTaken = 0;

// A page fault per fresh page of the heap costs far more than faulting a whole grown
// range in with one call (on some virtual machines several times more), and a program
// that builds module trees touches every page it grows by. So the heap's growth is
// faulted in at once, the first time a block is taken after it grew; the heap grows
// in steps of at least the top pad (growthStep, then largeGrowthStep). The grown
// range may take huge pages where the system offers them on request: each 2 MB of it
// is then one page to fault in, to map and, at the program's end, to hand back,
// instead of 512.
void populateHeapGrowth()
{
    if (!populating.load(std::memory_order_relaxed))
        return;
    const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
    if (end == populatedEnd.load(std::memory_order_relaxed))
        return;
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    const std::uintptr_t done = populatedEnd.load(std::memory_order_relaxed);
    // A heap that shrank starts counting again from its new end.
    if (end > done) {
        static const auto pageSize = std::uintptr_t(sysconf(_SC_PAGESIZE));
        const std::uintptr_t from = (done + pageSize - 1) & ~(pageSize - 1);
        // Pages already present stay as they are; a system without these calls (or
        // without huge pages) faults them in one by one as before.
        if (end > from) {
            madvise(reinterpret_cast<void *>(from), end - from, MADV_HUGEPAGE);
            madvise(reinterpret_cast<void *>(from), end - from, MADV_POPULATE_WRITE);
        }
    }
    populatedEnd.store(end, std::memory_order_relaxed);
    while (stepsTaken < std::size(laterSteps) && end > heapStart + laterSteps[stepsTaken].heldAbove)
        mallopt(M_TOP_PAD, laterSteps[stepsTaken++].step);
}

// A block mapped apart is as fresh as the heap's growth, and its taker (a file read
// whole, a text decoded from it) writes it from end to end at once: it is faulted in
// with one call as well.
void populateLargeBlock(void *block, std::size_t size)
{
    if (size < heapBlockLimit || !populating.load(std::memory_order_relaxed))
        return;
    static const auto pageSize = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t from = (start + pageSize - 1) & ~(pageSize - 1);
    const std::uintptr_t end = (start + size) & ~(pageSize - 1);
    if (end > from)
        madvise(reinterpret_cast<void *>(from), end - from, MADV_POPULATE_WRITE);
}
#endif

} // namespace

void ConfigureHeap()
{
    mallopt(M_TRIM_THRESHOLD, keptFreeBytes);
    mallopt(M_MMAP_THRESHOLD, int(heapBlockLimit));
    mallopt(M_TOP_PAD, growthStep);
    // No fast bins: a module tree frees hundreds of thousands of small blocks at
    // once, and fast bins keep them apart until the next larger request merges them
    // all in one long pass. Freed blocks are merged as they are freed instead; the
    // per-thread cache still serves the quick reuse of small blocks.
    mallopt(M_MXFAST, 0);
#if !QUELVAR_SANITIZED_BUILD
    heapStart = reinterpret_cast<std::uintptr_t>(sbrk(0));
    // What the heap took before (for the libraries' and the program's static data) is
    // mostly not written yet: it is faulted in now, with one call, like every later step.
    static const auto pageSize = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t taken = mallinfo2().arena;
    const std::uintptr_t from = (heapStart - std::min(taken, heapStart) + pageSize - 1) & ~(pageSize - 1);
    if (heapStart > from)
        madvise(reinterpret_cast<void *>(from), heapStart - from, MADV_POPULATE_WRITE);
    populatedEnd.store(heapStart, std::memory_order_relaxed);
    populating.store(true, std::memory_order_relaxed);
#endif
}

void ReleaseFreedHeap()
{
    // Handing back what is reused soon costs a page fault per page when it is written
    // again, and each hand-back makes a call for every free block in the heap, those
    // handed back before included. So the heap hands back only when it holds more
    // than it keeps for reuse, and while memory is being freed (a large result torn
    // down) only each time the free memory has doubled since the last hand-back.
    static std::mutex mutex;
    static size_t freeAtLastRelease = 0;
    const std::lock_guard lock(mutex);
    const size_t freeBytes = mallinfo2().fordblks;
    freeAtLastRelease = std::min(freeAtLastRelease, freeBytes);
    if (freeBytes > size_t(keptFreeBytes) && freeBytes > 2 * freeAtLastRelease) {
        malloc_trim(0);
        freeAtLastRelease = freeBytes;
    }
}

#if !QUELVAR_SANITIZED_BUILD
// The C library's own allocation, which the malloc below passes each request to.
extern "C" void *__libc_malloc(std::size_t size);

// Every block the program and its libraries take with malloc (objects made with new,
// texts, file contents) passes here, so the heap's growth and fresh large blocks are
// noticed before anything is written to them. Blocks come from the C library's
// malloc, so its free and realloc take them back. Sanitizer builds keep their own.
extern "C" void *malloc(std::size_t size) noexcept
{
    void *block = __libc_malloc(size);
    if (block) {
        populateHeapGrowth();
        populateLargeBlock(block, size);
    }
    return block;
}
#endif

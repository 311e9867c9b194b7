#pragma once

#include "core/system/sanitizedbuild.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

// Blocks of one size for the objects a tree makes by the hundred thousand (the
// properties of a loaded module and of its compare). They come from slabs of many
// blocks and go back to a free list of the thread that frees them, which the next
// object of that size takes first. A directory run that keeps some files' trees and
// lets go of the others' would otherwise scatter the kept properties through the
// general heap, and every further load would pay for finding room between them.
//
// A class uses it from its own operator new and operator delete; a block of another
// size (a derived class) is left to the general heap. The slabs stay for the
// program's life: their blocks are taken again by the next tree. A thread that ends
// hands its free list to the pool, which gives it whole to the next thread short of
// blocks. Under the address sanitizer every object comes from the general heap, so
// that a use after free is still found.
template <std::size_t ObjectSize>
class FixedBlockPool
{
public:
    // Objects take whole blocks, each at the default alignment.
    static constexpr std::size_t BlockSize =
        (ObjectSize + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);

    static void *allocate(std::size_t size)
    {
        // An object made while the thread's end destroys its own ones needs no block.
        if (size != ObjectSize || !Enabled || t_ended)
            return ::operator new(size);
        if (!t_head)
            refill();
        FreeBlock *block = t_head;
        t_head = block->next;
        return block;
    }

    static void deallocate(void *pointer, std::size_t size) noexcept
    {
        if (!pointer)
            return;
        if (size != ObjectSize || !Enabled) {
            ::operator delete(pointer);
            return;
        }
        auto *block = static_cast<FreeBlock *>(pointer);
        if (t_ended) {
            // Freed while the thread's own objects are being destroyed at its end.
            Shared &pool = shared();
            const std::lock_guard lock(pool.mutex);
            block->next = pool.head;
            pool.head = block;
            return;
        }
        if (!t_head)
            watchThreadEnd();
        block->next = t_head;
        t_head = block;
    }

    // False under the address sanitizer: every object comes from the general heap.
    static constexpr bool Enabled = !AddressSanitizedBuild;

private:

    struct FreeBlock
    {
        FreeBlock *next;
    };
    static_assert(BlockSize >= sizeof(FreeBlock), "a block holds a free-list link");
    static constexpr std::size_t SlabBlocks = 64 * 1024 / BlockSize;

    struct Shared
    {
        std::mutex mutex;
        // Blocks freed one by one after their thread's end.
        FreeBlock *head = nullptr;
        // The free lists of ended threads, each handed over whole.
        std::vector<FreeBlock *> lists;
        std::vector<std::unique_ptr<std::byte[]>> slabs;
    };
    // Made once and never destroyed: objects may still be freed while the program's
    // static objects are destroyed.
    static Shared &shared()
    {
        static Shared *const pool = new Shared;
        return *pool;
    }

    // Hands the thread's free list to the pool when the thread ends.
    struct ThreadEnd
    {
        ThreadEnd() = default;
        ThreadEnd(const ThreadEnd &) = delete;
        ThreadEnd &operator=(const ThreadEnd &) = delete;
        ~ThreadEnd()
        {
            t_ended = true;
            if (!t_head)
                return;
            // The list is handed over as it is: walking it to join it to another one
            // would touch every block a large tree left free (the main thread's end
            // at the program's exit, say).
            Shared &pool = shared();
            const std::lock_guard lock(pool.mutex);
            pool.lists.push_back(std::exchange(t_head, nullptr));
        }
    };
    static void watchThreadEnd()
    {
        thread_local ThreadEnd watcher;
        (void)watcher;
    }

    // Takes the blocks other threads gave back, else a new slab.
    static void refill()
    {
        watchThreadEnd();
        Shared &pool = shared();
        const std::lock_guard lock(pool.mutex);
        if (pool.head) {
            t_head = std::exchange(pool.head, nullptr);
            return;
        }
        if (!pool.lists.empty()) {
            t_head = pool.lists.back();
            pool.lists.pop_back();
            return;
        }
        auto slab = std::make_unique_for_overwrite<std::byte[]>(SlabBlocks * BlockSize);
        FreeBlock *head = nullptr;
        for (std::size_t i = SlabBlocks; i-- > 0;) {
            auto *block = ::new (slab.get() + i * BlockSize) FreeBlock{head};
            head = block;
        }
        pool.slabs.push_back(std::move(slab));
        t_head = head;
    }

    static inline thread_local FreeBlock *t_head = nullptr;
    static inline thread_local bool t_ended = false;
};


#pragma once

#include <cstddef>
#include <new>

#include "ostrune/ThreadExit.h"

namespace veltrosan {

// Freed blocks of Size bytes, kept by each thread (at most Most of them) for
// its next objects of that size. A class whose objects come and go with every
// zone or row names this in its own operator new and delete. Blocks of
// another size (a derived class) go straight to the heap. The thread's list
// is plain data, so every new and delete looks the thread up once; the blocks
// it holds are freed at the thread's exit, registered with the first block
// kept.
// Batch > 1 takes that many blocks from the heap when the list runs dry:
// before it hands out a block above a kilobyte, the heap sorts all the small
// blocks freed since its last such request, so a batch pays that once.
template <std::size_t Size, int Most, int Batch = 1>
class ThreadKeptBlocks {
    static_assert(Batch >= 1 && Batch <= Most, "a batch fits the list");

public:
    static void* take(std::size_t size)
    {
        if (kKeepBlocks && size == Size) {
            Kept& own = t_kept;
            if (own.count > 0)
                return own.blocks[--own.count];
            void* block = ::operator new(size);
            for (int k = 1; k < Batch; ++k) {
                void* spare = ::operator new(size, std::nothrow);
                if (!keep(spare)) {
                    ::operator delete(spare);
                    break;
                }
            }
            return block;
        }
        return ::operator new(size);
    }

    static void give(void* block, std::size_t size) noexcept
    {
        if (!block)
            return;
        if (kKeepBlocks && size == Size && keep(block))
            return;
        ::operator delete(block);
    }

private:
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    static constexpr bool kKeepBlocks = false;  // the sanitizers watch every block themselves
#else
    static constexpr bool kKeepBlocks = true;
#endif

    struct Kept {
        void** blocks;
        int count;
        bool listMade;  // and its release registered
        // Set once the list is released, so blocks freed later in the
        // thread's exit go straight back to the heap.
        bool gone;
    };

    // Frees the blocks the thread holds when it ends; blocks freed later in
    // its exit go straight back to the heap.
    static void release(void*) noexcept
    {
        Kept& own = t_kept;
        own.gone = true;
        for (int i = 0; i < own.count; ++i)
            ::operator delete(own.blocks[i]);
        ::operator delete(own.blocks);
        own.blocks = nullptr;
        own.count = 0;
    }

    // False, the block left with the caller, when the list cannot take it.
    static bool keep(void* block) noexcept
    {
        Kept& own = t_kept;
        if (!block || own.gone)
            return false;
        // No call on the way from the look-up to the store: past one, the
        // compiler looks the thread's list up again.
        if (!own.listMade)
            return keepFirst(own, block);
        if (own.count >= Most)
            return false;
        own.blocks[own.count++] = block;
        return true;
    }

    // The thread's first block kept: its list is made and its release
    // registered with the thread's exit first.
    [[gnu::noinline]] static bool keepFirst(Kept& own, void* block) noexcept
    {
        own.blocks = static_cast<void**>(::operator new(sizeof(void*) * Most, std::nothrow));
        if (!own.blocks)
            return false;
        if (!AtThreadExit(&release, nullptr)) {
            ::operator delete(own.blocks);
            own.blocks = nullptr;
            return false;
        }
        own.listMade = true;
        own.blocks[own.count++] = block;
        return true;
    }

    static thread_local Kept t_kept;
};

template <std::size_t Size, int Most, int Batch>
thread_local typename ThreadKeptBlocks<Size, Most, Batch>::Kept ThreadKeptBlocks<Size, Most, Batch>::t_kept = {
    nullptr, 0, false, false};

// Named as a base of T, gives T its operator new and delete through the kept
// blocks of T's size.
template <typename T, int Most, int Batch = 1>
class ThreadKeptAllocation {
public:
    static void* operator new(std::size_t size) { return ThreadKeptBlocks<sizeof(T), Most, Batch>::take(size); }
    static void operator delete(void* block, std::size_t size) noexcept
    {
        ThreadKeptBlocks<sizeof(T), Most, Batch>::give(block, size);
    }
};

}  // namespace veltrosan

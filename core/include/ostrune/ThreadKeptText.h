#pragma once

#include <cstddef>
#include <new>
#include <string>

#include "ostrune/ThreadKeptBlocks.h"

namespace veltrosan {

// Storage for ids that come and go with every zone: texts that fit a block
// of kBlock bytes take one kept by the thread, longer ones go to the heap.
template <typename T>
class ThreadKeptTextAllocator {
public:
    using value_type = T;
    static constexpr std::size_t kBlock = 64;

    ThreadKeptTextAllocator() noexcept = default;
    template <typename U>
    ThreadKeptTextAllocator(const ThreadKeptTextAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        const std::size_t bytes = n * sizeof(T);
        return static_cast<T*>(bytes <= kBlock ? Blocks::take(kBlock) : ::operator new(bytes));
    }
    void deallocate(T* text, std::size_t n) noexcept
    {
        if (n * sizeof(T) <= kBlock)
            Blocks::give(text, kBlock);
        else
            ::operator delete(text);
    }

    template <typename U>
    bool operator==(const ThreadKeptTextAllocator<U>&) const noexcept
    {
        return true;
    }
    template <typename U>
    bool operator!=(const ThreadKeptTextAllocator<U>&) const noexcept
    {
        return false;
    }

private:
    using Blocks = ThreadKeptBlocks<kBlock, 32>;
};

using ThreadKeptText = std::basic_string<char, std::char_traits<char>, ThreadKeptTextAllocator<char>>;

}  // namespace veltrosan

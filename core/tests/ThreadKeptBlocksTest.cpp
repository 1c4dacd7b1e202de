#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "ostrune/ThreadKeptBlocks.h"

using namespace veltrosan;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kBlocksKept = false;
#else
constexpr bool kBlocksKept = true;
#endif

// Each case has blocks of a size of its own, so the lists start empty.
template <std::size_t Size>
using Kept = ThreadKeptBlocks<Size, 4, 3>;

void* filled(void* block, std::size_t size, unsigned char mark)
{
    std::memset(block, mark, size);
    return block;
}

bool holds(const void* block, std::size_t size, unsigned char mark)
{
    const auto* bytes = static_cast<const unsigned char*>(block);
    for (std::size_t k = 0; k < size; ++k)
        if (bytes[k] != mark)
            return false;
    return true;
}

TEST(ThreadKeptBlocksTest, AGivenBlockIsTheNextTakenAndOtherSizesPassBy)
{
    if (!kBlocksKept)
        GTEST_SKIP() << "the sanitizers get every block from the heap";
    void* first = Kept<40>::take(40);
    Kept<40>::give(first, 40);
    EXPECT_EQ(Kept<40>::take(40), first);
    // A derived class's block is never kept for the base's objects.
    void* larger = Kept<40>::take(56);
    Kept<40>::give(larger, 56);
    void* next = Kept<40>::take(40);
    EXPECT_NE(next, larger);
    Kept<40>::give(next, 40);
    Kept<40>::give(first, 40);
}

TEST(ThreadKeptBlocksTest, BlocksOfABatchAreDistinctAndSurviveTheirThread)
{
    // A batch of three per empty list and four kept: a thread takes two
    // batches, keeps four at its exit and leaves the rest to this one.
    constexpr std::size_t kSize = 72;
    std::vector<void*> blocks;
    std::thread worker([&] {
        for (int k = 0; k < 6; ++k)
            blocks.push_back(filled(Kept<kSize>::take(kSize), kSize, static_cast<unsigned char>(k + 1)));
        for (int k = 0; k < 5; ++k) {
            Kept<kSize>::give(blocks.back(), kSize);
            blocks.pop_back();
        }
        blocks.push_back(filled(Kept<kSize>::take(kSize), kSize, 9));
    });
    worker.join();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_NE(blocks[0], blocks[1]);
    EXPECT_TRUE(holds(blocks[0], kSize, 1));
    EXPECT_TRUE(holds(blocks[1], kSize, 9));
    std::vector<void*> own;
    for (int k = 0; k < 5; ++k) {
        own.push_back(filled(Kept<kSize>::take(kSize), kSize, 7));
        EXPECT_TRUE(holds(blocks[0], kSize, 1));
        EXPECT_TRUE(holds(blocks[1], kSize, 9));
    }
    for (void* block : blocks)
        Kept<kSize>::give(block, kSize);
    for (void* block : own)
        Kept<kSize>::give(block, kSize);
}

}  // namespace

/*
 * Checks the byte masks of the SSE2 and AVX2 window-sum comparisons against a plain 64-bit
 * comparison of each sum. The test walks areas and offsets in both directions, and a helper builds
 * sixteen pixels and sums, runs the ways that the ranges and the processor allow, then compares
 * lane by lane. Without SSE2 no test is compiled.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include <opencv2/core.hpp>

#include "falvex/Avx2Usable.h"
#include "imaging/WindowSumLanes.h"

using namespace veltrosan;

#if defined(__SSE2__)
namespace {

#if KIT_AVX2_TARGET
// The target attribute confines AVX2 instructions to this function, so call it only after
// Avx2Usable() returned true.
template <bool Above>
__attribute__((target("avx2"))) void StoreShortLanesAvx2(const unsigned char* p, const int* sums, int area, int offset,
                                                         unsigned char* lanes)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes),
                     WindowSumLanesShortAvx2<Above>(p, sums, _mm256_set1_epi32(area), _mm256_set1_epi32(offset)));
}
#endif

// The lanes of sixteen pixels whose sums lie just below, at and just above
// area * (p + offset), from every way of taking them, against the sums
// compared one by one.
template <bool Above>
void ExpectLanesOfSums(long long area, long long offset, cv::RNG& rng)
{
    unsigned char p[16];
    int sums[16];
    for (int i = 0; i < 16; ++i) {
        p[i] = static_cast<unsigned char>(i < 2 ? (i == 0 ? 0 : 255) : rng.uniform(0, 256));
        // Lanes cycle through one below, equal and one above: area 9, offset -15, p 255 in lane 1
        // gives exactly 2160.
        sums[i] = static_cast<int>(area * (p[i] + offset) + (i % 3) - 1);
    }
    // _mm_store_si128 needs 16-byte alignment. A row stays unset when its way is skipped, so the
    // checks below repeat the same conditions.
    alignas(16) unsigned char lanes[3][16];
    bool wide = false;
#if KIT_AVX2_TARGET
    wide = ShortLanesServe(area, offset) && Avx2Usable();
    if (wide)
        StoreShortLanesAvx2<Above>(p, sums, static_cast<int>(area), static_cast<int>(offset), lanes[2]);
#endif
    // A float holds whole numbers exactly up to 2^24; area 32767 with offset 32512 exceeds that
    // and skips this way.
    const bool inFloat = area * 255 < (1LL << 24) && std::llabs(area * offset) < (1LL << 24) &&
                         std::llabs(area * (255 + offset)) < (1LL << 24);
    if (ShortLanesServe(area, offset))
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes[0]),
                        WindowSumLanesShort<Above>(p, sums, _mm_set1_epi32(static_cast<int>(area)),
                                                   _mm_set1_epi16(static_cast<short>(offset))));
    if (inFloat)
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes[1]),
                        WindowSumLanes<Above>(p, sums, _mm_set1_ps(static_cast<float>(area)),
                                              _mm_set1_ps(static_cast<float>(area * offset))));
    for (int i = 0; i < 16; ++i) {
        const long long limit = area * (p[i] + offset);
        // Both comparisons are strict, so an equal sum gives 0 either way.
        const unsigned char expected = (Above ? sums[i] > limit : sums[i] < limit) ? 255 : 0;
        if (ShortLanesServe(area, offset)) {
            EXPECT_EQ(lanes[0][i], expected) << "short, area " << area << " offset " << offset << " lane " << i;
        }
        if (inFloat) {
            EXPECT_EQ(lanes[1][i], expected) << "float, area " << area << " offset " << offset << " lane " << i;
        }
        if (wide) {
            EXPECT_EQ(lanes[2][i], expected) << "wide, area " << area << " offset " << offset << " lane " << i;
        }
    }
}

}  // namespace

TEST(WindowSumLanes, WholeNumbersAndSinglePrecisionAgreeWithTheSums)
{
    cv::RNG rng(61);
    for (long long area : {1LL, 9LL, 441LL, 32767LL})
        for (long long offset : {-15LL, -255LL, 0LL, 11LL, 32512LL})
            for (int round = 0; round < 8; ++round) {
                ExpectLanesOfSums<true>(area, offset, rng);
                ExpectLanesOfSums<false>(area, offset, rng);
            }
    // Each call lies one step outside the accepted range; 32512 + 255 is 32767, the largest signed
    // 16-bit value.
    EXPECT_FALSE(ShortLanesServe(32768, 0));
    EXPECT_FALSE(ShortLanesServe(9, 32513));
    EXPECT_FALSE(ShortLanesServe(9, -32769));
}
#endif

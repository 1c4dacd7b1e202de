#include "oned/RecentRowBounds.h"

#include <cstring>

#include "falvex/Avx2Usable.h"

namespace veltrosan {
namespace kjq {

namespace {

// The hash's sums over the 32-pixel blocks from the first pixel, four words
// of eight pixels each, lane by lane; returns the first pixel not summed.
#if KIT_AVX2_TARGET
__attribute__((target("avx2"))) int SumBlocks(const unsigned char* row, int n, std::uint64_t* sums,
                                              std::uint64_t* weighted)
{
    __m256i sum = _mm256_setzero_si256();
    __m256i running = _mm256_setzero_si256();
    int i = 0;
    // Two blocks a step: the loop's own count and test are paid half as often.
    for (; i + 64 <= n; i += 64) {
        sum = _mm256_add_epi64(sum, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i)));
        running = _mm256_add_epi64(running, sum);
        sum = _mm256_add_epi64(sum, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i + 32)));
        running = _mm256_add_epi64(running, sum);
    }
    if (i + 32 <= n) {
        sum = _mm256_add_epi64(sum, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i)));
        running = _mm256_add_epi64(running, sum);
        i += 32;
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums), sum);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(weighted), running);
    return i;
}
#endif

}  // namespace

std::uint64_t RecentRowBounds::HashOf(const unsigned char* row, int n)
{
    // Sums of the words of eight pixels and running sums of those sums,
    // which weigh each word by its place: rows of a zone differ in a few
    // edges. Lane by lane over 32-pixel blocks, then word by word, the last
    // word padded with zeros (the count is hashed too). Unsigned sums wrap.
    std::uint64_t sums[4] = {0, 0, 0, 0};
    std::uint64_t weighted[4] = {0, 0, 0, 0};
    int i = 0;
#if KIT_AVX2_TARGET
    if (Avx2Usable())
        i = SumBlocks(row, n, sums, weighted);
#endif
    std::uint64_t sum = 0;
    std::uint64_t running = 0;
    for (; i < n; i += 8) {
        std::uint64_t word = 0;
        if (n - i >= 8)
            std::memcpy(&word, row + i, sizeof word);
        else
            std::memcpy(&word, row + i, static_cast<std::size_t>(n - i));
        sum += word;
        running += sum;
    }
    std::uint64_t h = static_cast<std::uint64_t>(n) * 0x9E3779B97F4A7C15ULL;
    for (int lane = 0; lane < 4; ++lane)
        h = (h + sums[lane]) * 0xC2B2AE3D27D4EB4FULL + weighted[lane];
    h = ((h + sum) * 0x9E3779B97F4A7C15ULL + running) * 0xC2B2AE3D27D4EB4FULL;
    return h ^ (h >> 29);
}

const RecentRowBounds::Row* RecentRowBounds::Find(const unsigned char* row, int n, std::uint64_t hash) const
{
    const Row* const set = rows_.data() + SetOf(hash) * kWays;
    for (std::size_t w = 0; w < kWays; ++w) {
        const Row& r = set[w];
        if (r.hash == hash && !r.bounds.empty() && static_cast<int>(r.pixels.size()) == n &&
            std::memcmp(r.pixels.data(), row, static_cast<std::size_t>(n)) == 0)
            return &r;
    }
    return nullptr;
}

void RecentRowBounds::Keep(const unsigned char* row, int n, std::uint64_t hash, const int* bounds, int count,
                           bool twoValued)
{
    if (n > kMostPixels || count > kMostBounds)
        return;
    const std::size_t set = SetOf(hash);
    Row& r = rows_[set * kWays + nextWay_[set]];
    nextWay_[set] = static_cast<unsigned char>((nextWay_[set] + 1) % kWays);
    r.pixels.assign(row, row + n);
    r.bounds.assign(bounds, bounds + count);
    r.twoValued = twoValued;
    r.hash = hash;
}

}  // namespace kjq
}  // namespace veltrosan

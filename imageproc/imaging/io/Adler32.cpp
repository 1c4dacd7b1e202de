#include "imaging/io/Adler32.h"

#include <algorithm>
#include <opencv2/core/utility.hpp>
#include <zlib.h>
#include "ostrune/Avx2Target.h"

namespace veltrosan {

namespace {

#if KIT_AVX2_TARGET
constexpr uint32_t kModulus = 65521;
// Blocks of 32 bytes summed before the sums are reduced; no lane comes
// near 2^32 in that many.
constexpr size_t kBlocks = 173;

__attribute__((target("avx2"))) uint64_t LaneSum(__m256i v)
{
    alignas(32) uint32_t lanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), v);
    uint64_t sum = 0;
    for (uint32_t lane : lanes)
        sum += lane;
    return sum;
}

// Over a run of k blocks of 32 bytes d[j], a grows by the sum of the bytes
// and b by L a + sum (L - j) d[j], L = 32 k. Block m's bytes weigh
// 32 (k - 1 - m) + (32 - t) for the t-th byte: the first part is 32 times
// the sums of the blocks before each block, the second a multiply-add.
__attribute__((target("avx2"))) uint32_t Adler32Wide(uint32_t adler, const unsigned char* data, size_t bytes)
{
    uint64_t a = adler & 0xFFFF, b = adler >> 16;
    const __m256i zero = _mm256_setzero_si256(), ones = _mm256_set1_epi16(1);
    const __m256i weights = _mm256_setr_epi8(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15,
                                             14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
    while (bytes >= 32) {
        const size_t blocks = std::min(bytes / 32, kBlocks);
        __m256i sums = zero, before = zero, weighted = zero;
        for (size_t m = 0; m < blocks; ++m, data += 32) {
            const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data));
            before = _mm256_add_epi32(before, sums);
            sums = _mm256_add_epi32(sums, _mm256_sad_epu8(d, zero));
            weighted = _mm256_add_epi32(weighted, _mm256_madd_epi16(_mm256_maddubs_epi16(d, weights), ones));
        }
        const uint64_t length = 32 * blocks;
        b = (b + length * a + 32 * LaneSum(before) + LaneSum(weighted)) % kModulus;
        a = (a + LaneSum(sums)) % kModulus;
        bytes -= length;
    }
    for (size_t i = 0; i < bytes; ++i) {
        a += data[i];
        b += a;
    }
    return static_cast<uint32_t>((b % kModulus) << 16 | (a % kModulus));
}
#endif

}  // namespace

uint32_t Adler32(uint32_t adler, const unsigned char* data, size_t bytes)
{
#if KIT_AVX2_TARGET
    const bool wide = cv::checkHardwareSupport(CV_CPU_AVX2);
    if (wide)
        return Adler32Wide(adler, data, bytes);
#endif
    return static_cast<uint32_t>(adler32_z(adler, data, bytes));
}

}  // namespace veltrosan

#include "sampling/MXTiltGroupSums.h"

#include "sampling/MXGreatestLane.h"

namespace veltrosan {
namespace kjq {

#if KIT_AVX2_TARGET
namespace {

// Eight columns of four rows of steps, row r at from + r * s, in order in
// one register.
__attribute__((target("avx2"))) inline __m256i fourRows(const unsigned char* from, std::ptrdiff_t s)
{
    const __m128i low = _mm_castpd_si128(
        _mm_loadh_pd(_mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from))),
                     reinterpret_cast<const double*>(from + s)));
    const __m128i high = _mm_castpd_si128(
        _mm_loadh_pd(_mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + 2 * s))),
                     reinterpret_cast<const double*>(from + 3 * s)));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

}  // namespace

__attribute__((target("avx2"))) void groupSumsAvx2(const unsigned char* bytes, std::size_t rowBytes, const int* cuts,
                                                  std::size_t i, std::size_t inTo, std::size_t pieces, int x0, int x1,
                                                  StepSum* column, std::size_t stride)
{
    const std::ptrdiff_t s = static_cast<std::ptrdiff_t>(rowBytes);
    const __m256i zero = _mm256_setzero_si256();
    for (std::size_t k = 0; k < i; ++k) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(column + k * stride), zero);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(column + k * stride + 4), zero);
    }
    // The steps of the block at blockAt, falling rows 0-3 and 4-7, then
    // rising rows 0-3 and 4-7, and the sums from x0 up to it: named values
    // rather than arrays, which the compiler would keep in memory as well.
    int blockAt = x0;
    const unsigned char* const falls0 = bytes;
    const unsigned char* const falls4 = bytes + 4 * s;
    const unsigned char* const rises0 = bytes + 8 * s;
    const unsigned char* const rises4 = bytes + 12 * s;
    __m256i block0 = fourRows(falls0 + blockAt, s);
    __m256i block1 = fourRows(falls4 + blockAt, s);
    __m256i block2 = fourRows(rises0 + blockAt, s);
    __m256i block3 = fourRows(rises4 + blockAt, s);
    __m256i whole0 = zero, whole1 = zero, whole2 = zero, whole3 = zero;
    // The low n bytes of eight, n = 0..8.
    static const long long kFirst[9] = {0,
                                        0xFF,
                                        0xFFFF,
                                        0xFFFFFF,
                                        0xFFFFFFFFll,
                                        0xFFFFFFFFFFll,
                                        0xFFFFFFFFFFFFll,
                                        0xFFFFFFFFFFFFFFll,
                                        -1ll};
    // The sums from x0 up to b, b in (blockAt, x1], put at cells: those of
    // the whole blocks before the one b ends in and of its first b - blockAt
    // columns. Rows 0-3 are summed and put before rows 4-7: fewer values
    // live at once, and none kept in memory.
    const auto putUpTo = [&](int b, StepSum* cells) __attribute__((target("avx2"), always_inline)) {
        while (b - blockAt > 8) {
            whole0 = _mm256_add_epi64(whole0, _mm256_sad_epu8(block0, zero));
            whole1 = _mm256_add_epi64(whole1, _mm256_sad_epu8(block1, zero));
            whole2 = _mm256_add_epi64(whole2, _mm256_sad_epu8(block2, zero));
            whole3 = _mm256_add_epi64(whole3, _mm256_sad_epu8(block3, zero));
            blockAt += 8;
            block0 = fourRows(falls0 + blockAt, s);
            block1 = fourRows(falls4 + blockAt, s);
            block2 = fourRows(rises0 + blockAt, s);
            block3 = fourRows(rises4 + blockAt, s);
        }
        const __m256i first = _mm256_set1_epi64x(kFirst[b - blockAt]);
        const auto put = [&](__m256i falls, __m256i fallsWhole, __m256i rises, __m256i risesWhole, StepSum* at)
            __attribute__((target("avx2"), always_inline)) {
                falls = _mm256_add_epi64(fallsWhole, _mm256_sad_epu8(_mm256_and_si256(falls, first), zero));
                rises = _mm256_add_epi64(risesWhole, _mm256_sad_epu8(_mm256_and_si256(rises, first), zero));
                // The rising sums move up beside the falling ones.
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(at),
                                    _mm256_or_si256(falls, _mm256_slli_epi64(rises, 32)));
            };
        put(block0, whole0, block2, whole2, cells);
        put(block1, whole1, block3, whole3, cells + 4);
    };
    for (; i < inTo; ++i)
        putUpTo(cuts[i], column + i * stride);
    if (i == pieces)
        return;
    // The cuts from x1 on all get the sums up to x1.
    StepSum* const whole = column + i * stride;
    putUpTo(x1, whole);
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(whole));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(whole + 4));
    for (++i; i < pieces; ++i) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(column + i * stride), low);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(column + i * stride + 4), high);
    }
}

__attribute__((target("avx2"))) void groupSpansAvx2(const int* left, const int* right, int rows, int width,
                                                   int* from, int* to, int& x0, int& x1)
{
    const __m256i inside = _mm256_cmpgt_epi32(_mm256_set1_epi32(rows), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256i all = _mm256_set1_epi32(width);
    __m256i starts = _mm256_setzero_si256();
    __m256i ends = all;
    if (left) {
        starts = _mm256_max_epi32(starts, _mm256_add_epi32(_mm256_maskload_epi32(left, inside), _mm256_set1_epi32(1)));
        ends = _mm256_min_epi32(ends, _mm256_maskload_epi32(right, inside));
    }
    starts = _mm256_and_si256(starts, inside);
    ends = _mm256_and_si256(ends, inside);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(from), starts);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), ends);
    const __m256i open = _mm256_cmpgt_epi32(ends, starts);
    __m256i least = _mm256_blendv_epi8(all, starts, open);
    least = _mm256_min_epi32(least, _mm256_permute2x128_si256(least, least, 1));
    least = _mm256_min_epi32(least, _mm256_shuffle_epi32(least, 0x4E));
    least = _mm256_min_epi32(least, _mm256_shuffle_epi32(least, 0xB1));
    x0 = _mm256_cvtsi256_si32(least);
    x1 = _mm256_cvtsi256_si32(greatestLane(_mm256_and_si256(ends, open)));
}
#endif

}  // namespace kjq
}  // namespace veltrosan

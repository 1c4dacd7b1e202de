#include "sampling/MXPositionScores.h"

#include "sampling/MXFourCandidates.h"

namespace veltrosan {
namespace kjq {

#if KIT_AVX2_TARGET
// Whole quotients of dividends under 2^53 by a positive whole divisor are
// exact in doubles: the quotient rounded lies under the next whole number,
// as the true one lies at least 1 / divisor below it. Four a vector.

// addPositionScore's new scores of the candidates from the first, four at a
// time, while their offsets from expected are under 2^15 and their quotients
// under 2^30; the number of candidates done.
__attribute__((target("avx2"))) std::size_t positionScoresAvx2(MXSampler::LocationModule* m, std::size_t n,
                                                                const VTPoint_<int>& expected, long long denominator)
{
    const __m128i ex = _mm_set1_epi32(expected.x);
    const __m128i ey = _mm_set1_epi32(expected.y);
    const __m128i reach = _mm_set1_epi32(32767);
    const __m128i thousand = _mm_set1_epi32(1000);
    const __m256d divisor = _mm256_set1_pd(static_cast<double>(denominator));
    const __m256d limit = _mm256_set1_pd(1073741824.0 * static_cast<double>(denominator));
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const FourCandidates c = fourCandidates(m + i);
        const __m128i dx = _mm_sub_epi32(c.x, ex);
        const __m128i dy = _mm_sub_epi32(c.y, ey);
        const __m128i far = _mm_or_si128(_mm_cmpgt_epi32(_mm_abs_epi32(dx), reach),
                                         _mm_cmpgt_epi32(_mm_abs_epi32(dy), reach));
        if (!_mm_testz_si128(far, far))
            break;
        // Under 2^31, and 1000 times that under 2^41.
        const __m128i squares = _mm_add_epi32(_mm_mullo_epi32(dx, dx), _mm_mullo_epi32(dy, dy));
        const __m256d dividend = _mm256_mul_pd(_mm256_cvtepi32_pd(squares), _mm256_set1_pd(1000.0));
        if (_mm256_movemask_pd(_mm256_cmp_pd(dividend, limit, _CMP_GE_OQ)) != 0)
            break;
        const __m128i quotient = _mm256_cvttpd_epi32(_mm256_div_pd(dividend, divisor));
        const __m128i sum = _mm_add_epi32(_mm_sub_epi32(thousand, quotient), c.score);
        // Halved toward zero, as int division does.
        const __m128i half = _mm_srai_epi32(_mm_add_epi32(sum, _mm_srli_epi32(sum, 31)), 1);
        m[i].score = _mm_cvtsi128_si32(half);
        m[i + 1].score = _mm_extract_epi32(half, 1);
        m[i + 2].score = _mm_extract_epi32(half, 2);
        m[i + 3].score = _mm_extract_epi32(half, 3);
    }
    return i;
}

// adjModuleScore's shares of the candidates from the first, four at a time,
// while their scores lie within 2^21 of 0, for a total under 2^53; the
// number of candidates done.
__attribute__((target("avx2"))) std::size_t sharesAvx2(MXSampler::LocationModule* m, std::size_t n, long long total)
{
    const __m128i reach = _mm_set1_epi32(1 << 21);
    const __m256d divisor = _mm256_set1_pd(static_cast<double>(total));
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i score = _mm_setr_epi32(m[i].score, m[i + 1].score, m[i + 2].score, m[i + 3].score);
        const __m128i far = _mm_cmpgt_epi32(_mm_abs_epi32(score), reach);
        if (!_mm_testz_si128(far, far))
            break;
        // Squares under 2^42, and 1000 times those under 2^52.
        const __m256d s = _mm256_cvtepi32_pd(score);
        const __m256d dividend = _mm256_mul_pd(_mm256_mul_pd(s, s), _mm256_set1_pd(1000.0));
        const __m128i share = _mm256_cvttpd_epi32(_mm256_div_pd(dividend, divisor));
        m[i].share = static_cast<unsigned>(_mm_cvtsi128_si32(share));
        m[i + 1].share = static_cast<unsigned>(_mm_extract_epi32(share, 1));
        m[i + 2].share = static_cast<unsigned>(_mm_extract_epi32(share, 2));
        m[i + 3].share = static_cast<unsigned>(_mm_extract_epi32(share, 3));
    }
    return i;
}
#endif

}  // namespace kjq
}  // namespace veltrosan

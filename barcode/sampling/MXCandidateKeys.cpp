#include "sampling/MXCandidateKeys.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>

#include "falvex/Avx2Usable.h"
#include "sampling/MXFourCandidates.h"

namespace veltrosan {
namespace kjq {

// The places of the candidates of the rankKeys, best first, equal scores in
// list order. The candidates are read through them where they stand:
// moving them costs more than the sort.
void byScoreDescending(std::vector<std::uint64_t>& keys, std::size_t n, std::vector<int>& places)
{
    const auto end = keys.begin() + static_cast<std::ptrdiff_t>(n);
    std::sort(keys.begin(), end, std::greater<std::uint64_t>());
    places.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        places[i] = static_cast<int>(placeOf(keys[i]));
}

namespace {

#if KIT_AVX2_TARGET
// A pass of distinctModules over keys and their candidates' first points
// (xs, ys), four a vector, n a multiple of four (keys past the list 0): the
// keys of the candidates within rx columns and ry rows of p become 0, and
// the largest key left is returned.
__attribute__((target("avx2"))) std::uint64_t dropNearAvx2(std::uint64_t* keys, const int* xs, const int* ys,
                                                            std::size_t n, const VTPoint_<int>& p, int rx, int ry)
{
    const __m128i px = _mm_set1_epi32(p.x);
    const __m128i py = _mm_set1_epi32(p.y);
    const __m128i lx = _mm_set1_epi32(rx);
    const __m128i ly = _mm_set1_epi32(ry);
    // The keys compare as signed numbers with their top bits flipped.
    const __m256i flip = _mm256_set1_epi64x(static_cast<long long>(0x8000000000000000ull));
    __m256i most = flip;
    for (std::size_t i = 0; i < n; i += 4) {
        const __m128i ox = _mm_abs_epi32(_mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(xs + i)), px));
        const __m128i oy = _mm_abs_epi32(_mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(ys + i)), py));
        const __m128i far = _mm_or_si128(_mm_cmpgt_epi32(ox, lx), _mm_cmpgt_epi32(oy, ly));
        __m256i* const at = reinterpret_cast<__m256i*>(keys + i);
        const __m256i key = _mm256_and_si256(_mm256_loadu_si256(at), _mm256_cvtepi32_epi64(far));
        _mm256_storeu_si256(at, key);
        const __m256i flipped = _mm256_xor_si256(key, flip);
        most = _mm256_blendv_epi8(most, flipped, _mm256_cmpgt_epi64(flipped, most));
    }
    alignas(32) std::uint64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), _mm256_xor_si256(most, flip));
    return std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
}
// candidateKeys for the whole fours of candidates: the number done, their
// largest key in most.
__attribute__((target("avx2"))) std::size_t candidateKeysAvx2(const MXSampler::LocationModule* m, std::size_t n,
                                                               std::uint64_t* keys, int* xs, int* ys,
                                                               std::uint64_t& most)
{
    const __m128i signBit = _mm_set1_epi32(INT_MIN);
    const __m128i four = _mm_set1_epi32(4);
    // The places counted down from 0xFFFFFFFF.
    __m128i places = _mm_setr_epi32(-1, -2, -3, -4);
    const __m256i flip = _mm256_set1_epi64x(static_cast<long long>(0x8000000000000000ull));
    __m256i largest = flip;
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const FourCandidates c = fourCandidates(m + i);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(xs + i), c.x);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(ys + i), c.y);
        const __m128i high = _mm_xor_si128(c.score, signBit);
        const __m256i key = _mm256_set_m128i(_mm_unpackhi_epi32(places, high), _mm_unpacklo_epi32(places, high));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(keys + i), key);
        const __m256i flipped = _mm256_xor_si256(key, flip);
        largest = _mm256_blendv_epi8(largest, flipped, _mm256_cmpgt_epi64(flipped, largest));
        places = _mm_sub_epi32(places, four);
    }
    alignas(32) std::uint64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), _mm256_xor_si256(largest, flip));
    most = std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
    return i;
}
#endif

}  // namespace

// The rankKeys of a list's candidates and their first points, a list of
// columns and one of rows, each padded to a multiple of four (keys 0); the
// largest key, 0 for an empty list.
std::uint64_t candidateKeys(const MXSampler::ModuleList& list, std::vector<std::uint64_t>& keys, std::vector<int>& xs,
                            std::vector<int>& ys)
{
    const std::size_t n = list.size();
    const std::size_t padded = (n + 3) / 4 * 4;
    keys.resize(padded);
    xs.resize(padded);
    ys.resize(padded);
    std::uint64_t most = 0;
    std::size_t i = 0;
#if KIT_AVX2_TARGET
    if (Avx2Usable())
        i = candidateKeysAvx2(list.data(), n, keys.data(), xs.data(), ys.data(), most);
#endif
    for (; i < n; ++i) {
        keys[i] = rankKey(list[i], i);
        xs[i] = list[i].points[0].x;
        ys[i] = list[i].points[0].y;
        most = std::max(most, keys[i]);
    }
    for (; i < padded; ++i)
        keys[i] = 0;
    return most;
}

// The candidates of a list of n, best first (their places in it), that lie
// on modules of their own: more than half a module (a / 20, b / 20) from
// every better one. The pixels around a module match its pattern nearly as
// well; left in, they fill the few combinations tried with one module.
// keys, xs and ys are as candidateKeys makes them, best the largest key;
// the keys are used up.
void distinctModules(std::vector<std::uint64_t>& keys, std::size_t n, const std::vector<int>& xs,
                     const std::vector<int>& ys, std::uint64_t best, int a, int b, std::vector<int>& kept)
{
    const int rx = a / 20;
    const int ry = b / 20;
    // A pixel or two is most of a small module: there every candidate is
    // a position of its own.
    if (rx < 3 || ry < 3) {
        byScoreDescending(keys, n, kept);
        return;
    }
    // The best left is kept and those near it (itself too) are dropped, till
    // none is left: a few modules take up a list, and the list needs no
    // order of its own.
    kept.clear();
#if KIT_AVX2_TARGET
    if (Avx2Usable()) {
        while (best != 0) {
            const std::size_t v = placeOf(best);
            kept.push_back(static_cast<int>(v));
            best = dropNearAvx2(keys.data(), xs.data(), ys.data(), keys.size(), VTPoint_<int>(xs[v], ys[v]), rx, ry);
        }
        return;
    }
#endif
    while (best != 0) {
        const std::size_t v = placeOf(best);
        kept.push_back(static_cast<int>(v));
        const int px = xs[v];
        const int py = ys[v];
        best = 0;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const bool near = (std::abs(px - xs[i]) <= rx) & (std::abs(py - ys[i]) <= ry);
            const std::uint64_t key = near ? 0 : keys[i];
            keys[i] = key;
            best = std::max(best, key);
        }
    }
}

}  // namespace kjq
}  // namespace veltrosan

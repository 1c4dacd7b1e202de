#include "sampling/MXSpacedPicks.h"

#include <algorithm>
#include <cstdint>
#include <cstddef>
#include <functional>

#include "falvex/Avx2Usable.h"

namespace veltrosan {
namespace kjq {

namespace {

// Row indices ordered by value, largest first; equal values keep the order
// of their indices. The values are sorted along with their indices: a sort
// that looks each value up through its index misses the cache.
std::vector<int> byValueDescending(const std::vector<long long>& values)
{
    // Sums of pixels and steps fit 32 bits: each value then sits above its
    // index counted down, so one compare orders by value and ties by index.
    std::vector<std::uint64_t> keys(values.size());
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::uint64_t value = static_cast<std::uint64_t>(values[i]);
        bits |= value;
        keys[i] = value << 32 | (0xFFFFFFFFu - static_cast<std::uint32_t>(i));
    }
    if (bits >> 32 == 0) {
        std::sort(keys.begin(), keys.end(), std::greater<std::uint64_t>());
        std::vector<int> order(keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i)
            order[i] = static_cast<int>(0xFFFFFFFFu - static_cast<std::uint32_t>(keys[i]));
        return order;
    }
    struct Entry {
        long long value;
        int index;
    };
    std::vector<Entry> entries(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        entries[i] = {values[i], static_cast<int>(i)};
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.value > b.value || (a.value == b.value && a.index < b.index);
    });
    std::vector<int> order(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        order[i] = entries[i].index;
    return order;
}

#if KIT_AVX2_TARGET
// The greatest of the eight lanes.
__attribute__((target("avx2"))) inline int greatestLane(__m256i v)
{
    __m128i m = _mm_max_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    m = _mm_max_epi32(m, _mm_shuffle_epi32(m, 0x4E));
    m = _mm_max_epi32(m, _mm_shuffle_epi32(m, 0xB1));
    return _mm_cvtsi128_si32(m);
}

// The greatest of keys [0, n), n a positive multiple of eight; two
// running maxima, so that each waits on every other load only.
__attribute__((target("avx2"))) int greatestKeyAvx2(const int* keys, std::size_t n)
{
    const __m256i* p = reinterpret_cast<const __m256i*>(keys);
    __m256i a = _mm256_loadu_si256(p);
    __m256i b = _mm256_set1_epi32(-1);
    std::size_t i = 1;
    for (; i + 2 <= n / 8; i += 2) {
        a = _mm256_max_epi32(a, _mm256_loadu_si256(p + i));
        b = _mm256_max_epi32(b, _mm256_loadu_si256(p + i + 1));
    }
    if (i < n / 8)
        a = _mm256_max_epi32(a, _mm256_loadu_si256(p + i));
    return greatestLane(_mm256_max_epi32(a, b));
}

// The lane maxima of the four vectors of keys from block into lanes.
__attribute__((target("avx2"))) void blockLanesAvx2(const int* block, int* lanes)
{
    const __m256i* p = reinterpret_cast<const __m256i*>(block);
    const __m256i low = _mm256_max_epi32(_mm256_loadu_si256(p), _mm256_loadu_si256(p + 1));
    const __m256i high = _mm256_max_epi32(_mm256_loadu_si256(p + 2), _mm256_loadu_si256(p + 3));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes), _mm256_max_epi32(low, high));
}

// Keys [from, to) set to -1, in whole vectors of eight from a multiple of
// eight, and the lane maxima of the blocks they lie in made again from the
// vectors in hand: a block's keys are loaded once, and the maxima do not
// wait for the keys just stored to be read back.
__attribute__((target("avx2"))) void closeBlocksAvx2(int* keys, int* lanes, int from, int to, int block)
{
    const __m256i order = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i first = _mm256_set1_epi32(from - 1);
    const __m256i end = _mm256_set1_epi32(to);
    for (int b = from / block; b * block < to; ++b) {
        __m256i* p = reinterpret_cast<__m256i*>(keys + b * block);
        __m256i most = _mm256_set1_epi32(-1);
        for (int q = 0; q < block / 8; ++q) {
            const int base = b * block + 8 * q;
            __m256i v = _mm256_loadu_si256(p + q);
            if (base + 8 > from && base < to) {
                const __m256i at = _mm256_add_epi32(order, _mm256_set1_epi32(base));
                v = _mm256_or_si256(v, _mm256_and_si256(_mm256_cmpgt_epi32(at, first), _mm256_cmpgt_epi32(end, at)));
                _mm256_storeu_si256(p + q, v);
            }
            most = _mm256_max_epi32(most, v);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes + 8 * b), most);
    }
}
#endif

}  // namespace

MXSpacedPicks::MXSpacedPicks(const std::vector<long long>& values) : m_size(static_cast<int>(values.size()))
{
    if (values.empty())
        return;
#if KIT_AVX2_TARGET
    if (Avx2Usable()) {
        while ((std::size_t{1} << m_indexBits) < values.size())
            ++m_indexBits;
        const std::size_t block = kBlock;
        const std::size_t blocks = (values.size() + block - 1) / block;
        if (m_indexBits < 31) {
            // Made in one pass: the values' bits (a negative one's all)
            // tell afterwards whether every value fits above its index.
            const int mask = static_cast<int>((1LL << m_indexBits) - 1);
            // Keys and lanes from 32-byte boundaries: no vector load or
            // store of them spans two cache lines.
            std::vector<int>& room = m_loan.value.keys;
            room.assign(blocks * (block + 8) + 8, -1);
            const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(room.data());
            m_keys = room.data() + ((32 - at % 32) % 32) / sizeof(int);
            m_lanes = m_keys + blocks * block;
            m_laneCount = blocks * 8;
            std::uint64_t bits = 0;
            for (int i = 0; i < m_size; ++i) {
                const long long value = values[static_cast<std::size_t>(i)];
                bits |= static_cast<std::uint64_t>(value);
                const std::uint64_t high = static_cast<std::uint64_t>(value) << m_indexBits;
                m_keys[static_cast<std::size_t>(i)] = static_cast<int>(static_cast<std::uint32_t>(high)) | (mask - i);
            }
            if (bits >> (31 - m_indexBits) == 0) {
                for (std::size_t b = 0; b < blocks; ++b)
                    blockLanesAvx2(m_keys + b * block, m_lanes + b * 8);
                return;
            }
            m_keys = nullptr;
        }
    }
#endif
    m_order = byValueDescending(values);
    m_closed.assign(values.size(), 0);
}

int MXSpacedPicks::next()
{
#if KIT_AVX2_TARGET
    if (m_keys) {
        const int key = greatestKeyAvx2(m_lanes, m_laneCount);
        if (key < 0)
            return -1;
        const int mask = static_cast<int>((1LL << m_indexBits) - 1);
        return mask - (key & mask);
    }
#endif
    while (m_cursor < m_order.size() && m_closed[static_cast<std::size_t>(m_order[m_cursor])] != 0)
        ++m_cursor;
    return m_cursor < m_order.size() ? m_order[m_cursor] : -1;
}

void MXSpacedPicks::close(int index)
{
#if KIT_AVX2_TARGET
    if (m_keys) {
        closeKeys(index, index + 1);
        return;
    }
#endif
    m_closed[static_cast<std::size_t>(index)] = 1;
}

void MXSpacedPicks::closeAround(int at, long long reach)
{
    const long long from = std::max(0LL, static_cast<long long>(at) - std::max(reach, 1LL) + 1);
    const long long to = std::min(static_cast<long long>(m_size), static_cast<long long>(at) + std::max(reach, 1LL));
#if KIT_AVX2_TARGET
    if (m_keys) {
        closeKeys(static_cast<int>(from), static_cast<int>(to));
        return;
    }
#endif
    std::fill(m_closed.begin() + from, m_closed.begin() + to, static_cast<unsigned char>(1));
}

#if KIT_AVX2_TARGET
void MXSpacedPicks::closeKeys(int from, int to)
{
    closeBlocksAvx2(m_keys, m_lanes, from, to, kBlock);
}
#endif

}  // namespace kjq
}  // namespace veltrosan

#include "twod/pdf417/PDF417CodewordDecoder.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>

namespace zxing {
namespace pdf417 {

namespace {

// The table's rows grouped by the widths of their first three elements
// (each below 8), in row order within a group: a row more than one module
// off in any element is never the closest, so only the groups within one
// module of a measured codeword need a look.
class ClosestPatternIndex {
public:
    static constexpr int kLead = 3;
    static constexpr int kKeys = 8 * 8 * 8;

    ClosestPatternIndex()
    {
        const int (&table)[PDF417Common::NUMBER_OF_CODEWORDS_PATTERNS][8] = PDF417CodewordDecoder::MODULES_TABLE;
        std::array<int, kKeys> counts{};
        for (const int* row : table)
            ++counts[static_cast<std::size_t>(Key(row))];
        for (int k = 0; k < kKeys; ++k)
            m_first[static_cast<std::size_t>(k) + 1] = m_first[static_cast<std::size_t>(k)] + counts[static_cast<std::size_t>(k)];
        std::array<int, kKeys + 1> next = m_first;
        for (int r = 0; r < PDF417Common::NUMBER_OF_CODEWORDS_PATTERNS; ++r) {
            const std::size_t k = static_cast<std::size_t>(next[static_cast<std::size_t>(Key(table[r]))]++);
            m_rows[k] = static_cast<std::uint16_t>(r);
            m_packed[k] = Pack(table[r]);
        }
    }

    // The first row of least distance to normalised (the sum of element
    // differences, each at most 1), or -1 when every row is further off.
    int Closest(const int normalised[8]) const
    {
        // Table widths run 1 to 6: an element outside 0 to 7 is more than a
        // module off every row.
        for (int i = 0; i < 8; ++i)
            if (normalised[i] < 0 || normalised[i] > 7)
                return -1;
        const std::uint64_t measured = Pack(normalised);
        // Neighbouring image rows mostly measure the same widths: the last
        // answers are kept per thread, keyed by the packed widths (never all
        // ones, so an empty slot matches nothing).
        struct Answer {
            std::uint64_t measured = ~0ull;
            int row = -1;
        };
        thread_local std::array<Answer, 64> answers;
        Answer& answer = answers[static_cast<std::size_t>((measured * 0x9E3779B97F4A7C15ull) >> 58)];
        if (answer.measured != measured) {
            answer.measured = measured;
            answer.row = Search(normalised, measured);
        }
        return answer.row;
    }

private:
    int Search(const int normalised[8], std::uint64_t measured) const
    {
        int best = INT_MAX;
        int bestRow = -1;
        for (int a = std::max(normalised[0] - 1, 0); a <= std::min(normalised[0] + 1, 7); ++a)
            for (int b = std::max(normalised[1] - 1, 0); b <= std::min(normalised[1] + 1, 7); ++b)
                for (int c = std::max(normalised[2] - 1, 0); c <= std::min(normalised[2] + 1, 7); ++c) {
                    const std::size_t key = static_cast<std::size_t>((a * 8 + b) * 8 + c);
                    for (int k = m_first[key]; k < m_first[key + 1]; ++k) {
                        const int distance = Distance(m_packed[static_cast<std::size_t>(k)], measured);
                        if (distance < 0)
                            continue;
                        const int row = m_rows[static_cast<std::size_t>(k)];
                        if (distance < best || (distance == best && row < bestRow)) {
                            best = distance;
                            bestRow = row;
                        }
                    }
                }
        return bestRow;
    }

    static int Key(const int* row) { return (std::min(row[0], 7) * 8 + std::min(row[1], 7)) * 8 + std::min(row[2], 7); }

    // Eight widths from 0 to 7, a byte each, the first lowest.
    static std::uint64_t Pack(const int* widths)
    {
        std::uint64_t packed = 0;
        for (int i = 7; i >= 0; --i)
            packed = packed << 8 | static_cast<std::uint64_t>(widths[i]);
        return packed;
    }

    // The summed element differences of two packed codewords, all eight
    // bytes at once; -1 when an element is more than one module off. Each
    // step keeps every byte below 256 and above 0, so none borrows from or
    // carries into its neighbour.
    static int Distance(std::uint64_t row, std::uint64_t measured)
    {
        constexpr std::uint64_t kOnes = 0x0101010101010101ull;
        constexpr std::uint64_t kHigh = 0x80 * kOnes;
        // Per byte 0x41 + r - n, then 0, 1 or 2 for r - n of -1, 0 or 1,
        // and 3 or more for any other difference.
        const std::uint64_t shifted = (row + 0x41 * kOnes - measured) ^ (0x40 * kOnes);
        if ((shifted + 0x7D * kOnes) & kHigh)
            return -1;
        // The bytes that are not 1 are the elements a module off.
        const std::uint64_t off = (((shifted ^ kOnes) + 0x7F * kOnes) & kHigh) >> 7;
        return static_cast<int>((off * kOnes) >> 56);
    }

    std::array<int, kKeys + 1> m_first{};
    std::array<std::uint16_t, PDF417Common::NUMBER_OF_CODEWORDS_PATTERNS> m_rows{};
    std::array<std::uint64_t, PDF417Common::NUMBER_OF_CODEWORDS_PATTERNS> m_packed{};
};

int CodewordScore(const std::vector<float>& measured, const int* counts, std::size_t n, float moduleWidth);

// The module counts of sampleBitCounts in a fixed array: their number, 0
// (score untouched) when the widths cannot be sampled.
std::size_t SampleCounts(const std::vector<float>& widths, bool isRAP, int* score, std::array<int, 8>& counts)
{
    float sum = 0;
    for (float w : widths)
        sum += w;
    if (sum <= 0)
        return 0;
    const int modules = isRAP ? 10 : PDF417Common::MODULES_IN_CODEWORD;
    const std::size_t elements = isRAP ? 6 : 8;
    if (widths.size() < elements)
        return 0;
    counts.fill(0);
    float x = sum / modules;
    std::size_t j = 0;
    float before = 0;
    for (int i = 0; i < modules; ++i) {
        if (i * x + 0.5f * x >= before + widths[j] && j + 1 < elements) {
            before += widths[j];
            ++j;
        }
        ++counts[j];
    }
    if (score)
        *score = CodewordScore(widths, counts.data(), std::min(widths.size(), elements), x);
    return elements;
}

int CodewordScore(const std::vector<float>& measured, const int* counts, std::size_t n, float moduleWidth)
{
    if (n == 0)
        return 0;
    long long sumD = 0;
    int minD = INT_MAX;
    float totalErr = 0;
    for (std::size_t i = 0; i < n; ++i) {
        int c = counts[i];
        float expected = c * moduleWidth;
        float weight = c == 1 ? 6.0f : (c == 2 ? 7.0f : 8.0f);
        float err = std::fabs(measured[i] - expected) * weight * 0.125f;
        float r = static_cast<float>(static_cast<int>(expected + 0.5f));
        // An element narrower than half a pixel cannot be scored.
        if (r <= 0)
            return 0;
        float q = (r - err) / r;
        int d = static_cast<int>(q * 100 * q);
        sumD += d;
        minD = std::min(minD, d);
        totalErr += err;
    }
    int base = (minD + static_cast<int>(sumD / static_cast<long long>(n))) / 2;
    float penalty = totalErr / (moduleWidth * 3) * base * 0.5f;
    return static_cast<int>(base - std::min(penalty, 0.5f * base));
}

int BitValue(const int* counts, std::size_t n)
{
    long long result = 0;
    for (std::size_t i = 0; i < n; ++i)
        for (int bit = 0; bit < counts[i]; ++bit)
            result = (result << 1) | (i % 2 == 0 ? 1 : 0);
    return static_cast<int>(result);
}

}  // namespace

std::vector<int> PDF417CodewordDecoder::sampleBitCounts(const std::vector<float>& widths, bool isRAP, int* score)
{
    std::array<int, 8> counts;
    const std::size_t n = SampleCounts(widths, isRAP, score, counts);
    return std::vector<int>(counts.begin(), counts.begin() + static_cast<std::ptrdiff_t>(n));
}

int PDF417CodewordDecoder::getCodewordScore(const std::vector<float>& measured, const std::vector<int>& counts,
                                            float moduleWidth)
{
    return CodewordScore(measured, counts.data(), std::min(measured.size(), counts.size()), moduleWidth);
}

int PDF417CodewordDecoder::getCodewordScore(const std::vector<float>& measured, const int* counts, float moduleWidth)
{
    return CodewordScore(measured, counts, std::min<std::size_t>(measured.size(), 8), moduleWidth);
}

int PDF417CodewordDecoder::getBitValue(const std::vector<int>& counts)
{
    return BitValue(counts.data(), counts.size());
}

int PDF417CodewordDecoder::getDecodedCodewordValue(const std::vector<int>& counts)
{
    int pattern = getBitValue(counts);
    return PDF417Common::getCodeword(pattern).first == -1 ? -1 : pattern;
}

std::vector<int> PDF417CodewordDecoder::getBitCountForCodeword(int pattern)
{
    return PDF417Common::getBitCountForCodeword(pattern);
}

int PDF417CodewordDecoder::getClosestDecodedValue(const std::vector<float>& widths, int* score, int* cluster)
{
    if (widths.size() < 8)
        return PDF417Common::SYMBOL_TABLE[0];
    float sum = 0;
    for (std::size_t i = 0; i < 8; ++i)
        sum += widths[i];
    float unit = sum / PDF417Common::MODULES_IN_CODEWORD;
    int normalised[8];
    for (int i = 0; i < 8; ++i)
        normalised[i] = unit > 0 ? static_cast<int>(widths[static_cast<std::size_t>(i)] / unit + 0.5f) : 0;
    static const ClosestPatternIndex index;
    int bestRow = index.Closest(normalised);
    if (bestRow < 0)
        bestRow = 0;
    if (score)
        *score = getCodewordScore(widths, MODULES_TABLE[bestRow], unit);
    if (cluster) {
        const int* w = MODULES_TABLE[bestRow];
        *cluster = (w[0] - w[2] + w[4] - w[6] + 9) % 9;
    }
    return PDF417Common::SYMBOL_TABLE[bestRow];
}

int PDF417CodewordDecoder::getDecodedValue(const std::vector<float>& widths, int* score)
{
    std::array<int, 8> counts;
    const std::size_t n = SampleCounts(widths, false, score, counts);
    if (n == 0)
        return -1;
    const int pattern = BitValue(counts.data(), n);
    if (PDF417Common::getCodeword(pattern).first != -1)
        return pattern;
    return getClosestDecodedValue(widths, score, nullptr);
}

std::pair<int, int> PDF417CodewordDecoder::getCodeword(const std::vector<float>& widths, int& cluster, int* score,
                                                       bool useClosest)
{
    std::array<int, 8> counts;
    // Guarded here so callers need not prove that the widths were usable.
    if (SampleCounts(widths, false, score, counts) < 8)
        return {-1, -1};
    int pattern = BitValue(counts.data(), counts.size());
    cluster = (counts[0] - counts[2] + counts[4] - counts[6] + 9) % 9;
    std::pair<int, int> found = PDF417Common::getCodeword(pattern);
    if (found.first != -1)
        return found;
    if (!useClosest)
        return {pattern, -1};
    int closest = getClosestDecodedValue(widths, score, &cluster);
    return PDF417Common::getCodeword(closest);
}

}  // namespace pdf417
}  // namespace zxing

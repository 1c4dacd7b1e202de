#include "sampling/MXTiltLines.h"

#include <algorithm>
#include <array>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "falvex/Avx2Usable.h"
#include "sampling/MXTiltGroupSums.h"
#include "sampling/MXTiltPicks.h"
#include "sampling/MXTiltSteps.h"

namespace veltrosan {
namespace kjq {

void diffBand(int mode, int centreY, float spacing, int height, int& start, int& count)
{
    const float cy = static_cast<float>(centreY);
    start = 0;
    count = height;
    switch (mode) {
    case 1:
        start = std::max(0, static_cast<int>(cy - 23.0f * spacing));
        count = static_cast<int>(cy - 9.0f * spacing) - start;
        break;
    case 3:
        start = std::max(0, static_cast<int>(cy - 17.0f * spacing));
        count = static_cast<int>(cy - 9.0f * spacing) - start;
        break;
    case 2:
        start = std::min(height - 1, static_cast<int>(cy + 9.0f * spacing));
        count = std::min(static_cast<int>(14.0f * spacing), height - 1 - start);
        break;
    case 4:
        start = std::min(height - 1, static_cast<int>(cy + 9.0f * spacing));
        count = std::min(static_cast<int>(8.0f * spacing), height - 1 - start);
        break;
    default:
        break;
    }
}

namespace {

// The sums of the falling and rising steps of two pixel rows, a span of
// columns at a time. Each row of steps is readable seven bytes past the
// start of every span.
class StepRun {
public:
    // The falling and rising steps of the first row and of the second.
    StepRun(const unsigned char* falls0, const unsigned char* rises0, const unsigned char* falls1,
            const unsigned char* rises1)
        : falls0_(falls0), rises0_(rises0), falls1_(falls1), rises1_(rises1)
    {
    }

    // Adds the steps of columns [a, b), a < b <= a + 8.
    void add(int a, int b)
    {
#if defined(__SSE2__)
        // The first row's steps in the low half and the second row's in the
        // high, less those from b on: one sum of absolute differences from
        // zero adds the two rows.
        alignas(16) static const std::uint64_t kFirst[9][2] = {
            {0, 0},
            {0xFFull, 0xFFull},
            {0xFFFFull, 0xFFFFull},
            {0xFFFFFFull, 0xFFFFFFull},
            {0xFFFFFFFFull, 0xFFFFFFFFull},
            {0xFFFFFFFFFFull, 0xFFFFFFFFFFull},
            {0xFFFFFFFFFFFFull, 0xFFFFFFFFFFFFull},
            {0xFFFFFFFFFFFFFFull, 0xFFFFFFFFFFFFFFull},
            {~0ull, ~0ull}};
        const __m128i first = _mm_load_si128(reinterpret_cast<const __m128i*>(kFirst[b - a]));
        const auto rows = [&](const unsigned char* row0, const unsigned char* row1) {
            const __m128i steps = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row0 + a)),
                                                     _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row1 + a)));
            return _mm_sad_epu8(_mm_and_si128(steps, first), _mm_setzero_si128());
        };
        falls_ = _mm_add_epi32(falls_, rows(falls0_, falls1_));
        rises_ = _mm_add_epi32(rises_, rows(rises0_, rises1_));
#else
        for (; a < b; ++a) {
            sums_[0].fall += falls0_[a];
            sums_[0].rise += rises0_[a];
            sums_[1].fall += falls1_[a];
            sums_[1].rise += rises1_[a];
        }
#endif
    }

    // Puts the sums of the first row at at[0] and those of the second at at[1].
    void put(StepSum* at) const
    {
#if defined(__SSE2__)
        // The sums of a row are lanes 0 and 2 of each: the rising ones move
        // up one lane beside the falling ones.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_or_si128(falls_, _mm_slli_epi64(rises_, 32)));
#else
        at[0] = sums_[0];
        at[1] = sums_[1];
#endif
    }

private:
    const unsigned char* falls0_;
    const unsigned char* rises0_;
    const unsigned char* falls1_;
    const unsigned char* rises1_;
#if defined(__SSE2__)
    __m128i falls_ = _mm_setzero_si128();
    __m128i rises_ = _mm_setzero_si128();
#else
    StepSum sums_[2] = {zeroSum(), zeroSum()};
    static StepSum zeroSum()
    {
        StepSum sum;
        sum.fall = sum.rise = 0;
        return sum;
    }
#endif
};

}  // namespace

void diffLines(const DiffLayout& layout, const VTMatrix& image, int centreY, float spacing,
               const std::vector<int>& leftSpan, const std::vector<int>& rightSpan, MXSampler::EdgeSlots& strengths,
               MXSampler::EdgeSlots* rows, int m, int mode, DiffTables& tables)
{
    // The rows of the picks go to rows where it is given: the tilt search
    // weighs strengths alone.
    const int angles = 2 * m + 1;
    const int height = image.rows();
    const int width = image.cols();
    int start = 0;
    int count = 0;
    diffBand(mode, centreY, spacing, height, start, count);
    if (count < 5 || layout.cuts.empty() || width <= 0) {
        strengths.assign(static_cast<std::size_t>(angles), {});
        if (rows)
            rows->assign(static_cast<std::size_t>(angles), {});
        return;
    }
    // Every slot of every angle is filled below.
    strengths.resize(static_cast<std::size_t>(angles));
    if (rows)
        rows->resize(static_cast<std::size_t>(angles));
    const bool spans = static_cast<int>(leftSpan.size()) == height && static_cast<int>(rightSpan.size()) == height;
    const int bins = count - 1;
#if KIT_AVX2_TARGET
    const bool avx2 = Avx2Usable();
    const bool avxSteps = avx2;
#else
    const bool avxSteps = false;
#endif
    const std::vector<int>& cuts = layout.cuts;
    // A cell sums the steps of one pixel row at most: it fits an int.
    StepSum none;
    none.fall = none.rise = 0;
    // The cells of each angle with their margins, each angle's from a
    // multiple of four cells, as the picks read them. The runs clear or
    // write every cell read; the margins keep what earlier bands added
    // there (the table is cleared where it grows, and is never read
    // uncleared).
    const std::size_t margin = static_cast<std::size_t>(layout.reach + 3) / 4 * 4;
    const std::size_t cellRow = (static_cast<std::size_t>(bins) + 2 * margin + 3) / 4 * 4;
    const std::size_t cellCount = static_cast<std::size_t>(angles) * cellRow;
    StepSum* const acc = DiffTables::aligned(tables.acc, cellCount);
    // The vector adds, which run with the AVX2 steps, wrap; the plain ones
    // are kept from overflowing there.
    if (!avxSteps)
        std::fill(acc, acc + cellCount, none);
    auto cell = [&](int k) { return acc + margin + static_cast<std::size_t>(k) * cellRow; };
    // Prefix sums over the pieces of the falling (polarity 0) and rising
    // steps, piece-major: each run then adds one contiguous run of rows. Rows
    // are summed eight at a time, so a piece has room for a multiple of eight.
    const int group = 8;
    const std::size_t pieces = cuts.size();
    const std::size_t stride = static_cast<std::size_t>((bins + group - 1) / group * group);
    // Every cell is written below: the table starts uncleared.
    StepSum* const sums = DiffTables::aligned(tables.sums, pieces * stride);
    const cv::Mat& img = image.GetMat();
    // The falling and rising steps of a group of rows as bytes at their
    // columns, readable past the last column as the sums read them. The rows
    // are summed over the columns any of them reads: a row's steps outside
    // its own span are zero there.
    // Rows start on 64-byte lines, and a group's columns are placed a few
    // bytes on so that its first lies on a multiple of eight: the sums'
    // reads of eight columns never span two lines. A row has room for
    // those few bytes, a gap's store of sixteen past its last column and
    // the reads past it.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) + 24 + 63) / 64 * 64;
    // Every byte a group sums is written for the group first: the bytes
    // of earlier bands may stay.
    std::vector<unsigned char>& bytes = tables.bytes;
    if (bytes.size() < 2 * group * rowBytes + 63)
        bytes.resize(2 * group * rowBytes + 63);
    unsigned char* const lines =
        bytes.data() + (64 - reinterpret_cast<std::uintptr_t>(bytes.data()) % 64) % 64;
    unsigned char* steps = lines;
    const auto falls = [&](int r) { return steps + static_cast<std::size_t>(r) * rowBytes; };
    const auto rises = [&](int r) { return steps + static_cast<std::size_t>(group + r) * rowBytes; };
    // A group's rows meet the columns [cuts[first], cuts[last]) of a run
    // only if the group's columns [x0, x1) do: when x0 < cuts[last] and
    // x1 > cuts[first]. byLast[i] holds the rows of the groups whose columns
    // start before cut i, byFirst[i] those whose columns end after it (the
    // rows past the last are never added).
    const std::vector<int>& cutsBefore = layout.cutsBefore;
    std::vector<RowRange>& byFirst = tables.byFirst;
    std::vector<RowRange>& byLast = tables.byLast;
    if (spans) {
        byFirst.assign(pieces, {bins, 0});
        byLast.assign(pieces, {bins, 0});
    }
    const auto note = [](RowRange& range, int z) {
        range.lo = std::min(range.lo, z);
        range.hi = std::max(range.hi, z + group);
    };
    for (int z = 0; z < bins; z += group) {
        // The rows of the group past the last one have empty spans.
        int from[group];
        int to[group];
        int x0 = width;
        int x1 = 0;
#if KIT_AVX2_TARGET
        if (avx2) {
            const std::size_t at = static_cast<std::size_t>(start + z);
            groupSpansAvx2(spans ? leftSpan.data() + at : nullptr, spans ? rightSpan.data() + at : nullptr,
                           std::min(group, bins - z), width, from, to, x0, x1);
        }
#endif
        for (int r = 0; !avxSteps && r < group; ++r) {
            from[r] = 0;
            to[r] = z + r < bins ? width : 0;
            if (spans && z + r < bins) {
                from[r] = std::max(0, leftSpan[static_cast<std::size_t>(start + z + r)] + 1);
                to[r] = std::min(width, rightSpan[static_cast<std::size_t>(start + z + r)]);
            }
            if (from[r] < to[r]) {
                x0 = std::min(x0, from[r]);
                x1 = std::max(x1, to[r]);
            }
        }
        StepSum* const column = sums + z;
        if (spans && x0 < x1) {
            note(byLast[static_cast<std::size_t>(cutsBefore[static_cast<std::size_t>(x0) + 1])], z);
            note(byFirst[static_cast<std::size_t>(cutsBefore[static_cast<std::size_t>(x1)]) - 1], z);
        }
        if (x0 >= x1) {
            for (std::size_t i = 0; i < pieces; ++i)
                std::fill(column + i * stride, column + i * stride + group, none);
            continue;
        }
        steps = lines + (8 - x0 % 8) % 8;
        groupSteps(img.ptr<unsigned char>(start + z), static_cast<std::ptrdiff_t>(img.step[0]), from, to, group, x0,
                   x1, steps, rowBytes, avxSteps);
        // The cuts are sorted: those left of the columns read nothing, those
        // right of them all, and each one inside adds the steps since the
        // one before. The ends of the columns lie within pieces, so where
        // the cuts are spaced every step of the way spans eight columns at
        // most (the AVX2 sums walk longer ones a block at a time). The cuts inside
        // start at the first past x0 and end at the first at or past x1.
        const std::size_t inFrom = static_cast<std::size_t>(cutsBefore[static_cast<std::size_t>(x0) + 1]);
        const std::size_t inTo = static_cast<std::size_t>(cutsBefore[static_cast<std::size_t>(x1)]);
#if KIT_AVX2_TARGET
        if (avx2) {
            groupSumsAvx2(steps, rowBytes, cuts.data(), inFrom, inTo, pieces, x0, x1, column, stride);
            continue;
        }
#endif
        std::size_t i = 0;
        for (; i < inFrom; ++i)
            std::fill(column + i * stride, column + i * stride + group, none);
        StepRun pairs[group / 2] = {StepRun(falls(0), rises(0), falls(1), rises(1)),
                                    StepRun(falls(2), rises(2), falls(3), rises(3)),
                                    StepRun(falls(4), rises(4), falls(5), rises(5)),
                                    StepRun(falls(6), rises(6), falls(7), rises(7))};
        int at = x0;
        for (; i < inTo; ++i) {
            for (int p = 0; p < group / 2; ++p) {
                pairs[p].add(at, cuts[i]);
                pairs[p].put(column + i * stride + 2 * p);
            }
            at = cuts[i];
        }
        for (StepRun& pair : pairs)
            pair.add(at, x1);
        for (; i < pieces; ++i)
            for (int p = 0; p < group / 2; ++p)
                pairs[p].put(column + i * stride + 2 * p);
    }
    // Each group is noted at the first cut it starts before and the last it
    // ends after: byLast gathers the groups noted at the cuts before each,
    // byFirst those noted at the cuts after.
    for (std::size_t i = 1; spans && i < pieces; ++i) {
        byLast[i].lo = std::min(byLast[i].lo, byLast[i - 1].lo);
        byLast[i].hi = std::max(byLast[i].hi, byLast[i - 1].hi);
    }
    for (std::size_t i = pieces - 1; spans && i-- > 0;) {
        byFirst[i].lo = std::min(byFirst[i].lo, byFirst[i + 1].lo);
        byFirst[i].hi = std::max(byFirst[i].hi, byFirst[i + 1].hi);
    }
    const RowRange* const firstRows = spans ? byFirst.data() : nullptr;
    const RowRange* const lastRows = spans ? byLast.data() : nullptr;
#if KIT_AVX2_TARGET
    if (avx2)
        addLayoutRunsAvx2(layout, sums, stride, cell(0), cellRow, bins, m, firstRows, lastRows);
    else
#endif
        addLayoutRuns(layout, sums, stride, cell(0), cellRow, bins, m, firstRows, lastRows);
    // Per angle and polarity the five strongest rows more than half a
    // spacing apart, strongest first (the earlier row on a tie); slots not
    // filled repeat the strongest.
    const int apart = static_cast<int>(0.5f * spacing);
    // Strengths are sums of steps and never negative: a blocked row is -1,
    // and each pick is a plain scan for the first maximum.
    const int block = 16;
    const int scanned = (bins + block - 1) / block * block;
    // Each pick's rows are filled before it: those past the last, which a
    // scan reads, are set here. Where AVX2 runs, the polarities of two
    // angles (of the last three) are picked side by side, the keys of each
    // from a multiple of scanned on.
    std::vector<int>& open = tables.open;
    open.resize(6 * static_cast<std::size_t>(scanned));
    for (int set = 0; set < 6; ++set)
        std::fill(open.begin() + set * scanned + bins, open.begin() + (set + 1) * scanned, -1);
#if KIT_AVX2_TARGET
    // The AVX2 picks read keys that carry their row where both fit an int:
    // a strength is at most 255 a column.
    int rowBits = 0;
    while ((1 << rowBits) < scanned)
        ++rowBits;
    if (255LL * width >= (1LL << (31 - rowBits)))
        rowBits = 0;
#endif
    const auto fillSlots = [&](int k, int polarity, std::array<int, 5>& picked, int filled) {
        const StepSum* cells = cell(k);
        for (int s = filled; s < 5; ++s)
            picked[static_cast<std::size_t>(s)] = picked[0];
        for (int s = 0; s < 5; ++s) {
            const int row = picked[static_cast<std::size_t>(s)];
            strengths[static_cast<std::size_t>(k)][static_cast<std::size_t>(polarity)][static_cast<std::size_t>(s)] =
                polarity == 0 ? cells[row].fall : cells[row].rise;
        }
        if (!rows)
            return;
        for (int s = 0; s < 5; ++s)
            (*rows)[static_cast<std::size_t>(k)][static_cast<std::size_t>(polarity)][static_cast<std::size_t>(s)] =
                picked[static_cast<std::size_t>(s)] + start;
    };
    int k = 0;
#if KIT_AVX2_TARGET
    if (avx2 && rowBits > 0) {
        // Two angles at a time, the last three together: the picks of a
        // set wait on each other, and a set's are hidden behind another's.
        const auto pickAngles = [&](auto& slots, auto& filled) {
            pickAnglesAvx2(cell(0), cellRow, bins, k, open.data(), scanned, apart, rowBits, slots, filled);
            for (int set = 0; set < static_cast<int>(std::size(filled)); ++set)
                fillSlots(k + set / 2, set % 2, slots[set], filled[set]);
            k += static_cast<int>(std::size(filled)) / 2;
        };
        while (k < angles) {
            if (k + 3 == angles) {
                std::array<int, 5> slots[6] = {};
                int filled[6] = {};
                pickAngles(slots, filled);
            } else if (k + 1 < angles) {
                std::array<int, 5> slots[4] = {};
                int filled[4] = {};
                pickAngles(slots, filled);
            } else {
                std::array<int, 5> slots[2] = {};
                int filled[2] = {};
                pickAngles(slots, filled);
            }
        }
    }
#endif
    for (; k < angles; ++k) {
        const StepSum* cells = cell(k);
        for (int polarity = 0; polarity < 2; ++polarity) {
            int row = 0;
#if KIT_AVX2_TARGET
            int greatest = -1;
            if (avx2)
                row = strengthsAvx2(cells, polarity, bins, rowBits, open.data(), greatest);
#endif
            for (int at = row; at < bins; ++at)
                open[static_cast<std::size_t>(at)] = polarity == 0 ? cells[at].fall : cells[at].rise;
            std::array<int, 5> slots{};
#if KIT_AVX2_TARGET
            const int filled = avx2 ? pickRowsAvx2(open.data(), scanned, bins, apart, rowBits, greatest, slots)
                                    : pickRows(open.data(), scanned, bins, apart, slots);
#else
            const int filled = pickRows(open.data(), scanned, bins, apart, slots);
#endif
            fillSlots(k, polarity, slots, filled);
        }
    }
}

}  // namespace kjq
}  // namespace veltrosan

#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ostrune/PerThread.h"
#include "scanlocators/bounds/BdParalProbeLineInfo.h"

namespace veltrosan {
namespace kjq {
// The counting of a probe line's pixels into its measurements.
namespace probecounts {

// The run entries of one measurement before they are copied out, and the
// pixels of a line read ahead of counting them.
struct RunScratch {
    std::vector<int> runs;
    std::vector<unsigned char> pixels;
};

// The content and colour changes before a boundary of the halves and
// thirds: they give every part's counts, so the pixels are only counted.
struct Mark {
    int at;
    int content;
    int changes;
};

// A measurement of n pixels under way. Every run but the first starts at a
// colour change, so the runs add up to the pixels from the first usable
// one. The run list has an entry per pixel and one more; it is the
// thread's scratch list, which keeps its length: only the runs found are
// copied out, not a cleared entry per pixel.
struct Tally {
    Tally(int n, std::vector<int>& slots)
        : marks{{n / 3, 0, 0}, {(n + 1) / 2, 0, 0}, {std::min((n + 1) / 2 + 1, n), 0, 0}, {n - (n + 1) / 2, 0, 0},
                {n - n / 3, 0, 0}},
          order{&marks[0], &marks[3], &marks[1], &marks[2], &marks[4]}
    {
        // Third, last half, half, past the half, last third: the order of
        // the boundaries for every n but 3. Boundaries that meet take the
        // same counts in either order.
        if (!std::is_sorted(order, order + 5, [](const Mark* a, const Mark* b) { return a->at < b->at; }))
            std::sort(order, order + 5, [](const Mark* a, const Mark* b) { return a->at < b->at; });
        if (slots.size() < static_cast<size_t>(n) + 1)
            slots.resize(static_cast<size_t>(n) + 1);
        runs = slots.data();
    }

    // Third, half, past the half, last half, last third.
    Mark marks[5];
    Mark* order[5];
    int* runs = nullptr;
    int runCount = 0;
    int content = 0;
    int changes = 0;
    int runStart = -1;
    int firstUsable = -1;
};

// Blank counts, no run and no colour, before a line is counted.
inline void StartMeasure(BdParalProbeLineInfo& out)
{
    out.contentFirstHalf = out.contentSecondHalf = out.contentMiddle = 0;
    out.contentByThird[0] = out.contentByThird[1] = out.contentByThird[2] = 0;
    out.changesFirstHalf = out.changesSecondHalf = 0;
    out.segmentCount = out.contentCount = 0;
    out.meanRunLength = 0.0f;
    out.runLengths.clear();
    out.firstColor = -128;
}

// The statistics of n pixels from their tally.
inline void FinishMeasure(int n, Tally& tally, BdParalProbeLineInfo& out)
{
    const int c = (n + 1) / 2;
    const int t = n / 3;
    const int content = tally.content;
    const int changes = tally.changes;
    const Mark& third = tally.marks[0];
    const Mark& half = tally.marks[1];
    const Mark& pastHalf = tally.marks[2];
    const Mark& lastHalf = tally.marks[3];
    const Mark& lastThird = tally.marks[4];
    out.contentCount = content;
    out.contentFirstHalf = half.content;
    out.contentSecondHalf = content - lastHalf.content;
    out.contentByThird[0] = third.content;
    out.contentByThird[1] = out.contentMiddle = lastThird.content - third.content;
    out.contentByThird[2] = content - lastThird.content;
    out.changesFirstHalf = half.changes;
    out.changesSecondHalf = changes - pastHalf.changes;
    // A line without one usable pixel has no run at all.
    if (tally.runStart >= 0) {
        tally.runs[tally.runCount++] = n - tally.runStart;
        ++out.changesSecondHalf;
        out.segmentCount = changes + 1;
        out.meanRunLength = static_cast<float>(static_cast<double>(n - tally.firstUsable) / out.segmentCount);
    }
    out.runLengths.assign(tally.runs, tally.runs + tally.runCount);
    // A ratio over an empty part is 0.
    auto ratio = [](int count, int divisor) { return divisor > 0 ? static_cast<float>(count) / divisor : 0.0f; };
    out.ratioFirstHalf = ratio(out.contentFirstHalf, c);
    out.ratioSecondHalf = ratio(out.contentSecondHalf, c);
    for (int k = 0; k < 3; ++k)
        out.ratioByThird[k] = ratio(out.contentByThird[k], t);
}

// The statistics of one probe line of n pixels; pixel(i, v) reads the i-th
// into v and is false for a pixel that cannot be read.
template <typename Pixel>
void MeasureProbeLine(int n, bool readable, const Pixel& pixel, BdParalProbeLineInfo& out)
{
    StartMeasure(out);
    PerThreadLoan<RunScratch> scratch;
    Tally tally(n, scratch.value.runs);
    int* const runs = tally.runs;
    int runCount = 0;
    int content = 0;
    int changes = 0;
    int runStart = -1;
    int previous = -1;
    int i = 0;
    auto countTo = [&](int end) {
        for (; runStart < 0 && i < end; ++i) {
            unsigned char v = 0;
            if (!pixel(i, v))
                continue;
            content += v == 255;
            out.firstColor = static_cast<std::int8_t>(v);
            runStart = tally.firstUsable = i;
            previous = v;
        }
        // Colours change every few pixels across code: a change is added in
        // rather than branched on. The slot past the last run takes the
        // current length on every pixel and is kept only at a change.
        for (; i < end; ++i) {
            unsigned char v = 0;
            if (!pixel(i, v))
                continue;
            content += v == 255;
            const int changed = v != previous;
            changes += changed;
            runs[runCount] = i - runStart;
            runCount += changed;
            runStart = changed ? i : runStart;
            previous = v;
        }
    };
    if (readable) {
        for (Mark* mark : tally.order) {
            countTo(mark->at);
            mark->content = content;
            mark->changes = changes;
        }
        countTo(n);
    }
    tally.runCount = runCount;
    tally.content = content;
    tally.changes = changes;
    tally.runStart = runStart;
    FinishMeasure(n, tally, out);
}

// The set bits of every byte value.
struct ByteBitCounts {
    unsigned char of[256];
};

constexpr ByteBitCounts MakeByteBitCounts()
{
    ByteBitCounts counts{};
    for (int i = 1; i < 256; ++i)
        counts.of[i] = static_cast<unsigned char>((i & 1) + counts.of[i >> 1]);
    return counts;
}

inline constexpr ByteBitCounts kByteBitCounts = MakeByteBitCounts();

// Population count of a sixteen-bit mask: two look-ups.
inline int BitCount(unsigned m)
{
    return kByteBitCounts.of[m & 0xFFu] + kByteBitCounts.of[(m >> 8) & 0xFFu];
}

// Turns the starts of count runs, after a first run from first, into the
// lengths of the runs they end. Walked down from the top, so that every
// start is read before it is replaced.
inline void StartsToLengths(int* starts, int count, int first)
{
    int k = count;
#if defined(__SSE2__)
    for (; k >= 5; k -= 4) {
        const __m128i at = _mm_loadu_si128(reinterpret_cast<const __m128i*>(starts + k - 4));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(starts + k - 5));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(starts + k - 4), _mm_sub_epi32(at, before));
    }
#endif
    for (; k >= 2; --k)
        starts[k - 1] -= starts[k - 2];
    if (k == 1)
        starts[0] -= first;
}

// The statistics of a line of n > 0 pixels, read into lists first and then
// counted sixteen at a time: a change is a pixel unlike the one before it,
// and only the changes are walked one by one, for the runs. read(colours,
// ink) writes the pixels' colours and returns the first usable one, -1 for
// none; a pixel that cannot be read takes the colour before it, so it is no
// change, and with SeparateInk it is no content either: ink holds the usable
// pixels' colours and 0 for the others. Without, colours are all usable and
// count as content themselves.
template <bool SeparateInk, typename Read>
void MeasureListedLine(int n, const Read& read, BdParalProbeLineInfo& out)
{
    StartMeasure(out);
    PerThreadLoan<RunScratch> scratch;
    Tally tally(n, scratch.value.runs);
    // One colour before the line repeats its first, so that it is no change;
    // the block past the end is blank, neither content nor read as changes.
    std::vector<unsigned char>& list = scratch.value.pixels;
    const size_t span = static_cast<size_t>(n) + 17;
    if (list.size() < 2 * span)
        list.resize(2 * span);
    unsigned char* const v = list.data() + 1;
    unsigned char* const ink = SeparateInk ? v + span : v;
    const int firstUsable = read(v, ink);
    if (firstUsable < 0) {
        FinishMeasure(n, tally, out);
        return;
    }
    std::fill(v - 1, v + firstUsable, v[firstUsable]);
    std::fill(v + n, v + n + 16, static_cast<unsigned char>(0));
    if (SeparateInk)
        std::fill(ink + n, ink + n + 16, static_cast<unsigned char>(0));
    out.firstColor = static_cast<std::int8_t>(v[firstUsable]);
    tally.firstUsable = firstUsable;

    int* const runs = tally.runs;
    int runCount = 0;
    int runStart = firstUsable;
    Mark* const* nextMark = tally.order;
    Mark* const* const lastMark = tally.order + 5;
    // The counts before a boundary in the block at b: those before the
    // block and those of the block's pixels before the boundary.
    const auto placeMarks = [&](int b, int contentBefore, unsigned full, unsigned changed) {
        for (; nextMark != lastMark && (*nextMark)->at < b + 16; ++nextMark) {
            const unsigned before = (1u << ((*nextMark)->at - b)) - 1u;
            (*nextMark)->content = contentBefore + BitCount(full & before);
            (*nextMark)->changes = runCount + BitCount(changed & before);
        }
    };
    // Runs are listed by the pixel they start at while the blocks are
    // walked, and turned into lengths once at the end.
    const auto walkRuns = [&](int b, unsigned changed) {
        for (; changed != 0; changed &= changed - 1)
            runs[runCount++] = b + __builtin_ctz(changed);
    };
#if defined(__SSE2__)
    // Content adds up as 255 a pixel in two lanes, summed only for a
    // boundary and at the end.
    const __m128i zero = _mm_setzero_si128();
    const __m128i content255 = _mm_set1_epi8(-1);
    __m128i inkSums = zero;
    const auto contentSoFar = [&inkSums] {
        return (_mm_cvtsi128_si32(inkSums) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(inkSums, inkSums))) / 255;
    };
    // valid masks the block's pixels of the line: all but in the last block.
    const auto countBlock = [&](int b, unsigned valid) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + b));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + b - 1));
        const unsigned changed = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, before))) & valid;
        const __m128i full =
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(ink + b)), content255);
        if (nextMark != lastMark && (*nextMark)->at < b + 16)
            placeMarks(b, contentSoFar(), static_cast<unsigned>(_mm_movemask_epi8(full)), changed);
        inkSums = _mm_add_epi64(inkSums, _mm_sad_epu8(full, zero));
        walkRuns(b, changed);
    };
    int b = 0;
    for (; b + 16 <= n; b += 16)
        countBlock(b, 0xFFFFu);
    if (b < n)
        countBlock(b, (1u << (n - b)) - 1u);
    const int content = contentSoFar();
#else
    const auto validIn = [n](int b) { return n - b >= 16 ? 0xFFFFu : (1u << (n - b)) - 1u; };
    int content = 0;
    for (int b = 0; b < n; b += 16) {
        unsigned changed = 0;
        unsigned full = 0;
        for (int k = 0; k < 16; ++k) {
            changed |= static_cast<unsigned>(v[b + k] != v[b + k - 1]) << k;
            full |= static_cast<unsigned>(ink[b + k] == 255) << k;
        }
        changed &= validIn(b);
        placeMarks(b, content, full, changed);
        content += BitCount(full);
        walkRuns(b, changed);
    }
#endif
    for (; nextMark != lastMark; ++nextMark) {
        (*nextMark)->content = content;
        (*nextMark)->changes = runCount;
    }
    if (runCount > 0)
        runStart = runs[runCount - 1];
    StartsToLengths(runs, runCount, firstUsable);
    tally.runCount = runCount;
    tally.content = content;
    tally.changes = runCount;
    tally.runStart = runStart;
    FinishMeasure(n, tally, out);
}

}  // namespace probecounts
}  // namespace kjq
}  // namespace veltrosan

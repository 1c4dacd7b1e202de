#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "sampling/DMSampler.h"

namespace veltrosan {
namespace kjq {

namespace {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "leadingOfColour reads the first byte as the lowest");

// How many of eight bytes, from the first, are 255 (dark) or, for light,
// anything else.
int leadingOfColour(const unsigned char* bytes, bool dark)
{
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    // Bit 7 of each byte of the complement that is not zero: a byte below 255.
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    const std::uint64_t complement = ~word;
    const std::uint64_t light = (((complement & kLow7) + kLow7) | complement) & ~kLow7;
    const std::uint64_t changed = dark ? light : light ^ ~kLow7;
    return changed == 0 ? 8 : __builtin_ctzll(changed) >> 3;
}

// Dark pixels (255) among n contiguous bytes.
int darkBytes(const unsigned char* bytes, int n)
{
    int count = 0;
    int i = 0;
#if defined(__SSE2__)
    const __m128i dark = _mm_set1_epi8(static_cast<char>(-1));
    const __m128i zero = _mm_setzero_si128();
    while (n - i >= 16) {
        // A byte lane counts up to 255 blocks before the lanes are summed.
        const int blocks = std::min((n - i) / 16, 255);
        __m128i lanes = zero;
        for (int k = 0; k < blocks; ++k, i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(v, dark));
        }
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        count += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
    }
#endif
    for (; i < n; ++i)
        count += bytes[i] == 255 ? 1 : 0;
    return count;
}

// Dark pixels among n pixels step bytes apart; two counts keep the loads
// from waiting on one another.
int darkPixels(const unsigned char* first, std::ptrdiff_t step, int n)
{
    int even = 0, odd = 0;
    int i = 0;
    for (; i + 2 <= n; i += 2, first += 2 * step) {
        even += first[0] == 255 ? 1 : 0;
        odd += first[step] == 255 ? 1 : 0;
    }
    if (i < n)
        even += first[0] == 255 ? 1 : 0;
    return even + odd;
}

}  // namespace

int darkRunsAlong(const cv::Mat& binary, int fixed, bool alongRow, int from, int to, int a, int b, bool wantRuns,
                  std::vector<int>& runs)
{
    runs.clear();
    if (from > to)
        return 0;
    // The pixel steps by a fixed offset. The count and the run stay local,
    // so no store can alias them and they live in registers.
    const unsigned char* const data = binary.data;
    const std::ptrdiff_t pixel = binary.channels();
    const std::ptrdiff_t line = static_cast<std::ptrdiff_t>(binary.step[0]);
    const std::ptrdiff_t step = alongRow ? pixel : line;
    std::ptrdiff_t at = alongRow ? fixed * line + from * pixel : from * line + fixed * pixel;
    // Without runs only the count is kept: no colour changes are followed.
    if (!wantRuns)
        return step == 1 ? darkBytes(data + at, to - from + 1) : darkPixels(data + at, step, to - from + 1);
    int colour = data[at] == 255 ? 255 : 0;
    int run = 0, count = 0;
    auto visit = [&](int v, bool d) {
        count += d ? 1 : 0;
        const int c = d ? 255 : 0;
        if (c != colour) {
            if (wantRuns && ((a < v && v <= b) || (v > b && v - run >= a && v - run <= b))) {
                const int length = run;
                runs.push_back(length);
            }
            run = 0;
            colour = c;
        }
        ++run;
    };
    int v = from;
    if (step == 1) {
        // A contiguous row passes up to eight pixels of the run's colour at
        // once, then the one that changes it.
        while (to - v >= 7) {
            const int same = leadingOfColour(data + at, colour != 0);
            run += same;
            count += colour != 0 ? same : 0;
            v += same;
            at += same;
            if (same < 8) {
                visit(v, data[at] == 255);
                ++v;
                ++at;
            }
        }
    }
    for (; v <= to; ++v, at += step)
        visit(v, data[at] == 255);
    return count;
}

void DMSampler::detectRectBound(int& left, int& right, int& top, int& bottom, int margin, const KJQ_CodeArea* codeArea)
{
    if (!codeArea || !image || image->empty()) {
        left = right = top = bottom = 0;
        return;
    }
    const int w = cols(), h = rows();
    const VTPoint_<int>* q = codeArea->GetVertices();
    const int top0 = std::clamp((q[0].y + q[1].y) / 2, 0, h - 1);
    const int bottom0 = std::clamp((q[2].y + q[3].y) / 2, 0, h - 1);
    const int left0 = std::clamp((q[3].x + q[0].x) / 2, 0, w - 1);
    const int right0 = std::clamp((q[2].x + q[1].x) / 2, 0, w - 1);
    top = top0, bottom = bottom0, left = left0, right = right0;

    const int width = right0 - left0, height = bottom0 - top0;
    const float ms = codeArea->moduleSize;
    const int lightMax = ms <= 5.0f ? 5 : std::max(5, static_cast<int>(ms));
    const int thrW = std::max(4, static_cast<int>(0.15 * width + 0.5));
    const int thrH = std::max(4, static_cast<int>(0.3 * height + 0.5));
    const int m = margin;
    const int xa = std::min(left0 + m, w - 1), xb = std::max(right0 - m, 0);
    const int ya = std::min(top0 + m, h - 1), yb = std::max(bottom0 - m, 0);
    // Rows cross a turned timing edge at a slant, so a run list along them
    // that passes the timing test lies inside the symbol: only a level top
    // edge (an upright right edge) may end the bound at a timing line, and
    // only there are the runs listed.
    const float level = std::max(ms, 2.0f);
    const bool topLevel = static_cast<float>(std::abs(q[0].y - q[1].y)) <= level;
    const bool rightUpright = static_cast<float>(std::abs(q[1].x - q[2].x)) <= level;
    std::vector<int> runs;
    runs.reserve(50);
    float period = 0.0f;

    // Dark count of a row (or column) over [from, to], with the runs that a
    // timing edge shows between a and b.
    const cv::Mat& mat = image->GetMat();
    auto scan = [&](int fixed, bool alongRow, int from, int to, int a, int b, bool wantRuns, int& dark) {
        dark = darkRunsAlong(mat, fixed, alongRow, from, to, a, b, wantRuns, runs);
    };

    // Top edge: rows upward from inside the zone. A timing row may be the
    // image's first row, so -1 stands for none.
    {
        int lastTiming = -1;
        bool found = false, inLight = false;
        for (int y = std::min(top0 + m, h - 1); y >= std::max(top0 - m, 0); --y) {
            int dark = 0;
            scan(y, true, left0, right0, xa, xb, topLevel, dark);
            const int first = darkAt(xa, y) ? 255 : 0;
            if (topLevel && JudgeIsTimingPatternByBlackModules(runs, 0, first, noiseRunLimit, period))
                lastTiming = y;
            if (dark < lightMax) {
                if (!inLight) {
                    inLight = true;
                    if (lastTiming >= 0 && std::abs(lastTiming - y) > period)
                        top = std::max(0, static_cast<int>(lastTiming - period / 3));
                    else
                        top = y;
                    found = true;
                    if (y <= top0)
                        break;
                }
            } else {
                inLight = false;
            }
        }
        // A timing row on the image's first row: the border is the light
        // line above the symbol.
        if (!found && lastTiming == 0)
            top = -1;
        else if (!found && lastTiming > 0)
            top = std::max(0, static_cast<int>(lastTiming - period / 3));
    }
    // Bottom edge: rows downward; a solid row raises the light threshold.
    {
        int threshold = lightMax;
        bool inLight = false, found = false, edgeSolid = false;
        for (int y = std::max(bottom0 - m, 0); y <= std::min(bottom0 + m, h - 1); ++y) {
            int dark = 0;
            scan(y, true, left0, right0, 0, 0, false, dark);
            edgeSolid = dark > 0.9 * width;
            if (edgeSolid)
                threshold = 2 * thrW;
            if (dark < threshold) {
                if (!inLight) {
                    inLight = true;
                    bottom = y;
                    found = found || y >= bottom0;
                    if (y >= bottom0)
                        break;
                }
            } else {
                inLight = false;
            }
        }
        // The solid edge on the image's last row: the symbol reaches the border.
        if (!found && bottom0 + m >= h - 1 && edgeSolid)
            bottom = h;
    }
    // Left edge: columns leftward; a solid column raises the threshold.
    {
        int threshold = lightMax;
        bool inLight = false, found = false, edgeSolid = false;
        for (int x = std::min(left0 + m, w - 1); x >= std::max(left0 - m, 0); --x) {
            int dark = 0;
            scan(x, false, top0, bottom0, 0, 0, false, dark);
            edgeSolid = dark > 0.9 * height;
            if (edgeSolid)
                threshold = thrH;
            if (dark < threshold) {
                if (!inLight) {
                    inLight = true;
                    left = x;
                    found = found || x <= left0;
                    if (x <= left0)
                        break;
                }
            } else {
                inLight = false;
            }
        }
        if (!found && left0 - m <= 0 && edgeSolid)
            left = -1;
    }
    // Right edge: the second timing edge, along columns.
    {
        int lastTiming = -1;
        bool found = false, inLight = false;
        for (int x = std::max(right0 - m, 0); x <= std::min(right0 + m, w - 1); ++x) {
            int dark = 0;
            scan(x, false, top0, bottom0, ya, yb, rightUpright, dark);
            const int first = darkAt(x, ya) ? 255 : 0;
            if (rightUpright && JudgeIsTimingPatternByBlackModules(runs, 0, first, noiseRunLimit, period))
                lastTiming = x;
            if (dark < lightMax) {
                if (!inLight) {
                    inLight = true;
                    if (lastTiming >= 0 && std::abs(x - lastTiming) > period)
                        right = std::min(static_cast<int>(lastTiming + period / 3), w - 1);
                    else
                        right = x;
                    found = true;
                    if (x >= right0)
                        break;
                }
            } else {
                inLight = false;
            }
        }
        if (!found && lastTiming == w - 1)
            right = w;
        else if (!found && lastTiming > 0)
            right = std::min(static_cast<int>(lastTiming + period / 3), w - 1);
    }
}

}  // namespace kjq
}  // namespace veltrosan

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "sampling/DMSampler.h"

namespace veltrosan {
namespace kjq {

namespace {

// The runs of one line, fed its pixels in order: work is done only where
// the colour changes. A run that ends at a change at v and started at s is
// listed when a < v <= b, or when v > b and s lies in [a, b].
class RunWalk {
public:
    static constexpr int kBlock = 128;

    RunWalk(int first, bool dark, int a, int b, std::vector<int>& runs)
        : m_next(first), m_start(first), m_dark(dark), m_last(dark ? 1u : 0u), m_a(a), m_b(b), m_runs(runs)
    {
    }

    // The next n pixels of the line.
    void Bytes(const unsigned char* bytes, int n)
    {
        int i = 0;
#if defined(__SSE2__)
        const __m128i dark = _mm_set1_epi8(static_cast<char>(-1));
        for (; i + 16 <= n; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
            const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, dark)));
            // A bit where a pixel's colour differs from the one before it.
            unsigned changes = (mask ^ ((mask << 1) | m_last)) & 0xFFFFu;
            m_last = mask >> 15;
            for (; changes != 0; changes &= changes - 1)
                Change(m_next + i + __builtin_ctz(changes));
        }
#endif
        for (; i < n; ++i) {
            const unsigned d = bytes[i] == 255 ? 1u : 0u;
            if (d != m_last)
                Change(m_next + i);
            m_last = d;
        }
        m_next += n;
    }

    // The dark count once the line ends before end.
    int Finish(int end) const { return m_count + (m_dark ? end - m_start : 0); }

private:
    void Change(int v)
    {
        if ((m_a < v && v <= m_b) || (v > m_b && m_start >= m_a && m_start <= m_b))
            m_runs.push_back(v - m_start);
        if (m_dark)
            m_count += v - m_start;
        m_start = v;
        m_dark = !m_dark;
    }

    int m_next;   // the line position of the next pixel fed
    int m_start;  // where the current run started
    bool m_dark;  // the current run's colour
    unsigned m_last;  // the last pixel fed, 1 for dark
    int m_count = 0;
    int m_a;
    int m_b;
    std::vector<int>& m_runs;
};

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
    // The pixel steps by a fixed offset.
    const unsigned char* const data = binary.data;
    const std::ptrdiff_t pixel = binary.channels();
    const std::ptrdiff_t line = static_cast<std::ptrdiff_t>(binary.step[0]);
    const std::ptrdiff_t step = alongRow ? pixel : line;
    std::ptrdiff_t at = alongRow ? fixed * line + from * pixel : from * line + fixed * pixel;
    // Without runs only the count is kept: no colour changes are followed.
    if (!wantRuns)
        return step == 1 ? darkBytes(data + at, to - from + 1) : darkPixels(data + at, step, to - from + 1);
    RunWalk walk(from, data[at] == 255, a, b, runs);
    if (step == 1) {
        walk.Bytes(data + at, to - from + 1);
        return walk.Finish(to + 1);
    }
    // Pixels apart are copied together a block at a time first.
    unsigned char block[RunWalk::kBlock];
    for (int v = from; v <= to; v += RunWalk::kBlock) {
        const int n = std::min(RunWalk::kBlock, to - v + 1);
        for (int k = 0; k < n; ++k, at += step)
            block[k] = data[at];
        walk.Bytes(block, n);
    }
    return walk.Finish(to + 1);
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

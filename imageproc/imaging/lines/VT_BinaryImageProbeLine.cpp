#include "falvex/VT_BinaryImageProbeLine.h"

#include <algorithm>
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <type_traits>

#include "ostrune/KeptLists.h"
#include "ostrune/PerThread.h"
#include "ostrune/VTLineSteps.h"

namespace veltrosan {

// Vectors of probe lines move their lines as they grow instead of copying
// every run list.
static_assert(std::is_nothrow_move_constructible<VT_BinaryImageProbeLine>::value, "probe lines move");

namespace {

constexpr float kRatioUnset = 1.17549435e-38f;
constexpr float kNoValue = 3.4028235e38f;

// Bresenham walk from p towards target, step moves per position; calls
// visit(q, s, v) for positions s = 1, 2, ... with v the pixel of image at q,
// until it returns false or the walk leaves the image.
template <typename Visit>
void WalkTowards(const VTPoint_<int>& p, const VTPoint_<int>& target, int step, const VTMatrix& image, Visit visit)
{
    const int w = image.cols(), h = image.rows();
    const cv::Mat& m = image.GetMat();
    const std::ptrdiff_t stride = static_cast<std::ptrdiff_t>(m.step[0]);
    auto inside = [w, h](const VTPoint_<int>& q) { return q.x >= 0 && q.x < w && q.y >= 0 && q.y < h; };
    VTLineSteps line(p, target);
    step = std::max(1, step);
    // The walk stays in the box of its ends: with both inside, no position
    // needs its bounds tested. One call of visit, so that it inlines.
    const bool tested = !inside(p) || !inside(target);
    // An index, not a pointer: the start may lie outside the image.
    std::ptrdiff_t offset = static_cast<std::ptrdiff_t>(p.y) * stride + p.x;
    const int positions = line.Steps() / step;
    for (int s = 1; s <= positions; ++s) {
        // Lines are mostly walked pixel by pixel: the first move needs no count.
        line.Advance(offset, stride);
        for (int k = 1; k < step; ++k)
            line.Advance(offset, stride);
        const VTPoint_<int> q = line.Point();
        if (tested && !inside(q))
            return;
        if (!visit(q, s, static_cast<int>(m.data[offset])))
            return;
    }
}

// A one-pixel run that the extension walks go on growing.
VT_BinaryImageProbeLine::SegmentInfo OpenRun(int index, int position, const VTPoint_<int>& pixel, int colour)
{
    VT_BinaryImageProbeLine::SegmentInfo run;
    run.index = index;
    run.startPosition = position;
    run.startPixel = pixel;
    run.color = colour;
    run.length = 1;
    return run;
}

// The run of samples first..first + length - 1 of the line, whose first
// sample lies offset positions from its start.
void FillRun(VT_BinaryImageProbeLine::SegmentInfo& run, int index, int first, int length, int colour, int offset,
             const std::vector<VTPoint_<int>>& samples)
{
    run.index = index;
    run.length = length;
    run.startPosition = first + offset;
    run.startPixel = samples[static_cast<size_t>(first)];
    run.color = colour;
    run.endPosition = first + length - 1 + offset;
    run.endPixel = samples[static_cast<size_t>(first + length - 1)];
}

// A run appended to a full list: out of line, so that the common append,
// into room the laying reserved, saves no registers for the growing.
[[gnu::noinline]] void AppendRunGrowing(std::vector<VT_BinaryImageProbeLine::SegmentInfo>& runs, int index,
                                        int first, int length, int colour, int offset,
                                        const std::vector<VTPoint_<int>>& samples)
{
    FillRun(runs.emplace_back(), index, first, length, colour, offset, samples);
}

// A key ordered as SegmentInfo::operator< orders runs: longer first, then
// by index. The ints are shifted by 2^31 so that their order survives as
// unsigned values.
std::uint64_t RankKey(const VT_BinaryImageProbeLine::SegmentInfo& run)
{
    const std::uint32_t length = static_cast<std::uint32_t>(run.length) ^ 0x80000000u;
    const std::uint32_t index = static_cast<std::uint32_t>(run.index) ^ 0x80000000u;
    return static_cast<std::uint64_t>(~length) << 32 | index;
}

struct KeptProbeRuns {
    static constexpr size_t kMaxKept = 32;
    std::vector<std::vector<VT_BinaryImageProbeLine::SegmentInfo>> runs;
};

}  // namespace

VT_BinaryImageProbeLine::VT_BinaryImageProbeLine(const ParameterObject& params, int arg)
    : VT_ImageProbeLineBase(params.image, params.start, params.end),
      m_arg(arg),
      m_binImg(params.image),
      m_probeMode(params.probeMode),
      m_firstSegmentColor(params.firstSegmentColor),
      m_completeFirstSegment(params.completeFirstSegment),
      m_step(params.step),
      m_skipLastRun(params.skipLastRun),
      m_whiteRatio(kRatioUnset),
      m_voteMode(params.voteMode),
      m_auxCount(params.auxiliaryCount)
{
    m_segments = TakeKeptList(PerThread<KeptProbeRuns>().runs);
    m_segments.clear();
    Lay(params);
}

VT_BinaryImageProbeLine::~VT_BinaryImageProbeLine()
{
    if (KeptProbeRuns* kept = PerThreadIfLive<KeptProbeRuns>())
        KeepList(kept->runs, m_segments, KeptProbeRuns::kMaxKept);
}

void VT_BinaryImageProbeLine::Relay(const ParameterObject& params)
{
    SetVertices(params.start, params.end);
    m_image = params.image;
    m_binImg = params.image;
    m_probeMode = params.probeMode;
    m_firstSegmentColor = params.firstSegmentColor;
    m_completeFirstSegment = params.completeFirstSegment;
    m_probed = false;
    m_segments.clear();
    m_noise.clear();
    RunsChanged();
    m_step = params.step;
    m_skipLastRun = params.skipLastRun;
    m_voteMode = params.voteMode;
    m_auxCount = params.auxiliaryCount;
    Lay(params);
}

void VT_BinaryImageProbeLine::Lay(const ParameterObject& params)
{
    const int aux = m_probeMode == 0 ? 0 : (m_probeMode <= 2 ? 1 : m_auxCount);
    GenerateAuxiliaryVectors(m_step, aux, params.relativeStart, params.relativeEnd);
    if (!params.probeNow)
        return;
    // Without a hint, room for runs of two pixels on average: the runs over
    // bars and spaces are rarely shorter, and growing the list run by run
    // copies it again and again on long rows.
    const size_t n = m_samplePixels.size();
    const size_t guess = std::min(n, std::max<size_t>(16, n / 2));
    m_segments.reserve(params.expectedRuns > 0
                           ? static_cast<size_t>(params.expectedRuns)
                           : std::min(guess, static_cast<size_t>(std::max(1, params.maxRuns))));
    if (m_probeMode == 2)
        ProbeAndLogNoise(params.maxRuns, params.skipLastRun);
    else if (m_probeMode <= 1)
        Probe(params.maxRuns, params.skipLastRun);
    else if (m_probeMode == 3)
        MultiLineAntiNoiseProbe(params.maxRuns, params.skipLastRun);
    m_probed = m_probeMode <= 3;
    if (m_completeFirstSegment)
        CompleteFirstSegment();
}

void VT_BinaryImageProbeLine::RunsChanged()
{
    m_sorted.clear();
    m_whiteRatio = kRatioUnset;
}

VT_BinaryImageProbeLine::SegmentInfo VT_BinaryImageProbeLine::MakeRun(int index, int startIdx, int length,
                                                                      int colour) const
{
    SegmentInfo run;
    FillRun(run, index, startIdx, length, colour, m_firstPixelOffset, m_samplePixels);
    return run;
}

inline void VT_BinaryImageProbeLine::AppendRun(int index, int startIdx, int length, int colour)
{
    // Filled where it lies: a run built aside is read back whole just after
    // its fields were written one at a time, and that read waits for them.
    if (m_segments.size() == m_segments.capacity()) {
        AppendRunGrowing(m_segments, index, startIdx, length, colour, m_firstPixelOffset, m_samplePixels);
        return;
    }
    FillRun(m_segments.emplace_back(), index, startIdx, length, colour, m_firstPixelOffset, m_samplePixels);
}

inline bool VT_BinaryImageProbeLine::LookAcross(const VTPoint_<int>& p, int colour, bool outsideAsBlack) const
{
    for (const auto& a : m_auxVectors) {
        for (int sign = 1; sign >= -1; sign -= 2) {
            const VTPoint_<int> q(p.x + sign * a.x, p.y + sign * a.y);
            if (IsPixelWithinImage(q)) {
                if (ReadPixel(q) == colour)
                    return true;
            } else if (outsideAsBlack && colour == 0) {
                return true;
            }
        }
    }
    return false;
}

void VT_BinaryImageProbeLine::Probe(int maxRuns, bool skipLast)
{
    ProbeRuns(maxRuns, skipLast, false);
}

void VT_BinaryImageProbeLine::ProbeAndLogNoise(int maxRuns, bool skipLast)
{
    ProbeRuns(maxRuns, skipLast, true);
}

void VT_BinaryImageProbeLine::ProbeRuns(int maxRuns, bool skipLast, bool logNoise)
{
    const int n = static_cast<int>(m_samplePixels.size());
    int i = 0;
    while (i < n && !IsPixelWithinImage(m_samplePixels[static_cast<size_t>(i)]))
        ++i;
    if (i >= n)
        return;
    bool outside = false;
    int c = GetPixelColorSafe(m_samplePixels[static_cast<size_t>(i)], outside);
    if (m_firstSegmentColor == VBC_BLACK || m_firstSegmentColor == VBC_WHITE) {
        while (c != m_firstSegmentColor && !outside) {
            if (++i >= n)
                return;
            c = GetPixelColorSafe(m_samplePixels[static_cast<size_t>(i)], outside);
        }
    }
    m_firstSegmentColor = c;
    if (m_allInside && !logNoise) {
        ProbeRunsInside(i, c, maxRuns, skipLast);
        return;
    }
    int k = 0;
    int g = 1;
    int r = c;
    int bridged = 0;
    NoisePixelInfo pending;
    for (int j = i + 1; j < n; ++j) {
        const VTPoint_<int>& p = m_samplePixels[static_cast<size_t>(j)];
        int v = GetPixelColorSafe(p, outside);
        if (outside)
            break;
        if (v == r) {
            ++g;
            if (logNoise && (bridged == 1 || bridged == 2))
                m_noise.push_back(pending);
            bridged = 0;
            continue;
        }
        if (LookAcross(p, r, false)) {
            ++g;
            if (logNoise && bridged++ == 0)
                pending = NoisePixelInfo{j + m_firstPixelOffset, k, p};
            continue;
        }
        AppendRun(k, i, g, r);
        bridged = 0;
        if (++k >= maxRuns)
            return;
        i = j;
        g = 1;
        r = v;
    }
    if (!skipLast)
        AppendRun(k, i, g, r);
}

void VT_BinaryImageProbeLine::ProbeRunsInside(int first, int colour, int maxRuns, bool skipLast)
{
    const cv::Mat& image = m_image->GetMat();
    const unsigned char* data = image.data;
    const size_t stride = image.step[0];
    const VTPoint_<int>* pixels = m_samplePixels.data();
    const int n = static_cast<int>(m_samplePixels.size());
    int k = 0;
    int start = first;
    // A row or column line walks the image by a fixed pointer step.
    const VTPoint_<int> d = n >= 2 ? VTPoint_<int>(pixels[1].x - pixels[0].x, pixels[1].y - pixels[0].y)
                                   : VTPoint_<int>(0, 0);
    const bool straight = std::abs(d.x) + std::abs(d.y) == 1 && pixels[n - 1].x == pixels[0].x + (n - 1) * d.x &&
                          pixels[n - 1].y == pixels[0].y + (n - 1) * d.y;
    // The neighbours across of a line inside the image lie inside too: the
    // samples step monotonically, so a sample moved by an offset across stays
    // in the box of the ends moved by the largest one, which the laying
    // checked. They are read without a bound check, at the offset's step.
    const VTPoint_<int>* const across = m_auxVectors.data();
    const size_t acrossCount = m_auxVectors.size();
    const auto carriesColour = [across, acrossCount, stride](const unsigned char* at, int c) {
        for (size_t a = 0; a < acrossCount; ++a) {
            const std::ptrdiff_t d =
                across[a].x + static_cast<std::ptrdiff_t>(across[a].y) * static_cast<std::ptrdiff_t>(stride);
            if (at[d] == c || at[-d] == c)
                return true;
        }
        return false;
    };
    // Cuts the runs of pixels *at(j) for j after first; with bridging (a
    // type, so that lines without neighbours keep a loop of their own) a
    // pixel whose neighbours across carry the run's colour stays in the run.
    auto cutRuns = [&](auto at, auto bridging) {
        for (int j = first + 1; j < n; ++j) {
            const unsigned char* const here = at(j);
            const int v = *here;
            if (v == colour || (bridging && carriesColour(here, colour)))
                continue;
            AppendRun(k, start, j - start, colour);
            if (++k >= maxRuns)
                return;
            start = j;
            colour = v;
        }
        if (!skipLast)
            AppendRun(k, start, n - start, colour);
    };
    auto cut = [&](auto at) {
        if (acrossCount == 0)
            cutRuns(at, std::false_type());
        else
            cutRuns(at, std::true_type());
    };
    if (straight) {
        const std::ptrdiff_t delta = d.x + static_cast<std::ptrdiff_t>(d.y) * static_cast<std::ptrdiff_t>(stride);
        const unsigned char* origin = data + static_cast<size_t>(pixels[first].y) * stride + pixels[first].x;
        cut([origin, delta, first](int j) { return origin + (j - first) * delta; });
        return;
    }
    cut([data, stride, pixels](int j) {
        return data + static_cast<size_t>(pixels[j].y) * stride + static_cast<size_t>(pixels[j].x);
    });
}

unsigned char VT_BinaryImageProbeLine::GetTargetPixColor(const VTPoint_<int>& p, int* votes) const
{
    bool outside = false;
    const unsigned char c = GetPixelColorSafe(p, outside);
    if (votes)
        *votes = 0;
    if (m_auxVectors.empty())
        return c;
    int white = c == 255 ? 1 : 0;
    int black = 1 - white;
    for (const auto& a : m_auxVectors)
        for (int sign = 1; sign >= -1; sign -= 2) {
            const VTPoint_<int> q(p.x + sign * a.x, p.y + sign * a.y);
            if (IsPixelWithinImage(q))
                ++(ReadPixel(q) == 255 ? white : black);
        }
    if (votes)
        *votes = std::max(white, black);
    if (m_voteMode == 0)
        return white > black ? 255 : 0;
    if (m_voteMode == 1)
        return white > 0 ? 255 : c;
    return c;
}

void VT_BinaryImageProbeLine::MultiLineAntiNoiseProbe(int maxRuns, bool skipLast)
{
    const int n = static_cast<int>(m_samplePixels.size());
    int i0 = 0;
    while (i0 < n && !IsPixelWithinImage(m_samplePixels[static_cast<size_t>(i0)]))
        ++i0;
    if (i0 >= n)
        return;
    std::vector<int> votes;
    if (!m_auxVectors.empty())
        votes.assign(static_cast<size_t>(n), 0);
    const int off = m_firstPixelOffset;
    bool started = false;
    bool stopped = false;
    int k = 0;
    SegmentInfo open;
    for (int j = i0; j < n && !stopped; ++j) {
        const VTPoint_<int>& p = m_samplePixels[static_cast<size_t>(j)];
        if (!IsPixelWithinImage(p))
            continue;
        const int c = GetTargetPixColor(p, votes.empty() ? nullptr : &votes[static_cast<size_t>(j)]);
        if (!started) {
            if (c != m_firstSegmentColor && m_firstSegmentColor != VBC_ANY)
                continue;
            m_firstSegmentColor = c;
            open = MakeRun(k, j, 1, c);
            started = true;
            continue;
        }
        if (c == open.color) {
            open.length += 1;
            open.endPosition = j + off;
            open.endPixel = p;
            continue;
        }
        m_segments.push_back(open);
        if (++k >= maxRuns) {
            stopped = true;
            break;
        }
        open = MakeRun(k, j, 1, c);
    }

    for (size_t i = 1; i + 1 < m_segments.size();) {
        if (3 * m_segments[i].length < m_segments[i - 1].length && 3 * m_segments[i].length < m_segments[i + 1].length)
            MergeSegmentPreAndNext(m_segments, static_cast<int>(i));
        else
            ++i;
    }

    if (!votes.empty() && m_arg == 1) {
        int prevWhiteEnd = -2;
        for (size_t r = 0; r < m_segments.size(); ++r) {
            SegmentInfo& run = m_segments[r];
            if (run.color == 255) {
                prevWhiteEnd = run.endPosition;
                continue;
            }
            const int S = run.startPosition, E = run.endPosition;
            int newStart = S, newEnd = E;
            int ws = -1, we = -1;
            for (int p = S; p <= E; ++p) {
                const int idx = p - off;
                const bool weak = idx >= 0 && idx < n && votes[static_cast<size_t>(idx)] < 3;
                if (weak) {
                    if (ws < 0)
                        ws = p;
                    we = p;
                }
                if (ws >= 0 && (p == E || !weak)) {
                    if (ws - prevWhiteEnd == 1)
                        newStart = we + 1;
                    if (r + 1 < m_segments.size() && m_segments[r + 1].startPosition - we == 1)
                        newEnd = ws - 1;
                    ws = we = -1;
                }
            }
            if (newEnd - newStart > 0) {
                if (newStart > S && r > 0) {
                    SegmentInfo& prev = m_segments[r - 1];
                    prev.endPosition = newStart - 1;
                    prev.endPixel = m_samplePixels[static_cast<size_t>(newStart - 1 - off)];
                    prev.length = prev.endPosition - prev.startPosition + 1;
                }
                run.startPosition = newStart;
                run.endPosition = newEnd;
                run.startPixel = m_samplePixels[static_cast<size_t>(newStart - off)];
                run.endPixel = m_samplePixels[static_cast<size_t>(newEnd - off)];
                run.length = newEnd - newStart + 1;
            }
        }
    }
    if (started && !stopped && !skipLast)
        m_segments.push_back(open);
}

void VT_BinaryImageProbeLine::CompleteFirstSegment()
{
    if (m_segments.empty() || (m_segments.size() == 1 && m_segments[0].length == 1) || m_samplePixels.empty() ||
        m_samplePixels[0] != m_segments[0].startPixel || !m_binImg)
        return;
    // The walk runs back from the start to the image border; a row or a
    // column meets it straight on.
    VTPoint_<int> border[2];
    if (startPoint.y == endPoint.y && startPoint.x != endPoint.x) {
        border[0] = VTPoint_<int>(endPoint.x > startPoint.x ? 0 : m_binImg->cols() - 1, startPoint.y);
    } else if (startPoint.x == endPoint.x && startPoint.y != endPoint.y) {
        border[0] = VTPoint_<int>(startPoint.x, endPoint.y > startPoint.y ? 0 : m_binImg->rows() - 1);
    } else {
        VT_LineSegmentEnhanced copy(startPoint, endPoint);
        CalcIntersectionWithImg(copy, m_binImg, border);
    }
    bool outside = false;
    const int c0 = GetPixelColorSafe(startPoint, outside);
    // The walked pixels go behind the samples, in the buffer the line keeps,
    // and are turned to the front afterwards.
    const size_t n = m_samplePixels.size();
    WalkTowards(startPoint, border[0], m_step, *m_binImg,
                [&](const VTPoint_<int>& q, int, int v) {
                    if (v != c0 && !LookAcross(q, c0, true))
                        return false;
                    m_samplePixels.push_back(q);
                    return true;
                });
    if (m_samplePixels.size() == n)
        return;
    const int m = static_cast<int>(m_samplePixels.size() - n);
    const VTPoint_<int> outermost = m_samplePixels.back();
    const auto walked = m_samplePixels.begin() + static_cast<std::ptrdiff_t>(n);
    std::reverse(walked, m_samplePixels.end());
    std::rotate(m_samplePixels.begin(), walked, m_samplePixels.end());
    SetVertices(outermost, endPoint);
    GrowFirstRun(m_segments, m, outermost);
    RunsChanged();
}

void VT_BinaryImageProbeLine::GrowFirstRun(std::vector<SegmentInfo>& runs, int grown, const VTPoint_<int>& outermost)
{
    for (size_t i = 0; i < runs.size(); ++i) {
        runs[i].endPosition += grown;
        if (i > 0)
            runs[i].startPosition += grown;
    }
    runs[0].startPosition = 0;
    runs[0].startPixel = outermost;
    runs[0].length += grown;
}

void VT_BinaryImageProbeLine::ExtendProbeLine(int count)
{
    if (m_segments.empty())
        return;
    VT_LineSegmentEnhanced copy(startPoint, endPoint);
    VTPoint_<int> border[2];
    CalcIntersectionWithImg(copy, m_binImg, border);
    if (!m_probed)
        return;
    if (m_probeMode <= 2) {
        if (m_segments.size() >= 2) {
            m_segments.pop_back();
            count += 1;
        }
        const int keep = m_segments.back().endPosition - m_firstPixelOffset + 1;
        if (keep >= 0 && keep < static_cast<int>(m_samplePixels.size()))
            m_samplePixels.resize(static_cast<size_t>(keep));
        if (m_probeMode == 2)
            ProbeAndLogNoiseForExtend(border[1], count);
        else
            ProbeForExtend(border[1], count);
    } else {
        MultiLineProbeForExtend(border[1], count);
    }
    RunsChanged();
}

std::optional<int> VT_BinaryImageProbeLine::UnprobedLastRunEnd(int maxRuns) const
{
    if (m_probed || m_probeMode > 1 || m_firstSegmentColor != VBC_ANY || m_skipLastRun || m_completeFirstSegment)
        return std::nullopt;
    // The runs cover the samples from the first inside one up to the next
    // outside one, unless the run limit stops them first, which takes more
    // samples than runs allowed.
    const size_t n = m_samplePixels.size();
    bool outside = false;
    size_t first = 0;
    for (; first < n; ++first) {
        GetPixelColorSafe(m_samplePixels[first], outside);
        if (!outside)
            break;
    }
    size_t end = first;
    for (; end < n; ++end) {
        GetPixelColorSafe(m_samplePixels[end], outside);
        if (outside)
            break;
    }
    if (end == first)
        return -1;
    if (end - first > static_cast<size_t>(std::max(0, maxRuns)))
        return std::nullopt;
    return static_cast<int>(end - 1) + m_firstPixelOffset;
}

void VT_BinaryImageProbeLine::ProbeForExtend(VTPoint_<int>& target, int count)
{
    ExtendRuns(target, count, false);
}

void VT_BinaryImageProbeLine::ProbeAndLogNoiseForExtend(VTPoint_<int>& target, int count)
{
    ExtendRuns(target, count, true);
}

void VT_BinaryImageProbeLine::ExtendRuns(VTPoint_<int>& target, int count, bool logNoise)
{
    const int off = m_firstPixelOffset;
    const int e = m_segments.back().endPosition;
    const int base = e - off;
    if (base < 0 || base >= static_cast<int>(m_samplePixels.size()) || !m_binImg)
        return;
    // The walk appends its pixels to the line as it goes.
    const size_t first = m_samplePixels.size();
    const VTPoint_<int> from = m_samplePixels[static_cast<size_t>(base)];
    SegmentInfo run;
    bool open = false;
    int closed = 0;
    int bridged = 0;
    NoisePixelInfo pending;
    auto closeRun = [&]() {
        run.endPosition = run.startPosition + run.length - 1;
        run.endPixel = m_samplePixels[first + static_cast<size_t>(run.endPosition - e - 1)];
        m_segments.push_back(run);
    };
    WalkTowards(from, target, m_step, *m_binImg,
                [&](const VTPoint_<int>& q, int s, int v) {
                    m_samplePixels.push_back(q);
                    if (s == 1) {
                        run = OpenRun(static_cast<int>(m_segments.size()), e + 1, q, v);
                        open = true;
                        return true;
                    }
                    if (v == run.color) {
                        ++run.length;
                        if (logNoise && (bridged == 1 || bridged == 2))
                            m_noise.push_back(pending);
                        bridged = 0;
                        return true;
                    }
                    if (LookAcross(q, run.color, true)) {
                        ++run.length;
                        if (logNoise && bridged++ == 0)
                            pending = NoisePixelInfo{base + s + off, run.index, q};
                        return true;
                    }
                    closeRun();
                    bridged = 0;
                    if (++closed >= count) {
                        m_samplePixels.pop_back();
                        open = false;
                        return false;
                    }
                    run = OpenRun(static_cast<int>(m_segments.size()), e + s, q, v);
                    return true;
                });
    if (open && m_samplePixels.size() > first)
        closeRun();
    if (m_samplePixels.size() == first)
        return;
    SetVertices(startPoint, m_samplePixels.back());
}

void VT_BinaryImageProbeLine::MultiLineProbeForExtend(VTPoint_<int>& target, int count)
{
    const int off = m_firstPixelOffset;
    const int e = m_segments.back().endPosition;
    const int base = e - off;
    if (base < 0 || base >= static_cast<int>(m_samplePixels.size()) || !m_binImg)
        return;
    m_allInside = false;
    const size_t oldCount = m_segments.size();
    const int lastColour = m_segments.back().color;
    // The walk appends its pixels to the line as it goes.
    const size_t first = m_samplePixels.size();
    const VTPoint_<int> from = m_samplePixels[static_cast<size_t>(base)];
    SegmentInfo run;
    bool open = false;
    int counted = 0;
    auto closeRun = [&]() {
        run.endPosition = run.startPosition + run.length - 1;
        run.endPixel = m_samplePixels[first + static_cast<size_t>(run.endPosition - e - 1)];
        m_segments.push_back(run);
    };
    WalkTowards(from, target, m_step, *m_binImg,
                [&](const VTPoint_<int>& q, int s, int) {
                    const int v = GetTargetPixColor(q, nullptr);
                    m_samplePixels.push_back(q);
                    if (s == 1 || !open) {
                        run = OpenRun(static_cast<int>(m_segments.size()), e + s, q, v);
                        open = true;
                        return true;
                    }
                    if (v == run.color) {
                        ++run.length;
                        return true;
                    }
                    closeRun();
                    if (counted > 0 || run.color != lastColour)
                        ++counted;
                    if (counted >= count) {
                        m_samplePixels.pop_back();
                        open = false;
                        return false;
                    }
                    run = OpenRun(static_cast<int>(m_segments.size()), e + s, q, v);
                    return true;
                });
    if (open && m_samplePixels.size() > first)
        closeRun();
    if (m_segments.size() > oldCount && m_segments[oldCount].color == lastColour) {
        SegmentInfo& last = m_segments[oldCount - 1];
        last.endPosition = m_segments[oldCount].endPosition;
        last.endPixel = m_segments[oldCount].endPixel;
        last.length = last.endPosition - last.startPosition + 1;
        m_segments.erase(m_segments.begin() + static_cast<long>(oldCount));
        for (size_t i = oldCount; i < m_segments.size(); ++i)
            m_segments[i].index = static_cast<int>(i);
    }
    if (m_samplePixels.size() == first)
        return;
    SetVertices(startPoint, m_samplePixels.back());
}

const std::vector<VT_BinaryImageProbeLine::SegmentInfo>& VT_BinaryImageProbeLine::GetSortedSegmentInfoVector() const
{
    if (m_sorted.empty() && !m_segments.empty()) {
        // Sorting small keys that compare as their runs do moves the same
        // way the runs would, without carrying whole runs around; the runs
        // are copied once into the order found.
        struct Ranked {
            std::uint64_t key;
            size_t at;
        };
        thread_local std::vector<Ranked> spare;
        std::vector<Ranked>& ranked = spare;
        const size_t n = m_segments.size();
        ranked.resize(n);
        for (size_t i = 0; i < n; ++i)
            ranked[i] = Ranked{RankKey(m_segments[i]), i};
        std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) { return a.key < b.key; });
        m_sorted.reserve(n);
        for (const Ranked& r : ranked)
            m_sorted.push_back(m_segments[r.at]);
    }
    return m_sorted;
}

int VT_BinaryImageProbeLine::CountWhitePixelNumber(int from, int to) const
{
    const int n = static_cast<int>(m_samplePixels.size());
    if (from == INT_MIN)
        from = 0;
    if (to == INT_MAX)
        to = n;
    from = std::max(0, from);
    to = std::min(to, n);
    if (to < 1 || from >= to)
        return 0;
    const bool direct = m_allInside || (IsPixelWithinImage(m_samplePixels[static_cast<size_t>(from)]) &&
                                        IsPixelWithinImage(m_samplePixels[static_cast<size_t>(to - 1)]));
    int white = 0;
    for (int i = from; i < to; ++i) {
        const VTPoint_<int>& p = m_samplePixels[static_cast<size_t>(i)];
        // Samples of one straight line between two inside pixels are inside too.
        bool outside = false;
        const int v = direct ? ReadPixel(p) : GetPixelColorSafe(p, outside);
        white += v == 255 ? 1 : 0;
    }
    return white;
}

float VT_BinaryImageProbeLine::CalcWhitePixelRatio() const
{
    if (m_whiteRatio != kRatioUnset)
        return m_whiteRatio;
    if (m_probed) {
        if (m_segments.empty())
            return m_whiteRatio = kNoValue;
        long long totals[2] = {0, 0};
        const int first = m_firstSegmentColor != VBC_BLACK ? 0 : 1;  // 0: white total
        for (size_t i = 0; i < m_segments.size(); ++i)
            totals[(first + i) % 2] += m_segments[i].length;
        m_whiteRatio = static_cast<float>(totals[0]) / static_cast<float>(totals[0] + totals[1]);
    } else {
        if (m_samplePixels.empty())
            return m_whiteRatio = kNoValue;
        m_whiteRatio = static_cast<float>(CountWhitePixelNumber(INT_MIN, INT_MAX)) /
                       static_cast<float>(m_samplePixels.size());
    }
    return m_whiteRatio;
}

bool VT_BinaryImageProbeLine::IsValidInImgRange() const
{
    return IsPixelWithinImage(startPoint) && IsPixelWithinImage(endPoint);
}

void VT_BinaryImageProbeLine::MergeSegmentPreAndNext(std::vector<SegmentInfo>& runs, int i)
{
    if (i < 1 || i + 1 >= static_cast<int>(runs.size()))
        return;
    SegmentInfo& prev = runs[static_cast<size_t>(i - 1)];
    prev.endPosition = runs[static_cast<size_t>(i + 1)].endPosition;
    prev.endPixel = runs[static_cast<size_t>(i + 1)].endPixel;
    prev.length = prev.endPosition - prev.startPosition + 1;
    runs.erase(runs.begin() + i, runs.begin() + i + 2);
}

void VT_BinaryImageProbeLine::CalcNormalizedValueInSegmentInfoForOneDClassifier(bool dropBlackEnds)
{
    int c = 0;
    if (dropBlackEnds && !m_segments.empty()) {
        if (m_segments.front().color == 0) {
            c = m_segments.front().length;
            m_segments.erase(m_segments.begin());
            m_firstSegmentColor = VBC_WHITE;
        }
        if (!m_segments.empty() && m_segments.back().color == 0)
            m_segments.pop_back();
    }
    if (!m_segments.empty()) {
        const SegmentInfo& first = m_segments.front();
        const SegmentInfo& last = m_segments.back();
        const int span = last.length + last.startPosition - first.startPosition;
        if (span > 0)
            for (size_t i = 0; i < m_segments.size(); ++i) {
                SegmentInfo& run = m_segments[i];
                run.index = static_cast<int>(i);
                run.normalizedLength = static_cast<int>(static_cast<long long>(run.length) * 10000 / span);
                run.normalizedStart = static_cast<int>(static_cast<long long>(run.startPosition - c) * 10000 / span);
            }
    }
    RunsChanged();
}

}  // namespace veltrosan

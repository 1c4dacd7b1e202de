// The runs of a probe line cut from its samples: in one pass, with or without
// the noise bridged by the pixels across, or by votes of the lines beside it.
#include "falvex/VT_BinaryImageProbeLine.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <type_traits>

#include "imaging/lines/ProbeLineLookAcross.h"

namespace veltrosan {

namespace {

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

}  // namespace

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

}  // namespace veltrosan

// A probe line grown past its ends: back to the image border from its first
// run, and on past its last run towards a target.
#include "falvex/VT_BinaryImageProbeLine.h"

#include <algorithm>
#include <cstddef>

#include "imaging/lines/ProbeLineLookAcross.h"
#include "ostrune/VTLineSteps.h"

namespace veltrosan {

namespace {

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

}  // namespace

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

}  // namespace veltrosan

// The extension of a postal probe line both ways over bars and spaces of
// the code's widths, the walks reading only as many runs as they accept.
#include "scanlocators/KJQPostCodeDirectScanLocator.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>

#include "scanlocators/PostCodeBarProbes.h"
#include "scanlocators/RowRunBounds.h"
#include "scanlocators/SampledLineSteps.h"

namespace veltrosan {
namespace kjq {

// The bar probes' helpers, shared with the verifier's other files.
using namespace postalscan;

namespace {

constexpr int kStretch = 200;

// The end of the ray from towards through from stretched kStretch pixels
// past from.
VTPoint_<int> RayEnd(const VTPoint_<int>& towards, const VTPoint_<int>& from)
{
    const VTPoint_<int> step = AxisStep(towards, from);
    if (step.x != 0 || step.y != 0)
        return VTPoint_<int>(from.x + kStretch * step.x, from.y + kStretch * step.y);
    VT_LineSegmentEnhanced ray(towards, from);
    ray.StretchLength(LSPA_END_POINT, static_cast<float>(kStretch), LSLTM_PIXELS);
    return ray.endPoint;
}

// The closed runs of a probe line laid with p, cut only as far as they are
// read: most walks end after a few runs of a 200-pixel ray. A plain probe
// (no parallel lines, every pixel) reads the pixels of its sampled
// pixelation, here taken one at a time; other probes are laid whole. After
// the first run, a run longer than the walk accepts for its colour ends the
// runs at once.
class RayRuns {
public:
    // The runs go to buffer, which keeps its room from walk to walk: they
    // are written over those of the walk before and the list grows only
    // past them. It holds the walk's runs alone when the walk is over.
    RayRuns(const VT_BinaryImageProbeLine::ParameterObject& p, float longestBar, float longestSpace,
            std::vector<VT_BinaryImageProbeLine::SegmentInfo>& buffer)
        : m_image(p.image), m_longestBar(longestBar), m_longestSpace(longestSpace), m_runs(buffer)
    {
        const bool plain = p.step == 1 && p.probeMode == 0 && p.relativeStart == 0 && p.relativeEnd == 10000 &&
                           p.firstSegmentColor == VBC_ANY && !p.completeFirstSegment && p.skipLastRun &&
                           p.maxRuns == INT_MAX;
        if (!plain || !m_image || m_image->empty() || !Inside(p.start)) {
            m_whole.emplace(p, 0);
            return;
        }
        // A walk along a row finds its run ends a block of pixels at a time.
        if (p.start.y == p.end.y && p.start.x != p.end.x) {
            m_row = m_image->GetMat().ptr<unsigned char>(p.start.y);
            m_step = p.end.x > p.start.x ? 1 : -1;
            m_bound = m_step > 0 ? std::min(p.end.x, m_image->cols() - 1) : std::max(p.end.x, 0);
        } else {
            m_line.emplace(p.start, p.end);
        }
        // Room for the runs of a usual walk: one allocation, not a regrowth
        // at every doubling.
        if (m_runs.capacity() < 16)
            m_runs.reserve(16);
        m_open.startPixel = m_open.endPixel = p.start;
        m_open.color = Read(p.start);
        m_open.length = 1;
    }
    ~RayRuns() { m_runs.resize(m_count); }
    RayRuns(const RayRuns&) = delete;
    RayRuns& operator=(const RayRuns&) = delete;

    bool Has(size_t i)
    {
        if (m_whole)
            return i < m_whole->GetSegmentInfoVector().size();
        while (m_count <= i)
            if (!More())
                return false;
        return true;
    }
    const VT_BinaryImageProbeLine::SegmentInfo& operator[](size_t i) const
    {
        return m_whole ? m_whole->GetSegmentInfoVector()[i] : m_runs[i];
    }

private:
    bool Inside(const VTPoint_<int>& q) const
    {
        return q.x >= 0 && q.y >= 0 && q.x < m_image->cols() && q.y < m_image->rows();
    }
    int Read(const VTPoint_<int>& q) const { return m_image->GetMat().ptr<unsigned char>(q.y)[q.x]; }

    // Closes one more run; false at the ray's end, the image border or a run
    // too long to be accepted.
    bool More()
    {
        if (m_row)
            return MoreAlongRow();
        VTPoint_<int> q;
        while (m_line && m_line->Next(q)) {
            if (!Inside(q))
                break;
            const int v = Read(q);
            if (v == m_open.color) {
                m_open.endPixel = q;
                ++m_open.length;
                if (m_count != 0 &&
                    static_cast<float>(m_open.length) > (v == kInk ? m_longestBar : m_longestSpace))
                    break;
                continue;
            }
            // Closed in place: a copy of the open run would read it whole
            // just after its fields were written one at a time.
            VT_BinaryImageProbeLine::SegmentInfo& closed = Next();
            closed.length = m_open.length;
            closed.startPixel = m_open.startPixel;
            closed.color = m_open.color;
            closed.endPixel = m_open.endPixel;
            m_open.startPixel = m_open.endPixel = q;
            m_open.color = v;
            m_open.length = 1;
            return true;
        }
        m_line.reset();
        return false;
    }

    // More for a walk along a row: the open run ends at m_open.endPixel.
    bool MoreAlongRow()
    {
        const int x = m_open.endPixel.x;
        // The first pixel past the open run, beyond m_bound when the run
        // reaches it.
        const int next = m_step > 0 ? RowRunEnd(m_row, x, m_bound) : RowRunStart(m_row, x, m_bound) - 1;
        const int length = m_open.length + std::abs(next - x) - 1;
        if ((m_step > 0 ? next > m_bound : next < m_bound) ||
            (m_count != 0 && static_cast<float>(length) > (m_open.color == kInk ? m_longestBar : m_longestSpace))) {
            m_row = nullptr;
            return false;
        }
        VT_BinaryImageProbeLine::SegmentInfo& closed = Next();
        closed.length = length;
        closed.startPixel = m_open.startPixel;
        closed.color = m_open.color;
        closed.endPixel = VTPoint_<int>(next - m_step, m_open.endPixel.y);
        m_open.startPixel = m_open.endPixel = VTPoint_<int>(next, m_open.endPixel.y);
        m_open.color = m_row[next];
        m_open.length = 1;
        return true;
    }

    // The record of the next run closed, with its index: a new one, or the
    // last walk's made as new.
    VT_BinaryImageProbeLine::SegmentInfo& Next()
    {
        if (m_count < m_runs.size())
            m_runs[m_count] = {};
        else
            m_runs.emplace_back();
        VT_BinaryImageProbeLine::SegmentInfo& run = m_runs[m_count];
        run.index = static_cast<int>(m_count++);
        return run;
    }

    const VTMatrix* m_image;
    float m_longestBar, m_longestSpace;
    std::optional<VT_BinaryImageProbeLine> m_whole;
    std::optional<SampledLineSteps> m_line;
    const unsigned char* m_row = nullptr;
    int m_step = 1, m_bound = 0;
    std::vector<VT_BinaryImageProbeLine::SegmentInfo>& m_runs;
    size_t m_count = 0;  // the walk's runs closed so far
    VT_BinaryImageProbeLine::SegmentInfo m_open;
};

}  // namespace

float KJQPostCodeDirectScanLocator::ExtendProbeLineToFindBlackBarWithSameWidth(
    VT_BinaryImageProbeLine& line, VT_BinaryImageProbeLine::ParameterObject& parameters, VTPoint_<int> ends[2],
    int& barCount, int& spaceCount, float meanBar, float meanSpace)
{
    Segments walked;
    return ExtendOverBars(line.GetSegmentInfoVector(), parameters, ends, barCount, spaceCount, meanBar, meanSpace,
                          walked);
}

float KJQPostCodeDirectScanLocator::ExtendOverBars(const std::vector<VT_BinaryImageProbeLine::SegmentInfo>& s,
                                                   const VT_BinaryImageProbeLine::ParameterObject& parameters,
                                                   VTPoint_<int> ends[2], int& barCount, int& spaceCount,
                                                   float meanBar, float meanSpace, Segments& walked)
{
    const int barLow = std::max(1, static_cast<int>(0.8f * meanBar));
    const float barHigh = 1.2f * meanBar + 1.0f;
    const int spaceLow = std::max(1, static_cast<int>(0.5f * meanSpace));
    const float spaceHigh = 1.2f * meanSpace + 1.0f;
    const int n = static_cast<int>(s.size());
    if (n < 2) {
        barCount = -1;
        return 0.0f;
    }
    VTPoint_<int> nearRef = ends[0];
    VTPoint_<int> farRef = s[static_cast<size_t>(n % 2 == 1 ? n - 2 : n - 1)].endPixel;

    // Walks on from from, away from towards, over runs of the code's widths.
    auto walk = [&](const VTPoint_<int>& from, const VTPoint_<int>& towards, bool forward) {
        if (from == towards)
            return;
        const VTPoint_<int> start = from;
        VT_BinaryImageProbeLine::ParameterObject p = parameters;
        p.start = start;
        p.end = RayEnd(towards, from);
        p.firstSegmentColor = VBC_ANY;
        p.completeFirstSegment = false;
        p.skipLastRun = true;
        RayRuns runs(p, barHigh, spaceHigh, walked);
        VTPoint_<int> spaceEnd = forward ? farRef : nearRef;
        // A line ending on a bar has counted it already, beyond its far end.
        bool counted = forward && n % 2 == 1;
        // The walk's first pixel is the run already counted at from.
        for (size_t i = 1; runs.Has(i); ++i) {
            const auto& r = runs[i];
            if (r.color == kInk) {
                if (r.length < barLow || static_cast<float>(r.length) > barHigh)
                    break;
                if (!counted)
                    ++barCount;
                counted = false;
                ends[forward ? 1 : 0] = r.endPixel;
                if (forward)
                    farRef = spaceEnd;
                else
                    nearRef = r.endPixel;
            } else {
                if (r.length < spaceLow || static_cast<float>(r.length) > spaceHigh)
                    break;
                ++spaceCount;
                spaceEnd = r.endPixel;
            }
        }
        if (spaceCount >= barCount)
            spaceCount = barCount - 1;
    };
    walk(farRef, ends[0], true);
    walk(ends[0], farRef, false);
    return spaceCount > 0 ? static_cast<float>(nearRef.DistanceTo(farRef)) / static_cast<float>(spaceCount) : 0.0f;
}

}  // namespace kjq
}  // namespace veltrosan

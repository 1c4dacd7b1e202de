// Where a solid or dashed border along a side line really ends.
#include <algorithm>
#include <cmath>

#include "falvex/VT_BinaryImageProbeLine.h"
#include "localization/PixBoundDetector.h"
#include "scanlocators/bounds/BdAdjusterBase.h"

namespace veltrosan {
namespace kjq {

namespace {

using Runs = std::vector<VT_BinaryImageProbeLine::SegmentInfo>;

// The line's end moved on along it by extra pixels, kept in the image.
VTPoint_<int> ExtendedEnd(const VT_LineSegmentEnhanced& line, int extra, const VTMatrix* image)
{
    // The direction is scaled to one pixel on the longer axis, so extra counts pixels there: a
    // line going 100 across and 20 down, moved on by 5, ends 5 further across and 1 further down.
    // A line of zero length stays where it is.
    const double dx = line.endPoint.x - line.startPoint.x;
    const double dy = line.endPoint.y - line.startPoint.y;
    const double major = std::max(std::fabs(dx), std::fabs(dy));
    VTPoint_<int> end = line.endPoint;
    if (major > 0.0) {
        end.x += static_cast<int>(std::lround(dx / major * extra));
        end.y += static_cast<int>(std::lround(dy / major * extra));
    }
    // Clamping needs an image with at least one row and column, which both callers check first.
    end.x = std::min(std::max(end.x, 0), image->cols() - 1);
    end.y = std::min(std::max(end.y, 0), image->rows() - 1);
    return end;
}

Runs ProbeRuns(const VTMatrix* image, const VTPoint_<int>& start, const VTPoint_<int>& end)
{
    VT_BinaryImageProbeLine::ParameterObject params(image, start, end);
    VT_BinaryImageProbeLine probe(params, 0);
    return probe.GetSegmentInfoVector();
}

// Index of the last ink run: the last run, or the one before it.
int LastInkRun(const Runs& runs)
{
    // An empty list gives -1. Neighbouring runs differ in colour, so stepping back once from a
    // blank run reaches ink; a single blank run gives 0.
    int j = static_cast<int>(runs.size()) - 1;
    if (j > 0 && runs[static_cast<size_t>(j)].color != 255)
        --j;
    return j;
}

std::vector<int> Lengths(const Runs& runs)
{
    std::vector<int> lengths;
    lengths.reserve(runs.size());
    for (const auto& run : runs)
        lengths.push_back(run.length);
    return lengths;
}

}  // namespace

// Probes the line once as it is and once 5 pixels longer, then walks from its last dash over the
// dashes that follow.
VTPoint_<int> BdAdjusterBase::ExtendDashBorderToEnd(const VT_LineSegmentEnhanced& line, float spacing,
                                                    const VTMatrix* image)
{
    if (!image || image->empty())
        return line.endPoint;
    const Runs runs = ProbeRuns(image, line.startPoint, line.endPoint);
    if (runs.empty())
        return line.endPoint;
    const int from = LastInkRun(runs);
    const Runs extended = ProbeRuns(image, line.startPoint, ExtendedEnd(line, 5, image));
    // Both probes begin at the same pixel, so the run index found on the short line is used on the
    // longer one, provided it exists there.
    if (from < 0 || from >= static_cast<int>(extended.size()))
        return line.endPoint;
    const float limit = 1.5f * spacing;
    int j = from;
    // Each step takes a gap and the dash after it, so j stays on a dash. With a spacing of 4 the
    // limit is 6: a gap of 2 and a dash of 3 are passed, while a gap of 7 ends the border.
    while (j + 2 < static_cast<int>(extended.size())) {
        if (extended[static_cast<size_t>(j + 1)].length > limit || extended[static_cast<size_t>(j + 2)].length > limit)
            break;
        j += 2;
    }
    return extended[static_cast<size_t>(j)].endPixel;
}

// Grows the line pixel by pixel, up to 5, and then checks that what was gained is as thick as a
// solid border. If it is not, the end found before growing is returned.
VTPoint_<int> BdAdjusterBase::ExtendSolidBorderToEnd(const VT_LineSegmentEnhanced& line, float moduleSize,
                                                     const VTMatrix* image, int borderSide)
{
    if (!image || image->empty())
        return line.endPoint;
    Runs runs = ProbeRuns(image, line.startPoint, line.endPoint);
    if (runs.empty())
        return line.endPoint;
    const VTPoint_<int> e = runs.back().endPixel;
    const size_t before = runs.size();
    if (line.GetPixelLength() > 1) {
        for (int k = 1; k <= 5; ++k) {
            const auto& last = runs.back();
            // A blank run of a whole module means the border is over; a shorter one may be a hole
            // in it.
            if (last.color != 255 && last.length >= moduleSize)
                break;
            Runs longer = ProbeRuns(image, line.startPoint, ExtendedEnd(line, k, image));
            if (longer.empty())
                break;
            runs.swap(longer);
        }
    }
    const VTPoint_<int> p = runs[static_cast<size_t>(std::max(0, LastInkRun(runs)))].endPixel;
    // An unchanged number of runs means that the last run merely grew or nothing was added, which
    // needs no check.
    if (runs.size() > before && moduleSize > 2.0f) {
        VT_LineSegmentEnhanced band(e, p);
        const VT_LS_Translating_Direction normal = borderSide == 3 ? LSTD_LEFT_NORMAL : LSTD_RIGHT_NORMAL;
        int solid = 0;
        // The gained stretch is probed again on parallel lines one pixel apart. A module of 5
        // pixels gives four lines, of which two must be solid, since one is below the required
        // 1.5.
        for (int i = 0; i < moduleSize - 1; ++i) {
            VT_LineSegmentEnhanced shifted = band;
            if (i > 0)
                shifted.TranslateBasedOnDirection(normal, i);
            const Runs bandRuns = ProbeRuns(image, shifted.startPoint, shifted.endPoint);
            if (bandRuns.empty())
                continue;
            const std::vector<int> lengths = Lengths(bandRuns);
            if (PixBoundDetector::CalSolidBorderFeatureScore(&lengths, bandRuns.front().color == 255) > 70)
                ++solid;
        }
        if (solid < (moduleSize - 2.0f) / 2.0f)
            return e;
    }
    return p;
}

}  // namespace kjq
}  // namespace veltrosan

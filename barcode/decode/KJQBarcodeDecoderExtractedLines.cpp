// The driver's reads of rows given by contour lines: widths measured
// between consecutive lines, or cut along the axis across them. The
// result's corners are the ends of the lines around its start and end
// patterns.
#include <algorithm>
#include <cmath>

#include "decode/KJQBarcodeDecoder.h"
#include "decode/OnedDeblurRows.h"
#include "decode/OnedRowSegments.h"
#include "decode/OnedSingleRow.h"
#include "falvex/VT_ContourLine.h"

namespace veltrosan {
namespace kjq {

namespace {

using SegmentInfo = VT_BinaryImageProbeLine::SegmentInfo;

// Directions of the axis and a line closer than this are taken as one.
constexpr int kSameDirectionDegrees = 4;

int Degrees360(int angle)
{
    return (angle % 360 + 360) % 360;
}

int Distance(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    return static_cast<int>(std::lround(std::hypot(static_cast<double>(a.x - b.x), static_cast<double>(a.y - b.y))));
}

// Both directions of the row with a candidate list of its own; the first
// entry is the read's start and end elements.
VTRef<zxing::Result> DecodeLineRow(const CImageParameters* params, const std::vector<int>& widths, int narrowTarget,
                                   OnedFormatInfo& read)
{
    std::vector<SegmentInfo> segments;
    int total = 0;
    RowToSegmentsForExtractedLines(widths, segments, total, narrowTarget);
    DecodeUnitSettings settings;
    settings.formats = RunTimeFormats(params);
    std::vector<OnedFormatInfo> candidates;
    VTRef<zxing::Result> result =
        DecodeDeblurOnedRow(params, segments, total, false, nullptr, {}, candidates, 0, settings, 10);
    if (!result)
        return result;
    auto& points = result->getResultPoints();
    while (points.size() < 4)
        points.push_back(MakeRef<zxing::ResultPoint>());
    if (!candidates.empty())
        read = candidates.front();
    return result;
}

// The corners from start line s and end line e: their ends in the order
// the lines run (contour lines of a bar's two edges run opposite ways).
void PlaceOnLines(zxing::Result& result, const VT_ContourLine& s, const VT_ContourLine& e, bool checkDirection)
{
    bool along = true;
    if (checkDirection) {
        const int axis =
            Degrees360(Degrees360(VT_LineSegmentEnhanced(s.CalcMiddlePointCoord(), e.CalcMiddlePointCoord())
                                      .CalcAngle()) + 90);
        const int diff = std::abs(axis - Degrees360(s.CalcAngle()));
        along = std::min(diff, 360 - diff) <= kSameDirectionDegrees;
    }
    const VTPoint_<int>& sa = along ? s.startPoint : s.endPoint;
    const VTPoint_<int>& sb = along ? s.endPoint : s.startPoint;
    const VTPoint_<int>& ea = along ? e.startPoint : e.endPoint;
    const VTPoint_<int>& eb = along ? e.endPoint : e.startPoint;
    VTPoint_<int> corners[4] = {sa, eb, ea, sb};
    if (result.getOndDReverse()) {
        corners[0] = ea;
        corners[1] = sb;
        corners[2] = sa;
        corners[3] = eb;
    }
    result.setResultPoints(corners);
    result.setWidth(Distance(corners[0], corners[1]));
    result.setHeight(Distance(corners[0], corners[3]));
    result.setAngle(Degrees360(VT_LineSegmentEnhanced(corners[0], corners[1]).CalcAngle()));
}

}  // namespace

VTRef<zxing::Result> KJQBarcodeDecoder::DecodeOneRow(const CImageParameters* params, std::vector<int>& widths,
                                                     std::vector<VT_ContourLine>& lines, std::vector<int>& lineIndices)
{
    widths.erase(std::remove_if(widths.begin(), widths.end(), [](int w) { return w <= 0; }), widths.end());
    OnedFormatInfo read;
    VTRef<zxing::Result> result = DecodeLineRow(params, widths, 10, read);
    if (!result)
        return result;
    // Lines picked for both edges of each element give twice the indices.
    const std::int64_t n = static_cast<std::int64_t>(lineIndices.size());
    std::int64_t start = read.startElement;
    std::int64_t end = read.endElement;
    if (n >= 2 * static_cast<std::int64_t>(widths.size()))
        end = 2 * end + 1;
    if (end + 1 >= n)
        end = n - 2;
    // Without a line at either end the read keeps its default points.
    const auto line = [&](std::int64_t i) -> const VT_ContourLine* {
        if (i < 0 || i >= n)
            return nullptr;
        const int k = lineIndices[static_cast<std::size_t>(i)];
        return k >= 0 && static_cast<std::size_t>(k) < lines.size() ? &lines[static_cast<std::size_t>(k)] : nullptr;
    };
    const VT_ContourLine* s = line(start);
    const VT_ContourLine* e = line(end + 1);
    if (n >= 2 && s != nullptr && e != nullptr)
        PlaceOnLines(*result, *s, *e, true);
    return result;
}

VTRef<zxing::Result> KJQBarcodeDecoder::Decode1DByExtractedLines(const std::vector<VT_ContourLine>& lines) const
{
    if (lines.size() < 2)
        return {};
    const VTPoint_<int> a = lines.front().CalcMiddlePointCoord();
    const VTPoint_<int> b = lines.back().CalcMiddlePointCoord();
    const VT_LineSegmentEnhanced axis(a, b);
    std::vector<int> widths;
    double px = a.x, py = a.y;
    const auto stepTo = [&](double x, double y) {
        const int d = static_cast<int>(std::hypot(x - px, y - py));
        px = x;
        py = y;
        return d;
    };
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        VTPoint_<float> cut;
        if (!axis.CalcIntersectionOfTwoLines(lines[i], cut, -1, -1, 0.0f))
            continue;  // a line along the axis cuts nothing
        const int d = stepTo(cut.x, cut.y);
        if (d != 0)
            widths.push_back(d);
    }
    const int last = stepTo(b.x, b.y);
    if (last > 0)
        widths.push_back(last);
    // The narrow width becomes one pixel, as on the rows between lines: at
    // ten pixels the Code 39 rows no longer read.
    OnedFormatInfo read;
    VTRef<zxing::Result> result = DecodeLineRow(m_imageParameters, widths, 10, read);
    if (!result)
        return result;
    const std::size_t s = read.startElement;
    const std::size_t e = static_cast<std::size_t>(read.endElement) + 1;
    if (s < lines.size() && e < lines.size())
        PlaceOnLines(*result, lines[s], lines[e], false);
    return result;
}

}  // namespace kjq
}  // namespace veltrosan

// The deep-analysis attempt of a linear zone: the zone is cut upright at a
// scale that brings its module to between 2 and 8 pixels, and bands of the
// cut are deblur-decoded; the read's corners go back onto the zone.
#include <algorithm>
#include <chrono>
#include <cmath>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "api/KJQ_CodeArea.h"
#include "decode/CodeAreaDecodeUnit.h"
#include "decode/DeblurBandCut.h"
#include "decode/DeblurDecodePlan.h"
#include "decode/KJQBarcodeDecoder.h"
#include "decode/OnedDeblurStdVertices.h"
#include "decode/ZoneGeometry.h"
#include "falvex/VTTransform.h"
#include "falvex/VT_ImageProcess.h"
#include "ostrune/MathUtils.h"
#include "ostrune/VTLineSegmentEnhanced.h"
#include "ostrune/VTLog.h"

namespace veltrosan {
namespace kjq {

namespace {

using zonegeometry::Distance;

constexpr float kLongZoneModules = 45.0f;
constexpr int kNoBandAtOrBelow = 20;
constexpr double kRowsPerBand = 30.0;
constexpr int kRowsPerEqualizedBand = 50;
constexpr int kFinalAbove = 59;
constexpr int kEqualizedMustGain = 5;
constexpr int kEqualizeSensitivity = 6;
constexpr int kTallZone = 300;
constexpr int kStripRows = 20;
constexpr double kUpperStrip = 0.167;
constexpr double kLowerStrip = 0.833;
// A read's end within this share of the read's length of a short edge of
// the zone is moved onto it: the band's segments place the ends loosely.
constexpr double kSnapShare = 0.25;

double DistanceToLine(const VTPoint_<int>& p, const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length = std::hypot(dx, dy);
    if (length == 0.0)
        return Distance(p, a);
    return std::fabs(dy * (p.x - a.x) - dx * (p.y - a.y)) / length;
}

// A read of the upright cut: the band it came from (its top row) and the
// cut's module size.
struct BandRead {
    VTRef<zxing::Result> result;
    int top = 0;
    int moduleSize = 0;
};

BandRead ReadBand(DeblurBandCut& cut, int top, int height, bool equalize, KJQ_CodeArea& area,
                  const CImageParameters* params, DecodeUnitSettings& settings)
{
    BandRead read;
    read.top = std::clamp(top, 0, cut.rows());
    VTRef<VTMatrix> band = cut.Band(read.top, height, equalize);
    if (band)
        read.result = KJQBarcodeDecoder::DeblurDecode1DBarcode(band, area, params, read.moduleSize, settings,
                                                               equalize);
    return read;
}

int Confidence(const VTRef<zxing::Result>& r)
{
    return r ? r->getConfScore() : 0;
}

// The row of the line a-b at column x (a's row when the line stands upright).
int RowAt(const VTPoint_<int>& a, const VTPoint_<int>& b, int x)
{
    if (a.x == b.x)
        return a.y;
    return MathUtils::round(static_cast<float>(a.y) +
                            static_cast<float>(b.y - a.y) * static_cast<float>(x - a.x) / static_cast<float>(b.x - a.x));
}

// The read's corners from the cut back into the image, moved along its two
// long lines onto the zone's short edges when near them. The band read is only a few rows of the cut: its corners on the
// band's top and bottom go onto the zone's top and bottom edges in the cut
// (inZone), so that the corners span the bars' height, not the band's. A
// zone longer than the read keeps the read's ends: both ends of a line
// pulled onto one short edge would make the corners a line.
void PlaceOnZone(zxing::Result& result, const cv::Mat& back, const VTPoint_<int> zone[4],
                 const VTPoint_<int> inZone[4])
{
    zxing::Result::Points& points = result.getResultPoints();
    if (points.size() < 4)
        return;
    VTPoint_<int> cut[4];
    for (int k = 0; k < 4; ++k) {
        // Corners 0 and 3, 1 and 2 are the two ends of one short side.
        const float y = points[static_cast<size_t>(k)]->getY();
        const float other = points[static_cast<size_t>(3 - k)]->getY();
        const int x = static_cast<int>(points[static_cast<size_t>(k)]->getX());
        cut[k] = VTPoint_<int>(x, y <= other ? RowAt(inZone[0], inZone[1], x) : RowAt(inZone[3], inZone[2], x));
    }
    VTMatrix backMatrix(back);
    VTPoint_<int> image[4];
    VTTransform::CalOperatePts(cut, image, 4, &backMatrix);

    const VT_LineSegmentEnhanced left(zone[3], zone[0]);
    const VT_LineSegmentEnhanced right(zone[1], zone[2]);
    const VT_LineSegmentEnhanced lines[2] = {VT_LineSegmentEnhanced(image[0], image[1]),
                                             VT_LineSegmentEnhanced(image[3], image[2])};
    const auto toLeft = [&](int k) { return DistanceToLine(image[k], zone[3], zone[0]); };
    const auto toRight = [&](int k) { return DistanceToLine(image[k], zone[1], zone[2]); };
    VTPoint_<int> placed[4];
    for (int k = 0; k < 4; ++k) {
        const VT_LineSegmentEnhanced& line = lines[k < 2 ? 0 : 1];
        // The other end of the same long line.
        const int partner = k == 0 ? 1 : k == 1 ? 0 : k == 2 ? 3 : 2;
        const bool nearerLeft = toLeft(k) <= toRight(k);
        const double distance = nearerLeft ? toLeft(k) : toRight(k);
        const bool partnerNearer = nearerLeft ? toLeft(partner) < toLeft(k) : toRight(partner) < toRight(k);
        const double snap = kSnapShare * Distance(image[k], image[partner]);
        placed[k] = image[k];
        if (partnerNearer || distance > snap ||
            !line.CalcIntersectionOfTwoLines(nearerLeft ? left : right, placed[k], -1, -1, 0.0f))
            placed[k] = image[k];
    }
    result.setResultPoints(placed);
}

}  // namespace

double DeblurCutScale(float m)
{
    if (m < 2.0f)
        return 4.0;
    if (m < 4.0f)
        return 2.0;
    if (m <= 8.0f)
        return 1.0;
    for (int t = 2; t <= 128; t *= 2)
        if (m / static_cast<float>(t) <= 8.0f)
            return 1.0 / t;
    return 1.0 / 256;
}

DeblurBand DeblurFirstBand(int rows)
{
    if (rows <= kNoBandAtOrBelow)
        return {0, rows};
    const int k = std::max(2, static_cast<int>(rows / kRowsPerBand));
    return {static_cast<int>((0.5 - 1.0 / (2.0 * k)) * rows), rows / k};
}

VTRef<zxing::Result> KJQBarcodeDecoder::DeblurDecode(MultiThreadUnit& unit, const CImageParameters* params,
                                                     bool equalize, DecodeUnitSettings& settings)
{
    VTLog& log = VTLog::m_instance;
    log.WriteTextLog(9, "DeblurDecode Begin");
    const auto start = std::chrono::steady_clock::now();
    VTMatrix* image = unit.grayImage;
    if (!unit.codeArea || !image || image->empty() ||
        CodeAreaDecodeUnit::IsOriginalCodeAreaBinImg(image, unit.codeArea))
        return {};
    KJQ_CodeArea area(*unit.codeArea);
    if (log.AllowLogging(9, kLogModeText))
        log.WriteTextLog(9, "location loc codeArea %s, locatedType %d, iScale %d", area.toString().c_str(),
                         area.formatContainer.locatedType, 1);
    for (int k = 0; k < 4; ++k) {
        const VTPoint_<int> v = area.GetVertex(k);
        if (!image->isValidPoint(v.x, v.y))
            return {};
    }
    const float m = area.moduleSize;
    if (m <= 0.0f)
        return {};
    const double g = DeblurCutScale(m);
    if (Distance(area.GetVertex(0), area.GetVertex(1)) / m > kLongZoneModules)
        AdjustOnedLocVerticesForDeblurStd(image, area, 1, 1.0f);

    VTPoint_<int> v[4];
    area.GetVertices(v, 4);
    const int width = static_cast<int>((Distance(v[0], v[1]) + Distance(v[2], v[3])) / 2.0 * g);
    const int height = static_cast<int>((Distance(v[0], v[3]) + Distance(v[1], v[2])) / 2.0 * g);
    const int margin = static_cast<int>(2.0 * m * g);
    if (width <= 0 || height <= 0)
        return {};
    // The zone upright inside a margin; only the bands read are resampled.
    VTMatrix transform;
    VTPoint_<int> corners[4];
    VT_ImageProcess::BarcodeImgNormalized(image, v, nullptr, width, height, &transform, corners, margin, margin);
    if (transform.empty())
        return {};
    DeblurBandCut cut(image, transform.GetMat(), width + 2 * margin, height + 2 * margin);
    cv::Mat back;
    if (cv::invert(transform.GetMat(), back, cv::DECOMP_LU) == 0.0)
        return {};
    area.SetVertices(corners);
    area.moduleSize = static_cast<float>(m * g);

    const int rows = cut.rows();
    const DeblurBand first = DeblurFirstBand(rows);
    BandRead best = ReadBand(cut, first.top, first.height, equalize, area, params, settings);
    if (Confidence(best.result) <= kFinalAbove &&
        VT_ImageProcess::IsImgNeedGrayEqualized(cut.WholeRows(VT_ImageProcess::GrayEqualizedRowStep(rows)),
                                                kEqualizeSensitivity)) {
        const int k = std::max(2, rows / kRowsPerEqualizedBand);
        const int top = static_cast<int>((0.5 - 1.0 / (2.0 * k)) * rows);
        BandRead again = ReadBand(cut, top, rows / k, true, area, params, settings);
        if (again.result && Confidence(again.result) > Confidence(best.result) + kEqualizedMustGain)
            best = again;
    }
    if (!best.result && rows > kTallZone) {
        for (double at : {kUpperStrip, kLowerStrip}) {
            best = ReadBand(cut, static_cast<int>(at * rows), kStripRows, false, area, params, settings);
            if (best.result)
                break;
        }
    }
    log.WriteTextLog(9, "deblurCost %d",
                     static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now() - start)
                                          .count()));
    if (!best.result)
        return {};

    zxing::Result& result = *best.result;
    const int angle = unit.codeArea->angle != static_cast<int>(0x80000000) ? unit.codeArea->angle : 0;
    result.setAngle(((angle + (result.getOndDReverse() ? 180 : 0)) % 360 + 360) % 360);
    if (best.moduleSize > 0)
        result.setModuleSize(std::max(1, MathUtils::round(static_cast<float>(best.moduleSize / g))));
    PlaceOnZone(result, back, v, corners);
    return best.result;
}

}  // namespace kjq
}  // namespace veltrosan

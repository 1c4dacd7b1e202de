// Straightening of a linear zone's short sides before deblurring: a side
// lying askew across the bars smears every bar of the upright cut, so each
// side is turned to where a strip along it profiles sharpest.
#include "decode/OnedDeblurStdVertices.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "falvex/VT_ImageProcess.h"
#include "oned/OneD_Debluring.h"
#include "decode/OnedFormatFunctions.h"
#include "ostrune/MathUtils.h"
#include "ostrune/VTQuad.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr float kBandShare = 0.2f;    // of side 0's length
constexpr float kInnerShare = 0.9f;   // of the strip's width, rebuilt per turn
constexpr double kMinGain = 0.05;
constexpr int kMaxSteps = 10;
constexpr int kMaxSkipsInRow = 2;
constexpr int kSamples = 3;

VTPoint_<int> Along(const VTPoint_<int>& p, double nx, double ny, double d)
{
    return {MathUtils::round(static_cast<float>(p.x + nx * d)), MathUtils::round(static_cast<float>(p.y + ny * d))};
}

// The strip along line (a zone edge of a clockwise zone, so the zone lies
// on its right): from outward pixels outside the line to inward inside it.
void StripAlong(const VT_LineSegmentEnhanced& line, int side, double outward, double inward, VTPoint_<int> out[4])
{
    const double dx = line.endPoint.x - line.startPoint.x, dy = line.endPoint.y - line.startPoint.y;
    const double len = std::hypot(dx, dy);
    const double nx = len > 0 ? -dy / len : 0.0, ny = len > 0 ? dx / len : 0.0;
    const VTPoint_<int> startOut = Along(line.startPoint, nx, ny, -outward);
    const VTPoint_<int> startIn = Along(line.startPoint, nx, ny, inward);
    const VTPoint_<int> endOut = Along(line.endPoint, nx, ny, -outward);
    const VTPoint_<int> endIn = Along(line.endPoint, nx, ny, inward);
    if (side == 1) {  // runs down the right of the zone
        out[0] = startIn, out[1] = startOut, out[2] = endOut, out[3] = endIn;
    } else {  // runs up the left
        out[0] = endOut, out[1] = endIn, out[2] = startIn, out[3] = startOut;
    }
}

// One strip's profile with its extrema; kept across the turns of a side so
// that the lists keep their room.
struct StripProfile {
    VTArrayRef<double> profile;
    std::vector<int> peaks;
    std::vector<int> valleys;
    std::vector<int> smallPeaks;  // unfiltered, so left empty
    std::vector<int> smallValleys;
};

// False when the strip leaves the image or is too small to profile.
bool ProfileStrip(VTMatrix* image, const VTPoint_<int> strip[4], float imageScale, StripProfile& out)
{
    for (int i = 0; i < 4; ++i)
        if (!image->isValidPoint(strip[i].x, strip[i].y))
            return false;
    const double across = (strip[0].DistanceTo(strip[1]) + strip[3].DistanceTo(strip[2])) / 2.0;
    const double along = (strip[0].DistanceTo(strip[3]) + strip[1].DistanceTo(strip[2])) / 2.0;
    const int width = MathUtils::round(static_cast<float>(across * imageScale));
    const int height = MathUtils::round(static_cast<float>(along * imageScale));
    if (width < 3 || height < 1)
        return false;
    VTMatrix upright;
    VT_ImageProcess::BarcodeImgNormalized(image, strip, &upright, width, height, nullptr, nullptr, 0, 0);
    if (upright.empty())
        return false;
    out.profile = VT_ImageProcess::GetImgGrayProjection(&upright, 0, upright.cols() - 1, 0, upright.rows() - 1, true);
    if (!out.profile || out.profile->size() < 3)
        return false;
    SeekGrayImgPeakValleys(out.profile->data(), out.profile->size(), out.peaks, out.valleys, out.smallPeaks,
                           out.smallValleys, false, 2);
    return true;
}

}  // namespace

void SeekPeakPosNeighbourValleyPos(int position, const std::vector<int>& valleys, int out[2])
{
    const auto after = std::upper_bound(valleys.begin(), valleys.end(), position);
    auto before = std::lower_bound(valleys.begin(), valleys.end(), position);
    out[0] = before == valleys.begin() ? -1 : *(--before);
    out[1] = after == valleys.end() ? -1 : *after;
}

double CalcImgProjVal(int n, const int* samples, const std::vector<int>& peaks, const std::vector<int>& valleys,
                      const double* profile, int length)
{
    if (!samples || !profile || peaks.empty())
        return 0.0;
    double sum = 0.0;
    int terms = 0;
    for (int i = 0; i < n; ++i) {
        if (samples[i] <= 0)
            continue;
        int peak = peaks.front();
        for (int p : peaks)
            if (std::abs(p - samples[i]) < std::abs(peak - samples[i]))
                peak = p;
        if (peak < 0 || peak >= length)
            continue;
        int around[2];
        SeekPeakPosNeighbourValleyPos(peak, valleys, around);
        for (int valley : around) {
            if (valley < 0 || valley >= length || valley == peak)
                continue;
            sum += std::fabs(profile[peak] - profile[valley]) / std::abs(peak - valley);
            ++terms;
        }
    }
    return terms > 0 ? sum / terms : 0.0;
}

int SeekMaxProjectPos(VTMatrix* image, int side, const VT_LineSegmentEnhanced& sideLine, const VTPoint_<int> band[4],
                      float moduleSizePx, float imageScale)
{
    if (!image || image->empty() || !band || (side != 1 && side != 3))
        return 0;
    if (imageScale <= 0)
        imageScale = 1.0f;
    const double widen = moduleSizePx > 0 ? moduleSizePx : 0.0;
    const double inward = kInnerShare * band[0].DistanceTo(band[1]) + widen;

    VTPoint_<int> strip[4];
    StripAlong(sideLine, side, widen, inward, strip);
    StripProfile base;
    if (!ProfileStrip(image, strip, imageScale, base))
        return 0;
    int samples[kSamples];
    CalcPeakSamplePos(base.peaks, samples, kSamples, base.profile->data());
    auto valueOf = [&](const StripProfile& s) {
        return CalcImgProjVal(kSamples, samples, s.peaks, s.valleys, s.profile->data(), s.profile->size());
    };
    const double baseValue = valueOf(base);
    double best = baseValue;
    int bestTurn = 0;

    StripProfile profiled;
    std::vector<double> values;
    values.reserve(kMaxSteps + 1);
    for (int direction : {1, -1}) {
        values.assign(1, baseValue);
        VT_LineSegmentEnhanced previous(sideLine);
        int skipsInRow = 0;
        for (int step = 1; step <= kMaxSteps; ++step) {
            VT_LineSegmentEnhanced turned(sideLine);
            const bool moved = turned.Rotate(LSPA_MIDDLE_POINT, direction * step);
            if (!moved || (turned.startPoint == previous.startPoint && turned.endPoint == previous.endPoint)) {
                if (++skipsInRow > kMaxSkipsInRow)
                    break;
                continue;
            }
            skipsInRow = 0;
            previous = turned;
            StripAlong(turned, side, widen, inward, strip);
            if (!ProfileStrip(image, strip, imageScale, profiled))
                break;
            const double value = valueOf(profiled);
            if (value > best + kMinGain) {
                best = value;
                bestTurn = direction * step;
            }
            values.push_back(value);
            const size_t k = values.size();
            if (step >= 4 && k >= 3 &&
                !(values[k - 1] - values[k - 2] > kMinGain && values[k - 2] - values[k - 3] > kMinGain))
                break;
        }
    }
    return bestTurn;
}

bool AdjustOnedLocVerticesForDeblurStd(VTMatrix* image, KJQ_CodeArea& area, int scale, float imageScale)
{
    if (!image || image->empty())
        return false;
    area.imageWidth = image->cols();
    area.imageHeight = image->rows();
    VTPoint_<int> v[4];
    area.GetVertices(v, 4);
    for (VTPoint_<int>& p : v)
        p = VTPoint_<int>(p.x * scale, p.y * scale);
    area.SetVertices(v);

    const int across = MathUtils::round(static_cast<float>(kBandShare * v[0].DistanceTo(v[1])));
    const float moduleSizePx = area.moduleSize > 0 ? area.moduleSize * static_cast<float>(scale) : -1.0f;
    // Both strips come from the zone as it was, before either side turns.
    int turns[4] = {0, 0, 0, 0};
    for (int side : {1, 3}) {
        VT_LineSegment inner;
        area.GetTranslatedEdge(static_cast<VT_Quad_Edge_Index>(side), VQETD_INWARD, across, inner);
        VTPoint_<int> band[4];
        if (side == 1) {
            band[0] = inner.startPoint, band[1] = v[1], band[2] = v[2], band[3] = inner.endPoint;
        } else {
            band[0] = v[0], band[1] = inner.endPoint, band[2] = inner.startPoint, band[3] = v[3];
        }
        bool inside = true;
        for (const VTPoint_<int>& p : band)
            inside = inside && image->isValidPoint(p.x, p.y);
        if (inside)
            turns[side] = SeekMaxProjectPos(image, side, area.GetEdge(side), band, moduleSizePx, imageScale);
    }
    bool turned = false;
    for (int side : {1, 3})
        if (turns[side] != 0 && area.GetEdges()[side].Rotate(LSPA_MIDDLE_POINT, turns[side]))
            turned = true;
    if (turned)
        area.InitQuad();
    return turned;
}

}  // namespace kjq
}  // namespace veltrosan

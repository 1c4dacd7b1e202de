// Corners of a decoded DataBar code: its top and bottom rows pushed outward
// along the code area's long edges while they still look like the code.
#include <cmath>
#include <utility>

#include "api/KJQ_CodeArea.h"
#include "ostrune/MathUtils.h"
#include "oned/BoundProbe.h"
#include "oned/KJQOnedDataBarBound.h"
#include "oned/KJQOnedDecoderBase.h"

namespace veltrosan {
namespace kjq {

DataBarBoundTilt DataBarBoundTiltOf(int angle)
{
    if (angle >= 2 && angle <= 5)
        return {angle, false};
    if (angle >= 175 && angle <= 178)
        return {angle - 180, true};
    if (angle >= 179 && angle <= 181)
        return {0, true};
    if (angle >= 182 && angle <= 185)
        return {angle - 180, true};
    if (angle >= 355 && angle <= 358)
        return {angle - 360, false};
    return {0, false};
}

namespace {

constexpr std::uint64_t kStackedDataBarMask = 0x16000ULL;  // stacked, stacked omnidirectional, expanded stacked
// More pushes than any image needs; a line that keeps matching stops here.
constexpr int kMaxPushes = 256;

// Pushes line outward while probes along it still look like the code, then,
// turned by the tilt, once more from a fine step. The steps go down to one
// pixel: stopping at two leaves the line up to a pixel inside the code,
// which a height of 25 or 40 modules at 3 pixels cannot spare.
void PushLine(const VTMatrix* image, VT_LineSegmentEnhanced& line, VT_LS_Translating_Direction out,
              VT_LS_Translating_Direction in, int step, int turn)
{
    const VT_BinaryImageProbeLine reference = ProbeAlong(image, line);
    VT_LineSegmentEnhanced turnedLine = line;
    turnedLine.Rotate(line.CalcMiddlePointCoord(), turn);
    const VT_BinaryImageProbeLine turnedReference = ProbeAlong(image, turnedLine);
    int w = step;
    bool turned = false;
    for (int push = 0; push < kMaxPushes && w > 0; ++push) {
        line.TranslateBasedOnDirection(out, w);
        if (ProbeSimilarity(turned ? turnedReference : reference, ProbeAlong(image, line), 0.4f) <= 74) {
            line.TranslateBasedOnDirection(in, w);
            w /= 2;
        }
        if (w > 0)
            continue;
        if (turned || turn == 0)
            break;
        line.Rotate(line.CalcMiddlePointCoord(), turn);
        turned = true;
        w = 4;
    }
}

}  // namespace

void KJQOnedDecoderBase::FindDatabarBound(VTPoint_<int>* corners, bool reversed)
{
    if (mCodeArea == nullptr) {
        for (int k = 0; k < 4; ++k)
            corners[k] = VTPoint_<int>(-1, -1);
        return;
    }
    const KJQ_CodeArea& area = *mCodeArea;
    for (int k = 0; k < 4; ++k)
        corners[k] = area.GetVertex(k);
    if (!mBinImage)
        return;

    const VT_LineSegmentEnhanced& edge0 = area.GetEdge(0);
    const VT_LineSegmentEnhanced& edge1 = area.GetEdge(1);
    const VT_LineSegmentEnhanced& edge3 = area.GetEdge(3);
    const int a = MathUtils::round(std::fabs(edge0.CalcDistanceToPoint(edge3.CalcMiddlePointCoord())));
    const int step = MathUtils::round(0.4f * static_cast<float>(a));

    // Finder values of the result's first and last finder patterns.
    const auto unitAt = [&](size_t k) -> const OnedUnit& {
        return mUnitPool[static_cast<size_t>(mDecodeResultUnitIndexes[k])];
    };
    const size_t n = mDecodeResultUnitIndexes.size();
    int firstValue = -1, lastValue = -1;
    if (n == 3) {
        firstValue = unitAt(0).candidates[0].value;
    } else {
        for (size_t k = 0; k < n && firstValue < 0; ++k)
            if (unitAt(k).candidates[0].elementCount == 5)
                firstValue = unitAt(k).candidates[0].value;
    }
    for (size_t k = n; k-- > 0;)
        if (unitAt(k).candidates[0].elementCount == 5) {
            lastValue = unitAt(k).candidates[0].value;
            break;
        }
    if (lastValue < 0 && n == 3)
        lastValue = unitAt(2).candidates[0].value;

    int c = edge0.CalcAngle();
    if (c == 0)
        c = VT_LineSegmentEnhanced(area.GetVertex(3), area.GetVertex(2)).CalcAngle();
    const DataBarBoundTilt tilt = DataBarBoundTiltOf(c);
    VT_LS_Translating_Direction out = LSTD_LEFT_NORMAL, in = LSTD_RIGHT_NORMAL;
    if (reversed)
        std::swap(out, in);

    const int poolSize = static_cast<int>(mUnitPool.size());
    const auto qualifies = [&](const KJQOnedRowDecoder& row) {
        if (row.startUnitIdx < 0 || row.startUnitIdx >= poolSize || row.endUnitIdx < 0 || row.endUnitIdx >= poolSize)
            return false;
        if (mBarcodeFormat & kStackedDataBarMask)
            return true;
        return mUnitPool[static_cast<size_t>(row.startUnitIdx)].candidates[0].value == firstValue &&
               mUnitPool[static_cast<size_t>(row.endUnitIdx)].candidates[0].value == lastValue;
    };
    const KJQOnedRowDecoder* top = nullptr;
    const KJQOnedRowDecoder* bottom = nullptr;
    for (const auto& row : mRowsByRowNo)
        if (qualifies(*row)) {
            if (top == nullptr)
                top = row.get();
            bottom = row.get();
        }
    if (top == nullptr)
        return;

    const auto meet = [](const VT_LineSegmentEnhanced& line, const VT_LineSegmentEnhanced& edge, VTPoint_<int>& at) {
        line.CalcIntersectionOfTwoLinesEnhanced(edge, at);
    };
    VT_LineSegmentEnhanced topLine(top->startPt, top->endPt);
    PushLine(mBinImage.get(), topLine, out, in, step, tilt.turn);
    const bool up = tilt.upsideDown;
    if (!reversed) {
        meet(topLine, edge3, corners[up ? 1 : 0]);
        meet(topLine, edge1, corners[up ? 0 : 1]);
    } else {
        meet(topLine, edge3, corners[up ? 3 : 2]);
        meet(topLine, edge1, corners[up ? 2 : 3]);
    }

    // The bottom row's own span: its first unit's first segment to its last unit's last segment start.
    VTPoint_<int> from = bottom->startPt, to = bottom->endPt;
    if (!bottom->unitSet.empty() && bottom->unitSet.front() >= 0 && bottom->unitSet.front() < poolSize &&
        bottom->unitSet.back() >= 0 && bottom->unitSet.back() < poolSize) {
        const int segments = static_cast<int>(bottom->segments.size());
        const int first = mUnitPool[static_cast<size_t>(bottom->unitSet.front())].startIdx;
        const int last = mUnitPool[static_cast<size_t>(bottom->unitSet.back())].endIdx;
        if (first >= 0 && first < segments)
            from = bottom->segments[static_cast<size_t>(first)].startPixel;
        if (last >= 0 && last < segments)
            to = bottom->segments[static_cast<size_t>(last)].startPixel;
    }
    VT_LineSegmentEnhanced bottomLine(from, to);
    PushLine(mBinImage.get(), bottomLine, in, out, step, tilt.turn);
    if (!reversed) {
        meet(bottomLine, edge1, corners[up ? 3 : 2]);
        meet(bottomLine, edge3, corners[up ? 2 : 3]);
    } else {
        meet(bottomLine, edge1, corners[up ? 1 : 0]);
        meet(bottomLine, edge3, corners[up ? 0 : 1]);
    }
}

}  // namespace kjq
}  // namespace veltrosan

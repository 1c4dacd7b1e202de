#include "sections/DeblurModeOperations.h"

#include <algorithm>
#include <cmath>

#include "falvex/BarcodeFormats.h"
#include "falvex/DataProcessHashIds.h"
#include "falvex/ModeHashValue.h"
#include "ostrune/MathUtils.h"
#include "sections/ZoneFormatChecks.h"
#include "twod/common/DecoderResult.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr std::uint64_t kUpcEan = BF_EAN_13 | BF_EAN_8 | BF_UPC_A | BF_UPC_E;
// Linear formats whose results remember their pack.
constexpr std::uint64_t kPackedFormats = BF_ONED | BF_CODE_32 | BF_MATRIX_25;

bool isUpcEan(const MultiThreadUnit& unit)
{
    return (unit.format & kUpcEan) != 0;
}

// The zone's corners as the result's points, turned clockwise when the
// zone runs the other way.
void placeOnZone(zxing::Result& result, const KJQ_CodeArea& zone)
{
    const VTPoint_<int> p0 = zone.GetVertex(0), p1 = zone.GetVertex(1), p2 = zone.GetVertex(2);
    const long long cross = static_cast<long long>(p1.x - p0.x) * (p2.y - p0.y) -
                            static_cast<long long>(p2.x - p0.x) * (p1.y - p0.y);
    const int order[2][4] = {{0, 1, 2, 3}, {0, 2, 1, 3}};
    zxing::Result::Points points;
    for (int k : order[cross < 0 ? 1 : 0])
        points.push_back(MakeRef<zxing::ResultPoint>(zone.GetVertex(k).x, zone.GetVertex(k).y));
    result.getResultPoints() = points;
    const std::uint64_t format = result.getBarcodeFormat();
    if (format == BF_QR_CODE || format == BF_MICRO_QR || format == BF_DATAMATRIX) {
        const zxing::ResultPoint& a = *points[0];
        const zxing::ResultPoint& b = *points[1];
        const int degrees =
            static_cast<int>(std::atan2(b.getY() - a.getY(), b.getX() - a.getX()) / 3.141592653 * 180 + 360);
        result.setAngle(MathUtils::round(static_cast<float>(degrees % 360)));
        result.setModuleSize(MathUtils::round(zone.moduleSize));
    }
}

}  // namespace

std::string DeblurModeOperations::DeblurModesHashId(int deblurLevel, const std::vector<DeblurModeStruct>& modes)
{
    if (!modes.empty())
        return "DeblurModes_" + CalcHashValueOfModesVec(modes);
    return GenerateHashId("DeblurLevel_" + std::to_string(deblurLevel));
}

bool DeblurModeOperations::IsOriginalCodeAreaBinImg(VTRef<VTMatrix> image, VTRef<KJQ_CodeArea> area)
{
    if (!image || !area || image->GetMat().empty())
        return true;
    int left = area->GetVertex(0).x, right = left, top = area->GetVertex(0).y, bottom = top;
    for (int k = 1; k < 4; ++k) {
        left = std::min(left, area->GetVertex(k).x);
        right = std::max(right, area->GetVertex(k).x);
        top = std::min(top, area->GetVertex(k).y);
        bottom = std::max(bottom, area->GetVertex(k).y);
    }
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, image->cols() - 1);
    bottom = std::min(bottom, image->rows() - 1);
    const int step = std::max(1, (bottom - top) / 16);
    const cv::Mat& pixels = image->GetMat();
    for (int y = top; y < bottom; y += step) {
        const unsigned char* row = pixels.ptr<unsigned char>(y);
        for (int x = left; x < right; ++x) {
            if (row[x] != 0 && row[x] != 255)
                return false;
        }
    }
    return true;
}

void DeblurModeOperations::AdjustResult(DeblurMode mode, std::vector<MultiThreadUnit>& units,
                                        std::vector<ResultPack>& packs, bool eanToUpcA, const VTMatrix* transform)
{
    for (MultiThreadUnit& unit : units) {
        if (!unit.decoded || !unit.result)
            continue;
        zxing::Result& result = *unit.result;
        const std::string& text = result.getText();
        if (result.getBarcodeFormat() == BF_EAN_13 && eanToUpcA && !text.empty() && text[0] == '0') {
            const std::string upcA = text.substr(1);
            result.setText(upcA);
            result.setRawBytes(zxing::textBytes(upcA));
            result.setBarcodeFormat(BF_UPC_A);
        }
        if (unit.zone && !result.GetIsOnlyDecodeInfo() && mode == DM_DEEP_ANALYSIS) {
            const int located = unit.zone->formatContainer.locatedType;
            if ((located & (LBF_ONED | LBF_GS1_DATABAR)) == 0 && located != LBF_AZTEC)
                placeOnZone(result, *unit.zone);
        }
        result.setResultPriority(unit.binIndex);
        VTRef<VTMatrix> ownTransform = transform ? MakeRef<VTMatrix>(transform->Clone()) : VTRef<VTMatrix>();
        VTRef<VTMatrix> image(unit.image);
        packs.push_back(ResultPack{unit.result, image, ownTransform});
        if (result.getBarcodeFormat() & kPackedFormats)
            result.setPackIndex(static_cast<int>(packs.size()) - 1);
    }
}

bool ThreadUnitCompare(const MultiThreadUnit& a, const MultiThreadUnit& b)
{
    if (a.score != b.score)
        return a.score > b.score;
    if (a.binParameter == b.binParameter)
        return GetCodeFormatPriority(a.format) < GetCodeFormatPriority(b.format);
    return a.binIndex < b.binIndex;
}

void AjustUPCEANOrder(std::vector<MultiThreadUnit>& units, int first, int last)
{
    last = std::min(last, static_cast<int>(units.size()) - 1);
    int runFirst = -1;
    int runLast = -1;
    for (int a = std::max(first, 0); a <= last; ++a) {
        if (isUpcEan(units[static_cast<std::size_t>(a)])) {
            if (runFirst < 0)
                runFirst = a;
            runLast = a;
            continue;
        }
        if (runFirst < 0)
            continue;
        if (runLast > runFirst && runLast < last) {
            for (int j = 1; j <= runLast - runFirst && runLast + j <= last; ++j) {
                MultiThreadUnit moved = units[static_cast<std::size_t>(runLast + j)];
                units.erase(units.begin() + runLast + j);
                units.insert(units.begin() + runFirst + 2 * j - 1, moved);
            }
        }
        runFirst = runLast = -1;
    }
    std::stable_partition(units.begin(), units.end(),
                          [](const MultiThreadUnit& unit) { return unit.format != BF_PHARMACODE_ONE_TRACK; });
}

}  // namespace kjq
}  // namespace veltrosan

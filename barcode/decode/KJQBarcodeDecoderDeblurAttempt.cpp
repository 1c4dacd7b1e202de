// The deep-analysis attempt: the attempt's grey image handed to the
// deblurring decoder of the zone's located type.
#include <algorithm>
#include <map>
#include <utility>

#include "api/KJQModuleLoader.h"
#include "decode/KJQBarcodeDecoder.h"
#include "falvex/VTContourImg.h"
#include "postal/DeblurDotCode.h"
#include "sections/MultiThreadUnit.h"
#include "twod/datamatrix/DataMatrixDecodeInfo.h"

namespace veltrosan {
namespace kjq {

namespace {

// What a DataBar read by deblurring reports, whatever its own score.
constexpr int kDataBarDeblurConfidence = 31;

// The zone's vertex box clipped to the image: left, top, right, bottom.
void ClippedBox(const KJQ_CodeArea& zone, const VTMatrix& image, int box[4])
{
    // For vertices within ±9999 the first one replaces all four start values, so the box does not
    // depend on the order or tilt of the corners.
    int left = 9999, top = 9999, right = -9999, bottom = -9999;
    for (int i = 0; i < 4; ++i) {
        const VTPoint_<int> v = zone.GetVertex(i);
        left = std::min(left, v.x);
        top = std::min(top, v.y);
        right = std::max(right, v.x);
        bottom = std::max(bottom, v.y);
    }
    // Each side is clamped to a valid pixel index, so right and bottom are inclusive. In an image
    // 640 wide, x from -5 to 700 becomes 0 to 639. A zone wholly outside collapses onto the border
    // instead of giving negative indices, as long as the image is not empty.
    box[0] = std::min(std::max(left, 0), image.cols() - 1);
    box[1] = std::min(std::max(top, 0), image.rows() - 1);
    box[2] = std::min(std::max(right, 0), image.cols() - 1);
    box[3] = std::min(std::max(bottom, 0), image.rows() - 1);
}

// The most frequent (columns, rows) of the collected DataMatrix infos,
// (-1, -1) without any.
std::pair<int, int> MostFrequentDataMatrixSize(const std::vector<VTRef<zxing::DataMatrixDecodeInfo>>* infos)
{
    if (!infos || infos->empty())
        return {-1, -1};
    std::map<std::pair<int, int>, int> tally;
    for (const VTRef<zxing::DataMatrixDecodeInfo>& info : *infos)
        if (info)
            ++tally[{info->columns, info->rows}];
    // A list holding only null references passes the first check but leaves the tally empty, and
    // back() below needs at least one entry.
    if (tally.empty())
        return {-1, -1};
    // The count comes first in the pair so that sorting orders by frequency, then by columns, then
    // by rows. With (10,10) twice, (12,12) twice and (14,14) once, the last entry is (12,12): a
    // tie goes to the larger size.
    std::vector<std::pair<int, std::pair<int, int>>> sorted;
    for (const auto& entry : tally)
        sorted.push_back({entry.second, entry.first});
    std::sort(sorted.begin(), sorted.end());
    return sorted.back().second;
}

}  // namespace

VTRef<zxing::Result> KJQBarcodeDecoder::DeblurAttemptDecode(MultiThreadUnit& unit, VTRef<VTMatrix>&)
{
    // DeblurLinearZone dereferences the code area without a check of its own and relies on this
    // one.
    if (!unit.codeArea || !unit.grayImage || unit.grayImage->empty())
        return VTRef<zxing::Result>();
    KJQ_CodeArea zone(*unit.codeArea);
    // The cast gives null when there is no contour image or it is of another type, and that null
    // is handed on to the decoders.
    VTContourImg* contour = dynamic_cast<VTContourImg*>(unit.settings.contourImg.get());
    VTContourImg* entryContour = contour;
    KJQModuleLoader& loader = KJQModuleLoader::m_Instance;
    const int located = zone.formatContainer.locatedType;
    if (located == LBF_PDF417 || located == LBF_MICRO_PDF417) {
        static std::vector<VTRef<zxing::PDF417DecodeInfo>> none;
        std::vector<VTRef<zxing::PDF417DecodeInfo>>& infos = unit.pdf417DecodeInfos ? *unit.pdf417DecodeInfos : none;
        return deblurPdf417(unit.grayImage, unit.binImage, nullptr, &unit.settings, zone, 1,
                            zone.locationMode == LM_LINES, unit.unitId, infos);
    }
    int box[4];
    // The PDF417 branch above takes the zone itself; the matrix codes below work from this upright
    // box.
    ClippedBox(zone, *unit.grayImage, box);
    // The cases compare the whole value while the default branch tests single bits, so a zone
    // located as both ONED and GS1_DATABAR still reaches DeblurLinearZone.
    switch (located) {
    case LBF_DATAMATRIX:
        return loader.KJQ_DeblurDataMatrix(unit.grayImage, box, zone.moduleSize,
                                           zone.dataMatrixEcc000To140Enabled ? 1 : 0, nullptr, &unit.settings,
                                           entryContour, MostFrequentDataMatrixSize(unit.dataMatrixDecodeInfos));
    case LBF_QR_CODE:
        return loader.KJQ_DeblurQRCode(unit.grayImage, box, zone.moduleSize, zone.qrModel1Enabled ? 1 : 0, nullptr,
                                       &unit.settings, entryContour);
    case LBF_AZTEC: {
        const VTPoint_<int> centre(static_cast<int>(zone.aztecCentre[0]), static_cast<int>(zone.aztecCentre[1]));
        return loader.KJQ_DeblurAztecCode(unit.grayImage, box, zone.aztecModuleSize, zone.aztecState == 0 ? 1 : 0,
                                          nullptr, &unit.settings, entryContour, centre);
    }
    case LBF_MICRO_QR:
        return loader.KJQ_DeblurMicroQRCode(unit.grayImage, box, zone.moduleSize, 0, nullptr, &unit.settings,
                                            entryContour);
    case LBF_DOTCODE: {
        // The corners run from top left to top right, bottom right and bottom left of the clipped
        // box, so a tilt of the zone is not carried over.
        const VTPoint_<int> corners[4] = {{box[0], box[1]}, {box[2], box[1]}, {box[2], box[3]}, {box[0], box[3]}};
        return DeblurDotCode(unit.grayImage, corners, zone.moduleSize, nullptr, &unit.settings, contour).result;
    }
    default:
        if (located & (LBF_ONED | LBF_GS1_DATABAR))
            return DeblurLinearZone(unit);
        return VTRef<zxing::Result>();
    }
}

VTRef<zxing::Result> KJQBarcodeDecoder::DeblurLinearZone(MultiThreadUnit& unit)
{
    KJQ_CodeArea& zone = *unit.codeArea;
    const int located = zone.formatContainer.locatedType;
    const bool dataBarZone = (located & LBF_GS1_DATABAR) != 0;
    const bool classified = zone.dataBarInfo.isClassified;
    // DeblurDataBar overwrites the vertices of the area it is given with those of the normalised
    // image. Working on a copy keeps the unit's zone in source coordinates for a linear attempt
    // that may follow.
    auto dataBar = [&]() {
        KJQ_CodeArea copy(zone);
        VTRef<zxing::Result> result = DeblurDataBar(unit.grayImage, nullptr, copy, 1, unit.settings);
        if (result)
            result->setConfScore(kDataBarDeblurConfidence);
        return result;
    };
    // A classified zone tries DataBar first and falls back to the linear read; an unclassified one
    // goes the other way round. The two tests exclude each other, so dataBar() runs at most once
    // per call.
    if (dataBarZone && classified)
        if (VTRef<zxing::Result> result = dataBar())
            return result;
    if (located & LBF_ONED) {
        // Read as a plain linear zone while the deblurring runs.
        zone.formatContainer.locatedType = LBF_ONED;
        VTRef<zxing::Result> result = DeblurDecode(unit, nullptr, false, unit.settings);
        // The type is put back before the result is looked at, so both the return below and the
        // fall-through leave the zone as it was found.
        zone.formatContainer.locatedType = located;
        if (result)
            return result;
    }
    if (dataBarZone && !classified)
        return dataBar();
    return VTRef<zxing::Result>();
}

}  // namespace kjq
}  // namespace veltrosan

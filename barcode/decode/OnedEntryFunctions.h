#pragma once

#include <cstdint>
#include <vector>

#include "api/KJQModuleEntryTypes.h"
#include "api/KJQ_BarcodeFormatSpecification.h"
#include "api/KJQ_CodeArea.h"
#include "decode/DecodeUnitSettings.h"
#include "falvex/VTMatrix.h"
#include "oned/DataBarInfo.h"
#include "ostrune/VTRef.h"
#include "twod/common/Result.h"

class CImageParameters;

namespace veltrosan {
namespace kjq {

// The linear decoders as the driver, the section trees and the entry table
// reach them. Each builds its decoder for the one call.

// Scores the linear formats of area on binImage into candidates (the group
// follows the container's located type). statisticsUnusable: the module
// sizes could not be measured, candidates keep their initial scores.
void JudgeMultiFormatOneDandDatabar(std::vector<OnedFormatInfo>& candidates, VTContourImg* contour,
                                    const KJQ_CodeArea* area, const CImageParameters* params,
                                    const std::vector<KJQ_BarcodeFormatSpecification*>* specifications,
                                    VTRef<VTMatrix>& binImage, const BarcodeFormatContainer& container,
                                    std::uint64_t enabledFormats, bool& statisticsUnusable);

// Decodes area on binImage as settings.formats. candidateIndex: the judged
// candidate the attempt follows (later ones probe fewer rows); passModes:
// the two scan passes (0 forward, 1 reversed). dataBarState receives the
// decoder's DataBar state, found or not.
void DecodeOneDAndDatabarNormal(VTRef<zxing::Result>& result, VTContourImg* contour, CImageParameters* params,
                                const std::vector<KJQ_BarcodeFormatSpecification*>* specifications,
                                const KJQ_CodeArea* area, VTMatrix* binImage, bool withoutStartStop,
                                DataBarInfo& dataBarState, int groupScoreBonus, int bestGroupScore,
                                int candidateIndex, int* passModes, DecodeUnitSettings& settings);

// Element count and summed bar length of each of up to 8 probe rows of image.
void GetOneDAllDecodeRowInfo(std::vector<int>& elementCounts, std::vector<int>& foregroundLengths, int& rowCount,
                             VTMatrix* image, VTContourImg* contour, CImageParameters* params);

// Kept for the entry table; the fast-location decode in use is the
// driver's. Leaves result empty.
void DecodeOneDForFastLocation(entry::ResultRef& result, VTContourImg* contour, CImageParameters* params,
                               VTMatrix* image, KJQ_CodeArea* area, entry::PointPairs& points);

// One-track pharmacode of area on binImage, read along the zone as
// settings.formats allow; null when nothing reads.
VTRef<zxing::Result> DecodePharmacodeZone(VTMatrix* binImage, const KJQ_CodeArea* area,
                                          DecodeUnitSettings& settings);

// The patch-code mark of a page's binary image (bars 255) into result;
// result stays empty without an image or a mark.
void ReadPatchCode(VTRef<zxing::Result>& result, VTContourImg* contour, CImageParameters* params,
                   VTMatrix* binImage);

}  // namespace kjq
}  // namespace veltrosan

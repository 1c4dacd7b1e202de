#pragma once

#include <cstdint>
#include <vector>

#include "api/KJQ_CodeAreaDetails.h"
#include "decode/DecodeUnitSettings.h"
#include "falvex/VT_BinaryImageProbeLine.h"
#include "oned/DeblurResultBar.h"
#include "oned/DeblurResultCandidateUnit.h"
#include "oned/DeblurResultUnit.h"
#include "ostrune/VTRef.h"
#include "twod/common/Result.h"

class CImageParameters;

namespace veltrosan {
class VTContourImg;
namespace kjq {

// Decodes one row forward (direction >= 0) and, without a read, reversed in
// place (direction <= 0); the result's reverse flag tells which read.
VTRef<zxing::Result> DecodeDeblurOnedRow(const CImageParameters* params,
                                         std::vector<VT_BinaryImageProbeLine::SegmentInfo>& segments, int rowLength,
                                         bool deblurred, VTContourImg* image,
                                         const std::vector<DeblurResultBar>& bars,
                                         std::vector<OnedFormatInfo>& formats, int direction,
                                         DecodeUnitSettings& settings, int lengthScale);

// The module counts of a deblurred row, ambiguous runs resolved by trying
// their alternatives best first (ten combinations at most), decoded as the
// formats the counts allow. targetFormat (deblur ids, 0 none) narrows them.
// Of reads that differ, the text most alternatives give wins.
VTRef<zxing::Result> DecodeOnedDeblurResult(std::vector<DeblurResultUnit>& units,
                                            std::vector<DeblurResultCandidateUnit>& candidates,
                                            std::vector<DeblurResultBar>& bars, int wideNarrow,
                                            const CImageParameters* params, VTContourImg* image,
                                            std::vector<OnedFormatInfo>& formats, int direction,
                                            std::uint64_t targetFormat, DecodeUnitSettings& settings);

}  // namespace kjq
}  // namespace veltrosan

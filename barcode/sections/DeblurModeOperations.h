#pragma once

#include <map>
#include <string>
#include <vector>

#include "api/BarcodeModeStructs.h"
#include "api/KJQ_BarcodeFormatSpecification.h"
#include "sections/MultiThreadUnit.h"

namespace veltrosan {
class VTContourImg;
namespace kjq {

struct ThresholdBinarizationInfo;

// The steps the deblur-mode computation runs once per deblur mode around
// the decode attempts, apart from the processor's state.
class VT_API DeblurModeOperations {
public:
    // The deblur-mode node's hash id: of its modes' hash texts, or of
    // "DeblurLevel_<level>" without modes.
    static std::string DeblurModesHashId(int deblurLevel, const std::vector<DeblurModeStruct>& modes);
    // True when the sampled rows of the zone's rectangle hold only 0 and 255.
    static bool IsOriginalCodeAreaBinImg(VTRef<VTMatrix> image, VTRef<KJQ_CodeArea> area);
    // For each decoded attempt: EAN-13 "0..." as UPC-A when eanToUpcA, the
    // zone's corners for deep-analysis results of two-dimensional zones,
    // the priority from the binarization index, and one pack per result
    // holding transform itself: the mode's transform is made for its
    // attempts and nothing writes into it once they run.
    static void AdjustResult(DeblurMode mode, std::vector<MultiThreadUnit>& units, std::vector<ResultPack>& packs,
                             bool eanToUpcA, const VTRef<VTMatrix>& transform);
    // Judges the one-dimensional candidates of the zone for the first
    // binarization of the mode; false only when the judge asks to stop.
    // Missing inputs (no parameter, no binary image) go on.
    static bool JudgeOnedPossibleFormats(VTContourImg* contour, DeblurMode mode, std::vector<int>& blockSizes,
                                         std::vector<int>& thresholds, VTRef<VTMatrix>& image,
                                         const VTRef<KJQ_CodeArea>& zone,
                                         std::map<int, VTRef<VTMatrix>>& binImages,
                                         std::map<int, oneDAllDecodeRowInfo>& rowInfos,
                                         oneDAllDecodeRowInfo& rowInfo, ThresholdBinarizationInfo& thresholdInfo,
                                         std::uint64_t formats, bool useThresholdValues,
                                         const std::vector<KJQ_BarcodeFormatSpecification*>* specifications);
    // Makes the mode's decode attempts on the zone, one binarization after
    // the other, in the order they are tried. scale: how much the image is
    // enlarged against the zone's module size.
    static void InitBinParam(VTContourImg* contour, DeblurMode mode, std::vector<MultiThreadUnit>& units,
                             std::vector<int>& blockSizes, std::vector<int>& thresholds, std::vector<char>& flags,
                             KJQ_CodeArea* zone, VTRef<VTMatrix> image, std::map<int, VTRef<VTMatrix>>& binImages,
                             std::map<int, oneDAllDecodeRowInfo>& rowInfos, oneDAllDecodeRowInfo& rowInfo,
                             ThresholdBinarizationInfo& thresholdInfo, std::uint64_t& zoneFormats,
                             std::uint64_t formats, const std::vector<KJQ_BarcodeFormatSpecification*>* specifications,
                             bool useThresholdValues, bool judgeFormats, float scale);
};

// Attempt order: higher score, then at the same binarization parameter
// the format priority, else the lower binarization index.
VT_API bool ThreadUnitCompare(const MultiThreadUnit& a, const MultiThreadUnit& b);
// Interleaves the attempts after a run of UPC/EAN attempts into the run,
// then moves one-track pharmacode attempts behind all others.
VT_API void AjustUPCEANOrder(std::vector<MultiThreadUnit>& units, int first, int last);

}  // namespace kjq
}  // namespace veltrosan

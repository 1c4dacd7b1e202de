/*
 * Puts a scripted decode chain driver in place of the installed one for as long as the object
 * lives. A test sets the answer fields, runs the stages or decoding code, then reads back the
 * fields that record the calls. Both kinds of field are plain members of one object, so recorded
 * lists and counters add up over several runs until a test clears them.
 */
#pragma once

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "sections/DecodeChainDriver.h"

namespace veltrosan {
namespace kjq {

// The zone decoder as the chain stages see it: records what it is asked
// and answers as told.
class DriverDouble : public DecodeChainDriver {
public:
    // The current driver is read before this one is installed; the other way round, previous would
    // point at the double itself.
    DriverDouble() : previous(Get()) { Install(this); }
    // Puts back the driver found at construction, so nested doubles must go in reverse order of
    // their creation.
    ~DriverDouble() override { Install(previous); }

    DecodeChainDriver* previous;

    void CalcResistDeformImgInfo(VTRef<VTMatrix>, VTRef<VTMatrix>& image, VTRef<KJQ_CodeArea>& area, VTMatrix*,
                                 KJQ_BarcodeReaderTaskSetting*, const DeformationResistingModeStruct&,
                                 VTRef<zxing::Result>& result, VTContourImg*) override
    {
        // The first vertex shows which coordinate system the stage passed the zone in.
        resistedArea = area->GetVertex(0);
        if (straighten)
            image = MakeRef<VTMatrix>(30, 30, CV_8UC1, 0, true);
        // Assigned on each call: with no result set, the caller's reference ends up empty.
        result = decodedWhileResisting;
    }
    bool ReCropStdImg(VTRef<KJQ_CodeArea>&, VTRef<VTMatrix>& gray, VTRef<VTMatrix>& image,
                      VTRef<VTMatrix>&) override
    {
        // A failed crop leaves the image as the caller passed it.
        if (cropFails)
            return false;
        image = MakeRef<VTMatrix>(gray->Clone());
        return true;
    }
    void ScaleUpImage(const VTLX_ScaleUpModeStruct&, VTRef<VTMatrix>&, VTRef<VTMatrix>& image, VTRef<VTMatrix>&,
                      DeblurMode, VTRef<KJQ_CodeArea>, float& scale) override
    {
        // Counted even when nothing is enlarged, so a test can tell a skipped call from one
        // without effect.
        ++scaleCalls;
        // Without enlarge, image and scale keep the caller's values. With it, both are fixed,
        // whatever the size of the input.
        if (enlarge) {
            image = MakeRef<VTMatrix>(80, 80, CV_8UC1, 0, true);
            scale = 2.0f;
        }
    }
    // The numbers 8 here and 4 below only tell the two complement calls apart in one ordered list.
    void QRComplement(VTRef<VTMatrix>, KJQ_CodeArea*, VTContourImg*, float) override { complemented.push_back(8); }
    void DMComplement(VTRef<VTMatrix>, KJQ_CodeArea*, VTContourImg*, float moduleSize) override
    {
        complemented.push_back(4);
        dmModuleSize = moduleSize;
    }

    bool straighten = false;
    bool cropFails = false;
    bool enlarge = false;
    VTRef<zxing::Result> decodedWhileResisting;
    VTPoint_<int> resistedArea;
    int scaleCalls = 0;
    std::vector<int> complemented;
    float dmModuleSize = 0.0f;

    VTRef<VTMatrix> GetBinVTMatrix(int parameter, int, DecodeUnitSettings& settings, VTRef<VTMatrix>&,
                                   std::map<int, VTRef<VTMatrix>>&, std::map<int, oneDAllDecodeRowInfo>& rowInfos,
                                   VTRef<KJQ_CodeArea>, ThresholdBinarizationInfo&, bool, int) override
    {
        // Recorded before the refusal below, so requests that get no image are listed too.
        binParameters.push_back(parameter);
        binFormats = settings.barcodeFormat;
        if (!binarize)
            return VTRef<VTMatrix>();
        // The row info is stored under the requested parameter, and only when an image is returned
        // as well.
        rowInfos[parameter] = probeRows;
        return MakeRef<VTMatrix>(10, 10, CV_8UC1, 0, true);
    }
    bool CheckBinImgProbeInfoSimilarity(const oneDAllDecodeRowInfo&, const oneDAllDecodeRowInfo&,
                                        VTRef<KJQ_CodeArea>) override
    {
        return similar;
    }
    void JudgeMultiFormatOneDandDatabar(std::vector<OnedFormatInfo>& out, VTContourImg*, KJQ_CodeArea*,
                                        const std::vector<KJQ_BarcodeFormatSpecification*>*, VTRef<VTMatrix>&,
                                        BarcodeFormatContainer container, std::uint64_t, bool* stop) override
    {
        judgedTypes.push_back(container.locatedType);
        out = judged;
        *stop = judgeStops;
    }
    bool CompareFormatInfo(const OnedFormatInfo& a, const OnedFormatInfo& b) override
    {
        // Compares the better direction of each side: scores 30 and 70 beat 60 and 50, as 70 > 60.
        // Equal maxima give false, which keeps the comparison usable as a sort order.
        return std::max(a.directionScore[0], a.directionScore[1]) > std::max(b.directionScore[0], b.directionScore[1]);
    }

    int CalcBinBlockSizeInfo(int, VTRef<VTMatrix>&, KJQ_CodeArea*, std::vector<int>& sizes, float scale) override
    {
        sizes = blockSizesToTry;
        scales.push_back(scale);
        return static_cast<int>(sizes.size());
    }
    int CalcThresholdValueInfo(VTRef<VTMatrix>&, KJQ_CodeArea*, std::vector<int>&, std::vector<int>& values,
                               std::vector<char>& flags, ThresholdBinarizationInfo&) override
    {
        values = thresholdsToTry;
        // One zero flag per threshold keeps both lists equally long: 100 and 150 give two flags
        // and a return value of 2.
        flags.assign(values.size(), 0);
        return static_cast<int>(values.size());
    }
    // One attempt per binarization for each format of attemptFormats, scored
    // by attemptScores, with the parameters of attemptBinParams.
    void CreateDecodeUnit(std::vector<MultiThreadUnit>& units, DeblurMode mode, int binIndex, const VTRef<VTMatrix>&,
                          KJQ_CodeArea* zone, const std::vector<int>&, const std::vector<int>&,
                          const std::vector<char>&, bool, std::uint64_t&, std::uint64_t,
                          const std::vector<KJQ_BarcodeFormatSpecification*>*) override
    {
        // The format list sets the number of units; shorter score or parameter lists are filled up
        // with 0. Two formats with the single score 70 give units scored 70 and 0. Units already
        // in the list stay.
        for (std::size_t i = 0; i < attemptFormats.size(); ++i) {
            MultiThreadUnit unit(zone, false, 0, false, mode);
            unit.barcodeFormat = attemptFormats[i];
            unit.onedMaxRowScore = i < attemptScores.size() ? attemptScores[i] : 0;
            unit.binParam = i < attemptBinParams.size() ? attemptBinParams[i] : 0;
            unit.binIndex = binIndex;
            units.push_back(std::move(unit));
        }
    }

    // Does nothing, so attempts keep the scores they were created with and none gains a result.
    void TryDecode(std::vector<MultiThreadUnit>&, int, bool&, int, int, std::vector<MultiThreadUnit>&,
                   VTRef<VTMatrix>*) override
    {
    }

    std::vector<int> blockSizesToTry = {3, 4, 5};
    std::vector<int> thresholdsToTry = {100, 150};
    std::vector<float> scales;
    std::vector<std::uint64_t> attemptFormats;
    std::vector<int> attemptScores;
    std::vector<int> attemptBinParams;
    bool binarize = true;
    bool similar = false;
    bool judgeStops = false;
    oneDAllDecodeRowInfo probeRows;
    std::vector<OnedFormatInfo> judged;
    std::vector<int> binParameters;
    std::uint64_t binFormats = 0;
    std::vector<int> judgedTypes;
};

}  // namespace kjq
}  // namespace veltrosan

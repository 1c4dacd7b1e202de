#pragma once

#include <vector>

#include "api/KJQ_BarcodeReaderTaskSetting.h"
#include "falvex/SectionOutputStruct.h"
#include "falvex/SectionResultUnitBase.h"
#include "falvex/SourceImagePhaseCache.h"
#include "sections/BarcodeDecodeSectionProcesser.h"
#include "sections/LocalizedBarcodeObject.h"

namespace veltrosan {
namespace kjq {

// One planned decode attempt of a zone: the located type it is tried as
// and how the localization binary image is used.
struct DecodeFormatInfo {
    int type = 0;
    bool basedOnLocBin = false;
    bool deepAnalysis = true;
};

// The hand-off from localization to decoding for one region: skips zones
// that repeat decoded or handed-off ones, tries the rest located kind by
// located kind after cheap plausibility tests, and keeps the first decode.
class VT_API KJQ_CodeAreaDecoder : public VTObjectBase {
public:
    KJQ_CodeAreaDecoder();
    ~KJQ_CodeAreaDecoder() override;

    // On success element holds the decode result, the located type of the
    // attempt that decoded and that attempt's scores.
    void DecodeArea(VTRef<LocalizedBarcodeObject> element, VTRef<SectionResultUnitBase>& result);
    void TryDecodeLocation(VTRef<LocalizedBarcodeObject> attempt, VTRef<SourceImagePhaseCache> cache,
                           VTRef<SectionResultUnitBase>& result);
    // With both masks given, gathers the located types of handed-off zones
    // that cover element (and of those sharing its binary image).
    bool IsDuplicatedCodearea(LocalizedBarcodeObject* element, int* basedOnLocBinMask, int* sameImageMask);
    void GetNeedTryDecodeFormatInfo(LocalizedBarcodeObject* element, std::vector<DecodeFormatInfo>& out);
    bool ReJudgeMicroPdf417Area(LocalizedBarcodeObject* element);
    void CalcGrayImgBeforeScale(VTRegionObject* region);

    // Set by the localization section processor; the pointers are not owned.
    BarcodeDecodeSectionProcesser* decodeProcessor = nullptr;
    VTRef<VTSourceImageObject> sourceImage;
    SectionOutputStruct* sectionOutput = nullptr;
    SectionType section = ST_BARCODE_DECODING;
    KJQ_BarcodeReaderTaskSetting* setting = nullptr;
    VTRef<SectionResultUnitBase> localizationResult;
    VTRef<VTMatrix> grayImageBeforeScale;
    VTRef<VTMatrix> grayImageBeforeScaleTransMat;
    VTRef<VTMatrix> transformedGrayImage;  // set whenever the tree scales the image down
    VTRef<VTMatrix> transformedGrayImageTransMat;
    VTRef<VTMatrix> binaryImage;  // used for zones without a located image
    VTRef<VTMatrix> binaryImageTransMat;
    VTRef<VTMatrix> boundaryImage;  // handed to the typed zones' boundary search
    VTRef<VTMatrix> boundaryImageTransMat;

private:
    VTRef<SourceImagePhaseCache> phaseCache() const;
    // The one-dimensional tests: width-to-height ratio, re-judge on a small
    // crop and bar count. False ends the attempt.
    bool passesOneDTests(LocalizedBarcodeObject& attempt);
    bool rejudgeOneD(LocalizedBarcodeObject& attempt, VTMatrix* image);
    bool barCountFits(LocalizedBarcodeObject& attempt, VTMatrix* image, int barMin, int barMax) const;
    // A small module of a linear or PDF417 zone under what its bars on the
    // localization image allow is raised to that: measured on noise it
    // would have the zone enlarged for every deblur mode to binarise.
    void floorModuleByBars(LocalizedBarcodeObject& attempt) const;
    // How much larger grayImageBeforeScale is than image, and whether the
    // region was scaled down.
    int scaleTo(const VTMatrix* image) const;
    bool isScaledDown() const;
};

}  // namespace kjq
}  // namespace veltrosan

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "api/BarcodeModes.h"
#include "api/KJQ_BarcodeFormatSpecification.h"
#include "api/KJQ_CodeArea.h"
#include "decode/DecodeUnitSettings.h"
#include "falvex/VTLX_ScaleUpModeStruct.h"
#include "falvex/VTMatrix.h"
#include "twod/common/Result.h"

namespace veltrosan {
namespace kjq {

struct ThresholdBinarizationInfo;

// One decode attempt on one zone: one format group, one binarization, one
// deblur mode. Despite the name, the attempts of a zone run one after
// another. A plain value: copies share the references and borrow the zone
// and the four pointers into the owner of the zone's run, which outlives
// the attempts.
struct MultiThreadUnit {
    MultiThreadUnit(KJQ_CodeArea* area, bool decoded, int id, bool deblurDecode, DeblurMode mode)
        : codeArea(area), isDecoded(decoded), unitId(id), tryDeblurDecode(deblurDecode), deblurMode(mode)
    {
        settings.barcodeFormat = kDefaultFormat;
    }

    static constexpr std::uint64_t kDefaultFormat = 0xFE3BFFFFULL;

    std::uint64_t barcodeFormat = kDefaultFormat;
    int binParam = 0;  // block-size level or grey threshold; 0 or less: none
    int binIndex = 0;  // place in its mode's parameter list; the result priority
    int onedFormatInfoIndex = -1;  // into the zone's 1D format list, -1 none
    std::int8_t morphFlag = 0;  // 1 erode, 2 dilate after thresholding
    KJQ_CodeArea* codeArea;
    bool isDecoded;
    int unitId;
    int batchIndex = -1;
    VTMatrix* grayImage = nullptr;
    VTRef<VTMatrix> binImage;
    // A binary image SetBinairizeImg chose but left to be made when the
    // attempt runs (gray null: none). Only for images that depend on
    // nothing but the attempt's own parameter, so the order they are made
    // in cannot matter; borrowed like the zone.
    struct DeferredBinarization {
        VTMatrix* gray = nullptr;
        DeblurMode mode = DM_SKIP;
        ThresholdBinarizationInfo* info = nullptr;
    } deferredBinarization;
    VTRef<zxing::Result> result;
    bool tryDeblurDecode;
    std::string name;  // debug image name, only with debug images on
    DeblurMode deblurMode;
    int onedMaxRowScore = 0;
    int onedPrimaryRowSet = 0;  // 0 or 1; 2 when neither is usable
    int onedSecondaryRowSet = 1;
    std::int8_t onedFormatFlag = 0;
    std::int8_t needRetry = 0;  // run even after the zone has a result
    DecodeUnitSettings settings;
    VTRef<VTMatrix> transform;  // zone image to attempt image
    std::vector<VTRef<zxing::PDF417DecodeInfo>>* pdf417DecodeInfos = nullptr;
    std::vector<VTRef<zxing::DataMatrixDecodeInfo>>* dataMatrixDecodeInfos = nullptr;
    int* bestConfidence = nullptr;
    std::uint64_t* recordedFormat = nullptr;  // 0 while no confident result
    // Set by the deblur-mode loop for the driver.
    bool zoneRectified = false;
    VTMatrix* referenceImage = nullptr;  // borrowed; deep analysis only
    float referenceScale = 1.0f;
};

}  // namespace kjq
}  // namespace veltrosan

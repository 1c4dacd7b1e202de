#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "api/BarcodeModes.h"
#include "api/KJQ_BarcodeFormatSpecification.h"
#include "api/KJQ_CodeArea.h"
#include "falvex/VTLX_ScaleUpModeStruct.h"
#include "falvex/VTMatrix.h"
#include "twod/common/Result.h"
#include "twod/pdf417/DecodeUnitSettings.h"

namespace veltrosan {
namespace kjq {

// One decode attempt on one zone: one format group, one binarization, one
// deblur mode. A plain value: copies share the references and the borrowed
// pointers into the zone.
struct MultiThreadUnit {
    MultiThreadUnit(KJQ_CodeArea* zone_, bool decoded_, int id_, bool keepDecodeInfos_, DeblurMode mode)
        : zone(zone_), decoded(decoded_), id(id_), keepDecodeInfos(keepDecodeInfos_), deblurMode(mode)
    {
        settings.formats = 0xFE3BFFFFULL;
    }

    std::uint64_t format = 0xFE3BFFFFULL;
    int binParameter = 0;  // block-size exponent or threshold value
    int binIndex = 0;      // its place in its list; the result priority
    int candidateIndex = -1;  // the zone's 1D candidate followed, -1 none
    std::int8_t thresholdFlag = 0;
    KJQ_CodeArea* zone;  // borrowed
    bool decoded;
    int id;
    int position = -1;
    VTMatrix* image = nullptr;  // borrowed
    VTRef<VTMatrix> binImage;
    VTRef<zxing::Result> result;
    bool keepDecodeInfos;
    std::string label;
    DeblurMode deblurMode;
    int score = 0;
    int firstDirection = 0;
    int secondDirection = 1;
    std::int8_t candidateFlag = 0;
    std::int8_t retry = 0;
    DecodeUnitSettings settings;
    VTRef<VTMatrix> transform;
    std::vector<VTRef<zxing::PDF417DecodeInfo>>* zonePdf417Infos = nullptr;
    std::vector<VTRef<zxing::DataMatrixDecodeInfo>>* zoneDataMatrixInfos = nullptr;
    int* zoneBestConfidence = nullptr;
    std::uint64_t* zoneFormatFilter = nullptr;
    // Set by the deblur loop for the driver.
    bool zoneRectified = false;
    VTLX_ScaleUpModeStruct scaleUpMode;
    KJQ_BarcodeFormatSpecification* specification = nullptr;  // borrowed
    const std::vector<KJQ_BarcodeFormatSpecification*>* specifications = nullptr;
    VTMatrix* referenceImage = nullptr;  // borrowed; deep analysis only
    float referenceScale = 1.0f;
};

// A decoded result with the image it was read in and that image's
// transform from the source image.
struct ResultPack {
    VTRef<zxing::Result> result;
    VTRef<VTMatrix> image;
    VTRef<VTMatrix> transformMatrix;
};

// The probe rows of one binary image.
struct oneDAllDecodeRowInfo {
    int count = 0;  // 0 when empty
    std::vector<int> rows;
    std::vector<int> decodeRows;
};

}  // namespace kjq
}  // namespace veltrosan

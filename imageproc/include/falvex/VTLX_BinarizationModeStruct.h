#pragma once

#include <string>

#include "falvex/ImageProcessingModes.h"
#include "falvex/VT_ParameterFieldBase.h"

namespace veltrosan {

// How a grayscale image becomes a binary image, and the morphology after it.
class VT_API VTLX_BinarizationModeStruct : public VT_ParameterFieldBase {
public:
    VTLX_BinarizationModeStruct() = default;
    VTLX_BinarizationModeStruct(BinarizationMode mode, int blockSizeX, int blockSizeY, int enableFillBinaryVacancy,
                                int grayscaleEnhancementModesIndex, int thresholdCompensation,
                                int binarizationThreshold, VTLX_EnumMorphOperation morphOperation,
                                VTLX_EnumMorphShape morphShape, int morphOperationKernelSizeX,
                                int morphOperationKernelSizeY);

    std::string GetParaName() const override { return "BinarizationMode"; }
    Json::Value GenerateJson(bool flag = false) const override;
    void init() override;
    std::string ToString() const;

    // The arguments with -1 ("not given") replaced by their defaults.
    int GetBlockSizeX() const { return ValueOrDefault(blockSizeX, 0); }
    int GetBlockSizeY() const { return ValueOrDefault(blockSizeY, 0); }
    bool GetEnableFillBinaryVacancy() const { return ValueOrDefault(enableFillBinaryVacancy, 1) != 0; }

    BinarizationMode mode = BM_LOCAL_BLOCK;
    int blockSizeX = 0;  // 0 to 1000, local block of BM_LOCAL_BLOCK
    int blockSizeY = 0;
    int enableFillBinaryVacancy = 1;  // 0/1
    int grayscaleEnhancementModesIndex = -1;  // index into the enhancement modes; -1: none
    int thresholdCompensation = 10;  // -255 to 255
    int binarizationThreshold = -1;  // fixed threshold of BM_THRESHOLD, 0 to 255; -1: not given
    VTLX_EnumMorphOperation morphOperation = VTLX_MO_ERODE;
    VTLX_EnumMorphShape morphShape = VTLX_MS_RECTANGLE;
    int morphOperationKernelSizeX = -1;  // 0 to 1000; -1: not given
    int morphOperationKernelSizeY = -1;
};

}  // namespace veltrosan

#pragma once

#include <string>

#include "falvex/ImageProcessingModes.h"
#include "falvex/VT_ParameterFieldBase.h"

namespace veltrosan {

// How the grayscale image is prepared before binarization.
class VT_API VTLX_GrayscaleEnhancementModeStruct : public VT_ParameterFieldBase {
public:
    static constexpr int kDefaultSensitivity = 5;
    static constexpr int kDefaultBlockSize = 3;

    VTLX_GrayscaleEnhancementModeStruct() = default;
    // Only the arguments the mode uses are taken; the others stay -1.
    VTLX_GrayscaleEnhancementModeStruct(GrayscaleEnhancementMode mode, int sensitivity, int smoothBlockSizeX,
                                        int smoothBlockSizeY, int sharpenBlockSizeX, int sharpenBlockSizeY);

    std::string GetParaName() const override { return "GrayscaleEnhancementMode"; }
    Json::Value GenerateJson(bool flag = false) const override;
    void init() override;
    std::string ToString() const;
    GrayscaleEnhancementMode GetMode() const { return mode; }

    // The arguments with -1 ("not given") replaced by their defaults.
    int GetSensitivity() const { return ValueOrDefault(sensitivity, kDefaultSensitivity); }
    int GetSharpenBlockSizeX() const { return ValueOrDefault(sharpenBlockSizeX, kDefaultBlockSize); }
    int GetSharpenBlockSizeY() const { return ValueOrDefault(sharpenBlockSizeY, kDefaultBlockSize); }
    int GetSmoothBlockSizeX() const { return ValueOrDefault(smoothBlockSizeX, kDefaultBlockSize); }
    int GetSmoothBlockSizeY() const { return ValueOrDefault(smoothBlockSizeY, kDefaultBlockSize); }

    GrayscaleEnhancementMode mode = GEM_AUTO;
    int sensitivity = kDefaultSensitivity;  // 1 to 9, for GEM_GRAY_EQUALIZE
    int sharpenBlockSizeX = kDefaultBlockSize;  // 0 to 1000, for GEM_SHARPEN_SMOOTH
    int sharpenBlockSizeY = kDefaultBlockSize;
    int smoothBlockSizeX = kDefaultBlockSize;  // 0 to 1000, for GEM_GRAY_SMOOTH and GEM_SHARPEN_SMOOTH
    int smoothBlockSizeY = kDefaultBlockSize;
};

}  // namespace veltrosan

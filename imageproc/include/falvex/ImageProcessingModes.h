#pragma once

// Methods of the image-processing stages, exchanged in templates by name.
// 0 skips a stage, 1 picks automatically; the value with only the top bit
// set is reserved.

namespace veltrosan {

constexpr int kReservedModeValue = -2147483647 - 1;

enum ColourConversionMode : int {
    CICM_SKIP = 0,
    CICM_GENERAL = 1,
    CICM_HSV = 2,
    CICM_REV = kReservedModeValue,
};

enum VTLX_HSVChannel : int {
    VTLX_H_CHANNEL = 1,
    VTLX_S_CHANNEL = 2,
    VTLX_V_CHANNEL = 4,
};

enum GrayscaleTransformationMode : int {
    GTM_SKIP = 0,
    GTM_INVERTED = 1,
    GTM_ORIGINAL = 2,
    GTM_AUTO = 4,
    GTM_REV = kReservedModeValue,
};

enum GrayscaleEnhancementMode : int {
    GEM_SKIP = 0,
    GEM_AUTO = 1,
    GEM_GENERAL = 2,
    GEM_GRAY_EQUALIZE = 4,
    GEM_GRAY_SMOOTH = 8,
    GEM_SHARPEN_SMOOTH = 16,
    GEM_REV = kReservedModeValue,
};

enum BinarizationMode : int {
    BM_SKIP = 0,
    BM_AUTO = 1,
    BM_LOCAL_BLOCK = 2,
    BM_THRESHOLD = 4,
    BM_REV = kReservedModeValue,
};

enum VTLX_EnumMorphOperation : int {
    VTLX_MO_ERODE = 1,
    VTLX_MO_DILATE = 2,
    VTLX_MO_OPEN = 4,
    VTLX_MO_CLOSE = 8,
};

enum VTLX_EnumMorphShape : int {
    VTLX_MS_RECTANGLE = 1,
    VTLX_MS_CROSS = 2,
    VTLX_MS_ELLIPSE = 4,
};

enum TextureDetectionMode : int {
    TDM_SKIP = 0,
    TDM_AUTO = 1,
    TDM_GENERAL_WIDTH_CONCENTRATION = 2,
    TDM_REV = kReservedModeValue,
};

enum ScaleUpMode : int {
    SUM_SKIP = 0,
    SUM_AUTO = 1,
    SUM_LINEAR_INTERPOLATION = 2,
    SUM_NEAREST_NEIGHBOUR_INTERPOLATION = 4,
    SUM_REV = kReservedModeValue,
};

enum TextDetectionMode : int {
    TTDM_SKIP = 0,
    TTDM_WORD = 1,
    TTDM_LINE = 2,
    TTDM_LAYOUT = 3,
};

// Written in templates as "HORIZONTAL", "VERTICAL", "OBLIQUE", "UNKNOWN".
enum TextDetectionDirection : int {
    TDD_HORIZONTAL = 0,
    TDD_VERTICAL = 1,
    TDD_OBLIQUE = 2,
    TDD_UNKNOWN = 3,
};

// Here 0 is the general method and 2 the skip value.
enum LineExtractionMode : int {
    LEM_GENERAL = 0,
    LEM_MARGIN_BASED = 1,
    LEM_SKIP = 2,
};

enum RegionPredetectionMode : int {
    RPM_SKIP = 0,
    RPM_AUTO = 1,
    RPM_GENERAL = 2,
    RPM_GENERAL_RGB_CONTRAST = 4,
    RPM_GENERAL_GRAY_CONTRAST = 8,
    RPM_GENERAL_HSV_CONTRAST = 16,
    RPM_MANUAL_SPECIFICATION = 32,
    RPM_REV = kReservedModeValue,
};

}  // namespace veltrosan

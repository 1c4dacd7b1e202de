#pragma once

// The mode enumerations of a barcode task setting and a format
// specification; templates name them by the upper-case names.
namespace veltrosan {

enum DeblurMode : int {
    DM_SKIP = 0,
    DM_DIRECT_BINARIZATION = 1,
    DM_THRESHOLD_BINARIZATION = 2,
    DM_GRAY_EQUALIZATION = 4,
    DM_SMOOTHING = 8,
    DM_MORPHING = 16,
    DM_DEEP_ANALYSIS = 32,
    DM_SHARPENING = 64,
    DM_BASED_ON_LOC_BIN = 128,
    DM_SHARPENING_SMOOTHING = 256,
};

enum LocalizationMode : int {
    LM_SKIP = 0,
    LM_CONNECTED_BLOCKS = 2,
    LM_STATISTICS = 4,
    LM_LINES = 8,
    LM_SCAN_DIRECTLY = 16,
    LM_STATISTICS_MARKS = 32,
    LM_STATISTICS_POSTAL_CODE = 64,
    LM_CENTRE = 128,
    LM_ONED_FAST_SCAN = 256,
    // Added by the localization tree itself when PatchCode is wanted;
    // templates cannot name it.
    LM_PATCH_CODE = 0x40000000,
};

enum DPMCodeReadingMode : int {
    DPMCRM_SKIP = 0,
    DPMCRM_AUTO = 1,
    DPMCRM_GENERAL = 2,
};

enum DeformationResistingMode : int {
    DRM_SKIP = 0,
    DRM_AUTO = 1,
    DRM_GENERAL = 2,
    DRM_BROAD_WARP = 4,
    DRM_LOCAL_REFERENCE = 8,
    DRM_DEWRINKLE = 16,
};

enum BarcodeComplementMode : int {
    BCM_SKIP = 0,
    BCM_AUTO = 1,
    BCM_GENERAL = 2,
};

enum TextResultOrderMode : int {
    TROM_SKIP = 0,
    TROM_CONFIDENCE = 1,
    TROM_POSITION = 2,
    TROM_FORMAT = 4,
};

enum BarcodeColourMode : int {
    BICM_SKIP = 0,
    BICM_DARK_ON_LIGHT = 1,
    BICM_LIGHT_ON_DARK = 2,
    BICM_DARK_ON_DARK = 4,
    BICM_LIGHT_ON_LIGHT = 8,
    BICM_DARK_LIGHT_MIXED = 16,
    BICM_DARK_ON_LIGHT_DARK_SURROUNDING = 32,
};

enum MSICodeCheckDigitCalculation : int {
    MSICCDC_NO_CHECK_DIGIT = 1,
    MSICCDC_MOD_10 = 2,
    MSICCDC_MOD_11 = 4,
    MSICCDC_MOD_1110 = 8,
    MSICCDC_MOD_1010 = 16,
};

enum PartitionMode : int {
    PM_WHOLE_BARCODE = 1,
    PM_ALIGNMENT_PARTITION = 2,
};

// The stage after which the direct reader stops.
enum TerminatePhase : int {
    TP_REGION_PREDETECTED = 1,
    TP_IMAGE_PREPROCESSED = 2,
    TP_IMAGE_BINARIZED = 4,
    TP_BARCODE_LOCALIZED = 8,
    TP_BARCODE_TYPE_DETERMINED = 16,
    TP_BARCODE_RECOGNIZED = 32,
};

// How the direct reader gives result points: in pixels or in percent of
// the image size.
enum ResultCoordinateType : int {
    RCT_PIXEL = 1,
    RCT_PERCENTAGE = 2,
};

}  // namespace veltrosan

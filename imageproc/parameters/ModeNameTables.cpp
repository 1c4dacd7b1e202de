#include "parameters/ModeNameTables.h"

#include "falvex/ImageProcessingModes.h"
#include "falvex/ModeArgumentKeys.h"

namespace veltrosan {
namespace modetables {

#define VT_TABLE_COUNT(names) static_cast<int>(sizeof(names) / sizeof(names[0]))

const char* const kColourConversionModeNames[] = {"CICM_SKIP", "CICM_GENERAL", "CICM_HSV"};
const int kColourConversionModeValues[] = {CICM_SKIP, CICM_GENERAL, CICM_HSV};
const int kColourConversionModeCount = VT_TABLE_COUNT(kColourConversionModeValues);

const char* const kHSVChannelNames[] = {"H_CHANNEL", "S_CHANNEL", "V_CHANNEL"};
const int kHSVChannelValues[] = {VTLX_H_CHANNEL, VTLX_S_CHANNEL, VTLX_V_CHANNEL};
const int kHSVChannelCount = VT_TABLE_COUNT(kHSVChannelValues);

const char* const kGrayscaleTransformationModeNames[] = {"GTM_INVERTED", "GTM_ORIGINAL", "GTM_AUTO", "GTM_REV",
                                                         "GTM_SKIP"};
const int kGrayscaleTransformationModeValues[] = {GTM_INVERTED, GTM_ORIGINAL, GTM_AUTO, GTM_REV, GTM_SKIP};
const int kGrayscaleTransformationModeCount = VT_TABLE_COUNT(kGrayscaleTransformationModeValues);

const char* const kGrayscaleEnhancementModeNames[] = {"GEM_AUTO",        "GEM_GENERAL",        "GEM_GRAY_EQUALIZE",
                                                      "GEM_GRAY_SMOOTH", "GEM_SHARPEN_SMOOTH", "GEM_REV",
                                                      "GEM_SKIP"};
const int kGrayscaleEnhancementModeValues[] = {GEM_AUTO,           GEM_GENERAL, GEM_GRAY_EQUALIZE, GEM_GRAY_SMOOTH,
                                               GEM_SHARPEN_SMOOTH, GEM_REV,     GEM_SKIP};
const int kGrayscaleEnhancementModeCount = VT_TABLE_COUNT(kGrayscaleEnhancementModeValues);

const char* const kBinarizationModeNames[] = {"BM_AUTO", "BM_LOCAL_BLOCK", "BM_THRESHOLD", "BM_REV", "BM_SKIP"};
const int kBinarizationModeValues[] = {BM_AUTO, BM_LOCAL_BLOCK, BM_THRESHOLD, BM_REV, BM_SKIP};
const int kBinarizationModeCount = VT_TABLE_COUNT(kBinarizationModeValues);

const char* const kMorphShapeNames[] = {"Rectangle", "Cross", "Ellipse"};
const int kMorphShapeValues[] = {VTLX_MS_RECTANGLE, VTLX_MS_CROSS, VTLX_MS_ELLIPSE};
const int kMorphShapeCount = VT_TABLE_COUNT(kMorphShapeValues);

const char* const kTextureDetectionModeNames[] = {"TDM_AUTO", "TDM_GENERAL_WIDTH_CONCENTRATION", "TDM_REV", "TDM_SKIP"};
const int kTextureDetectionModeValues[] = {TDM_AUTO, TDM_GENERAL_WIDTH_CONCENTRATION, TDM_REV, TDM_SKIP};
const int kTextureDetectionModeCount = VT_TABLE_COUNT(kTextureDetectionModeValues);

const char* const kScaleUpModeNames[] = {"SUM_SKIP", "SUM_AUTO", "SUM_LINEAR_INTERPOLATION",
                                         "SUM_NEAREST_NEIGHBOUR_INTERPOLATION"};
const int kScaleUpModeValues[] = {SUM_SKIP, SUM_AUTO, SUM_LINEAR_INTERPOLATION, SUM_NEAREST_NEIGHBOUR_INTERPOLATION};
const int kScaleUpModeCount = VT_TABLE_COUNT(kScaleUpModeValues);

const char* const kTextDetectionModeNames[] = {"TTDM_SKIP", "TTDM_WORD", "TTDM_LINE", "TTDM_LAYOUT"};
const int kTextDetectionModeValues[] = {TTDM_SKIP, TTDM_WORD, TTDM_LINE, TTDM_LAYOUT};
const int kTextDetectionModeCount = VT_TABLE_COUNT(kTextDetectionModeValues);

const char* const kTextDetectionDirectionNames[] = {"HORIZONTAL", "VERTICAL", "OBLIQUE", "UNKNOWN"};
const int kTextDetectionDirectionValues[] = {TDD_HORIZONTAL, TDD_VERTICAL, TDD_OBLIQUE, TDD_UNKNOWN};
const int kTextDetectionDirectionCount = VT_TABLE_COUNT(kTextDetectionDirectionValues);

const char* const kLineExtractionModeNames[] = {"LEM_GENERAL", "LEM_MARGIN_BASED", "LEM_SKIP"};
const int kLineExtractionModeValues[] = {LEM_GENERAL, LEM_MARGIN_BASED, LEM_SKIP};
const int kLineExtractionModeCount = VT_TABLE_COUNT(kLineExtractionModeValues);

const char* const kRegionPredetectionModeNames[] = {"RPM_AUTO",
                                                    "RPM_GENERAL",
                                                    "RPM_GENERAL_RGB_CONTRAST",
                                                    "RPM_GENERAL_GRAY_CONTRAST",
                                                    "RPM_GENERAL_HSV_CONTRAST",
                                                    "RPM_MANUAL_SPECIFICATION",
                                                    "RPM_REV",
                                                    "RPM_SKIP"};
const int kRegionPredetectionModeValues[] = {RPM_AUTO,
                                             RPM_GENERAL,
                                             RPM_GENERAL_RGB_CONTRAST,
                                             RPM_GENERAL_GRAY_CONTRAST,
                                             RPM_GENERAL_HSV_CONTRAST,
                                             RPM_MANUAL_SPECIFICATION,
                                             RPM_REV,
                                             RPM_SKIP};
const int kRegionPredetectionModeCount = VT_TABLE_COUNT(kRegionPredetectionModeValues);

#undef VT_TABLE_COUNT

}  // namespace modetables
}  // namespace veltrosan

const char* const PARAEXPORT_sVTModesArgumentsKeys[] = {
    "Mode",
    "Sensitivity",
    "BlockSizeX",
    "BlockSizeY",
    "EnableFillBinaryVacancy",
    "GrayscaleEnhancementModesIndex",
    "ThresholdCompensation",
    "BinarizationThreshold",
    "SharpenBlockSizeX",
    "SharpenBlockSizeY",
    "SmoothBlockSizeX",
    "SmoothBlockSizeY",
    "MorphOperation",
    "MorphArgument",
    "MorphShape",
    "MorphOperationKernelSizeX",
    "MorphOperationKernelSizeY",
    "LibraryFileName",
    "LibraryParameters",
    "MeasuredByPercentage",
    "ReferChannel",
    "BlueChannelWeight",
    "GreenChannelWeight",
    "RedChannelWeight",
    "ForeAndBackgroundColours",
    "RelativeRegions",
    "MinImageDimension",
    "FindAccurateBoundary",
    "SpatialIndexBlockSize",
    "AspectRatioRange",
    "HeightRange",
    "WidthRange",
    "ImageParameterName",
    "FirstPoint",
    "SecondPoint",
    "ThirdPoint",
    "FourthPoint",
    "IfEraseTextZone",
    "ContentDirection",
    "LetterHeightThreshold",
    "TargetLetterHeight",
    "AcuteAngleWithXThreshold",
    "ModuleSizeThreshold",
    "TargetModuleSize",
    "Direction",
    "MaxSpacingInALine",
    "CharHeightRange",
};
const int PARAEXPORT_iVTModesArgumentsKeys[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                                16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31,
                                                32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46};
const int PARAEXPORT_MODESARGUMENTSKEYS_COUNT = 47;
static_assert(sizeof(PARAEXPORT_sVTModesArgumentsKeys) / sizeof(PARAEXPORT_sVTModesArgumentsKeys[0]) == 47,
              "argument key table");
static_assert(sizeof(PARAEXPORT_iVTModesArgumentsKeys) / sizeof(PARAEXPORT_iVTModesArgumentsKeys[0]) == 47,
              "argument key ids");

const char* const PARAEXPORT_sVTMorphOperations[] = {"Erode", "Dilate", "Open", "Close"};
const int PARAEXPORT_iVTMorphOperations[] = {veltrosan::VTLX_MO_ERODE, veltrosan::VTLX_MO_DILATE,
                                             veltrosan::VTLX_MO_OPEN, veltrosan::VTLX_MO_CLOSE};
const int PARAEXPORT_MORPH_OPERATION_COUNT = 4;

#include "parameters/ModeNameTables.h"

#include "falvex/ImageProcessingModes.h"
#include "falvex/ModeArgumentKeys.h"

namespace veltrosan {
namespace modetables {

#define VT_TABLE_COUNT(names) static_cast<int>(sizeof(names) / sizeof(names[0]))

const char* const sVTColourConversionModes[] = {"CICM_SKIP", "CICM_GENERAL", "CICM_HSV"};
const int iVTColourConversionModes[] = {CICM_SKIP, CICM_GENERAL, CICM_HSV};
const int VT_COLOURCONVERSIONMODE_KEY_COUNT = VT_TABLE_COUNT(iVTColourConversionModes);

const char* const sVTHSVChannels[] = {"H_CHANNEL", "S_CHANNEL", "V_CHANNEL"};
const int iVTHSVChannels[] = {VTLX_H_CHANNEL, VTLX_S_CHANNEL, VTLX_V_CHANNEL};
const int VT_HSVCHANNEL_KEY_COUNT = VT_TABLE_COUNT(iVTHSVChannels);

const char* const sVTGrayscaleTransformationModes[] = {"GTM_INVERTED", "GTM_ORIGINAL", "GTM_AUTO", "GTM_REV",
                                                         "GTM_SKIP"};
const int iVTGrayscaleTransformationModes[] = {GTM_INVERTED, GTM_ORIGINAL, GTM_AUTO, GTM_REV, GTM_SKIP};
const int VT_GRAYSCALETRANSFORMATIONMODE_KEY_COUNT = VT_TABLE_COUNT(iVTGrayscaleTransformationModes);

const char* const sVTGrayscaleEnhancementModes[] = {"GEM_AUTO",        "GEM_GENERAL",        "GEM_GRAY_EQUALIZE",
                                                      "GEM_GRAY_SMOOTH", "GEM_SHARPEN_SMOOTH", "GEM_REV",
                                                      "GEM_SKIP"};
const int iVTGrayscaleEnhancementModes[] = {GEM_AUTO,           GEM_GENERAL, GEM_GRAY_EQUALIZE, GEM_GRAY_SMOOTH,
                                               GEM_SHARPEN_SMOOTH, GEM_REV,     GEM_SKIP};
const int VT_GRAYSCALEENHANCEMENTMODE_KEY_COUNT = VT_TABLE_COUNT(iVTGrayscaleEnhancementModes);

const char* const sVTBinarizationModes[] = {"BM_AUTO", "BM_LOCAL_BLOCK", "BM_THRESHOLD", "BM_REV", "BM_SKIP"};
const int iVTBinarizationModes[] = {BM_AUTO, BM_LOCAL_BLOCK, BM_THRESHOLD, BM_REV, BM_SKIP};
const int VT_BINARIZATIONMODE_KEY_COUNT = VT_TABLE_COUNT(iVTBinarizationModes);

const char* const sVTMorphShapes[] = {"Rectangle", "Cross", "Ellipse"};
const int iVTMorphShapes[] = {VTLX_MS_RECTANGLE, VTLX_MS_CROSS, VTLX_MS_ELLIPSE};
const int VT_MORPHSHAPE_KEY_COUNT = VT_TABLE_COUNT(iVTMorphShapes);

const char* const sVTTextureDetectionModes[] = {"TDM_AUTO", "TDM_GENERAL_WIDTH_CONCENTRATION", "TDM_REV", "TDM_SKIP"};
const int iVTTextureDetectionModes[] = {TDM_AUTO, TDM_GENERAL_WIDTH_CONCENTRATION, TDM_REV, TDM_SKIP};
const int VT_TEXTUREDETECTIONMODE_KEY_COUNT = VT_TABLE_COUNT(iVTTextureDetectionModes);

const char* const sScaleUpModes[] = {"SUM_SKIP", "SUM_AUTO", "SUM_LINEAR_INTERPOLATION",
                                         "SUM_NEAREST_NEIGHBOUR_INTERPOLATION"};
const int iScaleUpModes[] = {SUM_SKIP, SUM_AUTO, SUM_LINEAR_INTERPOLATION, SUM_NEAREST_NEIGHBOUR_INTERPOLATION};
const int SCALEUPMODE_KEY_COUNT = VT_TABLE_COUNT(iScaleUpModes);

const char* const sVTTextDetectionModes[] = {"TTDM_SKIP", "TTDM_WORD", "TTDM_LINE", "TTDM_LAYOUT"};
const int iVTTextDetectionModes[] = {TTDM_SKIP, TTDM_WORD, TTDM_LINE, TTDM_LAYOUT};
const int VT_TEXTDETECTIONMODE_KEY_COUNT = VT_TABLE_COUNT(iVTTextDetectionModes);

const char* const sVTTextDetectionDirections[] = {"HORIZONTAL", "VERTICAL", "OBLIQUE", "UNKNOWN"};
const int iVTTextDetectionDirections[] = {TDD_HORIZONTAL, TDD_VERTICAL, TDD_OBLIQUE, TDD_UNKNOWN};
const int VT_TEXTDETECTIONDIRECTION_KEY_COUNT = VT_TABLE_COUNT(iVTTextDetectionDirections);

const char* const sVTLineExtractionTypes[] = {"LEM_GENERAL", "LEM_MARGIN_BASED", "LEM_SKIP"};
const int iVTLineExtractionTypes[] = {LEM_GENERAL, LEM_MARGIN_BASED, LEM_SKIP};
const int VT_LINEEXTRACTIONTYPE_KEY_COUNT = VT_TABLE_COUNT(iVTLineExtractionTypes);

const char* const sVTRegionPredtctionModes[] = {"RPM_AUTO",
                                                    "RPM_GENERAL",
                                                    "RPM_GENERAL_RGB_CONTRAST",
                                                    "RPM_GENERAL_GRAY_CONTRAST",
                                                    "RPM_GENERAL_HSV_CONTRAST",
                                                    "RPM_MANUAL_SPECIFICATION",
                                                    "RPM_REV",
                                                    "RPM_SKIP"};
const int iVTRegionPredtctionModes[] = {RPM_AUTO,
                                             RPM_GENERAL,
                                             RPM_GENERAL_RGB_CONTRAST,
                                             RPM_GENERAL_GRAY_CONTRAST,
                                             RPM_GENERAL_HSV_CONTRAST,
                                             RPM_MANUAL_SPECIFICATION,
                                             RPM_REV,
                                             RPM_SKIP};
const int VT_REGIONPREDETECTIONMODE_KEY_COUNT = VT_TABLE_COUNT(iVTRegionPredtctionModes);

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

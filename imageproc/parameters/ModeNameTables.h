#pragma once

// Name and value tables of the mode enumerations, in the order the template
// reader tries them (the first name of a value is the one written).

namespace veltrosan {
namespace modetables {

extern const char* const sVTColourConversionModes[];
extern const int iVTColourConversionModes[];
extern const int VT_COLOURCONVERSIONMODE_KEY_COUNT;

extern const char* const sVTHSVChannels[];
extern const int iVTHSVChannels[];
extern const int VT_HSVCHANNEL_KEY_COUNT;

extern const char* const sVTGrayscaleTransformationModes[];
extern const int iVTGrayscaleTransformationModes[];
extern const int VT_GRAYSCALETRANSFORMATIONMODE_KEY_COUNT;

extern const char* const sVTGrayscaleEnhancementModes[];
extern const int iVTGrayscaleEnhancementModes[];
extern const int VT_GRAYSCALEENHANCEMENTMODE_KEY_COUNT;

extern const char* const sVTBinarizationModes[];
extern const int iVTBinarizationModes[];
extern const int VT_BINARIZATIONMODE_KEY_COUNT;

extern const char* const sVTMorphShapes[];
extern const int iVTMorphShapes[];
extern const int VT_MORPHSHAPE_KEY_COUNT;

extern const char* const sVTTextureDetectionModes[];
extern const int iVTTextureDetectionModes[];
extern const int VT_TEXTUREDETECTIONMODE_KEY_COUNT;

extern const char* const sScaleUpModes[];
extern const int iScaleUpModes[];
extern const int SCALEUPMODE_KEY_COUNT;

extern const char* const sVTTextDetectionModes[];
extern const int iVTTextDetectionModes[];
extern const int VT_TEXTDETECTIONMODE_KEY_COUNT;

extern const char* const sVTTextDetectionDirections[];
extern const int iVTTextDetectionDirections[];
extern const int VT_TEXTDETECTIONDIRECTION_KEY_COUNT;

extern const char* const sVTLineExtractionTypes[];
extern const int iVTLineExtractionTypes[];
extern const int VT_LINEEXTRACTIONTYPE_KEY_COUNT;

extern const char* const sVTRegionPredtctionModes[];
extern const int iVTRegionPredtctionModes[];
extern const int VT_REGIONPREDETECTIONMODE_KEY_COUNT;

}  // namespace modetables
}  // namespace veltrosan

#pragma once

// Name and value tables of the mode enumerations, in the order the template
// reader tries them (the first name of a value is the one written).

namespace veltrosan {
namespace modetables {

extern const char* const kColourConversionModeNames[];
extern const int kColourConversionModeValues[];
extern const int kColourConversionModeCount;

extern const char* const kHSVChannelNames[];
extern const int kHSVChannelValues[];
extern const int kHSVChannelCount;

extern const char* const kGrayscaleTransformationModeNames[];
extern const int kGrayscaleTransformationModeValues[];
extern const int kGrayscaleTransformationModeCount;

extern const char* const kGrayscaleEnhancementModeNames[];
extern const int kGrayscaleEnhancementModeValues[];
extern const int kGrayscaleEnhancementModeCount;

extern const char* const kBinarizationModeNames[];
extern const int kBinarizationModeValues[];
extern const int kBinarizationModeCount;

extern const char* const kMorphShapeNames[];
extern const int kMorphShapeValues[];
extern const int kMorphShapeCount;

extern const char* const kTextureDetectionModeNames[];
extern const int kTextureDetectionModeValues[];
extern const int kTextureDetectionModeCount;

extern const char* const kScaleUpModeNames[];
extern const int kScaleUpModeValues[];
extern const int kScaleUpModeCount;

extern const char* const kTextDetectionModeNames[];
extern const int kTextDetectionModeValues[];
extern const int kTextDetectionModeCount;

extern const char* const kTextDetectionDirectionNames[];
extern const int kTextDetectionDirectionValues[];
extern const int kTextDetectionDirectionCount;

extern const char* const kLineExtractionModeNames[];
extern const int kLineExtractionModeValues[];
extern const int kLineExtractionModeCount;

extern const char* const kRegionPredetectionModeNames[];
extern const int kRegionPredetectionModeValues[];
extern const int kRegionPredetectionModeCount;

}  // namespace modetables
}  // namespace veltrosan

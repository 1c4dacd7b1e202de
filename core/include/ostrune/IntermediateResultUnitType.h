#pragma once

// Kinds of intermediate results, one bit each (64-bit set). The order of the
// bits is also the order of the names in the template model's table.
enum IntermediateResultUnitType : unsigned long long {
    IRUT_NULL = 0ULL,
    IRUT_COLOUR_IMAGE = 1ULL,
    IRUT_SCALED_DOWN_COLOUR_IMAGE = 2ULL,
    IRUT_GRAYSCALE_IMAGE = 4ULL,
    IRUT_TRANSFORMED_GRAYSCALE_IMAGE = 8ULL,
    IRUT_ENHANCED_GRAYSCALE_IMAGE = 16ULL,
    IRUT_PREDETECTED_REGIONS = 32ULL,
    IRUT_BINARY_IMAGE = 64ULL,
    IRUT_TEXTURE_DETECTION_RESULT = 128ULL,
    IRUT_TEXTURE_REMOVED_GRAYSCALE_IMAGE = 256ULL,
    IRUT_TEXTURE_REMOVED_BINARY_IMAGE = 512ULL,
    IRUT_CONTOURS = 1024ULL,
    IRUT_LINE_SEGMENTS = 2048ULL,
    IRUT_TEXT_ZONES = 4096ULL,
    IRUT_TEXT_REMOVED_BINARY_IMAGE = 8192ULL,
    IRUT_CANDIDATE_BARCODE_ZONES = 16384ULL,
    IRUT_LOCALIZED_BARCODES = 32768ULL,
    IRUT_SCALED_UP_BARCODE_IMAGE = 65536ULL,
    IRUT_DEFORMATION_RESISTED_BARCODE_IMAGE = 131072ULL,
    IRUT_COMPLEMENTED_BARCODE_IMAGE = 262144ULL,
    IRUT_DECODED_BARCODES = 524288ULL,
    IRUT_LONG_LINES = 1048576ULL,
    IRUT_CORNERS = 2097152ULL,
    IRUT_CANDIDATE_QUAD_EDGES = 4194304ULL,
    IRUT_DETECTED_QUADS = 8388608ULL,
    IRUT_LOCALIZED_TEXT_LINES = 16777216ULL,
    IRUT_RECOGNIZED_TEXT_LINES = 33554432ULL,
    IRUT_NORMALIZED_IMAGES = 67108864ULL,
};

// Every kind: what a new receiver observes.
constexpr unsigned long long kAllIntermediateResultUnitTypes = 134217727ULL;

// Which of a unit's two transforms, as stored or inverted. The producer of
// the unit's data sets the first; the second holds the source image's
// rotation.
enum TransformMatrixType : int {
    TMT_FIRST_MATRIX = 0,
    TMT_FIRST_MATRIX_INVERSE = 1,
    TMT_SECOND_MATRIX = 2,
    TMT_SECOND_MATRIX_INVERSE = 3,
};

// The unit classes of each kind, implemented by the processing layer and the
// recognition modules; opaque here.
namespace veltrosan {
namespace intermediate_results {
class CColourImageUnit;
class CScaledDownColourImageUnit;
class CGrayscaleImageUnit;
class CTransformedGrayscaleImageUnit;
class CEnhancedGrayscaleImageUnit;
class CPredetectedRegionsUnit;
class CBinaryImageUnit;
class CTextureDetectionResultUnit;
class CTextureRemovedGrayscaleImageUnit;
class CTextureRemovedBinaryImageUnit;
class CContoursUnit;
class CLineSegmentsUnit;
class CTextZonesUnit;
class CTextRemovedBinaryImageUnit;
}  // namespace intermediate_results
namespace kjq {
namespace intermediate_results {
class CCandidateBarcodeZonesUnit;
class CLocalizedBarcodesUnit;
class CScaledUpBarcodeImageUnit;
class CDeformationResistedBarcodeImageUnit;
class CComplementedBarcodeImageUnit;
class CDecodedBarcodesUnit;
}  // namespace intermediate_results
}  // namespace kjq
namespace lvz {
namespace intermediate_results {
class CLocalizedTextLinesUnit;
class CRecognizedTextLinesUnit;
}  // namespace intermediate_results
}  // namespace lvz
namespace pgz {
namespace intermediate_results {
class CLongLinesUnit;
class CCornersUnit;
class CCandidateQuadEdgesUnit;
class CDetectedQuadsUnit;
class CNormalizedImagesUnit;
}  // namespace intermediate_results
}  // namespace pgz
}  // namespace veltrosan

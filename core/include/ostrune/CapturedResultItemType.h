#pragma once

// Kinds of captured result items, one bit each; receivers and filters keep a
// bit set of the kinds they want.
enum CapturedResultItemType : unsigned int {
    CRIT_ORIGINAL_IMAGE_RESULT = 1,
    CRIT_DECODED_BARCODES = 2,
    CRIT_RECOGNIZED_TEXT_LINES = 4,
    CRIT_DETECTED_QUADS = 8,
    CRIT_NORMALIZED_IMAGES = 16,
    CRIT_PARSED_RESULTS = 32,
};

// Every kind: the default of receivers and filters.
constexpr unsigned int kAllCapturedResultItemTypes = 63;

// The product results handed to receivers and filters; they belong to the
// recognition modules and the code parser, and are opaque here.
namespace veltrosan {
namespace basic_structures {
class CCapturedResult;
class COriginalImageResultItem;
}  // namespace basic_structures
namespace kjq {
class CDecodedBarcodesResult;
}
namespace lvz {
class CRecognizedTextLinesResult;
}
namespace pgz {
class CDetectedQuadsResult;
class CNormalizedImagesResult;
}  // namespace pgz
namespace sjk {
class CParsedResult;
}
}  // namespace veltrosan

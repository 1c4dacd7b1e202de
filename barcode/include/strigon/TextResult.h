#pragma once

#include <cstdint>

#include "ostrune/VTExport.h"
#include "strigon/BarcodeDetails.h"

// The direct reader's result records: plain structures the application
// reads field by field and gives back only through the release functions.
// Strings and byte arrays are new[] arrays, records new objects; format
// names are static and never released.
namespace veltrosan {
namespace kjq {

#pragma pack(push, 4)

struct tagLocalizationResult {
    int stage;  // 32 from a decoder result, 0 from a decoded barcode element
    ALGBarcodeFormat format;  // every one-dimensional format stored as BF_ONED
    const char* formatName;
    char reservedWord[8];
    int x1, y1, x2, y2, x3, y3, x4, y4;
    int angle;
    int moduleSize;
    int pageNumber;
    char* regionName;
    char* documentName;
    int coordinateType;  // 1 pixels, 2 percent of the image size
    char* accompanyingText;
    int accompanyingTextLength;
    int confidence;
    double transform[9];  // decoded image to source orientation, row by row
    char reserved[52];
};

struct tagExtendedResult {
    int kind;  // 0 standard reading, 1 full bytes, 2 a candidate reading
    ALGBarcodeFormat format;
    const char* formatName;
    char reservedWord[8];
    int confidence;
    unsigned char* bytes;  // bytesLength bytes and a 0 byte
    int bytesLength;
    char* accompanyingText;
    int accompanyingTextLength;
    int reservedInt;
    CBarcodeDetails* details;
    unsigned char* samplingImage;  // one byte per module: 1 light, 0 dark
    int samplingWidth;
    int samplingHeight;
    int clarity;  // -1 when not measured
    char reserved[40];
};

struct tagTextResult {
    ALGBarcodeFormat format;
    const char* formatName;
    char reservedWord[8];
    char* text;
    unsigned char* bytes;  // bytesLength bytes and a 0 byte
    int bytesLength;
    tagLocalizationResult* localization;
    CBarcodeDetails* details;
    int extendedCount;
    tagExtendedResult** extended;
    char* exceptionText;
    int isDpm;
    int isMirrored;
    char reserved[44];
};

struct tagTextResultArray {
    int count;
    tagTextResult** records;  // null when count is 0
};

#pragma pack(pop)

static_assert(sizeof(tagTextResultArray) == 12, "applications rely on the packed layout");
static_assert(sizeof(tagTextResult) == 132, "applications rely on the packed layout");
static_assert(sizeof(tagLocalizationResult) == 232, "applications rely on the packed layout");
static_assert(sizeof(tagExtendedResult) == 128, "applications rely on the packed layout");

using TextResult = tagTextResult;
using TextResultArray = tagTextResultArray;
using LocalizationResult = tagLocalizationResult;
using ExtendedResult = tagExtendedResult;

// The details object a record of format carries (one-dimensional, QR,
// PDF417, DataMatrix, Aztec), copied from source when it is of that class
// and built with "unknown" values otherwise; null for other formats.
VT_API CBarcodeDetails* CreateRecordDetails(ALGBarcodeFormat format, const CBarcodeDetails* source);

VT_API void CopyTextResult(const tagTextResult* source, tagTextResult** out);
VT_API void CopyLocalizationResult(const tagLocalizationResult* source, tagLocalizationResult** out);
// Release a record with everything it owns and null the pointer.
VT_API void FreeTextResult(tagTextResult** record);
VT_API void FreeInnerTextResult(tagTextResult** record);
VT_API void FreeLocalizationResult(tagLocalizationResult** record);
// Always 0; nothing for a null argument or a pointer to null.
VT_API int FreeTextResults(tagTextResultArray** results);

}  // namespace kjq
}  // namespace veltrosan

/*
 * Names templates at compile time, for use where the router takes a templateName. The texts are
 * only lookup keys: nothing here defines or loads a template, so each must match the name in its
 * preset template file.
 */
#pragma once

#include "ostrune/VTExport.h"

namespace veltrosan {
namespace zkr {

// Names of templates the preset template files define.
class VT_API CPresetTemplate {
public:
    static constexpr const char* PT_DEFAULT = "Default";
    // The text can't be worked out from the constant's name: this one ends in _Default, while
    // PT_READ_SINGLE_BARCODE is plain "ReadSingleBarcode". Change a text only together with the
    // template it names.
    static constexpr const char* PT_READ_BARCODES = "ReadBarcodes_Default";
    static constexpr const char* PT_RECOGNIZE_TEXT_LINES = "RecognizeTextLines_Default";
    static constexpr const char* PT_DETECT_DOCUMENT_BOUNDARIES = "DetectDocumentBoundaries_Default";
    static constexpr const char* PT_DETECT_AND_NORMALIZE_DOCUMENT = "DetectAndNormalizeDocument_Default";
    static constexpr const char* PT_NORMALIZE_DOCUMENT = "NormalizeDocument_Default";
    static constexpr const char* PT_READ_BARCODES_SPEED_FIRST = "ReadBarcodes_SpeedFirst";
    static constexpr const char* PT_READ_BARCODES_READ_RATE_FIRST = "ReadBarcodes_ReadRateFirst";
    static constexpr const char* PT_READ_SINGLE_BARCODE = "ReadSingleBarcode";
    static constexpr const char* PT_RECOGNIZE_NUMBERS = "RecognizeNumbers";
    static constexpr const char* PT_RECOGNIZE_LETTERS = "RecognizeLetters";
    static constexpr const char* PT_RECOGNIZE_NUMBERS_AND_LETTERS = "RecognizeNumbersAndLetters";
    static constexpr const char* PT_RECOGNIZE_NUMBERS_AND_UPPERCASE_LETTERS = "RecognizeNumbersAndUppercaseLetters";
    static constexpr const char* PT_RECOGNIZE_UPPERCASE_LETTERS = "RecognizeUppercaseLetters";
};

}  // namespace zkr
}  // namespace veltrosan

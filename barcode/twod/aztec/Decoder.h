#pragma once

#include <string>
#include <vector>

#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"
#include "twod/aztec/AztecSamplerResult.h"
#include "twod/common/BitArray.h"
#include "twod/common/BitMatrix.h"
#include "twod/common/DecoderResult.h"
#include "twod/common/Fnc1Position.h"

namespace zxing {
namespace aztec {

// Turns a sampled Aztec symbol into text: reference-grid removal, layer
// reading, Reed-Solomon correction, bit unstuffing and character decoding.
class Decoder : public veltrosan::VTObjectBase {
public:
    enum Table { UPPER = 0, LOWER, MIXED, DIGIT, PUNCT, BINARY };

    Decoder() = default;

    // confidence, when given, receives 0-100 from the share of check words.
    // A compact result with no layers is a rune, read from its core.
    veltrosan::VTRef<DecoderResult> decode(veltrosan::VTRef<AztecSamplerResult> samplerResult, int* confidence = nullptr);

    veltrosan::VTRef<BitArray> extractBits(const BitMatrix& bits);
    static veltrosan::VTRef<BitMatrix> removeDashedLines(const BitMatrix& bits);
    veltrosan::VTRef<BitArray> correctBits(const BitArray& rawbits, int* confidence, int* codewordsNum,
                                           int* errorsCorrected);
    // What the character stream says about its text besides the text.
    struct StreamMarks {
        StructuredAppend structuredAppend;
        Fnc1Position leadingFnc1 = Fnc1Position::None;
        // Nothing but the ones of the padding follows the last character.
        bool padded = false;
    };

    // False when the stream holds a reserved flag or a malformed ECI. A
    // structured-append header is taken off the text into marks.
    bool getEncodedData(const BitArray& correctedBits, std::string& text, ECIDesignators& designators,
                        StreamMarks* marks = nullptr) const;
    // The length of the structured-append header at the start of text (an
    // optional message id between spaces, then the position and the count
    // as letters A to Z), filling info; 0 when text does not begin with one.
    static std::size_t readStructuredAppendHeader(const std::string& text, StructuredAppend& info);
    static int readCode(const BitArray& bits, int start, int length);

    static Table getTable(char t);
    static const char* getCharacter(Table table, int code);

    static const int NB_BITS_COMPACT[5];
    static const int NB_BITS[33];
    static const int NB_DATABLOCK_COMPACT[5];
    static const int NB_DATABLOCK[33];
    static const char* const UPPER_TABLE[32];
    static const char* const LOWER_TABLE[32];
    static const char* const MIXED_TABLE[32];
    static const char* const PUNCT_TABLE[32];
    static const char* const DIGIT_TABLE[16];

private:
    veltrosan::VTRef<DecoderResult> decodeRune(const BitMatrix& bits);

    int m_numCodewords = 0;
    int m_codewordSize = 0;
    veltrosan::VTRef<AztecSamplerResult> m_samplerResult;
    int m_invertedBitCount = 0;
};

// Entry placed into the reader's decoder table.
veltrosan::VTRef<DecoderResult> AztecDecode(veltrosan::VTRef<AztecSamplerResult> samplerResult, int* confidence);

}  // namespace aztec
}  // namespace zxing

#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ostrune/VTRef.h"
#include "twod/common/DecoderResult.h"
#include "twod/common/PDF417ResultMetadata.h"

namespace zxing {
namespace pdf417 {

// Decodes the corrected data codewords of a PDF417 or MicroPDF417 symbol.
class DecodedBitStreamParser {
public:
    using Codewords = std::vector<std::pair<int, int>>;

    // PDF417: codeword 0 is the length descriptor and count is ignored;
    // MicroPDF417 (isMicro): the data are codewords 0 .. count - 1.
    static veltrosan::VTRef<DecoderResult> decode(const Codewords& codewords, int ecLevel, int count, bool isMicro,
                                                  bool isComposite, bool reserved = false);

    static int textCompaction(const Codewords& codewords, int index, std::string& out, int count);
    static int byteCompaction(int mode, const Codewords& codewords, int index, std::string& out, int count,
                              bool bytesByDefault, bool isComposite);
    static int numericCompaction(const Codewords& codewords, int index, std::string& out, int count);
    static bool decodeMacroBlock(const Codewords& codewords, int index, PDF417ResultMetadata& metadata,
                                 int& nextIndex, int count);
    // GS1 composite data in base 928 from codeword 0: the number of bits
    // written, or -1 when the data are no base-928 data.
    static int decodeBase928(const Codewords& codewords, std::string& out, int count);
    // The first two steps of decodeBase928: every group of up to seven
    // codewords becomes 10n - 1 bits; method is 0, 10 or 11 after the first
    // bits, and bits receives the '0'/'1' text that follows them.
    static int splitBase928(const Codewords& codewords, int count, int& method, std::string& bits);
    // Writes the low `length` bits of value, most significant first, at bit
    // `position` of 16-bit words; refuses positions above 1600 and lengths above 16.
    static bool putBits(std::vector<std::uint16_t>& words, int position, int length, int value);
    static void decodeTextCompaction(const std::vector<int>& textValues, const std::vector<int>& byteValues,
                                     int length, std::string& out);
    static bool decodeBase900toBase10(std::string& out, const std::vector<int>& values, int count);
    // Consumes an ECI designator at index (925, 926 or 927 with its
    // arguments); returns the next index or -1 when the arguments are missing.
    static int decodeECI(const Codewords& codewords, int index, int count, int& eci);
};

}  // namespace pdf417
}  // namespace zxing

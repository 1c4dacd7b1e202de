#pragma once

#include <string>
#include <vector>

namespace veltrosan {
namespace kjq {

// GS1 element strings from binary data given as text of '0' and '1' (most
// significant bit first): the general-purpose data field of DataBar Expanded
// and of composite components, the composite methods "10" and "11", and the
// codeword scores the PDF417 decoders share. Every decoder appends to text;
// FNC1 gives no character and a field that ends early ends the decoding.
class DecodeCommon {
public:
    // kUppercase: letters in five bits (A = 0), FNC1 as 31, digits in six
    // bits (52 + digit): the AI 90 data of composite method "11".
    enum CompactionMode { kNumeric = 0, kAlphanumeric = 1, kIso646 = 2, kUppercase = 3 };

    DecodeCommon() = delete;

    // General-purpose data from bit pos in mode. With fnc1Seen, the first
    // FNC1 ends the decoding and sets it (a pair that opens with FNC1 is then
    // left unread); with stopAtFnc1 an FNC1 ends it. An FNC1 in the
    // alphanumeric or ISO/IEC 646 mode returns to numeric; with explicitLatch
    // the data carry that latch behind it (as some encoders write them), and
    // an FNC1 without it gives -1. Returns where it stopped.
    static int GetCompactionData(std::string& text, const std::string& bits, int pos, int mode, bool stopAtFnc1,
                                 bool* fnc1Seen, bool explicitLatch = false);
    // Whether text from `from` on reads as AIs with their data: it opens with
    // an AI and every separator but a last one is followed by the next AI.
    static bool StartsFieldsWithAIs(const std::string& text, std::size_t from);
    // Method "10": AI 11 or 17 with a date, then AI 10 (bits after "10").
    static void DecodationMethod10(std::string& text, const std::string& bits);
    // Method "11": AI 90, optionally followed by AI 21 or 8004 (bits after
    // "11"); its compaction field 0, 10, 11 selects alphanumeric, numeric
    // and upper-case data.
    static void DecodationMethod11(std::string& text, const std::string& bits);
    // data: the bytes of a byte-compacted composite component; replaced by
    // its element string.
    static void DoubleDecodeForCompositeSymbol(std::string& data);
    // The decimal text of a binary text; "0" for an empty one.
    static std::string binToDec(const std::string& bits);
    // The binary digits of value read as a decimal number (5 gives 101); -1
    // for a negative value or one whose digits do not fit (above 2^19 - 1).
    static long long decToBin(int value);

    // The len-bit number at pos of bits, -1 when the bits end before it.
    static int ReadBits(const std::string& bits, int pos, int len);
    // value in at least `digits` decimal digits (zero-padded), appended.
    static void AppendDigits(std::string& text, int value, int digits);
    // A date number (YY x 384 + (MM - 1) x 32 + DD) as YYMMDD, appended.
    static void AppendDate(std::string& text, int date);

    // Mean (whole) weighted against the smallest score; 0 for no scores.
    static int CalOneDorPDF417ScoreByCodeWordScore(const std::vector<int>& scores, float minWeight);
    // score x (sign x term / divisor + 1); score itself for divisor 0.
    static int CalFinalScoreByCheckDigit(int score, int sign, float term, int divisor);
    // summed / rows; one row counts a third; 0 for no rows.
    static int CalCodeWordScoreByMultiRows(int summedScore, int rows);
};

}  // namespace kjq
}  // namespace veltrosan

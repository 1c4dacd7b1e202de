#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "ostrune/VTArray.h"
#include "ostrune/VTRef.h"
#include "twod/common/BitMatrix.h"

namespace zxing {
namespace pdf417 {

class DetectionResult;

// Candidates of one cell: (value, (vote count, pattern)), most votes first.
using CandidateList = std::vector<std::pair<int, std::pair<int, int>>>;
// Per symbol row a pointer to one candidate list per matrix column.
using CandidateRows = veltrosan::VTArrayRef<CandidateList*>;
// (value, pattern) of one codeword; the pattern is 0 when it is not known.
using CodewordList = std::vector<std::pair<int, int>>;

// Symbol character tables of PDF417 and the pure functions over them.
class PDF417Common {
public:
    static constexpr int NUMBER_OF_CODEWORDS = 929;
    static constexpr int NUMBER_OF_CODEWORDS_PATTERNS = 2787;
    static constexpr int MAX_CODEWORDS_IN_BARCODE = NUMBER_OF_CODEWORDS - 1;
    static constexpr int MODULES_IN_CODEWORD = 17;
    static constexpr int BARS_IN_MODULE = 8;

    // Patterns (bit 16 the first module, 1 for a bar), strictly ascending.
    static const int (&SYMBOL_TABLE)[NUMBER_OF_CODEWORDS_PATTERNS];
    // Parallel to SYMBOL_TABLE: cluster / 3 * 929 + value + 1.
    static const int CODEWORD_TABLE[NUMBER_OF_CODEWORDS_PATTERNS];

    static std::vector<int> getBitCountForCodeword(int pattern);
    // The same into widths, without allocating; also at compile time.
    static constexpr void getBitCountForCodeword(int pattern, int widths[8])
    {
        for (int i = 0; i < 8; ++i)
            widths[i] = 0;
        int previous = 0;
        int element = 7;
        // Bounded so that a pattern without a leading bar cannot loop forever.
        for (int bit = 0; bit < 32; ++bit) {
            if ((pattern & 1) != previous) {
                previous = pattern & 1;
                --element;
                if (element < 0)
                    break;
            }
            ++widths[element];
            pattern >>= 1;
        }
    }
    static int getBitCountSum(const std::vector<int>& widths);
    static int getCodewordBucketNumber(int pattern);
    static int findCodewordIndex(int pattern);
    // (value, pattern), or (-1, -1) when the low 18 bits are no symbol character.
    static std::pair<int, int> getCodeword(long pattern);
    static int getRowIndicatorValue(int row, int cluster, int columns, int rows, int ecLevel, bool isLeft);
    // The pattern of value in cluster 0, 3 or 6; 0 when there is none.
    static int getCodewordBits(int value, int cluster);

    // Ideal module grid of a PDF417 symbol (no quiet zone) from its data
    // codewords; with a detection result the indicator patterns read are
    // preferred. Null when the sizes cannot describe a symbol.
    static veltrosan::VTRef<BitMatrix> GenBitMatrixByCodewords(DetectionResult* result, const CandidateRows& candidates,
                                                               const CodewordList& codewords, int columns, int rows,
                                                               int ecLevel, bool unused = false);
};

}  // namespace pdf417
}  // namespace zxing

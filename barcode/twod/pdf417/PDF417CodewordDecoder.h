#pragma once

#include <utility>
#include <vector>

#include "twod/pdf417/PDF417Common.h"

namespace zxing {
namespace pdf417 {

// Turns measured bar and space widths into symbol character patterns.
class PDF417CodewordDecoder {
public:
    // Element widths of every SYMBOL_TABLE entry, first bar first; the
    // compiler builds it, so it is there before the library's first call.
    static const int (&MODULES_TABLE)[PDF417Common::NUMBER_OF_CODEWORDS_PATTERNS][8];
    static constexpr bool ratiosTableInited = true;

    // Module counts of 8 elements over 17 modules (or 6 over 10 for a row
    // address pattern); empty when the widths sum to 0.
    static std::vector<int> sampleBitCounts(const std::vector<float>& widths, bool isRAP, int* score);
    static int getCodewordScore(const std::vector<float>& measured, const std::vector<int>& counts, float moduleWidth);
    static int getCodewordScore(const std::vector<float>& measured, const int* counts, float moduleWidth);
    static int getBitValue(const std::vector<int>& counts);
    static int getDecodedCodewordValue(const std::vector<int>& counts);
    static std::vector<int> getBitCountForCodeword(int pattern);
    static int getClosestDecodedValue(const std::vector<float>& widths, int* score, int* cluster);
    static int getDecodedValue(const std::vector<float>& widths, int* score);
    // (value, pattern); (sampled pattern, -1) when it is unknown and
    // useClosest is false; (-1, -1) for unusable widths.
    static std::pair<int, int> getCodeword(const std::vector<float>& widths, int& cluster, int* score, bool useClosest);
};

}  // namespace pdf417
}  // namespace zxing

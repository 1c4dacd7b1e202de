#pragma once

#include <cstddef>

#include "ostrune/ThreadKeptBlocks.h"
#include "ostrune/VTObjectBase.h"

namespace zxing {
namespace pdf417 {

// One sampled codeword. While pattern is negative, value holds the raw
// sampled pattern instead of a codeword value. A symbol's codewords stay
// with the thread that samples and decodes it, so their count is a plain one.
// Blocks are kept per thread for reuse: the sampler makes and drops one
// codeword per image row and column.
class Codeword : public veltrosan::VTSingleThreadObjectBase,
                 public veltrosan::ThreadKeptAllocation<Codeword, 4096> {
public:
    Codeword() = default;
    Codeword(int startX, int endX, int bucket, int value, int imageRow, float score, bool widthInRange, int pattern)
        : value(value), pattern(pattern), bucket(bucket), startX(startX), endX(endX), imageRow(imageRow),
          widthInRange(widthInRange), score(score)
    {
    }

    bool hasValidRowNumber() const
    {
        if (pattern < 0 && rowNumber >= 0)
            return true;
        if (rowNumber == -1)
            return false;
        return (rowNumber % 3) * 3 == bucket;
    }
    void setRowNumberAsRowIndicatorColumn() { rowNumber = (value / 30) * 3 + bucket / 3; }
    void setBucket(int b) { bucket = b; }
    // The value takes the raw pattern; the row number stays.
    void invalidate()
    {
        value = pattern;
        pattern = -1;
    }

    int value = -1;
    int pattern = -1;
    int bucket = -1;
    int rowNumber = -1;
    int startX = -1;
    int endX = -1;
    int imageRow = -1;
    bool widthInRange = false;
    float score = -1.0f;
};

}  // namespace pdf417
}  // namespace zxing

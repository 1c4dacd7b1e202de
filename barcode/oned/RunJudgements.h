#pragma once

#include "oned/KJQIFragmentDecoder.h"
#include "oned/PatternFormatInfo.h"

namespace veltrosan {
namespace kjq {

// How patternMatchVariance judges each of a character's widths at a module
// against each small module count, before it scores any.
struct RunJudgements {
    static constexpr int kCounts = 10;

    void Judge(const PatternFormatInfo& f, const int* widths, int count, int m)
    {
        for (int c = 0; c < kCounts; ++c)
            KJQIFragmentDecoder::JudgeElements(f, widths, count, c, m, rejects[c], outliers[c]);
    }
    // True for a row that scores 0 there: one element rejected, or two
    // passing only as the one outlier. False where it cannot be told.
    bool Rejects(const int* row, int count) const
    {
        bool outlier = false;
        for (int e = 0; e < count; ++e) {
            const int c = row[e];
            if (c < 0 || c >= kCounts)
                return false;
            if (rejects[c] >> e & 1u)
                return true;
            if (outliers[c] >> e & 1u) {
                if (outlier)
                    return true;
                outlier = true;
            }
        }
        return false;
    }

    unsigned rejects[kCounts] = {};
    unsigned outliers[kCounts] = {};
};

}  // namespace kjq
}  // namespace veltrosan

#pragma once

#include <cstring>
#include <utility>
#include <vector>

#include "falvex/VT_BinaryImageProbeLine.h"

namespace veltrosan {
namespace kjq {

// Where the runs of the last image row cut begin, kept with a copy of that
// row's pixels, and the runs a row decoder made of them once normalised.
// The probe rows of an upright zone often cross the same pixels: a row
// equal to the last one takes its bounds, or its normalised runs, without
// walking its pixels again. The copy, not the image, is compared, as the
// image may change between rows (a morphology pass works on it in place).
// The normalised runs of the row cut before are kept aside with its pixels:
// the probe rows of a zone come in bisection order, so rows of its quiet
// border come between rows across the symbol.
struct RowRunBoundsMemo {
    using SegmentInfo = VT_BinaryImageProbeLine::SegmentInfo;

    // The normalised runs of a row's pixels, cut from fromX to toX and
    // scaled over span; runs of another row still hold their own row.
    struct NormalisedRuns {
        std::vector<SegmentInfo> runs;
        bool valid = false;
        int fromX = 0;
        int toX = 0;
        int span = 0;
        // Rows made of one keeping share its number, so they held equal
        // runs when made.
        unsigned serial = 0;
    };

    std::vector<int> bounds;  // room for the longest row seen
    std::vector<unsigned char> pixels;
    int count = 0;  // bounds the pixels give, 0 for none kept
    NormalisedRuns normalised;  // of pixels

    // The last normalised runs of a row cut before, and that row's pixels.
    std::vector<unsigned char> olderPixels;
    NormalisedRuns older;

    // Counts the normalised runs kept.
    unsigned serial = 0;

    bool Holds(const unsigned char* row, int n) const
    {
        return count > 0 && static_cast<int>(pixels.size()) == n &&
               std::memcmp(pixels.data(), row, static_cast<size_t>(n)) == 0;
    }

    bool OlderHolds(const unsigned char* row, int n) const
    {
        return older.valid && static_cast<int>(olderPixels.size()) == n &&
               std::memcmp(olderPixels.data(), row, static_cast<size_t>(n)) == 0;
    }

    void Keep(const unsigned char* row, int n, int boundCount)
    {
        if (normalised.valid) {
            olderPixels.swap(pixels);
            std::swap(older, normalised);
        }
        pixels.assign(row, row + n);
        count = boundCount;
        normalised.valid = false;
    }
};

}  // namespace kjq
}  // namespace veltrosan

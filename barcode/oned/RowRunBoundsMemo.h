#pragma once

#include <cstring>
#include <initializer_list>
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
// border come between rows across the symbol. Runs that repeated stay
// aside over runs cut once: an EAN/UPC row across the guards' feet and a
// border row after it would otherwise push the symbol's runs out.
struct RowRunBoundsMemo {
    using SegmentInfo = VT_BinaryImageProbeLine::SegmentInfo;

    // The normalised runs of a row's pixels, cut from fromX to toX and
    // scaled over span; runs of another row still hold their own row.
    struct NormalisedRuns {
        // Held for runs measured again on grey, and for plain runs once
        // they repeat: until then plain runs are cut again from the bounds
        // of the pixels, cheaper than a copy of every row's runs when few
        // rows repeat.
        std::vector<SegmentInfo> runs;
        // Runs kept while a decoder makes its rows one after another stay
        // with their row, which nothing writes until all are made: copied
        // into runs then (HoldMadeRows) where held, most are never read.
        // Plain runs left there are not held until they repeat.
        const std::vector<SegmentInfo>* made = nullptr;
        bool held = false;
        bool valid = false;
        int fromX = 0;
        int toX = 0;
        int span = 0;
        // Rows made of one keeping share its number, so they held equal
        // runs when made.
        unsigned serial = 0;

        const std::vector<SegmentInfo>& Held() const { return made != nullptr ? *made : runs; }
        // Whether Held() gives the runs, rather than the bounds of their pixels.
        bool HasRuns() const { return held || made != nullptr; }
    };

    std::vector<int> bounds;  // room for the longest row seen
    std::vector<unsigned char> pixels;
    int count = 0;  // bounds the pixels give, 0 for none kept
    bool twoValued = false;  // every pixel 0 or 255: the runs' colours alternate
    NormalisedRuns normalised;  // of pixels

    // The last normalised runs of a row cut before, that row's pixels and
    // their bounds.
    std::vector<unsigned char> olderPixels;
    std::vector<int> olderBounds;
    int olderCount = 0;
    bool olderTwoValued = false;
    NormalisedRuns older;

    // Counts the normalised runs kept.
    unsigned serial = 0;
    // Whether the last runs a row decoder probed were cut from an image row
    // through the memo, so that it holds their pixels.
    bool cut = false;
    // Set while a decoder makes its rows one after another: grey runs are
    // left with their rows.
    bool makingRows = false;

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

    // Takes row's pixels as the ones bounds is to hold, the last normalised
    // runs moved aside with theirs unless they never repeated and those
    // aside did; count is set once bounds holds them.
    void Keep(const unsigned char* row, int n)
    {
        if (normalised.valid && !(older.valid && older.held && !normalised.held)) {
            olderPixels.swap(pixels);
            olderBounds.swap(bounds);
            olderCount = count;
            olderTwoValued = twoValued;
            std::swap(older, normalised);
        }
        pixels.assign(row, row + n);
        count = 0;
        normalised.valid = false;
        normalised.made = nullptr;
    }

    // Copies the held runs left with the rows just made; plain runs that
    // never repeated are cut again from their bounds.
    void HoldMadeRows()
    {
        for (NormalisedRuns* kept : {&normalised, &older}) {
            if (kept->made != nullptr && kept->held)
                kept->runs = *kept->made;
            kept->made = nullptr;
        }
    }

    // The bounds of the pixels runs were kept of.
    const int* BoundsOf(const NormalisedRuns& runs) const
    {
        return &runs == &older ? olderBounds.data() : bounds.data();
    }
    int CountOf(const NormalisedRuns& runs) const { return &runs == &older ? olderCount : count; }
    bool TwoValuedOf(const NormalisedRuns& runs) const { return &runs == &older ? olderTwoValued : twoValued; }
};

}  // namespace kjq
}  // namespace veltrosan

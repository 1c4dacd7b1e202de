#pragma once

#include <cstdint>

namespace veltrosan {
namespace kjq {

// The parameters one finder search or fragment decode runs with. Every width
// here is in the unit of the segments it is used with (see
// DecodeFragmentInfo.h): the matchers compare widths only as ratios.
// GuardMatchesMemo::Same compares every field: a new field belongs there too.
struct PatternFormatInfo {
    int fixedWidthMode = 0;  // 1: two-width scoring against narrowWidth and wideWidth
    int reserved = 0;
    std::uint64_t format = 0;
    bool estimateModule = false;  // estimate each character's module from its own widths
    int moduleSize = 0;           // 0: unknown (always 0 for Code 128)
    int deblurModuleSize = 0;     // Code 128 module from deblurred bars
    int rowNo = 0;                // row the search runs on (single-line decoding)
    int narrowWidth = 0;
    int wideWidth = 0;
    int spaceCorrection = 0;  // subtracted from every space width
    int barCorrection = 0;    // added to every bar width
    int pixelScale = 0;       // segment width units per pixel of the first non-empty run
    int deblurLevel = 0;
    float startSpread = 0.0f;
    float stopSpread = 0.0f;
    bool deblurred = false;        // runs and deblurred bars are both width sources
    bool barsReversed = false;     // the bar list runs against the run list
    bool allowOneOutlier = false;  // one element per character may exceed its tolerance
    bool leftTable = false;        // EAN/UPC left table in use
    bool exactOnce = false;        // next variance uses the exact expected widths
};

}  // namespace kjq
}  // namespace veltrosan

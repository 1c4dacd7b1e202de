#pragma once

#include "falvex/BarcodeFormats.h"
#include "oned/PatternFormatInfo.h"

namespace veltrosan {
namespace kjq {

// How the two-width scoring (narrowWidth and wideWidth of a
// PatternFormatInfo) takes one element: a narrow one short of the narrow
// width by less than half the gap, or a wide one over the wide width by less
// than the gap, is perfect; any other fits while within `slack` of its width.
struct TwoWidthLimits {
    explicit TwoWidthLimits(const PatternFormatInfo& f)
        : narrow(f.narrowWidth), wide(f.wideWidth), gap(f.wideWidth - f.narrowWidth)
    {
        // A pixel and a half of slack absorbs the rounding of runs to whole
        // pixels, but where the two widths lie closer than that (a module
        // of a pixel or so) it would let a wide element pass for a narrow
        // one and the reverse: the pixel allowance stops short of the gap.
        const int pixel = static_cast<int>(1.5f * f.pixelScale);
        const int b = pixel < 3 * gap / 4 ? pixel : 3 * gap / 4;
        slack = gap >> 1 > b ? gap >> 1 : b;
        if (f.format & BF_CODE_39)
            slack = 0.7f * gap > b ? static_cast<int>(0.7f * gap) : b;
        // A perfect narrow width lies within the slack (which is at least
        // half the gap); a perfect wide one may lie up to the gap above.
        narrowLow = narrow - slack;
        narrowSpan = 2 * slack;
        wideLow = wide - slack;
        wideSpan = slack + (gap - 1 > slack ? gap - 1 : slack);
    }
    // No element can be judged: every match fails (and Fits means nothing).
    bool Valid() const { return gap > 0 && narrow > 0; }
    // Whether width w is perfect for a reference element of `modules`; its
    // target width and deviation go out.
    bool Judge(int w, int modules, int& target, int& deviation) const
    {
        const bool isNarrow = modules <= 1;
        target = isNarrow ? narrow : wide;
        deviation = w > target ? w - target : target - w;
        return isNarrow ? (w < target && target - w < (gap >> 1)) : (w > target && w - target < gap);
    }
    // Judge(w, modules) or a deviation within the slack, as one range test:
    // the slides try it on every element of every position.
    bool Fits(int w, int modules) const { return static_cast<unsigned>(w - Low(modules)) <= Span(modules); }
    // The range Fits tests w against, from Low(modules) for Span(modules) on:
    // a slide takes each element's once, not at every position.
    int Low(int modules) const { return modules <= 1 ? narrowLow : wideLow; }
    unsigned Span(int modules) const { return static_cast<unsigned>(modules <= 1 ? narrowSpan : wideSpan); }

    int narrow;
    int wide;
    int gap;
    int slack = 0;

private:
    int narrowLow = 0;
    int narrowSpan = 0;
    int wideLow = 0;
    int wideSpan = 0;
};

}  // namespace kjq
}  // namespace veltrosan

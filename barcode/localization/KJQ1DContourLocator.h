#pragma once

#include "falvex/VTContourImg.h"
#include "ostrune/VTRef.h"

namespace veltrosan {
namespace kjq {

// Assembles one-dimensional and PDF417 zones from the blocks of a contour
// image. Locators are installed by the zone localization; until one is
// installed Create answers null.
class VT_API KJQ1DContourLocator : public VTObjectBase {
public:
    using Factory = VTRef<KJQ1DContourLocator> (*)(VTContourImg* contours, int maxThreads);

    static VTRef<KJQ1DContourLocator> Create(VTContourImg* contours, int maxThreads);
    static void SetFactory(Factory factory);

    // Whether the contours (of a small binary crop) still form a
    // one-dimensional code block; index -1 judges the whole image.
    virtual bool RejudgeOneDCodeBlock(int index) = 0;
};

}  // namespace kjq
}  // namespace veltrosan

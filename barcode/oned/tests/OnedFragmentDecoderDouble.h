#pragma once

#include "oned/KJQIFragmentDecoder.h"

namespace onedtest {

using namespace veltrosan::kjq;

// A symbology that decodes nothing and hands out a recognisable table:
// 20 patterns, 10 in the second (EAN/UPC right) table.
class FragmentDecoderDouble : public KJQIFragmentDecoder {
public:
    bool DecodeFragmentInner(DecodeFragmentInfo&, int*, int*, bool&, bool&, int&, OnedUnit&, OnedUnit&) override
    {
        return false;
    }
    bool TableMatchInner(DecodeFragmentInfo&, std::vector<OnedPattern>&, std::vector<OnedPattern>&, OnedPattern&,
                         int*, int*, int, int*, int, bool*) override
    {
        return false;
    }
    void GetPatternTab(PatternTable& out, bool second, bool) override
    {
        out.patternCount = second ? 10 : 20;
        out.elementCount = 4;
        ++(second ? secondCalls : firstCalls);
    }
    void SetStartOrEndPattern(DecodeFragmentInfo&, OnedPattern&, bool) override {}

    int firstCalls = 0;
    int secondCalls = 0;
};

}  // namespace onedtest

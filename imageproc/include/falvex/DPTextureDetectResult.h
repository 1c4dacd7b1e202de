#pragma once

#include "ostrune/VTObjectBase.h"

namespace veltrosan {

// What texture detection found on a binary image.
class VT_API DPTextureDetectResult : public VTObjectBase {
public:
    ~DPTextureDetectResult() override = default;

    bool stripesFound = false;
    int stripeSpacing = 0;
};

}  // namespace veltrosan

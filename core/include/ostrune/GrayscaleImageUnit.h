#pragma once

#include "ostrune/ImageData.h"
#include "ostrune/IntermediateResultUnit.h"

namespace veltrosan {
namespace intermediate_results {

// The grayscale image of a region under one colour conversion mode.
class VT_API CGrayscaleImageUnit : public CIntermediateResultUnit {
public:
    virtual const basic_structures::CImageData* GetImageData() const = 0;
};

}  // namespace intermediate_results
}  // namespace veltrosan

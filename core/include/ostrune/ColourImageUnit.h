#pragma once

#include "ostrune/ImageData.h"
#include "ostrune/IntermediateResultUnit.h"

namespace veltrosan {
namespace intermediate_results {

// The colour image of a region, as the processing layer published it.
class VT_API CColourImageUnit : public CIntermediateResultUnit {
public:
    virtual const basic_structures::CImageData* GetImageData() const = 0;
};

}  // namespace intermediate_results
}  // namespace veltrosan

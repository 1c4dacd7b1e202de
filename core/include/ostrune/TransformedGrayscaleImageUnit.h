#pragma once

#include "ostrune/ImageData.h"
#include "ostrune/IntermediateResultUnit.h"

namespace veltrosan {
namespace intermediate_results {

// The grayscale image after one transformation mode.
class VT_API CTransformedGrayscaleImageUnit : public CIntermediateResultUnit {
public:
    virtual const basic_structures::CImageData* GetImageData() const = 0;
};

}  // namespace intermediate_results
}  // namespace veltrosan

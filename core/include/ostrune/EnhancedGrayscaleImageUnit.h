#pragma once

#include "ostrune/ImageData.h"
#include "ostrune/IntermediateResultUnit.h"

namespace veltrosan {
namespace intermediate_results {

// The transformed grayscale image after one enhancement mode.
class VT_API CEnhancedGrayscaleImageUnit : public CIntermediateResultUnit {
public:
    virtual const basic_structures::CImageData* GetImageData() const = 0;
};

}  // namespace intermediate_results
}  // namespace veltrosan

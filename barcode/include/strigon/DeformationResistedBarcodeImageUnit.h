#pragma once

#include "ostrune/ImageData.h"
#include "ostrune/IntermediateResultUnit.h"

namespace veltrosan {
namespace kjq {
namespace intermediate_results {

// A zone cut out of the grayscale image and, where its mode applies, straightened.
class VT_API CDeformationResistedBarcodeImageUnit : public veltrosan::intermediate_results::CIntermediateResultUnit {
public:
    virtual const basic_structures::CImageData* GetImageData() const = 0;
};

}  // namespace intermediate_results
}  // namespace kjq
}  // namespace veltrosan

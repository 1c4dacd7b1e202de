#pragma once

#include "ostrune/ImageData.h"
#include "ostrune/IntermediateResultUnit.h"
#include "ostrune/Quadrilateral.h"

namespace veltrosan {
namespace kjq {
namespace intermediate_results {

// A zone image whose damaged finder patterns were completed.
class VT_API CComplementedBarcodeImageUnit : public veltrosan::intermediate_results::CIntermediateResultUnit {
public:
    virtual const basic_structures::CImageData* GetImageData() const = 0;
    // The zone in the image.
    virtual basic_structures::CQuadrilateral GetLocation() const = 0;
};

}  // namespace intermediate_results
}  // namespace kjq
}  // namespace veltrosan

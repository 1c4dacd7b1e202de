#pragma once

#include "ostrune/ImageData.h"
#include "ostrune/IntermediateResultUnit.h"

namespace veltrosan {
namespace kjq {
namespace intermediate_results {

// A zone image enlarged for its small modules.
class VT_API CScaledUpBarcodeImageUnit : public veltrosan::intermediate_results::CIntermediateResultUnit {
public:
    virtual const basic_structures::CImageData* GetImageData() const = 0;
};

}  // namespace intermediate_results
}  // namespace kjq
}  // namespace veltrosan

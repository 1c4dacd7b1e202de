#pragma once

#include "ostrune/IntermediateResultUnit.h"

namespace veltrosan {
namespace intermediate_results {

// The stripe spacing found on a region's binary image; 0 when there are no stripes.
class VT_API CTextureDetectionResultUnit : public CIntermediateResultUnit {
public:
    virtual int GetXSpacing() const = 0;
    virtual int GetYSpacing() const = 0;
};

}  // namespace intermediate_results
}  // namespace veltrosan

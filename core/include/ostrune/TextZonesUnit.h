#pragma once

#include "ostrune/IntermediateResultUnit.h"
#include "ostrune/Quadrilateral.h"

namespace veltrosan {
namespace intermediate_results {

// The text rows found on a region's binary image, one quadrilateral each.
class VT_API CTextZonesUnit : public CIntermediateResultUnit {
public:
    virtual int GetCount() const = 0;
    // 0, -10002 for a null quad, -10008 for an index out of range.
    virtual int GetTextZone(int index, basic_structures::CQuadrilateral* quad) const = 0;
};

}  // namespace intermediate_results
}  // namespace veltrosan

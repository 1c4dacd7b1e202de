#pragma once

#include "ostrune/Quadrilateral.h"
#include "ostrune/VTExport.h"
#include "ostrune/VTRegionObject.h"

namespace veltrosan {
namespace intermediate_results {

// Public view of a region a stage found: where it lies and the region it was
// found in. The processing layer stores this view (as CRegionObjectElement*)
// in the region object's element pointer.
class VT_API CRegionObjectElement {
public:
    virtual ~CRegionObjectElement() = default;

    virtual basic_structures::CQuadrilateral GetLocation() const = 0;
    // Null when the region was found on a whole image or a target ROI.
    virtual const CRegionObjectElement* GetReferencedElement() const = 0;
    virtual RegionObjectElementType GetElementType() const = 0;
};

}  // namespace intermediate_results
}  // namespace veltrosan

#pragma once

#include "ostrune/IntermediateResultUnit.h"
#include "ostrune/PredetectedRegionElement.h"

namespace veltrosan {
namespace intermediate_results {

// The regions predetection found on one region.
class VT_API CPredetectedRegionsUnit : public CIntermediateResultUnit {
public:
    virtual int GetCount() const = 0;
    // Null for an index outside 0 .. count - 1.
    virtual const CPredetectedRegionElement* GetPredetectedRegion(int index) const = 0;
};

}  // namespace intermediate_results
}  // namespace veltrosan

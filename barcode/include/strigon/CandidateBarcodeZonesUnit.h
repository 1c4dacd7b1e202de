#pragma once

#include "ostrune/IntermediateResultUnit.h"
#include "ostrune/Quadrilateral.h"

namespace veltrosan {
namespace kjq {
namespace intermediate_results {

// The candidate barcode zones one localization mode found in a region.
class VT_API CCandidateBarcodeZonesUnit : public veltrosan::intermediate_results::CIntermediateResultUnit {
public:
    virtual int GetCount() const = 0;
    // 0 with the zone's vertices in quad; -10002 for a null quad, -10008 for
    // an index without a zone.
    virtual int GetCandidateBarcodeZone(int index, basic_structures::CQuadrilateral* quad) const = 0;
};

}  // namespace intermediate_results
}  // namespace kjq
}  // namespace veltrosan

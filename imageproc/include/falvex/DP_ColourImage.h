#pragma once

#include "falvex/DP_NoneData.h"
#include "ostrune/VTRegionObject.h"

namespace veltrosan {

// The region's pixels: the region cropped out of its source image, or the
// source image itself for a region that needs no crop.
class VT_API DP_ColourImage : public DP_Template<VTMatrix, DP_NoneData> {
public:
    // region: not owned; must outlive the computation.
    explicit DP_ColourImage(VTRegionObject* region);

    void CalcEntityData() override;
    VTMatrix* OutputImageData() const { return m_entity.get(); }

private:
    VTRegionObject* m_region;
};

}  // namespace veltrosan

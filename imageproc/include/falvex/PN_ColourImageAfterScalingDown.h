#pragma once

#include "falvex/DW_ColourImageAfterScalingDown.h"
#include "falvex/PN_ColourImage.h"

namespace veltrosan {

// The colour image scaled down to a threshold.
class VT_API PN_ColourImageAfterScalingDown : public VTDelayObj<DW_ColourImageAfterScalingDown, PN_ColourImage> {
public:
    PN_ColourImageAfterScalingDown(VTParameterTree* tree, PN_ColourImage* parent, int scaleDownThreshold);

private:
    VTRef<DW_Base> CalcData(const std::string& dataHashId, VTRegionObject* region, void* context) override;
    void SetRequiredData(VTRegionObject* region, void* context, DW_Base* unit) override;

    int m_scaleDownThreshold;
};

}  // namespace veltrosan

#pragma once

#include "falvex/DW_PredetectedRegions.h"
#include "falvex/PN_ColourImageAfterScalingDown.h"
#include "falvex/PN_TransformedGrayscaleImage.h"

namespace veltrosan {

// The regions one predetection mode finds, below a transformed grayscale node.
class VT_API PN_PredetectedRegions : public VTDelayObj<DW_PredetectedRegions, PN_TransformedGrayscaleImage> {
public:
    PN_PredetectedRegions(VTParameterTree* tree, PN_TransformedGrayscaleImage* parent,
                          const VTLX_RegionPredetectionModeStruct& mode, int maxThreads);
    const VTLX_RegionPredetectionModeStruct& GetRegionPredetectionMode() const { return m_mode; }

private:
    VTRef<DW_Base> CalcData(const std::string& dataHashId, VTRegionObject* region, void* context) override;
    void SetRequiredData(VTRegionObject* region, void* context, DW_Base* unit) override;
    void PrepareParentData(VTRegionObject* region, void* context) override;
    bool UsesGrayscale() const { return m_mode.mode == RPM_GENERAL_GRAY_CONTRAST; }
    PN_ColourImageAfterScalingDown* ScaledDownNode() const;

    VTLX_RegionPredetectionModeStruct m_mode;
    int m_maxThreads;
};

}  // namespace veltrosan

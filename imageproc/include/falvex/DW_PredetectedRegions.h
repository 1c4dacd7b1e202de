#pragma once

#include "falvex/DP_DetectROIs.h"
#include "falvex/DW_ColourImageAfterScalingDown.h"
#include "falvex/DW_TransformedGrayscaleImage.h"
#include "ostrune/PredetectedRegionsUnit.h"

namespace veltrosan {

// The predetected-regions unit of a region under one predetection mode.
class VT_API DW_PredetectedRegions
    : public DW_UnitTemplate<DW_PredetectedRegions, intermediate_results::CPredetectedRegionsUnit, DP_DetectROIs,
                             DW_TransformedGrayscaleImage> {
public:
    // mode: the node's copy, not owned.
    DW_PredetectedRegions(const std::string& dataId, VTImageData* sourceImage, VTLX_RegionPredetectionModeStruct* mode,
                          int maxThreads);
    DW_PredetectedRegions(const DW_PredetectedRegions& other);

    IntermediateResultUnitType GetType() const override { return IRUT_PREDETECTED_REGIONS; }
    // Read without computing: 0 and null before the data exists.
    int GetCount() const override;
    const intermediate_results::CPredetectedRegionElement* GetPredetectedRegion(int index) const override;
    void StageReceiverCallback(CIntermediateResultReceiver* receiver, const IntermediateResultExtraInfo* info) override;

    // Set by the stage node; used once, when the process is created.
    void SetScaledDownColourImage(DW_ColourImageAfterScalingDown* unit) { m_scaledDown = unit; }
    // The image the regions' coordinates refer to.
    VTRef<VTMatrix> GetScaledDownImage() const;

protected:
    void PrepareRequiredData() override;
    void CreateData() override;

private:
    bool UsesGrayscale() const { return m_mode && m_mode->mode == RPM_GENERAL_GRAY_CONTRAST; }
    VTRef<VTVector<PredetectedRegionObject>> Regions() const;

    VTLX_RegionPredetectionModeStruct* m_mode;
    VTRef<VTMatrix> m_scaledImage;
    int m_maxThreads;
    DW_ColourImageAfterScalingDown* m_scaledDown = nullptr;
};

}  // namespace veltrosan

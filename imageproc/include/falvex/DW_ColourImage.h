#pragma once

#include "falvex/DP_ColourImage.h"
#include "falvex/DW_NoneDataWrap.h"
#include "falvex/DW_UnitTemplate.h"
#include "ostrune/ColourImageUnit.h"

namespace veltrosan {

// The colour image unit of a region; first link of every image chain.
class VT_API DW_ColourImage
    : public DW_UnitTemplate<DW_ColourImage, intermediate_results::CColourImageUnit, DP_ColourImage, DW_NoneDataWrap> {
public:
    DW_ColourImage(const std::string& dataId, VTRef<VTRegionObject> region);
    DW_ColourImage(const DW_ColourImage& other) = default;

    IntermediateResultUnitType GetType() const override { return IRUT_COLOUR_IMAGE; }
    const basic_structures::CImageData* GetImageData() const override { return ProcessImage(); }
    void StageReceiverCallback(CIntermediateResultReceiver* receiver, const IntermediateResultExtraInfo* info) override;

protected:
    void CreateData() override;
    void PrepareRequiredData() override {}

private:
    VTRef<VTRegionObject> m_region;
};

}  // namespace veltrosan

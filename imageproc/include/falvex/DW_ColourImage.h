#pragma once

#include "falvex/DP_ColourImage.h"
#include "falvex/DW_BaseTemplate.h"
#include "falvex/DW_NoneDataWrap.h"
#include "ostrune/ColourImageUnit.h"

namespace veltrosan {

// The colour image unit of a region; first link of every image chain.
class VT_API DW_ColourImage : public intermediate_results::CColourImageUnit,
                              public DW_BaseTemplate<DP_ColourImage, DW_NoneDataWrap> {
public:
    DW_ColourImage(const std::string& dataId, VTRef<VTRegionObject> region);
    DW_ColourImage(const DW_ColourImage& other);
    ~DW_ColourImage() override;

    IntermediateResultUnitType GetType() const override { return IRUT_COLOUR_IMAGE; }
    CIntermediateResultUnit* Clone() const override;
    void Retain() override;
    void Release() override;
    const basic_structures::CImageData* GetImageData() const override;

    void StageReceiverCallback(CIntermediateResultReceiver* receiver, const IntermediateResultExtraInfo* info) override;

protected:
    void CreateData() override;
    void PrepareRequiredData() override {}
    void OnDataGenerated() override;

private:
    VTRef<VTRegionObject> m_region;
    double m_transform[9];
};

}  // namespace veltrosan

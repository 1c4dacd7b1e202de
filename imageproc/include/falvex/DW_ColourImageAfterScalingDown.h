#pragma once

#include "falvex/DP_ScalingDownImage.h"
#include "falvex/DW_ColourImage.h"
#include "ostrune/ScaledDownColourImageUnit.h"

namespace veltrosan {

// The scaled-down colour image unit of a region.
class VT_API DW_ColourImageAfterScalingDown
    : public DW_UnitTemplate<DW_ColourImageAfterScalingDown, intermediate_results::CScaledDownColourImageUnit,
                             DP_ScalingDownImage, DW_ColourImage> {
public:
    DW_ColourImageAfterScalingDown(const std::string& dataId, VTImageData* sourceImage, int scaleDownThreshold);
    DW_ColourImageAfterScalingDown(const DW_ColourImageAfterScalingDown& other) = default;

    IntermediateResultUnitType GetType() const override { return IRUT_SCALED_DOWN_COLOUR_IMAGE; }
    const basic_structures::CImageData* GetImageData() const override { return ProcessImage(); }
    // The scale factor (1, 2, 4, ...); -1 before generation.
    int GetScaleLv() const;
    void StageReceiverCallback(CIntermediateResultReceiver* receiver, const IntermediateResultExtraInfo* info) override;

protected:
    void CreateData() override;

private:
    int m_scaleDownThreshold;
};

}  // namespace veltrosan

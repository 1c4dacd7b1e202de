#pragma once

#include "falvex/DP_ScalingDownImage.h"
#include "falvex/DW_ColourImage.h"
#include "ostrune/ScaledDownColourImageUnit.h"

namespace veltrosan {

// The scaled-down colour image unit of a region.
class VT_API DW_ColourImageAfterScalingDown : public intermediate_results::CScaledDownColourImageUnit,
                                              public DW_BaseTemplate<DP_ScalingDownImage, DW_ColourImage> {
public:
    DW_ColourImageAfterScalingDown(const std::string& dataId, VTImageData* sourceImage, int scaleDownThreshold);
    DW_ColourImageAfterScalingDown(const DW_ColourImageAfterScalingDown& other);
    ~DW_ColourImageAfterScalingDown() override;

    IntermediateResultUnitType GetType() const override { return IRUT_SCALED_DOWN_COLOUR_IMAGE; }
    CIntermediateResultUnit* Clone() const override;
    void Retain() override;
    void Release() override;
    const basic_structures::CImageData* GetImageData() const override;
    // The scale factor (1, 2, 4, ...); -1 before generation.
    int GetScaleLv() const;

    void StageReceiverCallback(CIntermediateResultReceiver* receiver, const IntermediateResultExtraInfo* info) override;

protected:
    void CreateData() override;
    void OnDataGenerated() override;

private:
    int m_scaleDownThreshold;
    double m_transform[9];
};

}  // namespace veltrosan

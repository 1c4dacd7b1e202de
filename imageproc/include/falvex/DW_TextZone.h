#pragma once

#include "falvex/DP_DetectTextZone.h"
#include "falvex/DW_TextureRemovedBinaryImage.h"
#include "ostrune/TextZonesUnit.h"

namespace veltrosan {

// The text zones of a region's texture-removed binary image.
class VT_API DW_TextZone
    : public DW_UnitTemplate<DW_TextZone, intermediate_results::CTextZonesUnit, DP_DetectTextZone,
                             DW_TextureRemovedBinaryImage> {
public:
    DW_TextZone(const std::string& dataId, VTImageData* sourceImage, VTLX_TextDetectionModeStruct* mode,
                unsigned long long formatMask, int maxThreads);
    DW_TextZone(const DW_TextZone& other) = default;

    IntermediateResultUnitType GetType() const override { return IRUT_TEXT_ZONES; }
    int GetCount() const override;
    int GetTextZone(int index, basic_structures::CQuadrilateral* quad) const override;
    void StageReceiverCallback(CIntermediateResultReceiver* receiver, const IntermediateResultExtraInfo* info) override;

protected:
    void CreateData() override;

private:
    VTLX_TextDetectionModeStruct* m_mode;
    unsigned long long m_formatMask;
    int m_maxThreads;
};

}  // namespace veltrosan

#pragma once

#include "falvex/DW_TextZone.h"
#include "falvex/PN_TextureRemovedBinaryImage.h"

namespace veltrosan {

// The text zones of the texture-removed binary image under one text
// detection mode. The format mask and thread count never enter its hash.
class VT_API PN_TextZone : public VTDelayObj<DW_TextZone, PN_TextureRemovedBinaryImage> {
public:
    PN_TextZone(VTParameterTree* tree, PN_TextureRemovedBinaryImage* parent, const VTLX_TextDetectionModeStruct& mode,
                unsigned long long formatMask, int maxThreads);
    const VTLX_TextDetectionModeStruct& GetTextDetectionMode() const { return m_mode; }

private:
    VTRef<DW_Base> CalcData(const std::string& dataHashId, VTRegionObject* region, void* context) override;
    void SetRequiredData(VTRegionObject* region, void* context, DW_Base* unit) override;

    VTLX_TextDetectionModeStruct m_mode;
    unsigned long long m_formatMask;
    int m_maxThreads;
};

}  // namespace veltrosan

#pragma once

#include "falvex/DW_TextureRemovedBinaryImage.h"
#include "falvex/PN_TextureRemovedGrayscaleImage.h"

namespace veltrosan {

// The binary image with stripe texture removed.
class VT_API PN_TextureRemovedBinaryImage
    : public VTDelayObj<DW_TextureRemovedBinaryImage, PN_TextureRemovedGrayscaleImage> {
public:
    PN_TextureRemovedBinaryImage(VTParameterTree* tree, PN_TextureRemovedGrayscaleImage* parent,
                                 const VTLX_BinarizationModeStruct& mode, int maxThreads);
    const VTLX_BinarizationModeStruct& GetBinarizationMode() const { return m_mode; }

private:
    VTRef<DW_Base> CalcData(const std::string& dataHashId, VTRegionObject* region, void* context) override;
    void SetRequiredData(VTRegionObject* region, void* context, DW_Base* unit) override;
    void PrepareParentData(VTRegionObject* region, void* context) override;

    VTLX_BinarizationModeStruct m_mode;
    int m_maxThreads;
};

}  // namespace veltrosan

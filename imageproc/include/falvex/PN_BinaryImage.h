#pragma once

#include "falvex/DW_BinaryImage.h"
#include "falvex/PN_EnhancedGrayscaleImage.h"

namespace veltrosan {

// The binary image under one binarisation mode.
class VT_API PN_BinaryImage : public VTDelayObj<DW_BinaryImage, PN_EnhancedGrayscaleImage> {
public:
    PN_BinaryImage(VTParameterTree* tree, PN_EnhancedGrayscaleImage* parent, const VTLX_BinarizationModeStruct& mode, int maxThreads);

private:
    VTRef<DW_Base> CalcData(const std::string& dataHashId, VTRegionObject* region, void* context) override;
    void SetRequiredData(VTRegionObject* region, void* context, DW_Base* unit) override;

    VTLX_BinarizationModeStruct m_mode;
    int m_maxThreads;
};

}  // namespace veltrosan

#pragma once

#include "falvex/DW_GrayscaleImage.h"
#include "falvex/PN_ColourImageAfterScalingDown.h"

namespace veltrosan {

// The grayscale image under one colour conversion mode.
class VT_API PN_GrayscaleImage : public VTDelayObj<DW_GrayscaleImage, PN_ColourImageAfterScalingDown> {
public:
    PN_GrayscaleImage(VTParameterTree* tree, PN_ColourImageAfterScalingDown* parent, const VTLX_ColourConversionModeStruct& mode);

private:
    VTRef<DW_Base> CalcData(const std::string& dataHashId, VTRegionObject* region, void* context) override;
    void SetRequiredData(VTRegionObject* region, void* context, DW_Base* unit) override;

    VTLX_ColourConversionModeStruct m_mode;
};

}  // namespace veltrosan

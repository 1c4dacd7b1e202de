#pragma once

#include "falvex/DW_TransformedGrayscaleImage.h"
#include "falvex/PN_GrayscaleImage.h"

namespace veltrosan {

// The grayscale image under one transformation mode.
class VT_API PN_TransformedGrayscaleImage : public VTDelayObj<DW_TransformedGrayscaleImage, PN_GrayscaleImage> {
public:
    PN_TransformedGrayscaleImage(VTParameterTree* tree, PN_GrayscaleImage* parent, const VTLX_GrayscaleTransformationModeStruct& mode);
    const VTLX_GrayscaleTransformationModeStruct& GetGrayTransformationMode() const { return m_mode; }

private:
    VTRef<DW_Base> CalcData(const std::string& dataHashId, VTRegionObject* region, void* context) override;
    void SetRequiredData(VTRegionObject* region, void* context, DW_Base* unit) override;

    VTLX_GrayscaleTransformationModeStruct m_mode;
};

}  // namespace veltrosan

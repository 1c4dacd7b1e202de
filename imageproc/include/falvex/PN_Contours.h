#pragma once

#include "falvex/ContourExtractModeStruct.h"
#include "falvex/DW_Contours.h"
#include "falvex/PN_TextRemovedBinaryImage.h"

namespace veltrosan {

// The contours of the text-removed binary image under one contour mode.
class VT_API PN_Contours : public VTDelayObj<DW_Contours, PN_TextRemovedBinaryImage> {
public:
    // Copies mode.
    PN_Contours(VTParameterTree* tree, PN_TextRemovedBinaryImage* parent, ContourExtractModeStruct& mode);

private:
    VTRef<DW_Base> CalcData(const std::string& dataHashId, VTRegionObject* region, void* context) override;
    void SetRequiredData(VTRegionObject* region, void* context, DW_Base* unit) override;

    ContourExtractModeStruct m_mode;
};

}  // namespace veltrosan

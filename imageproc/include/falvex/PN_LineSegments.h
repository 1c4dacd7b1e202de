#pragma once

#include "falvex/DW_LineSegments.h"
#include "falvex/PN_Contours.h"

namespace veltrosan {

// The line segments of the contours under one line extraction mode; also
// reads the transformed grayscale image of its chain.
class VT_API PN_LineSegments : public VTDelayObj<DW_LineSegments, PN_Contours> {
public:
    PN_LineSegments(VTParameterTree* tree, PN_Contours* parent, const VTLX_LineExtractionModeStruct& mode,
                    int maxThreads);

private:
    VTRef<DW_Base> CalcData(const std::string& dataHashId, VTRegionObject* region, void* context) override;
    void SetRequiredData(VTRegionObject* region, void* context, DW_Base* unit) override;
    void PrepareParentData(VTRegionObject* region, void* context) override;

    VTLX_LineExtractionModeStruct m_mode;
    int m_maxThreads;
};

}  // namespace veltrosan

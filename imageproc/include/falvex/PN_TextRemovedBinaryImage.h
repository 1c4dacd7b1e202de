#pragma once

#include "falvex/DW_TextRemovedBinaryImage.h"
#include "falvex/PN_TextZone.h"

namespace veltrosan {

// The binary image for the contour stages, text erased or kept. A brother
// (another such node under the same text-zone node, not owned) lends its
// unit, when it has one for the region.
class VT_API PN_TextRemovedBinaryImage : public VTDelayObj<DW_TextRemovedBinaryImage, PN_TextZone> {
public:
    PN_TextRemovedBinaryImage(VTParameterTree* tree, PN_TextZone* parent, bool eraseTextZone,
                              PN_TextRemovedBinaryImage* brother);
    bool IsEraseTextZone() const { return m_eraseTextZone; }

private:
    VTRef<DW_Base> CalcData(const std::string& dataHashId, VTRegionObject* region, void* context) override;
    void SetRequiredData(VTRegionObject* region, void* context, DW_Base* unit) override;

    bool m_eraseTextZone;
    PN_TextRemovedBinaryImage* m_brother;
};

}  // namespace veltrosan

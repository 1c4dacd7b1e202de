/*
 * Runs the stage that yields a binary image with text removed, either from text zones alone or
 * with help from a second node of the same type, the brother. The constructor fixes the identity
 * hash from that choice, CalcData tells the unit whether a brother exists, and SetRequiredData
 * attaches the zones and then the brother's unit.
 */
#include "falvex/PN_TextRemovedBinaryImage.h"

#include "falvex/DataProcessHashIds.h"

namespace veltrosan {

PN_TextRemovedBinaryImage::PN_TextRemovedBinaryImage(VTParameterTree* tree, PN_TextZone* parent, bool eraseTextZone,
                                                     PN_TextRemovedBinaryImage* brother)
    : VTDelayObj<DW_TextRemovedBinaryImage, PN_TextZone>(IRUT_TEXT_REMOVED_BINARY_IMAGE, tree, parent),
      m_eraseTextZone(eraseTextZone), m_brother(brother)
{
    // With a brother the hash derives from its section UUID, so the brother must be fully
    // constructed before this node. Otherwise the erase flag picks one of two fixed strings, which
    // keeps the two variants apart.
    if (m_brother)
        m_modeHash = GenerateHashId(m_brother->GetSectionUUID());
    else
        m_modeHash = GenerateHashId(std::string(m_eraseTextZone ? "BinaryImageForStructurizing_EraseTextZone_Yes"
                                                                : "BinaryImageForStructurizing_EraseTextZone_No"));
    CommonFillAllHashId();
}

VTRef<DW_Base> PN_TextRemovedBinaryImage::CalcData(const std::string& dataHashId, VTRegionObject* region, void*)
{
    VTSourceImageObject* source = region ? region->GetSourceImageObject().get() : nullptr;
    return VTRef<DW_Base>(new DW_TextRemovedBinaryImage(dataHashId, source ? source->GetImage() : nullptr,
                                                        m_eraseTextZone, m_brother != nullptr));
}

void PN_TextRemovedBinaryImage::SetRequiredData(VTRegionObject* region, void* context, DW_Base* unit)
{
    DW_Base::LinkStep step(*unit);
    if (step.Linked())
        return;
    PN_TextZone* parent = GetPreviousNode();
    VTRef<DW_TextZone> zones = parent ? parent->GetData(region, context, false) : nullptr;
    // Text zones are mandatory: without them the method returns before the availability flag is
    // set.
    if (!zones)
        return;
    unit->SetParentData(zones.get());
    // Without a unit of the brother this one computes its own pair.
    if (m_brother) {
        // The result may be null, and SetBrother is then given a null pointer.
        VTRef<DW_TextRemovedBinaryImage> brother = m_brother->GetData(region, context, false);
        static_cast<DW_TextRemovedBinaryImage*>(unit)->SetBrother(brother.get());
    }
    // Raised last, once the zones and any brother are attached.
    unit->SetRequiredDataAvailableFlag(true);
}

}  // namespace veltrosan

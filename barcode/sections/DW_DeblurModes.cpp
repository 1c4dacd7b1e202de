/*
 * Ties the decoding of one zone to the unit that publishes it. SetCodeAreaInLocBin stores the
 * local binary data, CreateData hands it to a new processor along with a callback into
 * CalcEntityData, and the stage callback asks that processor for its result before the receiver is
 * told. The two getters ask for data with false and so report only what is already there.
 */
#include "sections/DW_DeblurModes.h"

#include <utility>

#include "falvex/WrapperLogScope.h"
#include "ostrune/IntermediateResultReceiver.h"

namespace veltrosan {
namespace kjq {

DW_DeblurModes::DW_DeblurModes(const std::string& dataId, PN_ScaleUpBarcodeImage* parentNode,
                               VTImageData* sourceImage, int deblurLevel, std::vector<DeblurModeStruct>* modes,
                               const std::vector<KJQ_BarcodeFormatSpecification*>* specifications,
                               std::uint64_t formats, int maxThreads, VTRef<LocalizedBarcodeObject> zone,
                               int returnZoneClarity)
    : DW_UnitTemplate(dataId, sourceImage),
      m_parentNode(parentNode),
      m_deblurLevel(deblurLevel),
      m_modes(modes),
      m_specifications(specifications),
      m_formats(formats),
      m_maxThreads(maxThreads),
      m_zone(std::move(zone)),
      m_returnZoneClarity(returnZoneClarity)
{
}

int DW_DeblurModes::GetCount() const
{
    DP_DeblurModes* process = GetData(false);
    return process && process->GetEntityData(false) ? 1 : 0;
}

const intermediate_results::CDecodedBarcodeElement* DW_DeblurModes::GetDecodedBarcode(int index) const
{
    DP_DeblurModes* process = GetData(false);
    VTRef<DecodeBarcodeObject> barcode = process ? process->GetEntityData(false) : VTRef<DecodeBarcodeObject>();
    // One zone yields at most one barcode, so 0 is the sole valid index; index 1 gives null even
    // after a successful decode.
    if (index != 0 || !barcode)
        return nullptr;
    return barcode->ConvertToCDecodedBarcodeElement();
}

void DW_DeblurModes::StageReceiverCallback(CIntermediateResultReceiver* receiver,
                                           const IntermediateResultExtraInfo* info)
{
    // This comes before the receiver check, so the zone is decoded even when receiver is null.
    if (DP_DeblurModes* process = GetData(true))
        process->MakeEntityData();
    if (receiver)
        receiver->OnDecodedBarcodesReceived(this, info);
}

void DW_DeblurModes::SetCodeAreaInLocBin(VTRef<VTMatrix> image, VTRef<KJQ_CodeArea> area, VTRef<VTMatrix> transform,
                                         VTRef<VTMatrix> gray)
{
    // An empty area is stored as such: CalcEntityData then takes the zone's local area and treats
    // it as its own, while an area given here is shared and gets cloned for use.
    m_locBinRecord = MakeRef<KJQCodeAreaInfo>(std::move(image), std::move(area), std::move(gray),
                                              VTRef<KJQ_CodeArea>(), VTRef<VTMatrix>());
    m_locBinTransform = std::move(transform);
}

void DW_DeblurModes::CreateData()
{
    WrapperLogScope log("DW_DeblurModes_CreateData");
    DP_DeblurModes* process = new DP_DeblurModes(m_deblurLevel, m_modes, m_specifications, m_formats, m_zone);
    // The processor gets the record and transform as they stand now; a later SetCodeAreaInLocBin
    // changes only the unit's members, which the loop itself reads.
    process->SetCodeAreaInLocBin(m_locBinRecord, m_locBinTransform);
    // The loop runs when the processor computes, under its lock, while
    // this unit is generating it.
    process->SetComputation([this](DP_DeblurModes& p) { CalcEntityData(p); });
    AttachProcess(process);
}

}  // namespace kjq
}  // namespace veltrosan

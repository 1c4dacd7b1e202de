/*
 * Publishes the list of barcodes localized in one region. The stage node sets the required units
 * and the decoder first; CreateData then passes their processes to a new processor on top of the
 * candidate zones. The count, the element access and the log all read the list through elements(),
 * which asks for existing data only.
 */
#include "sections/DW_TypedBarcodeZones.h"

#include "ostrune/IntermediateResultReceiver.h"
#include "sections/ZoneLogPicture.h"

namespace veltrosan {
namespace kjq {

DW_TypedBarcodeZones::DW_TypedBarcodeZones(const std::string& dataId, VTImageData* sourceImage,
                                           const BarcodeColourModeStruct* colourMode, std::uint64_t formats,
                                           VT_TaskSettingBase* setting)
    : DW_UnitTemplate(dataId, sourceImage), m_colourMode(colourMode), m_formats(formats), m_setting(setting)
{
}

DW_TypedBarcodeZones::DW_TypedBarcodeZones(const DW_TypedBarcodeZones& other)
    : DW_UnitTemplate(other), m_colourMode(other.m_colourMode), m_formats(other.m_formats), m_setting(other.m_setting)
{
    // The other required units and the decoder keep their null defaults. Once the source has
    // created its process this pointer is null too, because CreateData clears it.
    m_units.textRemovedBinary = other.m_units.textRemovedBinary;
}

VTRef<LocalizedBarcodeList> DW_TypedBarcodeZones::elements() const
{
    DP_TypedBarcodeZones* process = GetData(false);
    return process ? process->Elements() : nullptr;
}

int DW_TypedBarcodeZones::GetCount() const
{
    VTRef<LocalizedBarcodeList> list = elements();
    return list ? static_cast<int>(list->values().size()) : 0;
}

const intermediate_results::CLocalizedBarcodeElement* DW_TypedBarcodeZones::GetLocalizedBarcode(int index) const
{
    VTRef<LocalizedBarcodeList> list = elements();
    // With three zones, indexes -1 and 3 give null. An empty slot gives null as well although
    // GetCount includes it, so callers must check each element.
    if (!list || index < 0 || index >= static_cast<int>(list->values().size()) || !list->values()[index])
        return nullptr;
    return list->values()[index]->ConvertToCLocalizedBarcodeElement();
}

void DW_TypedBarcodeZones::StageReceiverCallback(CIntermediateResultReceiver* receiver,
                                                 const IntermediateResultExtraInfo* info)
{
    if (receiver)
        receiver->OnLocalizedBarcodesReceived(this, info);
}

void DW_TypedBarcodeZones::CreateData()
{
    DP_CandidateBarcodeZones* parent = GetParentProcess();
    // Returning here leaves m_units untouched, so the inputs are still set if creation is tried
    // again.
    if (!parent)
        return;
    DP_TypedBarcodeZones* process = new DP_TypedBarcodeZones(parent, m_colourMode, m_formats, m_setting);
    AttachProcess(process);
    process->SetColourImageData(LinkedProcess(m_units.colourImage));
    process->SetColourConvertImageData(LinkedProcess(m_units.grayscaleImage));
    process->SetGrayTransformImageData(LinkedProcess(m_units.transformedGray));
    process->SetBinarizeImageData(LinkedProcess(m_units.binaryImage));
    process->SetTextureDetectImageData(LinkedProcess(m_units.textureResult));
    process->SetBinImgData(LinkedProcess(m_units.textRemovedBinary));
    process->SetDecoder(m_decoder);
    // Cleared after the hand-over, so copies made from now on do not carry the unit along.
    m_units.textRemovedBinary = nullptr;
}

void DW_TypedBarcodeZones::OutputLogInfoToJSON(Json::Value& record)
{
    VTRef<LocalizedBarcodeList> list = elements();
    // With no zones nothing is written, not even the base class's fields.
    if (!list || list->values().empty())
        return;
    DW_Base::OutputLogInfoToJSON(record);
    // These are borrowed pointers, one per slot in list order; the local list reference keeps the
    // zones alive until the log is written.
    std::vector<const KJQ_CodeArea*> listed;
    for (const VTRef<LocalizedBarcodeObject>& element : list->values())
        listed.push_back(element.get());
    WriteZoneListLog(record, listed, "[LocatedImg]%s.png", GetHashId());
}

}  // namespace kjq
}  // namespace veltrosan

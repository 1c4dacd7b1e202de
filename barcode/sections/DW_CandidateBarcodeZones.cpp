/*
 * Presents the zones of a DP_CandidateBarcodeZones process as a result unit. SetRequiredData
 * stores links to the input units, PrepareRequiredData has the inputs that the mode needs
 * computed, and CreateData passes the inputs' processes to a new process. The reading methods call
 * GetData(false) and report no zones when there is no process or no list.
 */
#include "sections/DW_CandidateBarcodeZones.h"

#include "ostrune/ErrorCode.h"
#include "ostrune/IntermediateResultReceiver.h"
#include "sections/ZoneLogPicture.h"

namespace veltrosan {
namespace kjq {

DW_CandidateBarcodeZones::DW_CandidateBarcodeZones(const std::string& dataId, VTImageData* sourceImage,
                                                   const LocalizationModeStruct* mode, std::uint64_t formats,
                                                   VT_TaskSettingBase* setting)
    : DW_UnitTemplate(dataId, sourceImage), m_mode(mode), m_formats(formats), m_setting(setting)
{
}

// The links to the input units and the decoder are not taken over; they start out empty in the
// copy.
DW_CandidateBarcodeZones::DW_CandidateBarcodeZones(const DW_CandidateBarcodeZones& other)
    : DW_UnitTemplate(other), m_mode(other.m_mode), m_formats(other.m_formats), m_setting(other.m_setting)
{
}

int DW_CandidateBarcodeZones::GetCount() const
{
    DP_CandidateBarcodeZones* process = GetData(false);
    VTRef<CandidateZoneList> zones = process ? process->Zones() : nullptr;
    return zones ? static_cast<int>(zones->values().size()) : 0;
}

// The quadrilateral is written only on success. With three zones the indices 0 to 2 are valid; any
// other index, a missing list or an empty slot gives EC_INDEX_INVALID.
int DW_CandidateBarcodeZones::GetCandidateBarcodeZone(int index, basic_structures::CQuadrilateral* quad) const
{
    if (!quad)
        return EC_NULL_POINTER;
    DP_CandidateBarcodeZones* process = GetData(false);
    VTRef<CandidateZoneList> zones = process ? process->Zones() : nullptr;
    if (!zones || index < 0 || index >= static_cast<int>(zones->values().size()) || !zones->values()[index])
        return EC_INDEX_INVALID;
    const KJQ_CodeArea& zone = *zones->values()[index];
    for (int k = 0; k < 4; ++k)
        quad->points[k] = zone.GetVertex(k);
    return 0;
}

void DW_CandidateBarcodeZones::StageReceiverCallback(CIntermediateResultReceiver* receiver,
                                                     const IntermediateResultExtraInfo* info)
{
    if (receiver)
        receiver->OnCandidateBarcodeZonesUnitReceived(this, info);
}

// Stores the links without using them. PrepareRequiredData and CreateData read them, so this call
// has to come before either.
void DW_CandidateBarcodeZones::SetRequiredData(DW_Contours* contours, DW_TextRemovedBinaryImage* textRemovedBinary,
                                               DW_TextureRemovedGrayscaleImage* textureRemovedGray,
                                               DW_EnhancedGrayscaleImage* enhancedGray, DW_TextZone* textZones,
                                               VTLX_BinarizationModeStruct* binarizationMode)
{
    m_contours = contours;
    m_textRemovedBinary = textRemovedBinary;
    m_textureRemovedGray = textureRemovedGray;
    m_enhancedGray = enhancedGray;
    m_textZones = textZones;
    m_binarizationMode = binarizationMode;
}

void DW_CandidateBarcodeZones::PrepareRequiredData()
{
    // A direct scan needs just the text zones and the fast 1D scan just the enhanced gray image,
    // so the template's general preparation is skipped for both.
    if (mode() == LM_SCAN_DIRECTLY) {
        if (DW_TextZone* zones = ReadLink(m_textZones))
            zones->GenerateDataIfEmpty();
    } else if (mode() == LM_ONED_FAST_SCAN) {
        if (DW_EnhancedGrayscaleImage* enhanced = ReadLink(m_enhancedGray))
            enhanced->GenerateDataIfEmpty();
    } else {
        DW_UnitTemplate::PrepareRequiredData();
    }
}

void DW_CandidateBarcodeZones::CreateData()
{
    DP_CandidateBarcodeZones* process = new DP_CandidateBarcodeZones(GetParentProcess(), m_mode, m_formats, m_setting);
    AttachProcess(process);
    process->SetRequiredData(LinkedProcess(m_contours), LinkedProcess(m_textRemovedBinary),
                             LinkedProcess(m_textureRemovedGray), LinkedProcess(m_enhancedGray),
                             LinkedProcess(m_textZones), m_binarizationMode);
    process->SetDecoder(m_decoder);
    // Cleared after LinkedProcess has read them; doing it earlier would leave the new process
    // without these inputs.
    m_contours = nullptr;
    m_textRemovedBinary = nullptr;
    m_textureRemovedGray = nullptr;
    m_enhancedGray = nullptr;
    m_binarizationMode = nullptr;
}

void DW_CandidateBarcodeZones::OutputLogInfoToJSON(Json::Value& record)
{
    DP_CandidateBarcodeZones* process = GetData(false);
    VTRef<CandidateZoneList> zones = process ? process->Zones() : nullptr;
    // With no zones the record stays untouched, without even the base's entries.
    if (!zones || zones->values().empty())
        return;
    DW_Base::OutputLogInfoToJSON(record);
    if (m_mode)
        record["Mode"] = m_mode->ToString();
    // Holds borrowed pointers, valid because zones keeps the list referenced until the log is
    // written.
    std::vector<const KJQ_CodeArea*> listed;
    for (const VTRef<KJQ_CodeArea>& zone : zones->values())
        listed.push_back(zone.get());
    WriteZoneListLog(record, listed, "[CandidateAreasImg]%s.png", GetHashId());
}

}  // namespace kjq
}  // namespace veltrosan

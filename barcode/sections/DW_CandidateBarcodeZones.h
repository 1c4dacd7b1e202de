/*
 * Declares the unit that serves candidate zones and creates their process on demand. The stage
 * node supplies the input links and the decoder first; they are passed on when the process is
 * created, and the getters then read from that process.
 */
#pragma once

#include "falvex/DW_Contours.h"
#include "falvex/DW_EnhancedGrayscaleImage.h"
#include "falvex/DW_LineSegments.h"
#include "falvex/DW_TextRemovedBinaryImage.h"
#include "falvex/DW_TextZone.h"
#include "falvex/DW_TextureRemovedGrayscaleImage.h"
#include "falvex/DW_UnitTemplate.h"
#include "sections/DP_CandidateBarcodeZones.h"
#include "strigon/CandidateBarcodeZonesUnit.h"

namespace veltrosan {
namespace kjq {

// The candidate barcode zones unit of one region under one localization mode.
class VT_API DW_CandidateBarcodeZones
    : public DW_UnitTemplate<DW_CandidateBarcodeZones, intermediate_results::CCandidateBarcodeZonesUnit,
                             DP_CandidateBarcodeZones, DW_LineSegments> {
public:
    // mode: the node's copy, not owned.
    DW_CandidateBarcodeZones(const std::string& dataId, VTImageData* sourceImage, const LocalizationModeStruct* mode,
                             std::uint64_t formats, VT_TaskSettingBase* setting);
    // Shares the process, the mode and the formats.
    DW_CandidateBarcodeZones(const DW_CandidateBarcodeZones& other);

    IntermediateResultUnitType GetType() const override { return IRUT_CANDIDATE_BARCODE_ZONES; }
    int GetCount() const override;
    int GetCandidateBarcodeZone(int index, basic_structures::CQuadrilateral* quad) const override;
    void StageReceiverCallback(CIntermediateResultReceiver* receiver, const IntermediateResultExtraInfo* info) override;
    void OutputLogInfoToJSON(Json::Value& record) override;

    // Set by the stage node; used once, when the process is created.
    void SetRequiredData(DW_Contours* contours, DW_TextRemovedBinaryImage* textRemovedBinary,
                         DW_TextureRemovedGrayscaleImage* textureRemovedGray, DW_EnhancedGrayscaleImage* enhancedGray,
                         DW_TextZone* textZones, VTLX_BinarizationModeStruct* binarizationMode);
    // Takes effect through CreateData, so a decoder set after the process exists does not reach it
    // from here.
    void SetDecoder(VTRef<KJQ_CodeAreaDecoder> decoder) { m_decoder = decoder; }

protected:
    void PrepareRequiredData() override;
    void CreateData() override;

private:
    // Gives 0 for a missing mode, so PrepareRequiredData can compare without testing the pointer.
    int mode() const { return m_mode ? static_cast<int>(m_mode->mode) : 0; }

    const LocalizationModeStruct* m_mode;
    std::uint64_t m_formats;
    // Handed on to the process as a raw pointer, so it has to outlive that process.
    VT_TaskSettingBase* m_setting;
    // Borrowed links, null until SetRequiredData; this class declares no destructor and frees none
    // of them.
    DW_Contours* m_contours = nullptr;
    DW_TextRemovedBinaryImage* m_textRemovedBinary = nullptr;
    DW_TextureRemovedGrayscaleImage* m_textureRemovedGray = nullptr;
    DW_EnhancedGrayscaleImage* m_enhancedGray = nullptr;
    DW_TextZone* m_textZones = nullptr;
    VTLX_BinarizationModeStruct* m_binarizationMode = nullptr;
    // Held by reference, unlike the raw links above, so the unit keeps the decoder alive.
    VTRef<KJQ_CodeAreaDecoder> m_decoder;
};

}  // namespace kjq
}  // namespace veltrosan

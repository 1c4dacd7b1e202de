#pragma once

#include "falvex/PN_LineSegments.h"
#include "sections/DW_CandidateBarcodeZones.h"

namespace veltrosan {
namespace kjq {

// The candidate-zones stage of one localization mode in a barcode task's
// localization tree. The user data handed to GetData is the task's
// KJQ_CodeAreaDecoder.
class VT_API PN_CandidateBarcodeZones : public VTDelayObj<DW_CandidateBarcodeZones, PN_LineSegments> {
public:
    PN_CandidateBarcodeZones(VTParameterTree* tree, PN_LineSegments* parent, const LocalizationModeStruct& mode,
                             std::uint64_t formats, VT_TaskSettingBase* setting);

    const LocalizationModeStruct& GetLocalizationMode() const { return m_mode; }

private:
    VTRef<DW_Base> CalcData(const std::string& dataHashId, VTRegionObject* region, void* context) override;
    void SetRequiredData(VTRegionObject* region, void* context, DW_Base* unit) override;
    void PrepareParentData(VTRegionObject* region, void* context) override;

    int mode() const { return static_cast<int>(m_mode.mode); }

    LocalizationModeStruct m_mode;
    std::uint64_t m_formats;
    VT_TaskSettingBase* m_setting;
};

}  // namespace kjq
}  // namespace veltrosan

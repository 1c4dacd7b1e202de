#pragma once

#include "sections/DW_TypedBarcodeZones.h"
#include "sections/PN_CandidateBarcodeZones.h"

namespace veltrosan {
namespace kjq {

// The typed-zones stage of one colour mode under a candidate-zones stage.
// The user data handed to GetData is the task's KJQ_CodeAreaDecoder.
class VT_API PN_TypedBarcodeZones : public VTDelayObj<DW_TypedBarcodeZones, PN_CandidateBarcodeZones> {
public:
    PN_TypedBarcodeZones(VTParameterTree* tree, PN_CandidateBarcodeZones* parent,
                         const BarcodeColourModeStruct& colourMode, std::uint64_t formats, VT_TaskSettingBase* setting);

private:
    VTRef<DW_Base> CalcData(const std::string& dataHashId, VTRegionObject* region, void* context) override;
    void SetRequiredData(VTRegionObject* region, void* context, DW_Base* unit) override;

    BarcodeColourModeStruct m_colourMode;
    std::uint64_t m_formats;
    VT_TaskSettingBase* m_setting;
};

}  // namespace kjq
}  // namespace veltrosan

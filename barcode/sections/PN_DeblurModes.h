#pragma once

#include "sections/DW_DeblurModes.h"
#include "sections/PN_ScaleUpBarcodeImage.h"

namespace veltrosan {
namespace kjq {

// The last stage of a decode chain: the zone's barcode, decoded by the
// task's deblur modes.
class VT_API PN_DeblurModes : public VTDelayObj<DW_DeblurModes, PN_ScaleUpBarcodeImage> {
public:
    PN_DeblurModes(VTParameterTree* tree, PN_ScaleUpBarcodeImage* parent, int deblurLevel,
                   std::vector<DeblurModeStruct>& modes,
                   const std::vector<KJQ_BarcodeFormatSpecification*>* specifications, std::uint64_t formats,
                   int maxThreads, int returnZoneClarity);

    const std::vector<DeblurModeStruct>& GetDeblurModes() const { return m_modes; }
    // "FOR_DIRECTLY_SCAN" marks the extra node of the first chain.
    void SetNodeName(const std::string& name) { SetTag(name.c_str()); }
    const std::string& GetNodeName() const { return GetTag(); }

private:
    VTRef<DW_Base> CalcData(const std::string& dataHashId, VTRegionObject* region, void* context) override;
    // The deblur loop reads the scaled-up stage itself.
    void PrepareParentData(VTRegionObject*, void*) override {}

    int m_deblurLevel;
    std::vector<DeblurModeStruct> m_modes;
    const std::vector<KJQ_BarcodeFormatSpecification*>* m_specifications;
    std::uint64_t m_formats;
    int m_maxThreads;
    int m_returnZoneClarity;
};

}  // namespace kjq
}  // namespace veltrosan

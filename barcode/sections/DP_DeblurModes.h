#pragma once

#include <functional>
#include <vector>

#include "api/BarcodeModeStructs.h"
#include "api/KJQ_BarcodeFormatSpecification.h"
#include "ostrune/ThreadKeptBlocks.h"
#include "sections/DP_ScaleUpBarcodeImage.h"
#include "sections/DecodeBarcodeObject.h"
#include "sections/DeblurModeOperations.h"

namespace veltrosan {
namespace kjq {

// Holds the barcode decoded in one zone by the deblur modes; the unit's
// deblur loop computes it with the steps of DeblurModeOperations. Each zone
// makes one: blocks are kept per thread and taken in batches.
class VT_API DP_DeblurModes : public DP_Template<DecodeBarcodeObject, DP_ScaleUpBarcodeImage>,
                              public DeblurModeOperations,
                              public ThreadKeptAllocation<DP_DeblurModes, 16, 8> {
public:
    DP_DeblurModes(int deblurLevel, const std::vector<DeblurModeStruct>* modes,
                   const std::vector<KJQ_BarcodeFormatSpecification*>* specifications, std::uint64_t formats,
                   VTRef<LocalizedBarcodeObject> zone);

    // The deblur loop the unit installs (once; dropped after it ran). It
    // runs under the processor's compute-once lock and leaves its result
    // with StoreComputedBarcode.
    void SetComputation(std::function<void(DP_DeblurModes&)> computation) { m_computation = std::move(computation); }
    void CalcEntityData() override;
    // For the computation only: the slot is already locked.
    void StoreComputedBarcode(VTRef<DecodeBarcodeObject> barcode) { m_entity = std::move(barcode); }
    void SetCodeAreaInLocBin(VTRef<KJQCodeAreaInfo> record, VTRef<VTMatrix> transform);
    // The deblur loop's result.
    void SetDecodedBarcode(VTRef<DecodeBarcodeObject> barcode);

    int GetDeblurLevel() const { return m_deblurLevel; }
    const std::vector<DeblurModeStruct>* GetModes() const { return m_modes; }
    const std::vector<KJQ_BarcodeFormatSpecification*>* GetSpecifications() const { return m_specifications; }
    std::uint64_t GetFormats() const { return m_formats; }
    VTRef<KJQCodeAreaInfo> GetCodeAreaInLocBin() const { return m_locBinRecord; }
    VTRef<VTMatrix> GetLocBinTransform() const { return m_locBinTransform; }
    VTRef<LocalizedBarcodeObject> GetZone() const { return m_zone; }

private:
    int m_deblurLevel;
    const std::vector<DeblurModeStruct>* m_modes;  // the node's list
    const std::vector<KJQ_BarcodeFormatSpecification*>* m_specifications;
    std::uint64_t m_formats;
    VTRef<KJQCodeAreaInfo> m_locBinRecord;
    VTRef<VTMatrix> m_locBinTransform;
    VTRef<LocalizedBarcodeObject> m_zone;
    std::function<void(DP_DeblurModes&)> m_computation;
};

}  // namespace kjq
}  // namespace veltrosan

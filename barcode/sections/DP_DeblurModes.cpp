/*
 * Keeps the inputs of one zone's deblur loop and the barcode it produces. The loop itself is a
 * function installed from outside, which CalcEntityData runs at most once per installation.
 */
#include "sections/DP_DeblurModes.h"

#include <utility>

namespace veltrosan {
namespace kjq {

// The base class reads zone before the last initializer moves it into m_zone; bases are
// constructed before members, so the reference is still valid there.
DP_DeblurModes::DP_DeblurModes(int deblurLevel, const std::vector<DeblurModeStruct>* modes,
                               const std::vector<KJQ_BarcodeFormatSpecification*>* specifications,
                               std::uint64_t formats, VTRef<LocalizedBarcodeObject> zone)
    : DP_Template(zone ? zone->GetSourceImageObject().get() : nullptr),
      m_deblurLevel(deblurLevel),
      m_modes(modes),
      m_specifications(specifications),
      m_formats(formats),
      m_zone(std::move(zone))
{
    m_processName = "DP_DeblurModes";
}

void DP_DeblurModes::SetCodeAreaInLocBin(VTRef<KJQCodeAreaInfo> record, VTRef<VTMatrix> transform)
{
    m_locBinRecord = std::move(record);
    m_locBinTransform = std::move(transform);
}

void DP_DeblurModes::CalcEntityData()
{
    // The function is moved to a local and the member cleared before the call, so a repeated
    // computation finds nothing to run and whatever the function captured is released on return.
    std::function<void(DP_DeblurModes&)> computation = std::move(m_computation);
    m_computation = nullptr;
    if (computation)
        computation(*this);
}

void DP_DeblurModes::SetDecodedBarcode(VTRef<DecodeBarcodeObject> barcode)
{
    // This path takes the entity lock itself, unlike StoreComputedBarcode, which is for use when
    // the slot is already locked.
    std::lock_guard<std::mutex> guard(m_entityLock);
    m_entity = barcode;
}

}  // namespace kjq
}  // namespace veltrosan

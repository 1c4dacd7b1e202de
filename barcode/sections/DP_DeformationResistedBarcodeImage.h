#pragma once

#include "api/DeformationResistingModeStruct.h"
#include "api/KJQ_BarcodeReaderTaskSetting.h"
#include "falvex/DP_GrayTransformImage.h"
#include "falvex/DP_Template.h"
#include "sections/KJQCodeAreaInfo.h"
#include "sections/LocalizedBarcodeObject.h"

namespace veltrosan {
namespace kjq {

// Cuts one localized zone out of the grayscale image and, where its mode
// applies, straightens it.
class VT_API DP_DeformationResistedBarcodeImage : public DP_Template<KJQCodeAreaInfo, DP_GrayTransformImage> {
public:
    // parent may be null when the zone carries its own grayscale image.
    DP_DeformationResistedBarcodeImage(DP_GrayTransformImage* parent, DeformationResistingModeStruct* mode,
                                       VTRef<LocalizedBarcodeObject> zone, KJQ_BarcodeReaderTaskSetting* setting);

    void CalcEntityData() override;
    // The parent image is needed only when the zone has no grayscale image.
    void CalcPreData() override;
    VTMatrix* OutputImageData() const { return m_entity ? m_entity->image.get() : nullptr; }

private:
    DeformationResistingModeStruct* m_mode;  // the node's copy
    VTRef<LocalizedBarcodeObject> m_zone;
    KJQ_BarcodeReaderTaskSetting* m_setting;
};

}  // namespace kjq
}  // namespace veltrosan

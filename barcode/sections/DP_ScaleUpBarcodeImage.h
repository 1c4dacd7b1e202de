#pragma once

#include "falvex/VTLX_ScaleUpModeStruct.h"
#include "sections/DP_ComplementedBarcodeImage.h"

namespace veltrosan {
namespace kjq {

// Enlarges the zone image when its modules are small.
class VT_API DP_ScaleUpBarcodeImage : public DP_Template<KJQCodeAreaInfo, DP_ComplementedBarcodeImage> {
public:
    DP_ScaleUpBarcodeImage(DP_ComplementedBarcodeImage* parent, VTLX_ScaleUpModeStruct* mode);

    void CalcEntityData() override;
    VTMatrix* OutputImageData() const { return m_entity ? m_entity->image.get() : nullptr; }

private:
    VTLX_ScaleUpModeStruct* m_mode;  // the node's copy
};

}  // namespace kjq
}  // namespace veltrosan

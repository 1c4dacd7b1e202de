/*
 * Copies the parent stage's zone record and puts an enlarged image into the copy where scaling
 * applies; otherwise the copy keeps the parent's image.
 */
#include "sections/DP_ScaleUpBarcodeImage.h"

#include "falvex/ProcessLogScope.h"
#include "sections/DecodeChainDriver.h"

namespace veltrosan {
namespace kjq {

DP_ScaleUpBarcodeImage::DP_ScaleUpBarcodeImage(DP_ComplementedBarcodeImage* parent, VTLX_ScaleUpModeStruct* mode)
    : DP_Template(parent), m_mode(mode)
{
    m_processName = "DP_ScaleUpBarcodeImage";
}

void DP_ScaleUpBarcodeImage::CalcEntityData()
{
    ProcessLogScope log("DP_ScaleUpBarcodeImage_CalcEntityData");
    VTRef<DP_ComplementedBarcodeImage> parent = GetParentData();
    VTRef<KJQCodeAreaInfo> from = parent ? parent->GetEntityData(true) : VTRef<KJQCodeAreaInfo>();
    if (!from)
        return;
    m_entity = MakeRef<KJQCodeAreaInfo>(*from);
    KJQCodeAreaInfo& record = *m_entity;
    // A zone whose 1D rows are already decoded leaves here with the plain copy, so neither the
    // transform nor the image is touched.
    if (!record.codeArea || !record.codeArea->oneDInfo.decodedRows.empty())
        return;
    // Has to precede ScaleUpImage, which is handed m_transform along with the image.
    InheritTransformMatFromSourceImage(parent.get());
    VTRef<VTMatrix> scaled;
    DecodeChainDriver* driver = DecodeChainDriver::Get();
    if (driver && m_mode && record.codeArea->formatContainer.locatedType != 0 && !record.result)
        driver->ScaleUpImage(*m_mode, from->image, scaled, m_transform, DM_SKIP, record.codeArea, record.scale);
    record.image = scaled ? scaled : from->image;
}

}  // namespace kjq
}  // namespace veltrosan

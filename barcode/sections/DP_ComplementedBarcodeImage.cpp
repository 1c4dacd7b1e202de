/*
 * Takes the record of the deformation-resisting stage, copies it and has the chain driver complete
 * the symbol in the copy when the mode is general and the zone is located as QR or DataMatrix. In
 * other cases the copy passes through unchanged, so later stages still get a record.
 */
#include "sections/DP_ComplementedBarcodeImage.h"

#include "falvex/ProcessLogScope.h"
#include "sections/DecodeChainDriver.h"

namespace veltrosan {
namespace kjq {

DP_ComplementedBarcodeImage::DP_ComplementedBarcodeImage(DP_DeformationResistedBarcodeImage* parent,
                                                         BarcodeComplementModeStruct* mode)
    : DP_Template(parent), m_mode(mode)
{
    m_processName = "DP_ComplementedBarcodeImage";
}

void DP_ComplementedBarcodeImage::CalcEntityData()
{
    ProcessLogScope log("DP_ComplementedBarcodeImage_CalcEntityData");
    VTRef<DP_DeformationResistedBarcodeImage> parent = GetParentData();
    VTRef<KJQCodeAreaInfo> from = parent ? parent->GetEntityData(true) : VTRef<KJQCodeAreaInfo>();
    if (!from)
        return;
    // Later steps work on this stage's own record, so replacing a field here leaves the parent's
    // record as it was.
    m_entity = MakeRef<KJQCodeAreaInfo>(*from);
    KJQCodeAreaInfo& record = *m_entity;
    DecodeChainDriver* driver = DecodeChainDriver::Get();
    // A record that already carries a result has been read, so completing it is skipped.
    if (driver && m_mode && m_mode->GetMode() == BCM_GENERAL && !record.result && record.codeArea) {
        // Only zones of exactly one of the two kinds.
        const int located = record.codeArea->formatContainer.locatedType;
        if (located == LBF_QR_CODE)
            driver->QRComplement(record.image, record.codeArea.get(), record.contourImage, 0.0f);
        else if (located == LBF_DATAMATRIX)
            driver->DMComplement(record.image, record.codeArea.get(), record.contourImage,
                                 record.codeArea->moduleSize);
    }
    // On an early exit the entity is already set, but the transform has not been taken over from
    // the parent.
    if (IsNeedExiting())
        return;
    InheritTransformMatFromSourceImage(parent.get());
}

// Reads the entity as it stands and does not start the computation.
basic_structures::CQuadrilateral DP_ComplementedBarcodeImage::OutputLocation() const
{
    basic_structures::CQuadrilateral quad{};
    if (m_entity && m_entity->codeArea) {
        for (int k = 0; k < 4; ++k)
            quad.points[k] = m_entity->codeArea->GetVertex(k);
    }
    return quad;
}

}  // namespace kjq
}  // namespace veltrosan

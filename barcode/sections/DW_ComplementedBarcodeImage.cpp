/*
 * Serves one zone's complemented image and location from a process that CreateData builds on the
 * parent unit's process.
 */
#include "sections/DW_ComplementedBarcodeImage.h"

#include "falvex/WrapperLogScope.h"
#include "ostrune/IntermediateResultReceiver.h"

namespace veltrosan {
namespace kjq {

DW_ComplementedBarcodeImage::DW_ComplementedBarcodeImage(const std::string& dataId, VTImageData* sourceImage,
                                                         BarcodeComplementModeStruct* mode)
    : DW_UnitTemplate(dataId, sourceImage), m_mode(mode)
{
}

// Does not start a computation: GetData(false) takes the process as it is, and without one a
// default quadrilateral is returned.
basic_structures::CQuadrilateral DW_ComplementedBarcodeImage::GetLocation() const
{
    const DP_ComplementedBarcodeImage* process = GetData(false);
    return process ? process->OutputLocation() : basic_structures::CQuadrilateral{};
}

void DW_ComplementedBarcodeImage::StageReceiverCallback(CIntermediateResultReceiver* receiver,
                                                        const IntermediateResultExtraInfo* info)
{
    if (receiver)
        receiver->OnComplementedBarcodeImageUnitReceived(this, info);
}

void DW_ComplementedBarcodeImage::CreateData()
{
    // Without a parent process nothing is attached, so the unit stays without data and GetLocation
    // goes on returning its default.
    auto* parent = GetParentProcess();
    if (!parent)
        return;
    WrapperLogScope log("DW_ComplementedBarcodeImage_CreateData");
    AttachProcess(new DP_ComplementedBarcodeImage(parent, m_mode));
}

}  // namespace kjq
}  // namespace veltrosan

/*
 * Wraps the colour image of a region as a unit. CreateData works from the region kept in m_region,
 * not from a parent's process, and logs how long building and attaching took.
 */
#include "falvex/DW_ColourImage.h"

#include <chrono>

#include "ostrune/VTLog.h"

namespace veltrosan {

namespace {

VTImageData* SourceImageOf(const VTRef<VTRegionObject>& region)
{
    VTSourceImageObject* source = region ? region->GetSourceImageObject().get() : nullptr;
    return source ? source->GetImage() : nullptr;
}

}  // namespace

// The base is initialised before the members, so SourceImageOf still sees the region in the
// parameter; the move into m_region comes afterwards.
DW_ColourImage::DW_ColourImage(const std::string& dataId, VTRef<VTRegionObject> region)
    : DW_UnitTemplate(dataId, SourceImageOf(region)), m_region(std::move(region))
{
}

void DW_ColourImage::StageReceiverCallback(CIntermediateResultReceiver* receiver, const IntermediateResultExtraInfo* info)
{
    if (receiver)
        receiver->OnColourImageUnitReceived(this, info);
}

void DW_ColourImage::CreateData()
{
    VTLog::m_instance.WriteFuncStartLog(1, "DW_ColourImage_CreateData");
    // A steady clock keeps changes of the system time out of the measured duration.
    const auto start = std::chrono::steady_clock::now();
    AttachProcess(new DP_ColourImage(m_region.get()));
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    VTLog::m_instance.WriteFuncEndLog(1, "DW_ColourImage_CreateData", static_cast<int>(ms.count()));
}

}  // namespace veltrosan

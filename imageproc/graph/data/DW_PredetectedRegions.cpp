/*
 * Finds candidate regions, working with a linked scaled-down image and, if UsesGrayscale says so,
 * the parent's grayscale image. PrepareRequiredData requests these inputs, and CreateData builds
 * the DP_DetectROIs, keeps the scaled image in m_scaledImage and clears the link. The accessors
 * read the regions from the attached process.
 */
#include "falvex/DW_PredetectedRegions.h"

#include "falvex/WrapperLogScope.h"

namespace veltrosan {

DW_PredetectedRegions::DW_PredetectedRegions(const std::string& dataId, VTImageData* sourceImage,
                                             VTLX_RegionPredetectionModeStruct* mode, int maxThreads)
    : DW_UnitTemplate(dataId, sourceImage), m_mode(mode), m_maxThreads(maxThreads)
{
}

DW_PredetectedRegions::DW_PredetectedRegions(const DW_PredetectedRegions& other)
    : DW_UnitTemplate(other),
      m_mode(other.m_mode),
      m_scaledImage(other.m_scaledImage),
      m_maxThreads(other.m_maxThreads),
      m_scaledDown(other.m_scaledDown)
{
}

VTRef<VTVector<PredetectedRegionObject>> DW_PredetectedRegions::Regions() const
{
    DP_DetectROIs* process = GetData(false);
    return process ? process->GetEntityData(false) : VTRef<VTVector<PredetectedRegionObject>>();
}

VTRef<VTMatrix> DW_PredetectedRegions::GetScaledDownImage() const
{
    // The reference is copied under the lock, so the caller's copy stays usable after the lock is
    // gone. Locking modifies the mutex, hence the const_cast in a const method.
    std::lock_guard<std::mutex> guard(const_cast<std::mutex&>(m_generationLock));
    return m_scaledImage;
}

int DW_PredetectedRegions::GetCount() const
{
    VTRef<VTVector<PredetectedRegionObject>> regions = Regions();
    return regions ? static_cast<int>(regions->values().size()) : 0;
}

const intermediate_results::CPredetectedRegionElement* DW_PredetectedRegions::GetPredetectedRegion(int index) const
{
    VTRef<VTVector<PredetectedRegionObject>> regions = Regions();
    // With 3 regions, 0 to 2 are valid; -1, 3 or a missing vector give nullptr.
    if (!regions || index < 0 || index >= static_cast<int>(regions->values().size()))
        return nullptr;
    // The vector lives with the process, which this unit holds.
    return regions->values()[static_cast<size_t>(index)].ConvertToCPredetectedRegionElement();
}

void DW_PredetectedRegions::StageReceiverCallback(CIntermediateResultReceiver* receiver,
                                                  const IntermediateResultExtraInfo* info)
{
    if (receiver)
        receiver->OnPredetectedRegionsReceived(this, info);
}

void DW_PredetectedRegions::PrepareRequiredData()
{
    // Skipped for the other modes, because CreateData passes them a null parent and would not use
    // the grayscale data.
    if (UsesGrayscale() && m_parentData) {
        if (auto* parent = dynamic_cast<DW_TransformedGrayscaleImage*>(m_parentData))
            parent->GetData(true);
    }
    if (auto* scaledDown = ReadLink(m_scaledDown))
        scaledDown->GetData(true);
}

void DW_PredetectedRegions::CreateData()
{
    WrapperLogScope log("DW_PredetectedRegions_CreateData");
    // Only the gray contrast mode searches the grayscale image.
    DP_GrayTransformImage* parent = UsesGrayscale() ? GetParentProcess() : nullptr;
    // A null parent does not end the call here: the process is built and attached all the same.
    DP_DetectROIs* process = new DP_DetectROIs(parent, m_mode);
    DP_ScalingDownImage* scaling = LinkedProcess(m_scaledDown);
    process->SetScalingDownImageData(scaling);
    process->SetMaxThreads(m_maxThreads);
    // Taken before the link is cleared, while the scaling process is still at hand. Without a link
    // m_scaledImage keeps its previous value.
    if (scaling)
        m_scaledImage = scaling->GetEntityData(true);
    m_scaledDown = nullptr;
    AttachProcess(process);
}

}  // namespace veltrosan

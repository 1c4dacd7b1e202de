#pragma once

#include <mutex>

#include "falvex/DP_GrayTransformImage.h"
#include "falvex/DP_ScalingDownImage.h"
#include "falvex/PredetectedRegionObject.h"
#include "falvex/VTLX_RegionPredetectionModeStruct.h"
#include "ostrune/VTArray.h"

namespace veltrosan {

// The regions one predetection mode finds on the scaled-down image of a
// region, in that image's coordinates.
class VT_API DP_DetectROIs : public DP_Template<VTVector<PredetectedRegionObject>, DP_GrayTransformImage> {
public:
    // parent: the grayscale process, needed (and given) only for the gray
    // contrast mode; may be null. mode: the node's copy, not owned.
    DP_DetectROIs(DP_GrayTransformImage* parent, VTLX_RegionPredetectionModeStruct* mode);

    void SetScalingDownImageData(DP_ScalingDownImage* process);
    VTRef<DP_ScalingDownImage> GetScalingDownImageData();
    // The scaled-down image the regions refer to, kept after computing.
    VTRef<VTMatrix> GetScaledImage();
    const VTLX_RegionPredetectionModeStruct* GetMode() const { return m_mode; }

    void CalcPreData() override;
    void DeletePreData() override;
    void CalcEntityData() override;

private:
    void AddManualRegion(const VTRef<VTMatrix>& image, std::vector<PredetectedRegionObject>& regions);
    void AddLocatedRegions(const VTRef<VTMatrix>& image, std::vector<PredetectedRegionObject>& regions);

    VTLX_RegionPredetectionModeStruct* m_mode;
    VTRef<VTMatrix> m_scaledImage;
    VTRef<DP_ScalingDownImage> m_scaling;
};

}  // namespace veltrosan

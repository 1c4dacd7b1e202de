#pragma once

#include <string>

#include "falvex/SectionResultUnitBase.h"
#include "falvex/VTMatrix.h"
#include "ostrune/PredetectedRegionsUnit.h"

namespace veltrosan {

// The regions the region predetection section produced for one input region,
// mapped onto the source image.
class VT_API RoiPredetectionResultUnit : public intermediate_results::CPredetectedRegionsUnit,
                                         public SectionResultUnitBase {
public:
    // Named hashId, with sourceImage's id, tag and rotation.
    RoiPredetectionResultUnit(const std::string& hashId, VTRef<VTMatrix> sourceImage);
    // The same element references.
    RoiPredetectionResultUnit(const RoiPredetectionResultUnit& other);
    RoiPredetectionResultUnit& operator=(const RoiPredetectionResultUnit&) = delete;
    ~RoiPredetectionResultUnit() override;

    IntermediateResultUnitType GetType() const override { return IRUT_PREDETECTED_REGIONS; }
    intermediate_results::CIntermediateResultUnit* Clone() const override;
    void Retain() override;
    void Release() override;
    int GetCount() const override;
    const intermediate_results::CPredetectedRegionElement* GetPredetectedRegion(int index) const override;
    const intermediate_results::CIntermediateResultUnit* ConvertToCIntermediateResultUnit() const override
    {
        return this;
    }
};

}  // namespace veltrosan

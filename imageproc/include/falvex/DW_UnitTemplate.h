#pragma once

#include <algorithm>
#include <string>

#include "falvex/DW_BaseTemplate.h"
#include "falvex/DataProcessHelpers.h"

namespace veltrosan {

// What every concrete data unit shares: the public Unit part named by the
// data id and carrying the source image's information, the pool-backed
// Retain/Release, copies for Clone, and the transform its process fills.
template <typename Self, typename Unit, typename DP, typename ParentDW>
class DW_UnitTemplate : public Unit, public DW_BaseTemplate<DP, ParentDW> {
public:
    DW_UnitTemplate(const std::string& dataId, VTImageData* sourceImage)
    {
        std::fill(m_transform, m_transform + 9, 0.0);
        m_transform[0] = m_transform[4] = m_transform[8] = 1.0;
        this->SetHashId(dataId);
        CopySourceInfoFromImage(sourceImage, this);
    }
    // Shares the process; a fresh, unlinked graph part.
    DW_UnitTemplate(const DW_UnitTemplate& other) : Unit(), DW_BaseTemplate<DP, ParentDW>(other)
    {
        std::copy(other.m_transform, other.m_transform + 9, m_transform);
        CopyIntermediateResultUnit(&other, this);
    }

    intermediate_results::CIntermediateResultUnit* Clone() const override
    {
        return new Self(static_cast<const Self&>(*this));
    }
    void Retain() override { this->RetainCache(this->GetHashId()); }
    void Release() override { this->ReleaseCache(this->GetHashId()); }

protected:
    // The Unit part, known here without a cast across the hierarchy.
    intermediate_results::CIntermediateResultUnit* OwnUnitView() override { return this; }
    // Hands the process the buffer that receives its transform to the source image.
    void AttachProcess(DP* process)
    {
        this->m_process = process;
        if (process)
            process->SetTransformMatrix(m_transform);
    }
    void OnDataGenerated() override { this->SetTransformMatrix(TMT_FIRST_MATRIX, m_transform); }
    // The process's output image, without generating it.
    const basic_structures::CImageData* ProcessImage() const
    {
        const DP* process = this->GetData(false);
        return process ? process->OutputImageData() : nullptr;
    }
    // A linked unit's process, without generating it.
    template <typename LinkedDW>
    static auto LinkedProcess(LinkedDW* unit)
    {
        return unit ? unit->GetData(false) : nullptr;
    }

    double m_transform[9];
};

}  // namespace veltrosan

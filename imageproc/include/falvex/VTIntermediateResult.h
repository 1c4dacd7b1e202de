#pragma once

#include <vector>

#include "falvex/SectionResultUnitBase.h"
#include "ostrune/IntermediateResult.h"

namespace veltrosan {

// The section result units of one task run, for OnTaskResultsReceived.
class VT_API VTIntermediateResult : public intermediate_results::CIntermediateResult, public VTObjectBase {
public:
    VTIntermediateResult() = default;

    int GetCount() const override { return static_cast<int>(m_units.size()); }
    // Null outside 0..count-1.
    intermediate_results::CIntermediateResultUnit* GetIntermediateResultUnit(int index) const override;

    void AddUnit(VTRef<SectionResultUnitBase> unit) { m_units.push_back(std::move(unit)); }
    std::vector<VTRef<SectionResultUnitBase>>& GetUnitsVec() { return m_units; }

private:
    std::vector<VTRef<SectionResultUnitBase>> m_units;
};

}  // namespace veltrosan

#pragma once

#include <vector>

#include "ostrune/IntermediateResultUnit.h"
#include "ostrune/VTRef.h"
#include "ostrune/VTRegionObject.h"

namespace veltrosan {

// The regions one section produced for one input region. A concrete unit
// derives first from its public unit kind and returns itself below.
class VT_API SectionResultUnitBase : public VTObjectBase {
public:
    ~SectionResultUnitBase() override = default;

    virtual const intermediate_results::CIntermediateResultUnit* ConvertToCIntermediateResultUnit() const = 0;

    std::vector<VTRef<VTRegionObject>>& GetElementsVec() { return m_elements; }
    void SetElements(const std::vector<VTRef<VTRegionObject>>& elements) { m_elements = elements; }
    void AddElement(VTRef<VTRegionObject> element) { m_elements.push_back(std::move(element)); }
    // This object into / one of its references out of the process-wide pool.
    void RetainCache(const char* key);
    void ReleaseCache(const char* key);

private:
    std::vector<VTRef<VTRegionObject>> m_elements;
};

}  // namespace veltrosan

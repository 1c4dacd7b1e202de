#pragma once

#include <string>
#include <vector>

#include "ostrune/SJKTaskObject.h"
#include "ostrune/VTReferenceFilterBase.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

// One semantic-processing entry of a capture template.
class VT_API SemanticProcessor : public VTObjectBase {
public:
    // setting: the entry's semantic setting of the template model, not owned.
    SemanticProcessor(const std::string& name, void* setting) : m_name(name), m_setting(setting) {}
    ~SemanticProcessor() override = default;

    const std::string& GetName() const { return m_name; }
    void* GetSetting() const { return m_setting; }
    VTReferenceFilterBase* GetReferenceFilter() const { return m_referenceFilter.get(); }
    void SetReferenceFilter(VTRef<VTReferenceFilterBase> filter) { m_referenceFilter = std::move(filter); }
    std::vector<VTRef<SJKTaskObject>>& GetTaskObjects() { return m_taskObjects; }

private:
    std::string m_name;
    void* m_setting;
    VTRef<VTReferenceFilterBase> m_referenceFilter;  // null without a reference object filter
    std::vector<VTRef<SJKTaskObject>> m_taskObjects;
};

}  // namespace veltrosan

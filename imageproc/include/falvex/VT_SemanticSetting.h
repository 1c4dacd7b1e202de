#pragma once

#include <string>
#include <vector>

#include "falvex/VT_ReferenceObjectFilter.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

// One entry of "SemanticProcessingOptions": which results go to which
// code-parser task settings.
class VT_API VT_SemanticSetting : public VT_ParameterFieldBase {
public:
    VT_SemanticSetting();

    std::string GetParaName() const override { return "SemanticSetting"; }
    Json::Value GenerateJson(bool flag = false) const override;
    void init() override;

    const std::vector<std::string>& GetTaskSettingNameArray() const { return m_taskSettingNames; }
    // Empty when the setting has no filter.
    VTRef<VT_ReferenceObjectFilter> GetReferenceObjectFilter() const { return m_filter; }

    static const std::string& GetDefaultName();

private:
    VTRef<VT_ReferenceObjectFilter> m_filter;
    std::vector<std::string> m_taskSettingNames;
};

}  // namespace veltrosan

#pragma once

#include <string>

#include "falvex/VT_ParameterFieldBase.h"

namespace veltrosan {

// "GlobalParameter": settings of the whole document. Has only its own key.
class VT_API VT_GlobalParameter : public VT_ParameterFieldBase {
public:
    VT_GlobalParameter();

    std::string GetParaName() const override { return "GlobalParameter"; }
    Json::Value GenerateJson(bool flag = false) const override;
    void init() override;

    // 0: no limit; -1 ("not given") gives 0.
    int GetImageDimension() const { return ValueOrDefault(m_imageDimension, 0); }
    int SetImageDimension(int dimension)
    {
        m_imageDimension = dimension;
        return 0;
    }

    static const std::string& GetDefaultName();

private:
    int m_imageDimension;
};

}  // namespace veltrosan

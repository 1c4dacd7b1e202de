#pragma once

#include <string>

#include "falvex/SectionType.h"
#include "falvex/VT_ParameterFieldBase.h"
#include "ostrune/IntermediateResultUnitType.h"

namespace veltrosan {

// Where a task stops early: after a stage of a section. Has no "Name".
class VT_API VTLX_TerminateSettingStruct : public VT_ParameterFieldBase {
public:
    std::string GetParaName() const override { return "TerminateSetting"; }
    Json::Value GenerateJson(bool flag = false) const override;
    void init() override;

    SectionType section = ST_NULL;
    IntermediateResultUnitType stage = IRUT_NULL;
};

// Stage names as templates write them, in bit order.
VT_API extern const char* const sVTIntermediateResultUnitTypes[];
VT_API extern const unsigned long long iVTIntermediateResultUnitTypes[];
VT_API extern const int kIntermediateResultUnitTypeCount;

}  // namespace veltrosan

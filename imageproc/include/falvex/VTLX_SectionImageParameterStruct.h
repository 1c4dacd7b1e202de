#pragma once

#include <string>

#include "falvex/SectionType.h"
#include "falvex/VT_ParameterFieldBase.h"

namespace veltrosan {

// Names the image parameter that one section of a task uses. Has no "Name"
// and no library keys, and no text form.
class VT_API VTLX_SectionImageParameterStruct : public VT_ParameterFieldBase {
public:
    VTLX_SectionImageParameterStruct();

    std::string GetParaName() const override { return "SectionImageParameter"; }
    Json::Value GenerateJson(bool flag = false) const override;
    void init() override;

    // 0/1; -1 ("not given") gives the default 1.
    bool GetContinueWhenPartialResultsGenerated() const { return ValueOrDefault(continueWhenPartialResultsGenerated, 1) != 0; }

    SectionType section = ST_NULL;
    std::string imageParameterName;
    int continueWhenPartialResultsGenerated = 1;
};

// Section names as templates write them ("ST_" form) and the short form also
// accepted when reading.
VT_API extern const char* const sVTSectionTypes[];
VT_API extern const char* const sVTSectionTypes_ST[];
VT_API extern const int iVTSectionTypes[];
VT_API extern const int kSectionTypeCount;

}  // namespace veltrosan

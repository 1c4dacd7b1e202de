#include "falvex/VTLX_GrayscaleTransformationModeStruct.h"

#include "parameters/ModeNameTables.h"
#include "falvex/ModeTextForm.h"

namespace veltrosan {

using namespace modetables;

void VTLX_GrayscaleTransformationModeStruct::init()
{
    VT_ParameterFieldBase::init();
    InitEnumMemberReader("Mode", &mode, sVTGrayscaleTransformationModes, iVTGrayscaleTransformationModes,
                         VT_GRAYSCALETRANSFORMATIONMODE_KEY_COUNT);
}

Json::Value VTLX_GrayscaleTransformationModeStruct::GenerateJson(bool /*flag*/) const
{
    Json::Value out(Json::objectValue);
    out["Mode"] = VT_CommonFunc::ConvertEnumToJsonValue<int>(mode, sVTGrayscaleTransformationModes,
                                                            VT_GRAYSCALETRANSFORMATIONMODE_KEY_COUNT,
                                                            iVTGrayscaleTransformationModes);
    return out;
}

std::string VTLX_GrayscaleTransformationModeStruct::ToString() const
{
    static const modetext::Label labels[] = {{GTM_SKIP, "[GTM_SKIP]"},
                                             {GTM_INVERTED, "[GTM_INVERTED]"},
                                             {GTM_ORIGINAL, "[GTM_ORIGINAL]"},
                                             {GTM_AUTO, "[GTM_AUTO]"},
                                             {GTM_REV, "[GTM_REV]"}};
    std::string out;
    modetext::AppendLabel(out, mode, labels, 5);
    modetext::AppendText(out, m_libraryFileName);
    modetext::AppendText(out, m_libraryParameters);
    return out;
}

}  // namespace veltrosan

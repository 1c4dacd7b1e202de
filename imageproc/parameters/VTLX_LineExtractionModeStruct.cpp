#include "falvex/VTLX_LineExtractionModeStruct.h"

#include "parameters/ModeNameTables.h"
#include "falvex/ModeTextForm.h"

namespace veltrosan {

using namespace modetables;

void VTLX_LineExtractionModeStruct::init()
{
    VT_ParameterFieldBase::init();
    InitEnumMemberReader("Mode", &mode, sVTLineExtractionTypes, iVTLineExtractionTypes,
                         VT_LINEEXTRACTIONTYPE_KEY_COUNT);
}

Json::Value VTLX_LineExtractionModeStruct::GenerateJson(bool /*flag*/) const
{
    Json::Value out(Json::objectValue);
    out["Mode"] = VT_CommonFunc::ConvertEnumToJsonValue<int>(mode, sVTLineExtractionTypes, VT_LINEEXTRACTIONTYPE_KEY_COUNT,
                                                            iVTLineExtractionTypes);
    return out;
}

std::string VTLX_LineExtractionModeStruct::ToString() const
{
    static const modetext::Label labels[] = {
        {LEM_GENERAL, "[LEM_GENERAL]"}, {LEM_MARGIN_BASED, "[LEM_MARGIN_BASED]"}, {LEM_SKIP, "[LEM_SKIP]"}};
    std::string out;
    modetext::AppendLabel(out, mode, labels, 3);
    modetext::AppendText(out, m_libraryFileName);
    modetext::AppendText(out, m_libraryParameters);
    return out;
}

}  // namespace veltrosan

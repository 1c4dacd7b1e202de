/*
 * Reads one texture detection mode and its sensitivity from JSON and writes them as JSON or as a
 * compact text. The constructor ties the sensitivity to the mode, whereas the readers set up in
 * init() store the two keys independently.
 */
#include "falvex/VTLX_TextureDetectionModeStruct.h"

#include "parameters/ModeNameTables.h"
#include "falvex/ModeTextForm.h"

namespace veltrosan {

using namespace modetables;

// The sensitivity is kept for TDM_GENERAL_WIDTH_CONCENTRATION and replaced by -1 for other modes:
// (TDM_GENERAL_WIDTH_CONCENTRATION, 5) stores 5, (TDM_AUTO, 5) stores -1.
VTLX_TextureDetectionModeStruct::VTLX_TextureDetectionModeStruct(TextureDetectionMode mode, int sensitivity)
    : mode(mode), sensitivity(mode == TDM_GENERAL_WIDTH_CONCENTRATION ? sensitivity : -1)
{
}

void VTLX_TextureDetectionModeStruct::init()
{
    VT_ParameterFieldBase::init();
    InitEnumMemberReader("Mode", &mode, sVTTextureDetectionModes, iVTTextureDetectionModes,
                         VT_TEXTUREDETECTIONMODE_KEY_COUNT);
    static const std::vector<std::string> keys = {"Sensitivity"};
    // Values from 1 to 9 are stored, as is -1 for "not given"; 0 and 10 are refused.
    static const std::vector<int> minimums = {1};
    static const std::vector<int> maximums = {9};
    InitIntMembers(keys, {&sensitivity}, minimums, maximums);
}

Json::Value VTLX_TextureDetectionModeStruct::GenerateJson(bool /*flag*/) const
{
    Json::Value out(Json::objectValue);
    out["Mode"] = VT_CommonFunc::ConvertEnumToJsonValue<int>(mode, sVTTextureDetectionModes,
                                                            VT_TEXTUREDETECTIONMODE_KEY_COUNT, iVTTextureDetectionModes);
    out["Sensitivity"] = sensitivity;
    return out;
}

std::string VTLX_TextureDetectionModeStruct::ToString() const
{
    static const modetext::Label labels[] = {{TDM_SKIP, "[TDM_SKIP]"},
                                             {TDM_AUTO, "[TDM_AUTO]"},
                                             {TDM_GENERAL_WIDTH_CONCENTRATION, "[TDM_GENERAL_WIDTH_CONCENTRATION]"},
                                             {TDM_REV, "[TDM_REV]"}};
    std::string out;
    // The count passed here must stay equal to the number of rows in the label table.
    modetext::AppendLabel(out, mode, labels, 4);
    modetext::AppendInt(out, sensitivity);
    modetext::AppendText(out, m_libraryFileName);
    modetext::AppendText(out, m_libraryParameters);
    return out;
}

}  // namespace veltrosan

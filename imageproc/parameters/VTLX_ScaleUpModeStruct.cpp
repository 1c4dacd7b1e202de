#include "falvex/VTLX_ScaleUpModeStruct.h"

#include "parameters/ModeNameTables.h"
#include "falvex/ModeTextForm.h"

namespace veltrosan {

using namespace modetables;

VTLX_ScaleUpModeStruct::VTLX_ScaleUpModeStruct(ScaleUpMode mode, int acuteAngleWithXThreshold, int moduleSizeThreshold,
                                               int targetModuleSize, int letterHeightThreshold, int targetLetterHeight)
    : mode(mode),
      acuteAngleWithXThreshold(acuteAngleWithXThreshold),
      moduleSizeThreshold(moduleSizeThreshold),
      targetModuleSize(targetModuleSize),
      letterHeightThreshold(letterHeightThreshold),
      targetLetterHeight(targetLetterHeight)
{
}

void VTLX_ScaleUpModeStruct::init()
{
    VT_ParameterFieldBase::init();
    InitEnumMemberReader("Mode", &mode, sScaleUpModes, iScaleUpModes, SCALEUPMODE_KEY_COUNT);
    static const std::vector<std::string> keys = {"AcuteAngleWithXThreshold", "ModuleSizeThreshold",
                                                  "TargetModuleSize", "LetterHeightThreshold", "TargetLetterHeight"};
    static const std::vector<int> minimums = {-1, 0, 0, 0, 0};
    static const std::vector<int> maximums = {90, 2147483647, 134217727, 2147483647, 2147483647};
    InitIntMembers(keys,
                   {&acuteAngleWithXThreshold, &moduleSizeThreshold, &targetModuleSize, &letterHeightThreshold,
                    &targetLetterHeight},
                   minimums, maximums);
}

Json::Value VTLX_ScaleUpModeStruct::GenerateJson(bool /*flag*/) const
{
    Json::Value out(Json::objectValue);
    out["Mode"] =
        VT_CommonFunc::ConvertEnumToJsonValue<int>(mode, sScaleUpModes, SCALEUPMODE_KEY_COUNT, iScaleUpModes);
    out["AcuteAngleWithXThreshold"] = acuteAngleWithXThreshold;
    out["ModuleSizeThreshold"] = moduleSizeThreshold;
    out["TargetModuleSize"] = targetModuleSize;
    out["LetterHeightThreshold"] = letterHeightThreshold;
    out["TargetLetterHeight"] = targetLetterHeight;
    return out;
}

std::string VTLX_ScaleUpModeStruct::ToString() const
{
    static const modetext::Label labels[] = {{SUM_SKIP, "[SUM_SKIP]"},
                                             {SUM_AUTO, "[SUM_AUTO]"},
                                             {SUM_LINEAR_INTERPOLATION, "[SUM_LINEAR_INTERPOLATION]"},
                                             {SUM_NEAREST_NEIGHBOUR_INTERPOLATION, "[SUM_NEAREST_NEIGHBOUR_INTERPOLATION]"},
                                             {SUM_REV, "[SUM_REV]"}};
    std::string out;
    modetext::AppendLabel(out, mode, labels, 5);
    modetext::AppendInt(out, acuteAngleWithXThreshold);
    modetext::AppendInt(out, moduleSizeThreshold);
    modetext::AppendInt(out, targetModuleSize);
    // Text scale-up depends on these two as much as codes on the module sizes.
    modetext::AppendInt(out, letterHeightThreshold);
    modetext::AppendInt(out, targetLetterHeight);
    modetext::AppendText(out, m_libraryFileName);
    modetext::AppendText(out, m_libraryParameters);
    return out;
}

}  // namespace veltrosan

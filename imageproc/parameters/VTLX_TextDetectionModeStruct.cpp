/*
 * Reads one text detection mode from JSON, checks it, and writes it back as JSON or as a compact
 * text. init() binds each key to a member along with its accepted values; the base class's
 * ReadJson runs it, then runs the readers for the keys present, and calls checkMembers last. That
 * order matters because checkMembers compares two numbers which the readers have only checked one
 * by one.
 */
#include "falvex/VTLX_TextDetectionModeStruct.h"

#include "parameters/ModeNameTables.h"
#include "falvex/ModeTextForm.h"

namespace veltrosan {

using namespace modetables;

VTLX_TextDetectionModeStruct::VTLX_TextDetectionModeStruct(TextDetectionMode mode) : mode(mode) {}

void VTLX_TextDetectionModeStruct::init()
{
    VT_ParameterFieldBase::init();
    InitEnumMemberReader("Mode", &mode, sVTTextDetectionModes, iVTTextDetectionModes, VT_TEXTDETECTIONMODE_KEY_COUNT);
    InitEnumMemberReader("Direction", &direction, sVTTextDetectionDirections, iVTTextDetectionDirections,
                         VT_TEXTDETECTIONDIRECTION_KEY_COUNT);
    // The four lists run in parallel by position. The limits do not cover -1, which the shared int
    // reader stores as "not given" before it looks at them, so Sensitivity takes 1 to 9 or -1.
    static const std::vector<std::string> keys = {"MaxSpacingInALine", "Sensitivity"};
    static const std::vector<int> minimums = {0, 1};
    static const std::vector<int> maximums = {2147483647, 9};
    InitIntMembers(keys, {&maxSpacingInALine, &sensitivity}, minimums, maximums);
    // The length of the limit list is also the required length of the array: [20,1000,1] is
    // accepted, while [20,1000] and [20,1000,2] are refused.
    static const std::vector<std::vector<int>> rangeMinimums = {{0, 0, 0}};
    static const std::vector<std::vector<int>> rangeMaximums = {{2147483647, 2147483647, 1}};
    InitIntArrayMembers({"CharHeightRange"}, {&charHeightRange}, rangeMinimums, rangeMaximums);
}

int VTLX_TextDetectionModeStruct::checkMembers(std::string& errorText)
{
    // Equal bounds pass, so {20,20,1} is valid and {30,20,1} is not. The size test lets an unset,
    // empty range through.
    if (charHeightRange.size() >= 2 && charHeightRange[0] > charHeightRange[1]) {
        errorText = GetParaName() + " CharHeightRange error: min > max.";
        return EC_PARAMETER_VALUE_INVALID;
    }
    return EC_OK;
}

Json::Value VTLX_TextDetectionModeStruct::GenerateJson(bool flag) const
{
    Json::Value out(Json::objectValue);
    out["Mode"] = VT_CommonFunc::ConvertEnumToJsonValue<int>(mode, sVTTextDetectionModes, VT_TEXTDETECTIONMODE_KEY_COUNT,
                                                            iVTTextDetectionModes);
    out["Direction"] = VT_CommonFunc::ConvertEnumToJsonValue<int>(
        direction, sVTTextDetectionDirections, VT_TEXTDETECTIONDIRECTION_KEY_COUNT, iVTTextDetectionDirections);
    out["CharHeightRange"] = VT_ParameterFieldBase::GenerateJson<int>(charHeightRange, flag);
    out["MaxSpacingInALine"] = maxSpacingInALine;
    out["Sensitivity"] = sensitivity;
    return out;
}

std::string VTLX_TextDetectionModeStruct::ToString() const
{
    // TTDM_SKIP has no label of its own.
    static const modetext::Label modeLabels[] = {
        {TTDM_SKIP, ""}, {TTDM_WORD, "[TTDM_WORD]"}, {TTDM_LINE, "[TTDM_LINE]"}, {TTDM_LAYOUT, "[TTDM_LAYOUT]"}};
    static const modetext::Label directionLabels[] = {{TDD_HORIZONTAL, "[HORIZONTAL]"},
                                                      {TDD_VERTICAL, "[VERTICAL]"},
                                                      {TDD_OBLIQUE, "[OBLIQUE]"},
                                                      {TDD_UNKNOWN, "[UNKNOWN]"}};
    std::string out;
    modetext::AppendLabel(out, mode, modeLabels, 4);
    modetext::AppendLabel(out, direction, directionLabels, 4);
    // An unset range adds nothing to the text, not even empty brackets; {20,1000,1} adds
    // "[20,1000,1]".
    if (charHeightRange.size() == 3) {
        out += "[" + std::to_string(charHeightRange[0]) + "," + std::to_string(charHeightRange[1]) + "," +
               std::to_string(charHeightRange[2]) + "]";
    }
    modetext::AppendInt(out, maxSpacingInALine);
    modetext::AppendInt(out, sensitivity);
    modetext::AppendText(out, m_libraryFileName);
    modetext::AppendText(out, m_libraryParameters);
    return out;
}

}  // namespace veltrosan

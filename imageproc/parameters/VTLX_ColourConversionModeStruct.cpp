#include "falvex/VTLX_ColourConversionModeStruct.h"

#include "parameters/ModeNameTables.h"
#include "falvex/ModeTextForm.h"

namespace veltrosan {

using namespace modetables;

VTLX_ColourConversionModeStruct::VTLX_ColourConversionModeStruct(ColourConversionMode mode, VTLX_HSVChannel channel)
    : mode(mode), referChannel(channel)
{
}

VTLX_ColourConversionModeStruct::VTLX_ColourConversionModeStruct(ColourConversionMode mode, int blueWeight,
                                                                 int greenWeight, int redWeight)
    : mode(mode), blueChannelWeight(blueWeight), greenChannelWeight(greenWeight), redChannelWeight(redWeight)
{
}

void VTLX_ColourConversionModeStruct::init()
{
    VT_ParameterFieldBase::init();
    InitEnumMemberReader("Mode", &mode, sVTColourConversionModes, iVTColourConversionModes,
                         VT_COLOURCONVERSIONMODE_KEY_COUNT);
    InitEnumMemberReader("ReferChannel", &referChannel, sVTHSVChannels, iVTHSVChannels, VT_HSVCHANNEL_KEY_COUNT);
    static const std::vector<std::string> keys = {"BlueChannelWeight", "GreenChannelWeight", "RedChannelWeight"};
    static const std::vector<int> minimums = {-1, -1, -1};
    static const std::vector<int> maximums = {1000, 1000, 1000};
    InitIntMembers(keys, {&blueChannelWeight, &greenChannelWeight, &redChannelWeight}, minimums, maximums);
}

Json::Value VTLX_ColourConversionModeStruct::GenerateJson(bool /*flag*/) const
{
    Json::Value out(Json::objectValue);
    out["Mode"] = VT_CommonFunc::ConvertEnumToJsonValue<int>(mode, sVTColourConversionModes,
                                                            VT_COLOURCONVERSIONMODE_KEY_COUNT, iVTColourConversionModes);
    out["ReferChannel"] =
        VT_CommonFunc::ConvertEnumToJsonValue<int>(referChannel, sVTHSVChannels, VT_HSVCHANNEL_KEY_COUNT, iVTHSVChannels);
    out["BlueChannelWeight"] = blueChannelWeight;
    out["GreenChannelWeight"] = greenChannelWeight;
    out["RedChannelWeight"] = redChannelWeight;
    return out;
}

std::string VTLX_ColourConversionModeStruct::ToString() const
{
    static const modetext::Label modeLabels[] = {
        {CICM_SKIP, "[CICM_SKIP]"}, {CICM_GENERAL, "[CICM_GENERAL]"}, {CICM_HSV, "[CICM_HSV]"}, {CICM_REV, "[CICM_REV]"}};
    static const modetext::Label channelLabels[] = {
        {VTLX_H_CHANNEL, "[VTLX_H_CHANNEL]"}, {VTLX_S_CHANNEL, "[VTLX_S_CHANNEL]"}, {VTLX_V_CHANNEL, "[VTLX_V_CHANNEL]"}};
    std::string out;
    modetext::AppendLabel(out, mode, modeLabels, 4);
    modetext::AppendLabel(out, referChannel, channelLabels, 3);
    modetext::AppendInt(out, blueChannelWeight);
    modetext::AppendInt(out, greenChannelWeight);
    modetext::AppendInt(out, redChannelWeight);
    modetext::AppendText(out, m_libraryFileName);
    modetext::AppendText(out, m_libraryParameters);
    return out;
}

}  // namespace veltrosan

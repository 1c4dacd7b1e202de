#include "falvex/VTLX_FilteringConditionStructs.h"

#include "parameters/ModeNameTables.h"

namespace veltrosan {

namespace {

const char* const kRegionStateNames[] = {"default", "selected"};
const int kRegionStateValues[] = {RS_DEFAULT, RS_SELECTED};
constexpr int kRegionStateCount = 2;

std::string regionStateName(RegionState state)
{
    return VT_CommonFunc::ConvertEnumToJsonValue<int>(state, kRegionStateNames, kRegionStateCount, kRegionStateValues);
}

// Number lists are written back as plain comma lists, which the number-text
// reader takes as they are.
std::string numberString(const std::vector<int>& numbers)
{
    std::string out;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0)
            out += ",";
        out += std::to_string(numbers[i]);
    }
    return out;
}

const std::vector<std::vector<int>>& rangeMinimums()
{
    static const std::vector<std::vector<int>> minimums(4, std::vector<int>{0, 0});
    return minimums;
}

const std::vector<std::vector<int>>& rangeMaximums()
{
    static const std::vector<std::vector<int>> maximums(4, std::vector<int>{2147483647, 2147483647});
    return maximums;
}

const std::vector<std::string>& rangeKeys()
{
    static const std::vector<std::string> keys = {"ImageDimensionRange", "AspectRatioRange", "WidthRange",
                                                  "HeightRange"};
    return keys;
}

}  // namespace

// A reader of a number text ("1,3-5") into a list of ints.
#define VT_NUMBER_STRING_READER(KEY, MEMBER)                                                        \
    RegisterReader(KEY, [this](const Json::Value& object, std::string& errorText) {                \
        std::string text;                                                                          \
        int code = ReadString(object, KEY, text, errorText);                                       \
        if (code != EC_OK)                                                                         \
            return code;                                                                           \
        std::vector<int> numbers;                                                                  \
        code = VT_CommonFunc::ParseNumberStringToIntArray(text, numbers);                          \
        if (code != EC_OK) {                                                                       \
            errorText = GetParaName() + " " + KEY + ":" + " too many values";                      \
            return code;                                                                           \
        }                                                                                          \
        MEMBER = std::move(numbers);                                                               \
        return static_cast<int>(EC_OK);                                                            \
    })

void VTLX_BarcodeFilteringConditionStruct::init()
{
    InitPatternMembers({"BarcodeTextRegExPattern"}, {&barcodeTextRegExPattern});
    InitEnumMemberReader("RegionState", &regionState, kRegionStateNames, kRegionStateValues, kRegionStateCount);
}

int VTLX_BarcodeFilteringConditionStruct::ReadJson(const Json::Value& json, std::string& errorText,
                                                   const VTSkipKeys& skipKeys)
{
    int code = barcodeFormats.ReadJson(json, errorText, skipKeys);
    if (code != EC_OK)
        return code;
    VTSkipKeys skip = skipKeys;
    skip.push_back("BarcodeFormatIds");
    return VT_ParameterFieldBase::ReadJson(json, errorText, skip);
}

Json::Value VTLX_BarcodeFilteringConditionStruct::GenerateJson(bool /*flag*/) const
{
    Json::Value out(Json::objectValue);
    out["RegionState"] = regionStateName(regionState);
    out["BarcodeTextRegExPattern"] = barcodeTextRegExPattern;
    out["BarcodeFormatIds"] = VTLX_BarcodeFormatStruct::FormatNames(barcodeFormats.formats);
    return out;
}

void VTLX_FrameFilteringConditionStruct::init()
{
    InitIntArrayMembers(rangeKeys(), {&imageDimensionRange, &aspectRatioRange, &widthRange, &heightRange},
                        rangeMinimums(), rangeMaximums());
    InitEnumMemberReader("RegionState", &regionState, kRegionStateNames, kRegionStateValues, kRegionStateCount);
}

Json::Value VTLX_FrameFilteringConditionStruct::GenerateJson(bool flag) const
{
    Json::Value out(Json::objectValue);
    out["RegionState"] = regionStateName(regionState);
    out["ImageDimensionRange"] = VT_ParameterFieldBase::GenerateJson<int>(imageDimensionRange, flag);
    out["AspectRatioRange"] = VT_ParameterFieldBase::GenerateJson<int>(aspectRatioRange, flag);
    out["WidthRange"] = VT_ParameterFieldBase::GenerateJson<int>(widthRange, flag);
    out["HeightRange"] = VT_ParameterFieldBase::GenerateJson<int>(heightRange, flag);
    return out;
}

void VTLX_TableCellFilteringConditionStruct::init()
{
    VT_NUMBER_STRING_READER("RowNumber", rowNumbers);
    VT_NUMBER_STRING_READER("ColNumbers", colNumbers);
    InitEnumMemberReader("RegionState", &regionState, kRegionStateNames, kRegionStateValues, kRegionStateCount);
}

Json::Value VTLX_TableCellFilteringConditionStruct::GenerateJson(bool /*flag*/) const
{
    Json::Value out(Json::objectValue);
    out["RegionState"] = regionStateName(regionState);
    out["RowNumber"] = numberString(rowNumbers);
    out["ColNumbers"] = numberString(colNumbers);
    return out;
}

void VTLX_TextLineFilteringConditionStruct::init()
{
    VT_NUMBER_STRING_READER("LineNumbers", lineNumbers);
    InitPatternMembers({"LineStringRegExPattern"}, {&lineStringRegExPattern});
    InitEnumMemberReader("RegionState", &regionState, kRegionStateNames, kRegionStateValues, kRegionStateCount);
}

Json::Value VTLX_TextLineFilteringConditionStruct::GenerateJson(bool /*flag*/) const
{
    Json::Value out(Json::objectValue);
    out["RegionState"] = regionStateName(regionState);
    out["LineStringRegExPattern"] = lineStringRegExPattern;
    out["LineNumbers"] = numberString(lineNumbers);
    return out;
}

#undef VT_NUMBER_STRING_READER

void VTLX_ColourRegionFilteringConditionStruct::init()
{
    InitEnumMemberReader("RegionPredetectionMode", &regionPredetectionMode, modetables::sVTRegionPredtctionModes,
                         modetables::iVTRegionPredtctionModes, modetables::VT_REGIONPREDETECTIONMODE_KEY_COUNT);
    InitIntArrayMembers(rangeKeys(), {&imageDimensionRange, &aspectRatioRange, &widthRange, &heightRange},
                        rangeMinimums(), rangeMaximums());
}

Json::Value VTLX_ColourRegionFilteringConditionStruct::GenerateJson(bool flag) const
{
    Json::Value out(Json::objectValue);
    out["RegionPredetectionMode"] = VT_CommonFunc::ConvertEnumToJsonValue<int>(
        regionPredetectionMode, modetables::sVTRegionPredtctionModes, modetables::VT_REGIONPREDETECTIONMODE_KEY_COUNT,
        modetables::iVTRegionPredtctionModes);
    out["ImageDimensionRange"] = VT_ParameterFieldBase::GenerateJson<int>(imageDimensionRange, flag);
    out["AspectRatioRange"] = VT_ParameterFieldBase::GenerateJson<int>(aspectRatioRange, flag);
    out["WidthRange"] = VT_ParameterFieldBase::GenerateJson<int>(widthRange, flag);
    out["HeightRange"] = VT_ParameterFieldBase::GenerateJson<int>(heightRange, flag);
    return out;
}

}  // namespace veltrosan

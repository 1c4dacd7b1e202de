/*
 * Reads and writes four search margins and the flag that makes them percentages. The init method
 * registers one reader for each key, all ending in readBounded, and ReadJson runs the flag's
 * reader ahead of the base's pass over the rest.
 */
#include "api/PatchCodeSearchingMarginStruct.h"

#include <climits>

namespace veltrosan {

namespace {
const char* const kMeasuredByPercentage = "MeasuredByPercentage";
}

int PatchCodeSearchingMarginStruct::readBounded(const Json::Value& object, const std::string& key, int high,
                                                int& member, std::string& errorText) const
{
    const std::string context = GetParaName() + " " + key;
    int value = 0;
    if (ReadInt(object, key, value, errorText) != EC_OK)
        return VTHandleError(EC_JSON_TYPE_INVALID, context, " ReadInt failed", errorText);
    const int low = key == kMeasuredByPercentage ? 0 : 1;
    if (value < low || value > high)
        return VTHandleError(EC_JSON_VALUE_INVALID, context, " : Value out of range;", errorText);
    // Written only after type and range have passed, so a refused value leaves the member as it
    // was.
    member = value;
    return EC_OK;
}

void PatchCodeSearchingMarginStruct::init()
{
    VT_ParameterFieldBase::init();
    RegisterReader(kMeasuredByPercentage, [this](const Json::Value& object, std::string& errorText) {
        return readBounded(object, kMeasuredByPercentage, 1, measuredByPercentage, errorText);
    });
    const std::pair<const char*, int*> margins[] = {{"Left", &left}, {"Right", &right}, {"Top", &top}, {"Bottom", &bottom}};
    for (const auto& margin : margins) {
        const std::string key = margin.first;
        int* member = margin.second;
        // The bound follows the flag as it stands when the key is read.
        RegisterReader(key, [this, key, member](const Json::Value& object, std::string& errorText) {
            return readBounded(object, key, measuredByPercentage != 0 ? 50 : INT_MAX, *member, errorText);
        });
    }
}

int PatchCodeSearchingMarginStruct::ReadJson(const Json::Value& json, std::string& errorText, const VTSkipKeys& skipKeys)
{
    // Without the flag in the object, the margins are bounded by the value the member already
    // holds, 1 unless it was changed.
    if (!json.isObject() || !json.isMember(kMeasuredByPercentage) || IsSkipped(skipKeys, kMeasuredByPercentage))
        return VT_ParameterFieldBase::ReadJson(json, errorText, skipKeys);
    RebuildKeyTable();
    // The key table must hold the flag's reader by now, as the result of FindReader is
    // dereferenced directly.
    const int code = (*FindReader(kMeasuredByPercentage))(json, errorText);
    if (code != EC_OK)
        return code;
    // Listed as handled so that the base's pass skips the flag. With the flag 0 and Left 200, the
    // bound is already INT_MAX here; read while the flag still held 1, 200 would be refused
    // against 50.
    VTSkipKeys handled = skipKeys;
    handled.push_back(kMeasuredByPercentage);
    return VT_ParameterFieldBase::ReadJson(json, errorText, handled);
}

Json::Value PatchCodeSearchingMarginStruct::GenerateJson(bool /*flag*/) const
{
    Json::Value out(Json::objectValue);
    out["Top"] = top;
    out["Left"] = left;
    out["Right"] = right;
    out["Bottom"] = bottom;
    out[kMeasuredByPercentage] = measuredByPercentage;
    return out;
}

}  // namespace veltrosan

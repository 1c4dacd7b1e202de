#include "falvex/VTLX_RegionPredetectionModeStruct.h"

#include <climits>

#include "parameters/ModeNameTables.h"
#include "falvex/ModeTextForm.h"

namespace veltrosan {

using namespace modetables;

namespace {

struct RecordRule {
    const char* key;
    std::size_t count;
};

constexpr RecordRule kRecordRules[] = {
    {"AspectRatioRange", 2}, {"ForeAndBackgroundColours", 3}, {"HeightRange", 2}, {"RelativeRegions", 5},
    {"WidthRange", 2},
};

// A record's values joined by ",", in the given order when the record has
// the expected size.
void appendRecords(std::string& out, const std::vector<std::vector<int>>& records, const std::vector<int>& order)
{
    out += "[";
    for (const std::vector<int>& record : records) {
        out += "[";
        const bool ordered = record.size() == order.size();
        for (std::size_t i = 0; i < record.size(); ++i) {
            if (i > 0)
                out += ",";
            out += std::to_string(ordered ? record[static_cast<std::size_t>(order[i])] : record[i]);
        }
        out += "]";
    }
    out += "]";
}

}  // namespace

VTLX_RegionPredetectionModeStruct::VTLX_RegionPredetectionModeStruct(RegionPredetectionMode mode, int sensitivity,
                                                                     int minImageDimension, int spatialIndexBlockSize,
                                                                     int findAccurateBoundary)
    : mode(mode),
      sensitivity(sensitivity),
      minImageDimension(minImageDimension),
      spatialIndexBlockSize(spatialIndexBlockSize),
      findAccurateBoundary(findAccurateBoundary)
{
}

void VTLX_RegionPredetectionModeStruct::init()
{
    VT_ParameterFieldBase::init();
    InitEnumMemberReader("Mode", &mode, sVTRegionPredtctionModes, iVTRegionPredtctionModes,
                         VT_REGIONPREDETECTIONMODE_KEY_COUNT);
    static const std::vector<std::string> keys = {"MeasuredByPercentage", "FindAccurateBoundary", "MinImageDimension",
                                                  "Sensitivity", "SpatialIndexBlockSize"};
    static const std::vector<int> minimums = {0, 0, 16384, 1, 1};
    static const std::vector<int> maximums = {1, 1, 2147483647, 9, 32};
    InitIntMembers(keys, {&measuredByPercentage, &findAccurateBoundary, &minImageDimension, &sensitivity,
                          &spatialIndexBlockSize},
                   minimums, maximums);
    InitStringMembers({"ImageParameterName"}, {&imageParameterName});
    registerRecordList("AspectRatioRange", &aspectRatioRanges);
    registerRecordList("ForeAndBackgroundColours", &foreAndBackgroundColours);
    registerRecordList("HeightRange", &heightRanges);
    registerRecordList("RelativeRegions", &relativeRegions);
    registerRecordList("WidthRange", &widthRanges);
    static const std::vector<std::string> pointKeys = {"FirstPoint", "SecondPoint", "ThirdPoint", "FourthPoint"};
    static const std::vector<std::vector<int>> pointMinimums(4, std::vector<int>{0, 0});
    static const std::vector<std::vector<int>> pointMaximums(4, std::vector<int>{INT_MAX, INT_MAX});
    InitIntArrayMembers(pointKeys, {&firstPoint, &secondPoint, &thirdPoint, &fourthPoint}, pointMinimums,
                        pointMaximums);
}

void VTLX_RegionPredetectionModeStruct::registerRecordList(const std::string& key,
                                                           std::vector<std::vector<int>>* member)
{
    RegisterReader(key, [this, key, member](const Json::Value& object, std::string& errorText) {
        std::vector<std::vector<int>> records;
        int code = ReadMutiIntArray(object, key, records, errorText);
        if (code != EC_OK)
            return code;
        member->clear();
        for (const std::vector<int>& record : records) {
            code = checkRecord(key, record, errorText);
            if (code != EC_OK)
                return code;
            member->push_back(record);
        }
        return static_cast<int>(EC_OK);
    });
}

int VTLX_RegionPredetectionModeStruct::checkRecord(const std::string& key, const std::vector<int>& record,
                                                   std::string& errorText) const
{
    std::size_t expected = 0;
    for (const RecordRule& rule : kRecordRules) {
        if (key == rule.key)
            expected = rule.count;
    }
    if (record.size() != expected) {
        errorText = GetParaName() + " " + key + ":" + "format error.";
        return EC_JSON_VALUE_INVALID;
    }
    bool inBounds = true;
    if (key == "AspectRatioRange") {
        for (int v : record)
            inBounds = inBounds && v >= 1 && v <= 10000;
    } else if (key == "HeightRange" || key == "WidthRange") {
        for (int v : record)
            inBounds = inBounds && v >= 1;
    } else if (key == "RelativeRegions") {
        for (std::size_t i = 0; i < 4; ++i)
            inBounds = inBounds && record[i] >= -10000 && record[i] <= 10000;
        inBounds = inBounds && record[4] >= -1;
    } else {
        const bool hsv = mode == RPM_GENERAL_HSV_CONTRAST;
        for (std::size_t i = 0; i < 3; ++i) {
            const int low = hsv ? (i < 2 ? -1 : 0) : 0;
            const int high = hsv ? 360 : 255;
            inBounds = inBounds && record[i] >= low && record[i] <= high;
        }
    }
    if (!inBounds) {
        errorText = GetParaName() + " " + key + ":" + "value out of range.";
        return EC_JSON_VALUE_INVALID;
    }
    return EC_OK;
}

int VTLX_RegionPredetectionModeStruct::ReadJson(const Json::Value& json, std::string& errorText,
                                                const VTSkipKeys& skipKeys)
{
    RebuildKeyTable();
    if (!json.isObject() && !json.isNull())
        return VTHandleError(EC_JSON_TYPE_INVALID, GetParaName(), errorText, errorText);
    VTSkipKeys skip = skipKeys;
    if (json.isObject() && json.isMember("Mode") && !IsSkipped(skipKeys, "Mode")) {
        int code = (*FindReader("Mode"))(json, errorText);
        if (code != EC_OK) {
            errorText = GetParaName() + ":" + "Mode" + " invalid";
            return code;
        }
        skip.push_back("Mode");
    }
    return VT_ParameterFieldBase::ReadJson(json, errorText, skip);
}

std::string VTLX_RegionPredetectionModeStruct::GenerateString(const std::vector<std::vector<int>>& records)
{
    if (records.empty())
        return "[]";
    std::string out;
    for (const std::vector<int>& record : records) {
        out += "[";
        for (std::size_t i = 0; i < record.size(); ++i) {
            if (i > 0)
                out += ",";
            out += std::to_string(record[i]);
        }
        out += "]";
    }
    return out;
}

Json::Value VTLX_RegionPredetectionModeStruct::GenerateJson(bool flag) const
{
    Json::Value out(Json::objectValue);
    out["Mode"] = VT_CommonFunc::ConvertEnumToJsonValue<int>(mode, sVTRegionPredtctionModes,
                                                            VT_REGIONPREDETECTIONMODE_KEY_COUNT, iVTRegionPredtctionModes);
    out["Sensitivity"] = sensitivity;
    out["MinImageDimension"] = minImageDimension;
    out["SpatialIndexBlockSize"] = spatialIndexBlockSize;
    out["FindAccurateBoundary"] = findAccurateBoundary;
    out["MeasuredByPercentage"] = measuredByPercentage;
    out["ImageParameterName"] = imageParameterName;
    out["RelativeRegions"] = GenerateString(relativeRegions);
    out["ForeAndBackgroundColours"] = GenerateString(foreAndBackgroundColours);
    out["AspectRatioRange"] = GenerateString(aspectRatioRanges);
    out["HeightRange"] = GenerateString(heightRanges);
    out["WidthRange"] = GenerateString(widthRanges);
    out["FirstPoint"] = VT_ParameterFieldBase::GenerateJson<int>(firstPoint, flag);
    out["SecondPoint"] = VT_ParameterFieldBase::GenerateJson<int>(secondPoint, flag);
    out["ThirdPoint"] = VT_ParameterFieldBase::GenerateJson<int>(thirdPoint, flag);
    out["FourthPoint"] = VT_ParameterFieldBase::GenerateJson<int>(fourthPoint, flag);
    return out;
}

std::string VTLX_RegionPredetectionModeStruct::ToString() const
{
    static const modetext::Label labels[] = {{RPM_SKIP, "[RPM_SKIP]"},
                                             {RPM_AUTO, "[RPM_AUTO]"},
                                             {RPM_GENERAL, "[RPM_GENERAL]"},
                                             {RPM_GENERAL_RGB_CONTRAST, "[RPM_GENERAL_RGB_CONTRAST]"},
                                             {RPM_GENERAL_GRAY_CONTRAST, "[RPM_GENERAL_GRAY_CONTRAST]"},
                                             {RPM_GENERAL_HSV_CONTRAST, "[RPM_GENERAL_HSV_CONTRAST]"},
                                             {RPM_MANUAL_SPECIFICATION, "[RPM_MANUAL_SPECIFICATION]"},
                                             {RPM_REV, "[RPM_REV]"}};
    std::string out;
    modetext::AppendLabel(out, mode, labels, 8);
    modetext::AppendInt(out, sensitivity);
    modetext::AppendInt(out, minImageDimension);
    modetext::AppendInt(out, spatialIndexBlockSize);
    // Each list and each record bracketed, values separated: bare digits
    // would let (1,2,34) and (1,23,4), or a record moved between two lists of
    // pairs, print the same.
    appendRecords(out, relativeRegions, {1, 2, 3, 0, 4});
    appendRecords(out, foreAndBackgroundColours, {1, 2, 0});
    appendRecords(out, aspectRatioRanges, {0, 1});
    appendRecords(out, heightRanges, {0, 1});
    appendRecords(out, widthRanges, {0, 1});
    modetext::AppendInt(out, findAccurateBoundary);
    modetext::AppendInt(out, measuredByPercentage);
    out += "[";
    const std::vector<int>* points[] = {&firstPoint, &secondPoint, &thirdPoint, &fourthPoint};
    bool first = true;
    for (const std::vector<int>* point : points) {
        for (int v : *point) {
            if (!first)
                out += ",";
            out += std::to_string(v);
            first = false;
        }
    }
    out += "]";
    modetext::AppendText(out, imageParameterName);
    modetext::AppendText(out, m_libraryFileName);
    modetext::AppendText(out, m_libraryParameters);
    return out;
}

}  // namespace veltrosan

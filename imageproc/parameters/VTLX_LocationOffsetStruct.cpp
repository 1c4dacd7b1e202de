#include "falvex/VTLX_LocationOffsetStruct.h"

namespace veltrosan {

const char* const sVTReferenceObjectSizeTypes[] = {"default", "wholeimage"};
const int iVTReferenceObjectSizeTypes[] = {ROST_DEFAULT, ROST_WHOLE_IMAGE};
const int kReferenceObjectSizeTypeCount = 2;

namespace {

const char* const kPointKeys[VTLX_LocationOffsetStruct::kPointCount] = {"FirstPoint", "SecondPoint", "ThirdPoint",
                                                                       "FourthPoint"};

}  // namespace

VTLX_LocationOffsetStruct::VTLX_LocationOffsetStruct()
{
    for (Point& point : points)
        point = {kNoPoint, kNoPoint};
}

void VTLX_LocationOffsetStruct::init()
{
    VT_ParameterFieldBase::init();
    InitEnumMemberReader("ReferenceObjectSizeType", &referenceObjectSizeType, sVTReferenceObjectSizeTypes,
                         iVTReferenceObjectSizeTypes, kReferenceObjectSizeTypeCount);
    static const std::vector<std::string> keys = {"ReferenceObjectOriginIndex", "MeasuredByPercentage"};
    static const std::vector<int> minimums = {0, 0};
    static const std::vector<int> maximums = {3, 1};
    InitIntMembers(keys, {&referenceObjectOriginIndex, &measuredByPercentage}, minimums, maximums);
    for (int i = 0; i < kPointCount; ++i) {
        const std::string key = kPointKeys[i];
        Point* point = &points[i];
        RegisterReader(key, [this, key, point](const Json::Value& object, std::string& errorText) {
            std::vector<int> values;
            int code = ReadIntArray(object, key, values, errorText);
            if (code != EC_OK)
                return code;
            if (values.size() != 2)
                return VTHandleError(EC_JSON_VALUE_INVALID, GetParaName(), " point : Format Error;", errorText);
            *point = {values[0], values[1]};
            return static_cast<int>(EC_OK);
        });
    }
}

int VTLX_LocationOffsetStruct::checkMembers(std::string& errorText)
{
    // A region with fewer than four given corners would silently never be
    // produced; refuse it while the template is read.
    int given = 0;
    for (const Point& point : points) {
        if (point[0] != kNoPoint || point[1] != kNoPoint)
            ++given;
    }
    if (given != 0 && given != kPointCount)
        return VTHandleError(EC_JSON_VALUE_INVALID, GetParaName(), " give all four points or none", errorText);
    return EC_OK;
}

Json::Value VTLX_LocationOffsetStruct::GenerateJson(bool /*flag*/) const
{
    Json::Value out(Json::objectValue);
    out["ReferenceObjectOriginIndex"] = referenceObjectOriginIndex;
    out["MeasuredByPercentage"] = measuredByPercentage;
    out["ReferenceObjectSizeType"] = VT_CommonFunc::ConvertEnumToJsonValue<int>(
        referenceObjectSizeType, sVTReferenceObjectSizeTypes, kReferenceObjectSizeTypeCount,
        iVTReferenceObjectSizeTypes);
    if (HasPoints()) {
        for (int i = 0; i < kPointCount; ++i) {
            Json::Value point(Json::arrayValue);
            point.append(points[i][0]);
            point.append(points[i][1]);
            out[kPointKeys[i]] = point;
        }
    }
    return out;
}

}  // namespace veltrosan

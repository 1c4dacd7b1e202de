#include "falvex/VTLX_SectionImageParameterStruct.h"

#include "falvex/VT_ImageParameter.h"

namespace veltrosan {

const char* const sVTSectionTypes[] = {"ST_NULL",
                                       "REGION_PREDETECTION",
                                       "TEXT_LINE_LOCALIZATION",
                                       "TEXT_LINE_RECOGNITION",
                                       "BARCODE_LOCALIZATION",
                                       "BARCODE_DECODING",
                                       "DOCUMENT_DETECTION",
                                       "DOCUMENT_NORMALIZATION"};
const char* const sVTSectionTypes_ST[] = {"ST_NULL",
                                          "ST_REGION_PREDETECTION",
                                          "ST_TEXT_LINE_LOCALIZATION",
                                          "ST_TEXT_LINE_RECOGNITION",
                                          "ST_BARCODE_LOCALIZATION",
                                          "ST_BARCODE_DECODING",
                                          "ST_DOCUMENT_DETECTION",
                                          "ST_DOCUMENT_NORMALIZATION"};
const int iVTSectionTypes[] = {ST_NULL,
                               ST_REGION_PREDETECTION,
                               ST_TEXT_LINE_LOCALIZATION,
                               ST_TEXT_LINE_RECOGNITION,
                               ST_BARCODE_LOCALIZATION,
                               ST_BARCODE_DECODING,
                               ST_DOCUMENT_DETECTION,
                               ST_DOCUMENT_NORMALIZATION};
const int kSectionTypeCount = 8;

VTLX_SectionImageParameterStruct::VTLX_SectionImageParameterStruct()
    : imageParameterName(VT_ImageParameter::GetDefaultName(TT_BARCODE))
{
}

void VTLX_SectionImageParameterStruct::init()
{
    InitStringMembers({"ImageParameterName"}, {&imageParameterName});
    static const std::vector<std::string> keys = {"ContinueWhenPartialResultsGenerated"};
    static const std::vector<int> minimums = {0};
    static const std::vector<int> maximums = {1};
    InitIntMembers(keys, {&continueWhenPartialResultsGenerated}, minimums, maximums);
    InitEnumMemberReader("Section", &section, sVTSectionTypes, sVTSectionTypes_ST, iVTSectionTypes, kSectionTypeCount);
}

Json::Value VTLX_SectionImageParameterStruct::GenerateJson(bool /*flag*/) const
{
    Json::Value out(Json::objectValue);
    out["Section"] =
        VT_CommonFunc::ConvertEnumToJsonValue<int>(section, sVTSectionTypes_ST, kSectionTypeCount, iVTSectionTypes);
    out["ImageParameterName"] = imageParameterName;
    out["ContinueWhenPartialResultsGenerated"] = continueWhenPartialResultsGenerated;
    return out;
}

}  // namespace veltrosan

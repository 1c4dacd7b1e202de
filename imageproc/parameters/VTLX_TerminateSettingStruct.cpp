#include "falvex/VTLX_TerminateSettingStruct.h"

#include "falvex/VTLX_SectionImageParameterStruct.h"

namespace veltrosan {

const char* const sVTIntermediateResultUnitTypes[] = {
    "IRUT_NULL",
    "IRUT_COLOUR_IMAGE",
    "IRUT_SCALED_DOWN_COLOUR_IMAGE",
    "IRUT_GRAYSCALE_IMAGE",
    "IRUT_TRANSFORMED_GRAYSCALE_IMAGE",
    "IRUT_ENHANCED_GRAYSCALE_IMAGE",
    "IRUT_PREDETECTED_REGIONS",
    "IRUT_BINARY_IMAGE",
    "IRUT_TEXTURE_DETECTION_RESULT",
    "IRUT_TEXTURE_REMOVED_GRAYSCALE_IMAGE",
    "IRUT_TEXTURE_REMOVED_BINARY_IMAGE",
    "IRUT_CONTOURS",
    "IRUT_LINE_SEGMENTS",
    "IRUT_TEXT_ZONES",
    "IRUT_TEXT_REMOVED_BINARY_IMAGE",
    "IRUT_CANDIDATE_BARCODE_ZONES",
    "IRUT_LOCALIZED_BARCODES",
    "IRUT_SCALED_UP_BARCODE_IMAGE",
    "IRUT_DEFORMATION_RESISTED_BARCODE_IMAGE",
    "IRUT_COMPLEMENTED_BARCODE_IMAGE",
    "IRUT_DECODED_BARCODES",
    "IRUT_LONG_LINES",
    "IRUT_CORNERS",
    "IRUT_CANDIDATE_QUAD_EDGES",
    "IRUT_DETECTED_QUADS",
    "IRUT_LOCALIZED_TEXT_LINES",
    "IRUT_RECOGNIZED_TEXT_LINES",
    "IRUT_NORMALIZED_IMAGES",
};
const unsigned long long iVTIntermediateResultUnitTypes[] = {
    IRUT_NULL,
    IRUT_COLOUR_IMAGE,
    IRUT_SCALED_DOWN_COLOUR_IMAGE,
    IRUT_GRAYSCALE_IMAGE,
    IRUT_TRANSFORMED_GRAYSCALE_IMAGE,
    IRUT_ENHANCED_GRAYSCALE_IMAGE,
    IRUT_PREDETECTED_REGIONS,
    IRUT_BINARY_IMAGE,
    IRUT_TEXTURE_DETECTION_RESULT,
    IRUT_TEXTURE_REMOVED_GRAYSCALE_IMAGE,
    IRUT_TEXTURE_REMOVED_BINARY_IMAGE,
    IRUT_CONTOURS,
    IRUT_LINE_SEGMENTS,
    IRUT_TEXT_ZONES,
    IRUT_TEXT_REMOVED_BINARY_IMAGE,
    IRUT_CANDIDATE_BARCODE_ZONES,
    IRUT_LOCALIZED_BARCODES,
    IRUT_SCALED_UP_BARCODE_IMAGE,
    IRUT_DEFORMATION_RESISTED_BARCODE_IMAGE,
    IRUT_COMPLEMENTED_BARCODE_IMAGE,
    IRUT_DECODED_BARCODES,
    IRUT_LONG_LINES,
    IRUT_CORNERS,
    IRUT_CANDIDATE_QUAD_EDGES,
    IRUT_DETECTED_QUADS,
    IRUT_LOCALIZED_TEXT_LINES,
    IRUT_RECOGNIZED_TEXT_LINES,
    IRUT_NORMALIZED_IMAGES,
};
const int kIntermediateResultUnitTypeCount = 28;

void VTLX_TerminateSettingStruct::init()
{
    // Only "Section" and "Stage".
    InitEnumMemberReader("Section", &section, sVTSectionTypes, sVTSectionTypes_ST, iVTSectionTypes, kSectionTypeCount);
    InitEnumMemberReader("Stage", &stage, sVTIntermediateResultUnitTypes, iVTIntermediateResultUnitTypes,
                         kIntermediateResultUnitTypeCount);
}

Json::Value VTLX_TerminateSettingStruct::GenerateJson(bool /*flag*/) const
{
    Json::Value out(Json::objectValue);
    out["Section"] =
        VT_CommonFunc::ConvertEnumToJsonValue<int>(section, sVTSectionTypes_ST, kSectionTypeCount, iVTSectionTypes);
    out["Stage"] = VT_CommonFunc::ConvertEnumToJsonValue<unsigned long long>(
        stage, sVTIntermediateResultUnitTypes, kIntermediateResultUnitTypeCount, iVTIntermediateResultUnitTypes);
    return out;
}

}  // namespace veltrosan

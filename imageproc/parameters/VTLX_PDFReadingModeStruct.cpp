#include "falvex/VTLX_PDFReadingModeStruct.h"

namespace veltrosan {

namespace {

const char* const kModeNames[] = {"PDFRM_VECTOR", "PDFRM_RASTER"};
const int kModeValues[] = {PDFRM_VECTOR, PDFRM_RASTER};
const char* const kSourceNames[] = {"RDS_RASTERIZED_PAGES", "RDS_EXTRACTED_IMAGES"};
const int kSourceValues[] = {RDS_RASTERIZED_PAGES, RDS_EXTRACTED_IMAGES};

}  // namespace

void VTLX_PDFReadingModeStruct::init()
{
    // Only its own three keys.
    RegisterReader("Mode", [this](const Json::Value& object, std::string& errorText) {
        int code = InitEnumMember(object, mode, kModeNames, kModeValues, 2, errorText, "Mode");
        if (code != EC_OK)
            return code;
        if (mode == PDFRM_VECTOR) {
            errorText = " PDFRM_VECTOR is not supported yet.";
            return static_cast<int>(EC_PARAMETER_VALUE_INVALID);
        }
        return static_cast<int>(EC_OK);
    });
    InitEnumMemberReader("RasterDataSource", &rasterDataSource, kSourceNames, kSourceValues, 2);
    RegisterReader("DPI", [this](const Json::Value& object, std::string& errorText) {
        int value = 0;
        int code = ReadInt(object, "DPI", value, errorText);
        if (code != EC_OK)
            return code;
        // No "-1 means default" here: the DPI goes straight to the renderer.
        if (value != 0 && (value < 100 || value > 3000)) {
            errorText = GetParaName() + " " + "DPI" + ":" + " : Value out of range;";
            return static_cast<int>(EC_JSON_VALUE_INVALID);
        }
        dpi = value;
        return static_cast<int>(EC_OK);
    });
}

Json::Value VTLX_PDFReadingModeStruct::GenerateJson(bool /*flag*/) const
{
    Json::Value out(Json::objectValue);
    out["Mode"] = VT_CommonFunc::ConvertEnumToJsonValue<int>(mode, kModeNames, 2, kModeValues);
    out["RasterDataSource"] = VT_CommonFunc::ConvertEnumToJsonValue<int>(rasterDataSource, kSourceNames, 2, kSourceValues);
    out["DPI"] = dpi;
    return out;
}

}  // namespace veltrosan

/*
 * Stores which kind of image source a setting describes and converts it between enum value and
 * name, for JSON and for SetType. Both directions use the same pair of parallel tables.
 */
#include "falvex/VT_ImageSourceSetting.h"

namespace veltrosan {

// Names and values correspond by position, and the count must match both arrays.
const char* const sVTImageSourceTypes[] = {"IST_DIRECTORY_FETCHER", "IST_CAMERA", "IST_SCANNER"};
const int iVTImageSourceTypes[] = {IST_DIRECTORY_FETCHER, IST_CAMERA, IST_SCANNER};
const int VT_IMAGESOURCETYPE_KEY_COUNT = 3;

void VT_ImageSourceSetting::init()
{
    VT_ParameterFieldBase::init();
    InitEnumMemberReader("Type", &m_type, sVTImageSourceTypes, iVTImageSourceTypes, VT_IMAGESOURCETYPE_KEY_COUNT);
}

int VT_ImageSourceSetting::SetType(const std::string& typeName)
{
    // -999 is the result for an unknown name, so it must differ from the table's values. On
    // failure m_type keeps its old value.
    const int type = VT_CommonFunc::ConvertJsonValueToEnum<int>(sVTImageSourceTypes, VT_IMAGESOURCETYPE_KEY_COUNT,
                                                               typeName, iVTImageSourceTypes, -999);
    if (type == -999)
        return EC_PARAMETER_VALUE_INVALID;
    m_type = static_cast<ImageSourceType>(type);
    return EC_OK;
}

Json::Value VT_ImageSourceSetting::GenerateJson(bool flag) const
{
    Json::Value out = VT_ParameterFieldBase::GenerateJson(flag);
    out["Type"] = VT_CommonFunc::ConvertEnumToJsonValue<int>(m_type, sVTImageSourceTypes,
                                                             VT_IMAGESOURCETYPE_KEY_COUNT, iVTImageSourceTypes);
    return out;
}

}  // namespace veltrosan

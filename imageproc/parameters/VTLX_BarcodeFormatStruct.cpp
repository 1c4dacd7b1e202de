#include "falvex/VTLX_BarcodeFormatStruct.h"

namespace veltrosan {

namespace {

bool holdsAll(unsigned long long mask, unsigned long long group)
{
    return (mask & group) == group;
}

bool isGroupOrSet(unsigned long long value)
{
    return value == BF_NULL || value == BF_ALL || value == BF_DEFAULT || value == BF_ONED || value == BF_GS1_DATABAR ||
           value == BF_POSTALCODE || value == BF_PHARMACODE;
}

}  // namespace

void VTLX_BarcodeFormatStruct::init()
{
    RegisterReader("BarcodeFormatIds", [this](const Json::Value& object, std::string& errorText) {
        std::vector<std::string> names;
        int code = ReadStringArray(object, "BarcodeFormatIds", names, errorText);
        if (code != EC_OK)
            return code;
        formats = 0;
        for (const std::string& name : names) {
            const unsigned long long unknown = static_cast<unsigned long long>(-999);
            const unsigned long long mask = VT_CommonFunc::ConvertJsonValueToEnum<unsigned long long>(
                PARAEXPORT_sVTBarcodeFormats, PARAEXPORT_BARCODE_FORMAT_COUNT, name, PARAEXPORT_iVTBarcodeFormats,
                unknown);
            if (mask == unknown) {
                errorText = m_name + ": BarcodeFormatIds";
                return static_cast<int>(EC_JSON_VALUE_INVALID);
            }
            formats |= mask;
        }
        return static_cast<int>(EC_OK);
    });
}

int VTLX_BarcodeFormatStruct::ReadJson(const Json::Value& json, std::string& errorText, const VTSkipKeys& skipKeys)
{
    RebuildKeyTable();
    if (json.isObject()) {
        for (const std::string& key : json.getMemberNames()) {
            if (IsSkipped(skipKeys, key))
                continue;
            const Reader* reader = FindReader(key);
            if (!reader)
                continue;
            int code = (*reader)(json, errorText);
            if (code != EC_OK)
                return VTHandleError(code, GetParaName(), key + " invalid", errorText);
        }
        return EC_OK;
    }
    if (!json.isNull())
        return VTHandleError(EC_JSON_TYPE_INVALID, GetParaName(), errorText, errorText);
    return EC_OK;
}

Json::Value VTLX_BarcodeFormatStruct::FormatNames(unsigned long long mask)
{
    Json::Value names(Json::nullValue);
    if (mask == BF_ALL) {
        names.append("BF_ALL");
        return names;
    }
    std::vector<unsigned long long> marked;
    auto mark = [&](unsigned long long group, const char* name) {
        names.append(name);
        marked.push_back(group);
    };
    if (holdsAll(mask, BF_DEFAULT)) {
        mark(BF_DEFAULT, "BF_DEFAULT");
    } else {
        if (holdsAll(mask, BF_ONED))
            mark(BF_ONED, "BF_ONED");
        if (holdsAll(mask, BF_GS1_DATABAR))
            mark(BF_GS1_DATABAR, "BF_GS1_DATABAR");
    }
    if (holdsAll(mask, BF_POSTALCODE))
        mark(BF_POSTALCODE, "BF_POSTALCODE");
    if (holdsAll(mask, BF_PHARMACODE))
        mark(BF_PHARMACODE, "BF_PHARMACODE");

    for (int i = 0; i < PARAEXPORT_BARCODE_FORMAT_COUNT; ++i) {
        const unsigned long long value = PARAEXPORT_iVTBarcodeFormats[i];
        if (isGroupOrSet(value) || (mask & value) == 0)
            continue;
        bool inMarkedGroup = false;
        for (unsigned long long group : marked)
            inMarkedGroup = inMarkedGroup || (group & value) != 0;
        if (!inMarkedGroup)
            names.append(PARAEXPORT_sVTBarcodeFormats[i]);
    }
    return names;
}

Json::Value VTLX_BarcodeFormatStruct::GenerateJson(bool /*flag*/) const
{
    Json::Value out(Json::objectValue);
    out["BarcodeFormatIds"] = FormatNames(formats);
    return out;
}

}  // namespace veltrosan

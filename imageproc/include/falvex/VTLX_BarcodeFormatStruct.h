#pragma once

#include <string>

#include "falvex/BarcodeFormats.h"
#include "falvex/VT_ParameterFieldBase.h"

namespace veltrosan {

// A set of barcode formats, read and written as "BarcodeFormatIds", a list
// of format names. Reads its one key out of a larger object and ignores the
// other keys there.
class VT_API VTLX_BarcodeFormatStruct : public VT_ParameterFieldBase {
public:
    explicit VTLX_BarcodeFormatStruct(unsigned long long formats = BF_DEFAULT) : formats(formats) {}

    std::string GetParaName() const override { return "BarcodeFormat"; }
    int ReadJson(const Json::Value& json, std::string& errorText, const VTSkipKeys& skipKeys = VTSkipKeys()) override;
    // {"BarcodeFormatIds": names}, group names where all their bits are set.
    Json::Value GenerateJson(bool flag = false) const override;
    void init() override;

    // The names of a mask, fewest names first; null for the empty set.
    static Json::Value FormatNames(unsigned long long formats);

    unsigned long long formats;
};

}  // namespace veltrosan

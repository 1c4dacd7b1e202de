#pragma once

#include <string>
#include <vector>

#include "falvex/ImageProcessingModes.h"
#include "falvex/VTLX_BarcodeFormatStruct.h"
#include "falvex/VT_ParameterFieldBase.h"

namespace veltrosan {

// Whether a reference region has been selected.
enum RegionState : int {
    RS_DEFAULT = 0,  // "default"
    RS_SELECTED = 1,  // "selected"
};

// Conditions a result of another target ROI definition must meet to serve
// as a reference region, one structure per kind of atomic result. None has
// a "Name"; each accepts only its own keys.

class VT_API VTLX_BarcodeFilteringConditionStruct : public VT_ParameterFieldBase {
public:
    std::string GetParaName() const override { return "BarcodeFilteringCondition"; }
    // "BarcodeFormatIds" goes to the format structure; the rest as usual.
    int ReadJson(const Json::Value& json, std::string& errorText, const VTSkipKeys& skipKeys = VTSkipKeys()) override;
    Json::Value GenerateJson(bool flag = false) const override;
    void init() override;

    VTLX_BarcodeFormatStruct barcodeFormats{BF_DEFAULT};
    std::string barcodeTextRegExPattern;
    RegionState regionState = RS_DEFAULT;
};

// Ranges are [minimum, maximum], bounds included; the reader does not
// demand minimum <= maximum.
class VT_API VTLX_FrameFilteringConditionStruct : public VT_ParameterFieldBase {
public:
    std::string GetParaName() const override { return "FrameFilteringCondition"; }
    Json::Value GenerateJson(bool flag = false) const override;
    void init() override;

    std::vector<int> imageDimensionRange = {16384, 2147483647};  // area
    std::vector<int> aspectRatioRange = {1, 10000};  // height * 100 / width
    std::vector<int> widthRange = {1, 2147483647};
    std::vector<int> heightRange = {1, 2147483647};
    RegionState regionState = RS_DEFAULT;
};

// Number lists are written in templates as number texts ("1,3-5").
class VT_API VTLX_TableCellFilteringConditionStruct : public VT_ParameterFieldBase {
public:
    std::string GetParaName() const override { return "TableCellFilteringCondition"; }
    Json::Value GenerateJson(bool flag = false) const override;
    void init() override;

    std::vector<int> rowNumbers;  // key "RowNumber"
    std::vector<int> colNumbers;  // key "ColNumbers"
    RegionState regionState = RS_DEFAULT;
};

class VT_API VTLX_TextLineFilteringConditionStruct : public VT_ParameterFieldBase {
public:
    std::string GetParaName() const override { return "TextLineFilteringCondition"; }
    Json::Value GenerateJson(bool flag = false) const override;
    void init() override;

    std::vector<int> lineNumbers;
    std::string lineStringRegExPattern;
    RegionState regionState = RS_DEFAULT;
};

class VT_API VTLX_ColourRegionFilteringConditionStruct : public VT_ParameterFieldBase {
public:
    std::string GetParaName() const override { return "ColourRegionFilteringCondition"; }
    Json::Value GenerateJson(bool flag = false) const override;
    void init() override;

    RegionPredetectionMode regionPredetectionMode = RPM_SKIP;
    std::vector<int> imageDimensionRange = {16384, 2147483647};
    std::vector<int> aspectRatioRange = {1, 10000};
    std::vector<int> widthRange = {1, 2147483647};
    std::vector<int> heightRange = {1, 2147483647};
};

}  // namespace veltrosan

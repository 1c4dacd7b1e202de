#pragma once

#include <string>
#include <vector>

#include "falvex/ImageProcessingModes.h"
#include "falvex/VT_ParameterFieldBase.h"

namespace veltrosan {

// Finds the parts of an image worth the later sections' effort. Its lists
// are written in templates as bracket texts, one group per record:
// "[50,255,20][0,80,10]".
class VT_API VTLX_RegionPredetectionModeStruct : public VT_ParameterFieldBase {
public:
    static constexpr int kDefaultSensitivity = 1;
    static constexpr int kDefaultMinImageDimension = 262144;
    static constexpr int kDefaultSpatialIndexBlockSize = 5;

    VTLX_RegionPredetectionModeStruct() = default;
    VTLX_RegionPredetectionModeStruct(RegionPredetectionMode mode, int sensitivity, int minImageDimension,
                                      int spatialIndexBlockSize, int findAccurateBoundary);

    std::string GetParaName() const override { return "RegionPredetectionMode"; }
    // Reads "Mode" first: the colour bounds depend on it.
    int ReadJson(const Json::Value& json, std::string& errorText, const VTSkipKeys& skipKeys = VTSkipKeys()) override;
    Json::Value GenerateJson(bool flag = false) const override;
    void init() override;
    std::string ToString() const;
    // Bracket text of a list, one group per record.
    static std::string GenerateString(const std::vector<std::vector<int>>& records);

    // The arguments with -1 ("not given") replaced by their defaults.
    int GetSensitivity() const { return ValueOrDefault(sensitivity, kDefaultSensitivity); }
    int GetMinImageDimension() const { return ValueOrDefault(minImageDimension, kDefaultMinImageDimension); }
    int GetSpatialIndexBlockSize() const { return ValueOrDefault(spatialIndexBlockSize, kDefaultSpatialIndexBlockSize); }
    bool GetFindAccurateBoundary() const { return ValueOrDefault(findAccurateBoundary, 0) != 0; }
    bool GetMeasuredByPercentage() const { return ValueOrDefault(measuredByPercentage, 1) != 0; }

    RegionPredetectionMode mode = RPM_AUTO;
    int sensitivity = kDefaultSensitivity;  // 1 to 9
    int minImageDimension = kDefaultMinImageDimension;  // smallest image area searched
    int spatialIndexBlockSize = kDefaultSpatialIndexBlockSize;  // 1 to 32
    // Records of left, top, right, bottom (percent, -10000 to 10000) and a
    // fifth value of at least -1.
    std::vector<std::vector<int>> relativeRegions;
    // Records of foreground, background and a third value; 0 to 255, or for
    // RPM_GENERAL_HSV_CONTRAST -1 to 360, -1 to 360 and 0 to 360.
    std::vector<std::vector<int>> foreAndBackgroundColours;
    std::vector<std::vector<int>> aspectRatioRanges;  // pairs, 1 to 10000
    std::vector<std::vector<int>> heightRanges;  // pairs, at least 1
    std::vector<std::vector<int>> widthRanges;  // pairs, at least 1
    int findAccurateBoundary = 0;  // 0/1
    int measuredByPercentage = 1;  // 0/1: the points are percentages of the image size
    // Quadrilateral of RPM_MANUAL_SPECIFICATION, (x, y) each; the whole
    // region by default.
    std::vector<int> firstPoint = {0, 0};
    std::vector<int> secondPoint = {100, 0};
    std::vector<int> thirdPoint = {100, 100};
    std::vector<int> fourthPoint = {0, 100};
    std::string imageParameterName;

private:
    void registerRecordList(const std::string& key, std::vector<std::vector<int>>* member);
    // 0, or -10033 with a detail text when a record breaks the rules of key.
    int checkRecord(const std::string& key, const std::vector<int>& record, std::string& errorText) const;
};

}  // namespace veltrosan

#pragma once

#include <array>
#include <string>

#include "falvex/VT_ParameterFieldBase.h"

namespace veltrosan {

// What the offset points of a location are measured against.
enum ReferenceObjectSizeType : int {
    ROST_DEFAULT = 0,     // the reference region's own frame
    ROST_WHOLE_IMAGE = 1, // the whole image, from the origin vertex
};

// "Offset" of a location: the corners of a target region relative to its
// reference region. Either all four points are given or none.
class VT_API VTLX_LocationOffsetStruct : public VT_ParameterFieldBase {
public:
    // Coordinate of a point the template did not give.
    static constexpr int kNoPoint = -1000000;
    static constexpr int kPointCount = 4;
    using Point = std::array<int, 2>;

    VTLX_LocationOffsetStruct();

    std::string GetParaName() const override { return "LocationOffset"; }
    Json::Value GenerateJson(bool flag = false) const override;
    void init() override;
    // A region needs all four corners: some but not all points is -10033.
    int checkMembers(std::string& errorText) override;

    bool HasPoints() const { return points[0][0] != kNoPoint; }
    // -1 ("not given") gives the defaults: origin vertex 0, percentages.
    int GetReferenceObjectOriginIndex() const { return ValueOrDefault(referenceObjectOriginIndex, 0); }
    bool GetMeasuredByPercentage() const { return ValueOrDefault(measuredByPercentage, 1) != 0; }

    int referenceObjectOriginIndex = 0;
    ReferenceObjectSizeType referenceObjectSizeType = ROST_DEFAULT;
    int measuredByPercentage = 1;
    // First to fourth point, each (x, y).
    std::array<Point, kPointCount> points;
};

VT_API extern const char* const sVTReferenceObjectSizeTypes[];
VT_API extern const int iVTReferenceObjectSizeTypes[];
VT_API extern const int kReferenceObjectSizeTypeCount;

}  // namespace veltrosan

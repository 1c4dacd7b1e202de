#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "api/KJQModuleEntryTypes.h"
#include "falvex/VTContourImg.h"
#include "localization/AssembledContourGroupInfo.h"
#include "localization/IdAndDistanceAndDirection.h"
#include "ostrune/VTQuad.h"

namespace veltrosan {
namespace kjq {

using PostalLineSet = std::vector<IdAndDistanceAndDirection>;

// The contour statistics and postal contour locator over one contour image,
// as the postal statistic mode drives them.
class PostalContourStatistics {
public:
    virtual ~PostalContourStatistics() = default;
    // -1 when no further set is left; else fills contours.
    virtual int GetPossibleBeingCodeContourSet(std::vector<int>& contours) = 0;
    virtual void DeleteGivenContourSet(const std::vector<int>& contours) = 0;
    virtual void DeleteContourByQuad(const VT_Quad& quad) = 0;
    virtual bool IsCodeAreaPostCode(const std::vector<int>& contours) = 0;
    // Appends the postal zones assembled from group.
    virtual void AssemblingPostalCodeCodeArea(entry::ZoneList& zones, int index, AssembledContourGroupInfo& group,
                                              bool flag, std::vector<unsigned char>& used, bool notShort,
                                              bool* resultFlag) = 0;
};

// The line statistics and postal line locator over one contour image.
class PostalLineStatistics {
public:
    virtual ~PostalLineStatistics() = default;
    // False when no further set is left.
    virtual bool GetPossibleBeingCodeLineSet(PostalLineSet& lines) = 0;
    virtual void DeleteGivenLineSet(const PostalLineSet& lines) = 0;
    virtual void DeleteLineSetByQuad(const VT_Quad& quad) = 0;
    virtual bool IsCodeAreaPostCode(const PostalLineSet& lines) = 0;
    // Appends the postal zone built from lines; false when none.
    virtual bool IsPostalCode(entry::ZoneList& zones, const PostalLineSet& lines, int identifier, int index,
                              bool flag) = 0;
};

// Makers of the postal statistic locators, installed by the postal
// subsystem when it loads; while a maker is empty its phase finds nothing.
struct PostalStatisticLocators {
    std::unique_ptr<PostalContourStatistics> (*contours)(VTContourImg* contours) = nullptr;
    // lineUsed has one byte per line of the contour image's line set.
    std::unique_ptr<PostalLineStatistics> (*lines)(VTContourImg* contours, std::vector<unsigned char>& lineUsed,
                                                   int formats) = nullptr;
};

VT_API const PostalStatisticLocators& GetPostalStatisticLocators();
VT_API void SetPostalStatisticLocators(const PostalStatisticLocators& locators);

}  // namespace kjq
}  // namespace veltrosan

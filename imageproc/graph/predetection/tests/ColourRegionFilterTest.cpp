/*
 * Tests the filter that accepts or rejects predetected regions by mode, aspect ratio, width,
 * height and area. The fixture holds a source image and a condition; Match wraps a quad and a mode
 * in a region and runs the filter on it. The last test goes from JSON through the factory function
 * to the table entry that does the filtering.
 */
#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "falvex/PredetectedRegionObject.h"
#include "falvex/TargetRoiObject.h"
#include "falvex/VTColourRegionFilterCondition.h"

namespace veltrosan {
namespace {

// Corners run clockwise from the top left, and the width the cases count on is right minus left.
VT_Quad Box(int left, int top, int right, int bottom)
{
    const VTPoint_<int> v[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    return VT_Quad(v);
}

class ColourRegionFilter : public testing::Test {
protected:
    void SetUp() override
    {
        VTRef<VTMatrix> image(new VTMatrix(cv::Mat(400, 400, CV_8UC3, cv::Scalar(50, 60, 70))));
        source = VTRef<VTSourceImageObject>(new VTSourceImageObject(image.get(), 1, 0, 100));
        condition.regionPredetectionMode = RPM_GENERAL_RGB_CONTRAST;
    }
    // Builds the filter anew on each call, so changes a test makes to the shared condition take
    // effect in its next Match.
    bool Match(const VT_Quad& quad, int mode)
    {
        PredetectedRegionObject region(source, quad, mode);
        return VTColourRegionFilterCondition(&condition).IsMatchFilterCondition(&region);
    }

    VTRef<VTSourceImageObject> source;
    VTLX_ColourRegionFilteringConditionStruct condition;
};

TEST_F(ColourRegionFilter, ModeAndRanges)
{
    // The aspect ratio is height times 100 over width, truncated: 20100 / 200 is 100.5 and still
    // matches {100, 100}, while 20300 / 200 gives 101 and does not.
    struct Case {
        std::vector<int> aspect, width, height, area;
        VT_Quad quad;
        int mode;
        bool match;
        const char* name;
    } cases[] = {
        {{100, 100}, {}, {}, {}, Box(0, 0, 200, 201), RPM_GENERAL_RGB_CONTRAST, true, "20100 / 200 is 100"},
        {{100, 100}, {}, {}, {}, Box(0, 0, 200, 203), RPM_GENERAL_RGB_CONTRAST, false, "20300 / 200 is 101"},
        {{}, {}, {}, {}, Box(0, 0, 200, 203), RPM_GENERAL, false, "another mode"},
        {{}, {}, {}, {}, Box(0, 0, 9, 9), RPM_GENERAL_RGB_CONTRAST, true, "empty lists test the mode only"},
        {{1, 10000}, {1, 2147483647}, {1, 2147483647}, {16384, 2147483647}, Box(0, 0, 9, 9),
         RPM_GENERAL_RGB_CONTRAST, false, "below the default area"},
        {{}, {150, 250}, {}, {}, Box(0, 0, 200, 100), RPM_GENERAL_RGB_CONTRAST, true, "width in range"},
        {{}, {150, 199}, {}, {}, Box(0, 0, 200, 100), RPM_GENERAL_RGB_CONTRAST, false, "width above range"},
        {{}, {}, {101, 300}, {}, Box(0, 0, 200, 100), RPM_GENERAL_RGB_CONTRAST, false, "height below range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets all four ranges for each case, so none carries over from the case before.
        condition.aspectRatioRange = c.aspect;
        condition.widthRange = c.width;
        condition.heightRange = c.height;
        condition.imageDimensionRange = c.area;
        EXPECT_EQ(Match(c.quad, c.mode), c.match);
    }
}

TEST_F(ColourRegionFilter, OtherRegionsPassAndTheFactoryFillsOnce)
{
    // A region that is not a predetected one passes, although this box is tiny and the condition
    // names a mode.
    TargetRoiObject target(source, Box(0, 0, 5, 5));
    EXPECT_TRUE(VTColourRegionFilterCondition(&condition).IsMatchFilterCondition(&target));
    PredetectedRegionObject region(source, Box(0, 0, 5, 5), RPM_GENERAL);
    // With no condition to apply, a predetected region passes as well.
    EXPECT_TRUE(VTColourRegionFilterCondition(nullptr).IsMatchFilterCondition(&region));

    VT_ReferenceObjectFilter filter;
    std::string errorText;
    Json::Value json;
    // Only the mode is given, so the two checks on the table entry below exercise the default
    // ranges.
    json["ColourRegionFilteringCondition"]["RegionPredetectionMode"] = "RPM_GENERAL";
    ASSERT_EQ(filter.ReadJson(json, errorText), EC_OK) << errorText;
    FilterConditionTable table;
    CreateColourRegionFilterConditionObject(&filter, table);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_FALSE(table[ROET_PREDETECTED_REGION]->IsMatchFilterCondition(&region));  // 36 pixels: below the area range
    PredetectedRegionObject large(source, Box(0, 0, 199, 199), RPM_GENERAL);
    EXPECT_TRUE(table[ROET_PREDETECTED_REGION]->IsMatchFilterCondition(&large));

    // The second call must keep the entry already in the table; a replacement would show as a
    // different address.
    const VTFilterConditionBase* first = table[ROET_PREDETECTED_REGION].get();
    CreateColourRegionFilterConditionObject(&filter, table);
    EXPECT_EQ(table[ROET_PREDETECTED_REGION].get(), first);
    // A filter without a colour region condition adds no entry.
    FilterConditionTable none;
    const VT_ReferenceObjectFilter plain;
    CreateColourRegionFilterConditionObject(&plain, none);
    EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace veltrosan

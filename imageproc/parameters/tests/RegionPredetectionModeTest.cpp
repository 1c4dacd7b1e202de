/*
 * Tests how region predetection settings are read from JSON, checked, printed as text and written
 * back. Each test builds its own structs, so none depends on another. Input is compared by its
 * return code, error text and stored fields, and ToString serves as a compact picture of the whole
 * struct. Lists travel as strings of bracketed groups and are stored as one inner vector per
 * group, while corner points are plain JSON arrays.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ParameterTestUtil.h"
#include "falvex/VTLX_RegionPredetectionModeStruct.h"

using namespace veltrosan;

namespace {

using Records = std::vector<std::vector<int>>;

TEST(RegionPredetectionMode, Defaults)
{
    VTLX_RegionPredetectionModeStruct mode;
    EXPECT_EQ(RPM_AUTO, mode.mode);
    EXPECT_EQ(1, mode.sensitivity);
    EXPECT_EQ(262144, mode.minImageDimension);
    EXPECT_EQ(5, mode.spatialIndexBlockSize);
    EXPECT_EQ(0, mode.findAccurateBoundary);
    EXPECT_EQ(1, mode.measuredByPercentage);
    // The manual quadrilateral covers the whole region by default.
    EXPECT_EQ((std::vector<int>{0, 0}), mode.firstPoint);
    EXPECT_EQ((std::vector<int>{100, 0}), mode.secondPoint);
    EXPECT_EQ((std::vector<int>{100, 100}), mode.thirdPoint);
    EXPECT_EQ((std::vector<int>{0, 100}), mode.fourthPoint);
    // An empty list still prints its own pair of brackets, so the items after it keep their
    // position in the text. The four corners are printed as one flat group of eight numbers.
    EXPECT_EQ("[RPM_AUTO][1][262144][5][][][][][][0][1][0,0,100,0,100,100,0,100][][][]", mode.ToString());

    // All arguments except the mode equal the defaults, so the expected text differs from the one
    // above in its label alone.
    VTLX_RegionPredetectionModeStruct general(RPM_GENERAL, 1, 262144, 5, 0);
    EXPECT_EQ("[RPM_GENERAL][1][262144][5][][][][][][0][1][0,0,100,0,100,100,0,100][][][]", general.ToString());
}

// One JSON text with the code that reading it must return. The text is also printed on failure,
// which identifies the broken row.
struct Case {
    const char* json;
    int code;
};

TEST(RegionPredetectionMode, ReadCodes)
{
    // The limits for colours depend on the mode: [-1,300,30] passes for the HSV contrast mode but
    // fails for RGB contrast and when no mode is given. The mode counts even when it is written
    // after the colours, and its case is ignored. Several rows sit on a limit: 10000 passes and
    // 10001 fails for an aspect ratio. A JSON array in place of the bracketed string is a type
    // error, while a group of the wrong length is a value error. In the last row the bad mode is
    // reported ahead of the unknown key.
    const Case cases[] = {
        {R"({"Mode": "RPM_GENERAL_HSV_CONTRAST", "ForeAndBackgroundColours": "[-1,300,30]"})", EC_OK},
        {R"({"Mode": "RPM_GENERAL_RGB_CONTRAST", "ForeAndBackgroundColours": "[-1,300,30]"})", EC_JSON_VALUE_INVALID},
        {R"({"ForeAndBackgroundColours": "[-1,300,30]"})", EC_JSON_VALUE_INVALID},
        {R"({"ForeAndBackgroundColours": "[0,360,0]", "Mode": "rpm_general_hsv_contrast"})", EC_OK},
        {R"({"Mode": "RPM_GENERAL_HSV_CONTRAST", "ForeAndBackgroundColours": "[0,0,-1]"})", EC_JSON_VALUE_INVALID},
        {R"({"ForeAndBackgroundColours": "[0,255,255]"})", EC_OK},
        {R"({"ForeAndBackgroundColours": [0, 255, 255]})", EC_JSON_TYPE_INVALID},
        {R"({"ForeAndBackgroundColours": "[1,2]"})", EC_JSON_VALUE_INVALID},
        {R"({"AspectRatioRange": "[0,100]"})", EC_JSON_VALUE_INVALID},
        {R"({"AspectRatioRange": "[1,10000]"})", EC_OK},
        {R"({"AspectRatioRange": "[1,10001]"})", EC_JSON_VALUE_INVALID},
        {R"({"AspectRatioRange": "[1,2,3]"})", EC_JSON_VALUE_INVALID},
        {R"({"RelativeRegions": "[0,0,100,100,-1]"})", EC_OK},
        {R"({"RelativeRegions": "[0,0,100,100]"})", EC_JSON_VALUE_INVALID},
        {R"({"RelativeRegions": "[0,0,100,10001,0]"})", EC_JSON_VALUE_INVALID},
        {R"({"RelativeRegions": "[-10000,0,100,100,-2]"})", EC_JSON_VALUE_INVALID},
        {R"({"HeightRange": "[0,5]"})", EC_JSON_VALUE_INVALID},
        {R"({"WidthRange": "[1,2147483647]"})", EC_OK},
        {R"({"WidthRange": "[1-2000000000]"})", EC_JSON_VALUE_INVALID},
        {R"({"SpatialIndexBlockSize": 33})", EC_JSON_VALUE_INVALID},
        {R"({"SpatialIndexBlockSize": -1})", EC_OK},
        {R"({"MinImageDimension": 16383})", EC_JSON_VALUE_INVALID},
        {R"({"MinImageDimension": -1})", EC_OK},
        {R"({"Sensitivity": 10})", EC_JSON_VALUE_INVALID},
        {R"({"FindAccurateBoundary": 2})", EC_JSON_VALUE_INVALID},
        {R"({"MeasuredByPercentage": 2})", EC_JSON_VALUE_INVALID},
        {R"({"FirstPoint": [10, 20]})", EC_OK},
        {R"({"FirstPoint": [10]})", EC_JSON_VALUE_INVALID},
        {R"({"FourthPoint": [-1, 5]})", EC_JSON_VALUE_INVALID},
        {R"({"FifthPoint": [1, 5]})", EC_JSON_KEY_INVALID},
        {R"({"Mode": "RPM_NOPE", "Unknown": 1})", EC_JSON_VALUE_INVALID},
    };
    for (const Case& c : cases) {
        // A new struct per row keeps values accepted in one row from affecting the next.
        VTLX_RegionPredetectionModeStruct mode;
        EXPECT_EQ(c.code, Read(mode, c.json)) << c.json;
    }
    VTLX_RegionPredetectionModeStruct mode;
    std::string errorText = "earlier";
    // A bare string is not a JSON object, so it fails on type before any key is looked at. The
    // text already in errorText is kept and gets the struct's prefix in front.
    EXPECT_EQ(EC_JSON_TYPE_INVALID, mode.ReadJson(Json::Value("RPM_AUTO"), errorText));
    EXPECT_EQ("RegionPredetectionMode:earlier", errorText);
}

TEST(RegionPredetectionMode, FailuresNameTheKey)
{
    VTLX_RegionPredetectionModeStruct mode;
    std::string errorText;
    // The first group is valid and the second fails because its lower value is 0. The message
    // names the key but not the group.
    EXPECT_EQ(EC_JSON_VALUE_INVALID, Read(mode, R"({"AspectRatioRange": "[1,2][0,3]"})", &errorText));
    EXPECT_EQ("RegionPredetectionMode:AspectRatioRange invalid", errorText);
    // Records accepted before the bad one stay.
    EXPECT_EQ((Records{{1, 2}}), mode.aspectRatioRanges);
    // The same struct and text are used again, so this also shows that the second message replaces
    // the first instead of being added to it.
    EXPECT_EQ(EC_JSON_VALUE_INVALID, Read(mode, R"({"Mode": "RPM_NOPE"})", &errorText));
    EXPECT_EQ("RegionPredetectionMode:Mode invalid", errorText);
}

TEST(RegionPredetectionMode, ListsHoldOneRecordPerGroup)
{
    VTLX_RegionPredetectionModeStruct mode;
    // Groups may follow each other directly, as in HeightRange, or be separated by a comma, as in
    // the colours. Text with no bracketed group at all gives an empty list and no error, unlike a
    // malformed group such as [1-2000000000], which is refused.
    ASSERT_EQ(EC_OK, Read(mode, R"({"HeightRange": "[20,400][30,300]",
        "ForeAndBackgroundColours": "[50,255,20],[0,80,10]", "WidthRange": "", "AspectRatioRange": "no groups",
        "RelativeRegions": "[10,20,90,80,0]"})"));
    EXPECT_EQ((Records{{20, 400}, {30, 300}}), mode.heightRanges);
    EXPECT_EQ((Records{{50, 255, 20}, {0, 80, 10}}), mode.foreAndBackgroundColours);
    EXPECT_TRUE(mode.widthRanges.empty());
    EXPECT_TRUE(mode.aspectRatioRanges.empty());
    // The relative region follows the spatial index item, values in the
    // order top, right, bottom, left, fifth.
    const std::string text = mode.ToString();
    // Comparing the position with 0 checks that the text begins with this part, leaving the
    // remainder open. Colours are printed with their first value last: the stored 50,255,20
    // becomes 255,20,50.
    EXPECT_EQ(0u, text.find("[RPM_AUTO][1][262144][5][[20,90,80,10,0]][[255,20,50][80,10,0]][][[20,400][30,300]][]"))
        << text;
}

// Different settings must not share a text form, so each pair below is chosen to collide if
// brackets or commas were dropped.
TEST(RegionPredetectionMode, TextFormsOfDifferentListsDiffer)
{
    VTLX_RegionPredetectionModeStruct a;
    VTLX_RegionPredetectionModeStruct b;
    // The same record sits in two different lists, so only its place among the empty brackets
    // tells the two texts apart.
    a.heightRanges = {{1, 2}};
    b.widthRanges = {{1, 2}};
    EXPECT_NE(a.ToString(), b.ToString());

    VTLX_RegionPredetectionModeStruct c;
    VTLX_RegionPredetectionModeStruct d;
    c.mode = d.mode = RPM_GENERAL_HSV_CONTRAST;
    // Without commas both records would print as 1234, since 1,2,34 and 1,23,4 hold the same
    // digits in the same order.
    c.foreAndBackgroundColours = {{34, 1, 2}};  // prints 1,2,34
    d.foreAndBackgroundColours = {{4, 1, 23}};  // prints 1,23,4
    EXPECT_NE(c.ToString(), d.ToString());

    VTLX_RegionPredetectionModeStruct e;
    VTLX_RegionPredetectionModeStruct f;
    // Both structs hold the records 1,2 and 3,4 in the same sequence. The outer brackets around
    // each list show whether the second record still belongs to the aspect ratios or already to
    // the heights.
    e.aspectRatioRanges = {{1, 2}, {3, 4}};
    f.aspectRatioRanges = {{1, 2}};
    f.heightRanges = {{3, 4}};
    EXPECT_NE(e.ToString(), f.ToString());
}

TEST(RegionPredetectionMode, LabelsOfEveryMode)
{
    const std::pair<RegionPredetectionMode, const char*> labels[] = {
        {RPM_SKIP, "[RPM_SKIP]"},
        {RPM_GENERAL_HSV_CONTRAST, "[RPM_GENERAL_HSV_CONTRAST]"},
        {RPM_MANUAL_SPECIFICATION, "[RPM_MANUAL_SPECIFICATION]"},
        {RPM_REV, "[RPM_REV]"},
    };
    for (const auto& label : labels) {
        VTLX_RegionPredetectionModeStruct mode;
        mode.mode = label.first;
        // The label has to be the first item of the text, so finding it further along would fail
        // too.
        EXPECT_EQ(0u, mode.ToString().find(label.second));
    }
}

TEST(RegionPredetectionMode, ManualSpecificationPointsAreRead)
{
    VTLX_RegionPredetectionModeStruct mode;
    // With MeasuredByPercentage at 0, corner values such as 300 are accepted. The points are then
    // printed in the order first to fourth, each as its two numbers.
    ASSERT_EQ(EC_OK, Read(mode, R"({"Mode": "RPM_MANUAL_SPECIFICATION", "MeasuredByPercentage": 0,
        "FirstPoint": [10, 20], "SecondPoint": [300, 20], "ThirdPoint": [300, 200], "FourthPoint": [10, 200]})"));
    EXPECT_EQ((std::vector<int>{300, 200}), mode.thirdPoint);
    EXPECT_FALSE(mode.GetMeasuredByPercentage());
    EXPECT_NE(std::string::npos, mode.ToString().find("[10,20,300,20,300,200,10,200]"));
}

TEST(RegionPredetectionMode, UnsetValuesMapToDefaults)
{
    VTLX_RegionPredetectionModeStruct mode;
    ASSERT_EQ(EC_OK, Read(mode, R"({"SpatialIndexBlockSize": -1, "MinImageDimension": -1, "Sensitivity": -1,
        "FindAccurateBoundary": -1, "MeasuredByPercentage": -1})"));
    // The field keeps the -1 that was read, and the getter replaces it with the default. Code that
    // needs the effective value has to call the getter, as the raw field would give -1 here.
    EXPECT_EQ(-1, mode.spatialIndexBlockSize);
    EXPECT_EQ(5, mode.GetSpatialIndexBlockSize());
    EXPECT_EQ(262144, mode.GetMinImageDimension());
    EXPECT_EQ(1, mode.GetSensitivity());
    EXPECT_FALSE(mode.GetFindAccurateBoundary());
    EXPECT_TRUE(mode.GetMeasuredByPercentage());
}

TEST(RegionPredetectionMode, JsonRoundTripOfMultiRecordLists)
{
    // The scalar values differ from the defaults, so one lost on the way would show up in the
    // comparisons below.
    VTLX_RegionPredetectionModeStruct mode(RPM_GENERAL_HSV_CONTRAST, 3, 20000, 7, 1);
    mode.relativeRegions = {{10, 20, 90, 80, 0}, {-5, 0, 50, 50, 3}};
    mode.foreAndBackgroundColours = {{-1, 300, 30}, {0, 360, 0}};
    mode.aspectRatioRanges = {{1, 10000}, {5, 6}};
    mode.heightRanges = {{20, 400}, {30, 300}};
    mode.imageParameterName = "ip_x";
    mode.secondPoint = {90, 5};

    // With false as the argument the output has no Name key, although imageParameterName is set
    // above.
    Json::Value json = ThroughText(mode.GenerateJson(false));
    EXPECT_EQ("[20,400][30,300]", json["HeightRange"].asString());
    // An empty list is written as a pair of brackets, and reading that back must give an empty
    // list, not a list with one empty record.
    EXPECT_EQ("[]", json["WidthRange"].asString());
    EXPECT_FALSE(json.isMember("Name"));
    VTLX_RegionPredetectionModeStruct back;
    std::string errorText;
    ASSERT_EQ(EC_OK, back.ReadJson(json, errorText)) << errorText;
    EXPECT_EQ(mode.relativeRegions, back.relativeRegions);
    EXPECT_EQ(mode.foreAndBackgroundColours, back.foreAndBackgroundColours);
    EXPECT_EQ(mode.aspectRatioRanges, back.aspectRatioRanges);
    EXPECT_EQ(mode.heightRanges, back.heightRanges);
    EXPECT_TRUE(back.widthRanges.empty());
    // The text covers the values not compared one by one, such as the changed second corner.
    // Writing the JSON again then shows that a second pass changes nothing.
    EXPECT_EQ(mode.ToString(), back.ToString());
    EXPECT_EQ(json, back.GenerateJson(false));
}

TEST(RegionPredetectionMode, CopiesKeepEveryFieldAndTheHashText)
{
    VTLX_RegionPredetectionModeStruct mode;
    mode.heightRanges = {{1, 2}};
    // The getter returns a reference that can be assigned through, so this line changes the struct
    // itself.
    mode.GetLibFileName() = "lib";
    mode.SetHashValueText("BKDR_7");
    VTLX_RegionPredetectionModeStruct copy(mode);
    EXPECT_EQ(mode.ToString(), copy.ToString());
    EXPECT_EQ("BKDR_7", copy.GetHashValueText());
    // Assignment is tested apart from the copy constructor, because a field can be carried over by
    // one and missed by the other.
    VTLX_RegionPredetectionModeStruct assigned;
    assigned = mode;
    EXPECT_EQ(mode.ToString(), assigned.ToString());
    EXPECT_EQ("BKDR_7", assigned.GetHashValueText());
}

}  // namespace

/*
 * Tests a region definition together with its nested location, offset and optional reference
 * filter. JSON is read from the outside in, and a failure in an inner object is returned with its
 * code while the text names a key of the object being read. Further tests cover the defaults, the
 * rule that corners come as a full set, the map from task names to types, and the ownership of the
 * filter when definitions are copied or given a new location.
 */
#include <string>

#include <gtest/gtest.h>

#include "ParameterTestUtil.h"
#include "falvex/VT_TargetROIDef.h"

using namespace veltrosan;

namespace {

TEST(TargetROIDef, NameAndOneTaskGiveTheDefaults)
{
    VT_TargetROIDef def;
    // A newly built definition counts as the default one and carries the name roi_default. Reading
    // a name and a task ends that state.
    EXPECT_TRUE(def.IsDefault());
    EXPECT_EQ("roi_default", def.GetName());
    ASSERT_EQ(0, Read(def, R"({"Name": "r", "TaskSettingNameArray": ["t"]})"));
    EXPECT_FALSE(def.IsDefault());
    // The input has no Location, yet the definition still supplies one with default values, so
    // callers can go through it without a check. The filter is the part that may be absent.
    const VT_LocationStruct& location = def.GetLocation();
    EXPECT_FALSE(location.GetReferenceObjectFilter());
    EXPECT_EQ(0, location.GetOffset().GetReferenceObjectOriginIndex());
    EXPECT_EQ(ROST_DEFAULT, location.GetOffset().referenceObjectSizeType);
    EXPECT_TRUE(location.GetOffset().GetMeasuredByPercentage());
    EXPECT_FALSE(location.GetOffset().HasPoints());

    const Json::Value out = def.GenerateJson();
    EXPECT_EQ(0, out["PauseFlag"].asInt());
    EXPECT_EQ("t", out["TaskSettingNameArray"][0].asString());
    // Absent parts are left out of the output instead of being written as null. That matters for
    // the corners, because a null FirstPoint is refused on reading.
    EXPECT_FALSE(out["Location"].isMember("ReferenceObjectFilter"));
    EXPECT_FALSE(out["Location"]["Offset"].isMember("FirstPoint"));
    EXPECT_FALSE(out["Location"]["Offset"].isMember("Name"));
    EXPECT_EQ("default", out["Location"]["Offset"]["ReferenceObjectSizeType"].asString());
}

TEST(TargetROIDef, ReadingErrors)
{
    // The rows show three kinds of failure: -10031 for a wrong JSON type, -10032 for an unknown
    // key and -10033 for a value that is not allowed. Null counts as a bad value, not a bad type,
    // for the task array and for a corner. The code from a nested object reaches the caller
    // unchanged, as the unknown key inside the filter shows.
    const struct {
        const char* json;
        int code;
    } cases[] = {
        {R"({"TaskSettingNameArray": []})", -10033},
        {R"({"TaskSettingNameArray": null})", -10033},
        {R"({"PauseFlag": 2})", -10033},
        {R"({"PauseFlag": true})", -10031},
        {R"({"Location": {"Offset": {"FirstPoint": [10, 20, 30]}}})", -10033},
        {R"({"Location": {"Offset": {"FirstPoint": null}}})", -10033},
        {R"({"Location": {"Offset": {"ReferenceObjectOriginIndex": 4}}})", -10033},
        {R"({"Location": {"Offset": {"ReferenceObjectSizeType": "half"}}})", -10033},
        {R"({"Location": {"Name": "x"}})", -10032},
        {R"({"Location": {"Offset": {}, "Extra": 1}})", -10032},
        {R"({"Location": 3})", -10031},
        {R"({"Location": {"ReferenceObjectFilter": {"Unknown": 1}}})", -10032},
    };
    for (const auto& c : cases) {
        VT_TargetROIDef def;
        EXPECT_EQ(c.code, Read(def, c.json)) << c.json;
    }
}

TEST(TargetROIDef, ErrorTextNamesTheOuterKey)
{
    VT_TargetROIDef def;
    std::string text;
    // The fault lies two levels down in FirstPoint, but the message gives only the key at the
    // level where reading started.
    EXPECT_EQ(-10033, Read(def, R"({"Location": {"Offset": {"FirstPoint": [1]}}})", &text));
    EXPECT_EQ("TargetROIDef:Location invalid", text);
}

TEST(TargetROIDef, PointsAreAllFourOrNone)
{
    const std::string all = R"({"Offset": {"FirstPoint": [0, 0], "SecondPoint": [100, 0], "ThirdPoint": [100, 50],
                                           "FourthPoint": [0, 50], "MeasuredByPercentage": 0}})";
    VT_LocationStruct location;
    ASSERT_EQ(0, Read(location, all));
    EXPECT_TRUE(location.GetOffset().HasPoints());
    // The points are indexed from 0, so [2][1] is the second number of ThirdPoint.
    EXPECT_EQ(50, location.GetOffset().points[2][1]);
    EXPECT_FALSE(location.GetOffset().GetMeasuredByPercentage());
    const Json::Value out = location.GenerateJson()["Offset"];
    EXPECT_EQ(ParseJson("[100, 50]"), out["ThirdPoint"]);
    EXPECT_EQ(ParseJson("[0, 50]"), out["FourthPoint"]);

    // A region with some corners missing would never be produced.
    for (const char* partial : {R"({"Offset": {"FirstPoint": [0, 0]}})",
                                R"({"Offset": {"FirstPoint": [0, 0], "SecondPoint": [1, 1], "ThirdPoint": [2, 2]}})",
                                R"({"Offset": {"FourthPoint": [5, 5]}})"}) {
        VT_LocationStruct other;
        std::string text;
        EXPECT_EQ(-10033, Read(other, partial, &text)) << partial;
        EXPECT_EQ("Location:Offset invalid", text);
    }
}

TEST(TargetROIDef, SizeTypeIsMatchedWithoutCaseAndWrittenByName)
{
    VT_LocationStruct location;
    // Surrounding spaces and letter case are ignored on input, while the output uses one fixed
    // lower-case spelling.
    ASSERT_EQ(0, Read(location, R"({"Offset": {"ReferenceObjectSizeType": "  WholeImage "}})"));
    EXPECT_EQ(ROST_WHOLE_IMAGE, location.GetOffset().referenceObjectSizeType);
    EXPECT_EQ("wholeimage", location.GenerateJson()["Offset"]["ReferenceObjectSizeType"].asString());
}

TEST(TargetROIDef, NullFilterKeepsLocationWithoutFilter)
{
    VT_LocationStruct location;
    // Null is accepted here and means no filter, unlike a null corner, which is an error. The next
    // read fills in a filter on the same location.
    ASSERT_EQ(0, Read(location, R"({"ReferenceObjectFilter": null})"));
    EXPECT_FALSE(location.GetReferenceObjectFilter());
    ASSERT_EQ(0, Read(location, R"({"ReferenceObjectFilter": {"ReferenceTargetROIDefNameArray": ["a"]}})"));
    ASSERT_TRUE(location.GetReferenceObjectFilter());
    EXPECT_EQ("a", location.GenerateJson()["ReferenceObjectFilter"]["ReferenceTargetROIDefNameArray"][0].asString());
}

TEST(TargetROIDef, TaskTypesAndDefault)
{
    // The built-in definition answers yes for all four task types although no task was added to
    // it.
    VT_TargetROIDef builtIn;
    for (TaskType type : {TT_TEXT, TT_BARCODE, TT_TABLE, TT_CODEPARSER})
        EXPECT_TRUE(builtIn.HasTaskType(type));
    // An unknown task name gives TT_UNKNOWN, so callers can look up names without checking first.
    EXPECT_EQ(TT_UNKNOWN, builtIn.GetTaskType("nothing"));

    VT_TargetROIDef def;
    ASSERT_EQ(0, Read(def, R"({"Name": "r", "TaskSettingNameArray": ["b"]})"));
    // The map is changed through the returned reference. HasTaskType and GetTaskType then answer
    // from this entry, keyed by the task setting name.
    def.GetTaskTypeMap()["b"] = TT_BARCODE;
    EXPECT_TRUE(def.HasTaskType(TT_BARCODE));
    EXPECT_FALSE(def.HasTaskType(TT_TEXT));
    EXPECT_EQ(TT_BARCODE, def.GetTaskType("b"));

    // Adding a name that is already listed has no effect, so the list stays free of duplicates and
    // keeps its order: b, then b and c.
    def.AddTaskSettingName("b");
    def.AddTaskSettingName("c");
    EXPECT_EQ((std::vector<std::string>{"b", "c"}), def.GetTaskSettingNameArray());
    def.ClearTaskSettingNameArray();
    EXPECT_TRUE(def.GetTaskSettingNameArray().empty());
    // The key is dropped when the list is empty. An empty array in the output could not be read
    // back, since reading one gives -10033.
    EXPECT_FALSE(def.GenerateJson().isMember("TaskSettingNameArray"));
}

TEST(TargetROIDef, CopiesOwnTheirFilter)
{
    VT_TargetROIDef def;
    ASSERT_EQ(0, Read(def, R"({"Name": "a", "TaskSettingNameArray": ["t"],
                               "Location": {"ReferenceObjectFilter": {"ReferenceTargetROIDefNameArray": ["x"]}}})"));
    VTRef<VT_TargetROIDef> copy = def.Copy();
    ASSERT_TRUE(copy->GetLocation().GetReferenceObjectFilter());
    // Equal JSON alone would also hold if both definitions shared one filter, so the pointers are
    // compared as well.
    EXPECT_NE(def.GetLocation().GetReferenceObjectFilter().get(), copy->GetLocation().GetReferenceObjectFilter().get());
    EXPECT_EQ(def.GenerateJson(), copy->GenerateJson());

    VT_LocationStruct other;
    ASSERT_EQ(0, Read(other, R"({"ReferenceObjectFilter": {"ReferenceTargetROIDefNameArray": ["y"]},
                                 "Offset": {"ReferenceObjectOriginIndex": 2}})"));
    // SetLocation makes its own copy of the filter, so neither the source location nor the
    // original definition is tied to the changed copy.
    ASSERT_EQ(0, copy->SetLocation(other));
    EXPECT_EQ("y", copy->GetLocation().GetReferenceObjectFilter()->GetReferenceTargetROIDefNameArray()[0]);
    EXPECT_EQ(2, copy->GetLocation().GetOffset().GetReferenceObjectOriginIndex());
    EXPECT_NE(other.GetReferenceObjectFilter().get(), copy->GetLocation().GetReferenceObjectFilter().get());
    // The original is untouched.
    EXPECT_EQ("x", def.GetLocation().GetReferenceObjectFilter()->GetReferenceTargetROIDefNameArray()[0]);
    EXPECT_EQ(0, def.GetLocation().GetOffset().GetReferenceObjectOriginIndex());

    // A location without a filter keeps the definition's own.
    ASSERT_EQ(0, copy->SetLocation(VT_LocationStruct()));
    // After this call the copy still has a filter, which means SetLocation cannot be used to
    // remove one.
    EXPECT_TRUE(copy->GetLocation().GetReferenceObjectFilter());
}

TEST(TargetROIDef, MinusOneReadsAsTheDefault)
{
    VT_TargetROIDef def;
    // Passing -1 is accepted for these three keys and has the same effect as leaving them out: 0,
    // 0 and true.
    ASSERT_EQ(0, Read(def, R"({"PauseFlag": -1, "Location": {"Offset": {"ReferenceObjectOriginIndex": -1,
                                                                        "MeasuredByPercentage": -1}}})"));
    EXPECT_EQ(0, def.GetPauseFlag());
    EXPECT_EQ(0, def.GetLocation().GetOffset().GetReferenceObjectOriginIndex());
    EXPECT_TRUE(def.GetLocation().GetOffset().GetMeasuredByPercentage());
}

}  // namespace

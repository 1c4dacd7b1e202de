/*
 * Checks the top-level setting: defaults, limits on reading, the setters and the written JSON.
 * Numeric values have two special cases that must be kept apart: -1 stands for the default, and a
 * timeout of 0 stands for no limit. Reading and setting accept the same limits but report a bad
 * value with different codes, -10033 from JSON and -10038 from a setter. The two name lists also
 * differ, because the ROI list must have an entry while the semantic list may be empty.
 */
#include <string>

#include <gtest/gtest.h>

#include "ParameterTestUtil.h"
#include "falvex/VT_LumivexSetting.h"

using namespace veltrosan;

namespace {

TEST(LumivexSetting, NameOnlyGivesTheDefaults)
{
    VT_LumivexSetting setting;
    EXPECT_TRUE(setting.IsDefault());
    EXPECT_EQ("Default", setting.GetName());
    // Giving only a name ends the default state but leaves the other values as built in, including
    // the single ROI name roi_default.
    ASSERT_EQ(0, Read(setting, R"({"Name": "t"})"));
    EXPECT_FALSE(setting.IsDefault());
    EXPECT_EQ("t", setting.GetName());
    EXPECT_EQ("", setting.GetImageSourceName());
    EXPECT_FALSE(setting.GetOutputRawImage());
    EXPECT_EQ((std::vector<std::string>{"roi_default"}), setting.GetImageROIProcessingNameArray());
    EXPECT_TRUE(setting.GetSemanticProcessingNameArray().empty());
    EXPECT_EQ(4, setting.GetMaxParallelTask());
    EXPECT_EQ(10000, setting.GetTimeout());
    EXPECT_EQ(0, setting.GetMinImageCaptureInterval());
    EXPECT_EQ("", setting.GetBaseName());
}

TEST(LumivexSetting, ReadingTable)
{
    // MaxParallelTasks ends at 256, and -2 is refused where -1 would pass. OutputOriginalImage is
    // a number, so true is a type error and 2 a value error. The image source is read under
    // ImageSource; the longer name used by the getter is an unknown key.
    const struct {
        const char* json;
        int code;
    } cases[] = {
        {R"({"MaxParallelTasks": 256})", 0},
        {R"({"MaxParallelTasks": 257})", -10033},
        {R"({"MaxParallelTasks": -2})", -10033},
        {R"({"OutputOriginalImage": true})", -10031},
        {R"({"OutputOriginalImage": 2})", -10033},
        {R"({"ImageROIProcessingNameArray": []})", -10033},
        {R"({"ImageROIProcessingNameArray": null})", -10033},
        {R"({"SemanticProcessingNameArray": []})", 0},
        {R"({"ImageSourceName": "x"})", -10032},
        {R"({"Timeout": 2147483647})", 0},
        {R"({"Timeout": -5})", -10033},
        {R"({"ImageSource": 3})", -10031},
    };
    for (const auto& c : cases) {
        VT_LumivexSetting setting;
        EXPECT_EQ(c.code, Read(setting, c.json)) << c.json;
    }
}

TEST(LumivexSetting, EmptySemanticListIsWrittenAsNull)
{
    VT_LumivexSetting setting;
    ASSERT_EQ(0, Read(setting, R"({"Name": "t", "SemanticProcessingNameArray": [], "ImageSource": "src"})"));
    const Json::Value out = setting.GenerateJson();
    EXPECT_TRUE(out.isMember("SemanticProcessingNameArray"));
    // The empty list is written as null with its key kept. The const value makes isMember and
    // isNull two separate checks, as a lookup adds nothing.
    EXPECT_TRUE(out["SemanticProcessingNameArray"].isNull());
    EXPECT_EQ("src", out["ImageSource"].asString());
    for (const char* key : {"Name", "ImageSource", "OutputOriginalImage", "ImageROIProcessingNameArray", "MaxParallelTasks",
                            "Timeout", "MinImageCaptureInterval"})
        EXPECT_TRUE(out.isMember(key)) << key;
}

// -1 means "not given" both in a template and through the setters; the
// getters give the key's default, and the raw -1 is written back.
TEST(LumivexSetting, MinusOneMeansTheDefaultEverywhere)
{
    VT_LumivexSetting read;
    ASSERT_EQ(0, Read(read, R"({"MaxParallelTasks": -1, "Timeout": -1, "MinImageCaptureInterval": -1,
                                "OutputOriginalImage": -1})"));
    EXPECT_EQ(4, read.GetMaxParallelTask());
    EXPECT_EQ(10000, read.GetTimeout());
    EXPECT_TRUE(read.HasTimeLimit());
    EXPECT_EQ(0, read.GetMinImageCaptureInterval());
    EXPECT_FALSE(read.GetOutputRawImage());
    EXPECT_EQ(-1, read.GenerateJson()["Timeout"].asInt());

    // Values other than the defaults are set first, so that the later -1 visibly brings back 4,
    // 10000 and 0 and is not merely ignored.
    VT_LumivexSetting set;
    ASSERT_EQ(0, set.SetTimeout(500));
    ASSERT_EQ(0, set.SetMinImageCaptureInterval(20));
    ASSERT_EQ(0, set.SetMaxParallelTask(8));
    EXPECT_EQ(0, set.SetTimeout(-1));
    EXPECT_EQ(0, set.SetMinImageCaptureInterval(-1));
    EXPECT_EQ(0, set.SetMaxParallelTask(-1));
    EXPECT_EQ(read.GetTimeout(), set.GetTimeout());
    EXPECT_EQ(read.GetMinImageCaptureInterval(), set.GetMinImageCaptureInterval());
    EXPECT_EQ(read.GetMaxParallelTask(), set.GetMaxParallelTask());
}

TEST(LumivexSetting, TimeoutZeroMeansNoLimit)
{
    VT_LumivexSetting read;
    ASSERT_EQ(0, Read(read, R"({"Timeout": 0})"));
    // The getter returns 0 as it is, so a caller must ask HasTimeLimit before using the number as
    // a duration. With -1 the limit exists and is 10000.
    EXPECT_EQ(0, read.GetTimeout());
    EXPECT_FALSE(read.HasTimeLimit());
    VT_LumivexSetting set;
    ASSERT_EQ(0, set.SetTimeout(0));
    EXPECT_FALSE(set.HasTimeLimit());
}

TEST(LumivexSetting, SettersRefuseOutOfRangeAndKeepTheValue)
{
    VT_LumivexSetting setting;
    // The accepted values differ from the defaults, for example 256 against 4. A refused call that
    // reset the value would therefore be noticed as well as one that stored the bad value.
    EXPECT_EQ(0, setting.SetMaxParallelTask(256));
    EXPECT_EQ(-10038, setting.SetMaxParallelTask(257));
    EXPECT_EQ(-10038, setting.SetMaxParallelTask(-2));
    EXPECT_EQ(256, setting.GetMaxParallelTask());
    EXPECT_EQ(0, setting.SetTimeout(300));
    EXPECT_EQ(-10038, setting.SetTimeout(-2));
    EXPECT_EQ(300, setting.GetTimeout());
    EXPECT_EQ(0, setting.SetMinImageCaptureInterval(7));
    EXPECT_EQ(-10038, setting.SetMinImageCaptureInterval(-2));
    EXPECT_EQ(7, setting.GetMinImageCaptureInterval());
    EXPECT_EQ(0, setting.SetOutputRawImage(1));
    EXPECT_EQ(-10038, setting.SetOutputRawImage(2));
    EXPECT_TRUE(setting.GetOutputRawImage());
}

TEST(LumivexSetting, EmptyProcessingListText)
{
    VT_LumivexSetting setting;
    std::string text;
    EXPECT_EQ(-10033, Read(setting, R"({"ImageROIProcessingNameArray": []})", &text));
    EXPECT_EQ("LumivexSetting:ImageROIProcessingNameArray invalid", text);
    // The failed read leaves the built-in name in the list, so the setting does not end up without
    // an ROI.
    EXPECT_EQ((std::vector<std::string>{"roi_default"}), setting.GetImageROIProcessingNameArray());
}

}  // namespace

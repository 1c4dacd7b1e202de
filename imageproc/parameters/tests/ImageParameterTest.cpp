/*
 * Checks the image parameter as a whole: its built-in defaults, the defaults for a task kind,
 * reading from JSON, writing back, and copying. Reading treats two sorts of nested values
 * differently. Mode lists are replaced as a whole, with new entries that start from their class
 * defaults, while the text detection mode is read over the values already there. Scalars may hold
 * -1, which the getters turn into a default while the raw value is kept for writing. InitValue
 * belongs before any reading, since it leaves a parameter that has been read unchanged.
 */
#include <string>

#include <gtest/gtest.h>

#include "ParameterTestUtil.h"
#include "falvex/VT_ImageParameter.h"

using namespace veltrosan;

namespace {

TEST(ImageParameter, BuiltInDefaults)
{
    VT_ImageParameter p;
    EXPECT_EQ("ip_default", p.GetName());
    EXPECT_TRUE(p.IsDefault());
    EXPECT_EQ(2300, p.GetScaleDownThreshold());
    EXPECT_FALSE(p.GetIfEraseTextZone());
    EXPECT_EQ("", p.GetBaseName());

    ASSERT_EQ(1u, p.GetColourConversionModes().size());
    // The text form gives the mode first, then its arguments in a fixed order, and ends with the
    // two library texts, which are empty here.
    EXPECT_EQ("[CICM_GENERAL][VTLX_H_CHANNEL][-1][-1][-1][][]", p.GetColourConversionModes()[0].ToString());
    ASSERT_EQ(1u, p.GetGrayscaleTransformationModes().size());
    EXPECT_EQ(GTM_ORIGINAL, p.GetGrayscaleTransformationModes()[0].mode);
    ASSERT_EQ(1u, p.GetGrayscaleEnhancementModes().size());
    EXPECT_EQ("[GEM_GENERAL][-1][-1][-1][-1][-1][][]", p.GetGrayscaleEnhancementModes()[0].ToString());
    ASSERT_EQ(1u, p.GetBinarizationModes().size());
    // The 8 after the threshold -1 is the morph operation Close. It comes from the parameter, as a
    // binarization mode constructed on its own has 1, Erode, in that place.
    EXPECT_EQ("[BM_LOCAL_BLOCK][0][0][1][-1][10][-1][8][1][-1][-1][][]", p.GetBinarizationModes()[0].ToString());
    ASSERT_EQ(1u, p.GetTextureDetectionModes().size());
    EXPECT_EQ("[TDM_GENERAL_WIDTH_CONCENTRATION][5][][]", p.GetTextureDetectionModes()[0].ToString());
    ASSERT_EQ(1u, p.GetRegionPredetectionModes().size());
    const VTLX_RegionPredetectionModeStruct& region = p.GetRegionPredetectionModes()[0];
    EXPECT_EQ(RPM_GENERAL, region.mode);
    EXPECT_EQ(1, region.measuredByPercentage);
    ASSERT_EQ(1u, p.GetScaleUpModes().size());
    EXPECT_EQ("[SUM_AUTO][-1][0][0][0][0][][]", p.GetScaleUpModes()[0].ToString());
    // The default mode is TTDM_SKIP, and for that mode the text leaves out the mode name and
    // begins with the direction.
    EXPECT_EQ("[UNKNOWN][1,1000,1][-1][3][][]", p.GetTextDetectionMode()->ToString());

    // find returns 0 only if the text starts with this piece, so the order of the first parts is
    // fixed while the rest of the text is left open.
    EXPECT_EQ(0u, p.Tostring().find("[]" + region.ToString() + "[2300]"));
}

// Only the text and table kinds have a default name of their own. The others tried here, the
// unknown kind included, share ip_default.
TEST(ImageParameter, DefaultNames)
{
    EXPECT_EQ("ip_lvzDefault", VT_ImageParameter::GetDefaultName(TT_TEXT));
    EXPECT_EQ("ip_default", VT_ImageParameter::GetDefaultName(TT_BARCODE));
    EXPECT_EQ("ip_pgzDefault", VT_ImageParameter::GetDefaultName(TT_TABLE));
    EXPECT_EQ("ip_default", VT_ImageParameter::GetDefaultName(TT_CODEPARSER));
    EXPECT_EQ("ip_default", VT_ImageParameter::GetDefaultName(TT_UNKNOWN));
}

TEST(ImageParameter, ListsTakeTheirEntriesInOrderFromClassDefaults)
{
    VT_ImageParameter p;
    ASSERT_EQ(EC_OK, Read(p, R"({"Name": "p1", "BinarizationModes": [{"Mode": "BM_THRESHOLD"},
        {"Mode": "BM_LOCAL_BLOCK", "BlockSizeX": 71}, {"Mode": "BM_SKIP"}]})"));
    // A successful read ends the default state, which InitValue depends on.
    EXPECT_FALSE(p.IsDefault());
    EXPECT_EQ("p1", p.GetName());
    ASSERT_EQ(3u, p.GetBinarizationModes().size());
    EXPECT_EQ(BM_THRESHOLD, p.GetBinarizationModes()[0].mode);
    // Erode shows that the new entry started from the class default and not from the built-in list
    // entry it replaced, which had Close.
    EXPECT_EQ(VTLX_MO_ERODE, p.GetBinarizationModes()[0].morphOperation);
    EXPECT_EQ(71, p.GetBinarizationModes()[1].blockSizeX);
    EXPECT_EQ(BM_SKIP, p.GetBinarizationModes()[2].mode);
    // A list that the JSON does not name keeps its built-in entries.
    EXPECT_EQ(GTM_ORIGINAL, p.GetGrayscaleTransformationModes()[0].mode);
}

TEST(ImageParameter, ReadErrors)
{
    struct Case {
        const char* json;
        int code;
        const char* text;
    };
    // An error inside a nested entry keeps its code, but the text names the key of the image
    // parameter: the swapped CharHeightRange gives the min-above-max code with the text for
    // TextDetectionMode. A list may be neither empty nor null, while a null TextDetectionMode is
    // accepted. ScaleDownThreshold takes -1 or values from 512 on, so 511 fails.
    const Case cases[] = {
        {R"({"BinarizationModes": []})", EC_JSON_VALUE_INVALID, "ImageParameter:BinarizationModes invalid"},
        {R"({"BinarizationModes": null})", EC_JSON_VALUE_INVALID, "ImageParameter:BinarizationModes invalid"},
        {R"({"ScaleUpModes": {"Mode": "SUM_AUTO"}})", EC_JSON_TYPE_INVALID, "ImageParameter:ScaleUpModes invalid"},
        {R"({"RegionPredetectionModes": ["RPM_AUTO"]})", EC_JSON_TYPE_INVALID,
         "ImageParameter:RegionPredetectionModes invalid"},
        {R"({"TextureDetectionModes": [{"Sensitivity": 10}]})", EC_JSON_VALUE_INVALID,
         "ImageParameter:TextureDetectionModes invalid"},
        {R"({"ScaleDownThreshold": 511})", EC_JSON_VALUE_INVALID, "ImageParameter:ScaleDownThreshold invalid"},
        {R"({"ScaleDownThreshold": 512})", EC_OK, ""},
        {R"({"ScaleDownThreshold": -1})", EC_OK, ""},
        {R"({"IfEraseTextZone": 2})", EC_JSON_VALUE_INVALID, "ImageParameter:IfEraseTextZone invalid"},
        {R"({"ColourChannelUsageType": "CCUT_AUTO"})", EC_JSON_KEY_INVALID, "ImageParameter:ColourChannelUsageType invalid"},
        {R"({"TextDetectionMode": {"CharHeightRange": [100, 10, 0]}})", EC_PARAMETER_VALUE_INVALID,
         "ImageParameter:TextDetectionMode invalid"},
        {R"({"TextDetectionMode": "TTDM_WORD"})", EC_JSON_TYPE_INVALID, "ImageParameter:TextDetectionMode invalid"},
        {R"({"TextDetectionMode": null})", EC_OK, ""},
    };
    for (const Case& c : cases) {
        // A fresh parameter per row keeps the values of an accepted row from reaching the next
        // one.
        VT_ImageParameter p;
        std::string errorText;
        EXPECT_EQ(c.code, Read(p, c.json, &errorText)) << c.json;
        if (c.code != EC_OK) {
            EXPECT_EQ(c.text, errorText) << c.json;
        }
    }
}

TEST(ImageParameter, EmptyListKeepsTheOldList)
{
    VT_ImageParameter p;
    EXPECT_EQ(EC_JSON_VALUE_INVALID, Read(p, R"({"BinarizationModes": []})"));
    // The refused empty list must not clear the stored one, so callers still find an entry after
    // the error.
    EXPECT_EQ(1u, p.GetBinarizationModes().size());
}

TEST(ImageParameter, TextDetectionModeIsReadOverCurrentValues)
{
    VT_ImageParameter p;
    // Only Mode is given. Direction, height range and sensitivity must stay as they were, unlike
    // in a mode list, where left-out keys go back to class defaults.
    ASSERT_EQ(EC_OK, Read(p, R"({"TextDetectionMode": {"Mode": "TTDM_WORD"}})"));
    const VTLX_TextDetectionModeStruct* text = p.GetTextDetectionMode();
    EXPECT_EQ(TTDM_WORD, text->mode);
    EXPECT_EQ(TDD_UNKNOWN, text->direction);
    EXPECT_EQ((std::vector<int>{1, 1000, 1}), text->charHeightRange);
    EXPECT_EQ(3, text->sensitivity);

    // An entry based on another keeps the base's values for left-out keys.
    VT_ImageParameter base;
    // The base has to be changed before the copy is made. The 7 differs from the built-in 3, so a
    // reset during the later read would show.
    base.GetTextDetectionMode()->sensitivity = 7;
    VTRef<VT_ImageParameter> derived = base.Copy();
    std::string errorText;
    ASSERT_EQ(EC_OK, derived->ReadJson(ParseJson(R"({"TextDetectionMode": {"Mode": "TTDM_WORD"}})"), errorText));
    EXPECT_EQ(7, derived->GetTextDetectionMode()->sensitivity);
}

TEST(ImageParameter, ScaleDownThresholdSetterAndUnsetValues)
{
    VT_ImageParameter p;
    // The setter refuses 511 with a different code than reading does, EC_PARAMETER_VALUE_INVALID
    // in place of EC_JSON_VALUE_INVALID, and the old value stays.
    EXPECT_EQ(EC_PARAMETER_VALUE_INVALID, p.SetScaleDownThreshold(511));
    EXPECT_EQ(2300, p.GetScaleDownThreshold());
    EXPECT_EQ(EC_OK, p.SetScaleDownThreshold(512));
    EXPECT_EQ(512, p.GetScaleDownThreshold());

    // Reading -1 replaces the 512 set above. The getter then gives the default 2300, while the raw
    // getter and the written JSON keep -1, so a template that left the value open stays open when
    // saved.
    ASSERT_EQ(EC_OK, Read(p, R"({"ScaleDownThreshold": -1, "IfEraseTextZone": -1})"));
    EXPECT_EQ(2300, p.GetScaleDownThreshold());
    EXPECT_FALSE(p.GetIfEraseTextZone());
    EXPECT_EQ(-1, p.GetRawScaleDownThreshold());
    EXPECT_EQ(-1, p.GenerateJson()["ScaleDownThreshold"].asInt());
    ASSERT_EQ(EC_OK, Read(p, R"({"IfEraseTextZone": 1})"));
    EXPECT_TRUE(p.GetIfEraseTextZone());
}

TEST(ImageParameter, TaskKindDefaults)
{
    VT_ImageParameter table;
    // The table kind switches off the filling of vacancies, keeps Close as morph operation and
    // turns on word detection in horizontal direction with sensitivity 7 in place of 3.
    table.InitValue(TT_TABLE);
    EXPECT_EQ("ip_pgzDefault", table.GetName());
    ASSERT_EQ(1u, table.GetBinarizationModes().size());
    EXPECT_EQ(0, table.GetBinarizationModes()[0].enableFillBinaryVacancy);
    EXPECT_EQ(VTLX_MO_CLOSE, table.GetBinarizationModes()[0].morphOperation);
    EXPECT_EQ(TTDM_WORD, table.GetTextDetectionMode()->mode);
    EXPECT_EQ(TDD_HORIZONTAL, table.GetTextDetectionMode()->direction);
    EXPECT_EQ(7, table.GetTextDetectionMode()->sensitivity);

    VT_ImageParameter text;
    text.InitValue(TT_TEXT);
    EXPECT_EQ("ip_lvzDefault", text.GetName());
    EXPECT_EQ(TTDM_LINE, text.GetTextDetectionMode()->mode);
    // The text kind raises the smallest character height from 1 to 20. The other two range values
    // stay as built in.
    EXPECT_EQ((std::vector<int>{20, 1000, 1}), text.GetTextDetectionMode()->charHeightRange);
    EXPECT_EQ(7, text.GetTextDetectionMode()->sensitivity);

    VT_ImageParameter barcode;
    // The barcode kind shares its name with the built-in default, yet it changes values: text
    // zones are erased and line detection is on. Equal names therefore do not mean equal contents.
    barcode.InitValue(TT_BARCODE);
    EXPECT_EQ("ip_default", barcode.GetName());
    EXPECT_TRUE(barcode.GetIfEraseTextZone());
    EXPECT_EQ(TTDM_LINE, barcode.GetTextDetectionMode()->mode);
    EXPECT_EQ(TDD_UNKNOWN, barcode.GetTextDetectionMode()->direction);

    VT_ImageParameter read;
    ASSERT_EQ(EC_OK, Read(read, R"({"Name": "mine"})"));
    // InitValue comes after a read here and has no effect. The name stays, the vacancy flag keeps
    // 1 where the table kind would give 0, and text detection stays on skip.
    read.InitValue(TT_TABLE);
    EXPECT_EQ("mine", read.GetName());
    EXPECT_EQ(1, read.GetBinarizationModes()[0].enableFillBinaryVacancy);
    EXPECT_EQ(TTDM_SKIP, read.GetTextDetectionMode()->mode);
}

TEST(ImageParameter, DefaultWrittenAndReadBackIsTheSame)
{
    VT_ImageParameter p;
    Json::Value json = ThroughText(p.GenerateJson(false));
    EXPECT_EQ("", json["BaseImageParameterName"].asString());
    // A missing key would be added as null with size 0, so a size of 1 proves that the list was
    // written.
    for (const char* key : {"BinarizationModes", "ColourConversionModes", "ScaleUpModes", "GrayscaleEnhancementModes",
                            "GrayscaleTransformationModes", "TextureDetectionModes", "RegionPredetectionModes"})
        EXPECT_EQ(1u, json[key].size()) << key;
    VT_ImageParameter back;
    std::string errorText;
    ASSERT_EQ(EC_OK, back.ReadJson(json, errorText)) << errorText;
    // Comparing the whole JSON catches a key that the second object reads differently or loses.
    EXPECT_EQ(json, back.GenerateJson(false));
}

TEST(ImageParameter, FullParameterReadWriteReadIsStable)
{
    // Most values differ from their defaults, so a key lost on the way shows up. BlockSizeX and
    // BlockSizeY also differ from each other, which reveals a swap. The second colour entry has no
    // Mode and relies on the class default.
    const char* text = R"({
        "Name": "full", "BaseImageParameterName": "base", "ScaleDownThreshold": 4000, "IfEraseTextZone": 1,
        "BinarizationModes": [{"Mode": "BM_THRESHOLD", "BinarizationThreshold": 90, "MorphOperation": "Dilate",
                               "MorphShape": "Cross", "MorphOperationKernelSizeX": 3},
                              {"Mode": "BM_LOCAL_BLOCK", "BlockSizeX": 31, "BlockSizeY": 33, "ThresholdCompensation": -4}],
        "ColourConversionModes": [{"Mode": "CICM_HSV", "ReferChannel": "S_CHANNEL"}, {"BlueChannelWeight": 300}],
        "ScaleUpModes": [{"Mode": "SUM_NEAREST_NEIGHBOUR_INTERPOLATION", "ModuleSizeThreshold": 3,
                          "TargetModuleSize": 6, "LetterHeightThreshold": 10, "TargetLetterHeight": 30}],
        "GrayscaleEnhancementModes": [{"Mode": "GEM_GRAY_EQUALIZE", "Sensitivity": 8},
                                      {"Mode": "GEM_SHARPEN_SMOOTH", "SharpenBlockSizeX": 5}],
        "GrayscaleTransformationModes": [{"Mode": "GTM_INVERTED"}, {"Mode": "GTM_ORIGINAL"}],
        "TextureDetectionModes": [{"Mode": "TDM_SKIP"}],
        "RegionPredetectionModes": [{"Mode": "RPM_GENERAL_RGB_CONTRAST", "ForeAndBackgroundColours": "[0,255,10][9,8,7]",
                                     "HeightRange": "[20,400][30,300]", "SpatialIndexBlockSize": 6},
                                    {"Mode": "RPM_MANUAL_SPECIFICATION", "FirstPoint": [5, 5], "ThirdPoint": [90, 95]}],
        "TextDetectionMode": {"Mode": "TTDM_LAYOUT", "Direction": "VERTICAL", "CharHeightRange": [5, 50, 0],
                              "MaxSpacingInALine": 12, "Sensitivity": 6}
    })";
    VT_ImageParameter first;
    std::string errorText;
    ASSERT_EQ(EC_OK, first.ReadJson(ParseJson(text), errorText)) << errorText;
    EXPECT_EQ("base", first.GetBaseName());
    Json::Value written = ThroughText(first.GenerateJson(false));

    VT_ImageParameter second;
    ASSERT_EQ(EC_OK, second.ReadJson(written, errorText)) << errorText;
    EXPECT_EQ(written, second.GenerateJson(false));
    // Equal JSON alone would miss a value that is read but never written, as it would be absent
    // from both sides. The two objects are therefore also compared directly, through their texts
    // and through single fields.
    EXPECT_EQ(first.Tostring(), second.Tostring());
    ASSERT_EQ(2u, second.GetRegionPredetectionModes().size());
    EXPECT_EQ(first.GetRegionPredetectionModes()[0].foreAndBackgroundColours,
              second.GetRegionPredetectionModes()[0].foreAndBackgroundColours);
    EXPECT_EQ(first.GetRegionPredetectionModes()[1].thirdPoint, second.GetRegionPredetectionModes()[1].thirdPoint);
    // Both entries are compared because they use different modes, and so different arguments.
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(first.GetGrayscaleEnhancementModes()[i].ToString(), second.GetGrayscaleEnhancementModes()[i].ToString());
    }
    EXPECT_EQ(first.GetScaleUpModes()[0].ToString(), second.GetScaleUpModes()[0].ToString());
    EXPECT_EQ(first.GetTextDetectionMode()->ToString(), second.GetTextDetectionMode()->ToString());
}

TEST(ImageParameter, CopyIsDeepAndKeepsHashTexts)
{
    VT_ImageParameter p;
    // The hash text is set before copying to show that the copy takes it over together with the
    // default state.
    p.GetBinarizationModes()[0].SetHashValueText("BKDR_5");
    VTRef<VT_ImageParameter> copy = p.Copy();
    EXPECT_TRUE(copy->IsDefault());
    EXPECT_EQ("BKDR_5", copy->GetBinarizationModes()[0].GetHashValueText());
    // Changing the copy must leave the original at 0. With shared entries the original would show
    // 9.
    copy->GetBinarizationModes()[0].blockSizeX = 9;
    EXPECT_EQ(0, p.GetBinarizationModes()[0].blockSizeX);

    std::vector<VTLX_GrayscaleEnhancementModeStruct> none;
    // The setter takes an empty list although reading refuses one, so code that works on a
    // parameter has to cope with a list without entries.
    copy->SetGrayscaleEnhancementModes(none);
    EXPECT_TRUE(copy->GetGrayscaleEnhancementModes().empty());
    EXPECT_EQ(1u, p.GetGrayscaleEnhancementModes().size());
}

TEST(ImageParameter, KeyTable)
{
    ASSERT_EQ(13, kImageParameterKeyCount);
    EXPECT_STREQ("Name", sVTImageParameterKeys[0]);
    // Being in this table does not make a key readable: ReadJson answers this one with
    // EC_JSON_KEY_INVALID.
    EXPECT_STREQ("ColourChannelUsageType", sVTImageParameterKeys[9]);
    EXPECT_STREQ("BaseImageParameterName", sVTImageParameterKeys[12]);
    // The last of the 13 keys has number 12, so its number matches its place in the table.
    EXPECT_EQ(12, iVTImageParameterKeys[12]);
}

}  // namespace

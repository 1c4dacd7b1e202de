/*
 * Checks the mode structs one by one: defaults, limits, constructors, the text form and the JSON
 * form. A struct holds raw values, where -1 often means unset, and getters turn them into the
 * values that are used. ToString prints the raw values, and the tests require different settings
 * to give different texts. GenerateJson writes names for the enum values but leaves out the
 * library texts, so the two forms do not carry the same data. The last test pins the exported
 * tables of argument keys and morph operations.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ParameterTestUtil.h"
#include "falvex/ModeArgumentKeys.h"
#include "falvex/VTLX_BinarizationModeStruct.h"
#include "falvex/VTLX_ColourConversionModeStruct.h"
#include "falvex/VTLX_GrayscaleEnhancementModeStruct.h"
#include "falvex/VTLX_GrayscaleTransformationModeStruct.h"
#include "falvex/VTLX_LineExtractionModeStruct.h"
#include "falvex/VTLX_ScaleUpModeStruct.h"
#include "falvex/VTLX_SectionImageParameterStruct.h"
#include "falvex/VTLX_TextDetectionModeStruct.h"
#include "falvex/VTLX_TextureDetectionModeStruct.h"

using namespace veltrosan;

namespace {

// One JSON input and the code that reading it must return.
struct BoundCase {
    const char* json;
    int code;
};

// Runs the cases against copies of the prototype. A fresh copy per case keeps a value read by one
// case from changing the result of the next, and leaves the caller's struct as it was.
template <typename T>
void ExpectCodes(const std::vector<BoundCase>& cases, T prototype)
{
    for (const BoundCase& c : cases) {
        T mode(prototype);
        // The struct's name and the JSON are added to the message because a failure in this shared
        // loop would not show which struct was tested.
        EXPECT_EQ(c.code, Read(mode, c.json)) << mode.GetParaName() << " " << c.json;
    }
}

TEST(ColourConversionMode, DefaultsBoundsAndText)
{
    VTLX_ColourConversionModeStruct mode;
    EXPECT_EQ(CICM_GENERAL, mode.mode);
    EXPECT_EQ(VTLX_H_CHANNEL, mode.referChannel);
    EXPECT_EQ("[CICM_GENERAL][VTLX_H_CHANNEL][-1][-1][-1][][]", mode.ToString());

    // Weights run from -1, meaning unset, to 1000, so -2 and 1001 fail. CICM_REV exists as an enum
    // value but is not accepted as a name in JSON.
    ExpectCodes<VTLX_ColourConversionModeStruct>(
        {{R"({"BlueChannelWeight": 1001})", EC_JSON_VALUE_INVALID},
         {R"({"BlueChannelWeight": -1})", EC_OK},
         {R"({"GreenChannelWeight": 1000})", EC_OK},
         {R"({"RedChannelWeight": -2})", EC_JSON_VALUE_INVALID},
         {R"({"ReferChannel": "X_CHANNEL"})", EC_JSON_VALUE_INVALID},
         {R"({"Mode": "CICM_REV"})", EC_JSON_VALUE_INVALID},
         {R"({"Name": "c", "LibraryParameters": "p"})", EC_OK}},
        mode);

    VTLX_ColourConversionModeStruct hsv;
    ASSERT_EQ(EC_OK, Read(hsv, R"({"Mode": "cicm_hsv", "ReferChannel": "V_CHANNEL"})"));
    EXPECT_EQ(CICM_HSV, hsv.mode);
    EXPECT_EQ(VTLX_V_CHANNEL, hsv.referChannel);
    EXPECT_EQ("[CICM_HSV][VTLX_V_CHANNEL][-1][-1][-1][][]", hsv.ToString());

    EXPECT_EQ(VTLX_S_CHANNEL, VTLX_ColourConversionModeStruct(CICM_HSV, VTLX_S_CHANNEL).referChannel);
    // The constructor with weights leaves the channel at its default, and the last weight is the
    // red one.
    VTLX_ColourConversionModeStruct weights(CICM_GENERAL, 1, 2, 3);
    EXPECT_EQ(VTLX_H_CHANNEL, weights.referChannel);
    EXPECT_EQ(3, weights.redChannelWeight);
}

TEST(ColourConversionMode, WritesNamesAndFirstNameForUnknownValues)
{
    VTLX_ColourConversionModeStruct mode(CICM_REV, VTLX_S_CHANNEL);
    Json::Value json = mode.GenerateJson(false);
    // CICM_REV has no name of its own in the JSON form, so the first name is written in its place.
    // The text form still prints CICM_REV, which makes it the one to use for telling such values
    // apart.
    EXPECT_EQ("CICM_SKIP", json["Mode"].asString());
    EXPECT_EQ("S_CHANNEL", json["ReferChannel"].asString());
    // The five keys are the mode, the channel and three weights. Empty library texts are not among
    // them.
    EXPECT_EQ(5u, json.size());
    EXPECT_EQ("[CICM_REV][VTLX_S_CHANNEL][-1][-1][-1][][]", mode.ToString());
}

TEST(GrayscaleTransformationMode, DefaultsAndText)
{
    VTLX_GrayscaleTransformationModeStruct mode;
    EXPECT_EQ(GTM_AUTO, mode.GetMode());
    EXPECT_EQ("[GTM_ORIGINAL][][]", VTLX_GrayscaleTransformationModeStruct(GTM_ORIGINAL).ToString());
    // Here the REV value does have a name for writing, unlike CICM_REV in the colour conversion
    // mode.
    EXPECT_EQ("GTM_REV", VTLX_GrayscaleTransformationModeStruct(GTM_REV).GenerateJson()["Mode"].asString());
    ASSERT_EQ(EC_OK, Read(mode, R"({"Mode": "gtm_skip"})"));
    EXPECT_EQ(GTM_SKIP, mode.mode);
}

TEST(GrayscaleEnhancementMode, DefaultsBoundsAndText)
{
    VTLX_GrayscaleEnhancementModeStruct mode;
    EXPECT_EQ(GEM_AUTO, mode.GetMode());
    // Sensitivity takes 1 to 9 or -1, so 0 and 10 both fail. Block sizes follow another rule: 0 is
    // accepted and 1001 is too large.
    ExpectCodes<VTLX_GrayscaleEnhancementModeStruct>(
        {{R"({"Mode": "GEM_GRAY_EQUALIZE", "Sensitivity": 10})", EC_JSON_VALUE_INVALID},
         {R"({"Mode": "GEM_GRAY_EQUALIZE", "Sensitivity": 0})", EC_JSON_VALUE_INVALID},
         {R"({"Mode": "GEM_GRAY_EQUALIZE", "Sensitivity": -1})", EC_OK},
         {R"({"SmoothBlockSizeX": 1001})", EC_JSON_VALUE_INVALID},
         {R"({"SharpenBlockSizeY": 0})", EC_OK}},
        mode);

    VTLX_GrayscaleEnhancementModeStruct smooth;
    // Only the mode is given, so the text shows the class defaults: sensitivity 5 and block sizes
    // of 3.
    ASSERT_EQ(EC_OK, Read(smooth, R"({"Mode": "GEM_GRAY_SMOOTH"})"));
    EXPECT_EQ(5, smooth.sensitivity);
    EXPECT_EQ("[GEM_GRAY_SMOOTH][5][3][3][3][3][][]", smooth.ToString());
}

TEST(GrayscaleEnhancementMode, ConstructorTakesOnlyTheArgumentsOfItsMode)
{
    // This mode uses block sizes only, so the 7 passed as sensitivity is dropped and the field
    // stays -1.
    VTLX_GrayscaleEnhancementModeStruct sharpen(GEM_SHARPEN_SMOOTH, 7, 5, 5, 9, 9);
    EXPECT_EQ(-1, sharpen.sensitivity);
    EXPECT_EQ(5, sharpen.smoothBlockSizeX);
    EXPECT_EQ(5, sharpen.smoothBlockSizeY);
    EXPECT_EQ(9, sharpen.sharpenBlockSizeX);
    EXPECT_EQ(9, sharpen.sharpenBlockSizeY);

    // The general mode takes none of the arguments, so the five fields stay unset whatever was
    // passed.
    VTLX_GrayscaleEnhancementModeStruct general(GEM_GENERAL, 7, 5, 5, 9, 9);
    for (int v : {general.sensitivity, general.smoothBlockSizeX, general.smoothBlockSizeY, general.sharpenBlockSizeX,
                  general.sharpenBlockSizeY})
        EXPECT_EQ(-1, v);
    // Unset arguments reach the stages as their defaults.
    EXPECT_EQ(5, general.GetSensitivity());
    EXPECT_EQ(3, general.GetSmoothBlockSizeX());
    EXPECT_EQ(3, general.GetSharpenBlockSizeY());

    // Equalizing is the opposite case: the sensitivity is kept and the block sizes are dropped.
    VTLX_GrayscaleEnhancementModeStruct equalize(GEM_GRAY_EQUALIZE, 7, 5, 5, 9, 9);
    EXPECT_EQ(7, equalize.sensitivity);
    EXPECT_EQ(-1, equalize.smoothBlockSizeX);
}

TEST(GrayscaleEnhancementMode, SensitivityTellsTextFormsApart)
{
    // The two structs differ in sensitivity alone, so equal texts would mean that the field is
    // missing from the text form.
    VTLX_GrayscaleEnhancementModeStruct low(GEM_GRAY_EQUALIZE, 2, -1, -1, -1, -1);
    VTLX_GrayscaleEnhancementModeStruct high(GEM_GRAY_EQUALIZE, 8, -1, -1, -1, -1);
    EXPECT_NE(low.ToString(), high.ToString());
}

TEST(ModeStructs, LibraryTextsArePrintedButNotWritten)
{
    VTLX_GrayscaleTransformationModeStruct mode;
    ASSERT_EQ(EC_OK, Read(mode, R"({"Name": "n", "LibraryFileName": "mylib", "LibraryParameters": "a=1"})"));
    EXPECT_EQ("mylib", mode.GetLibFileName());
    EXPECT_EQ("[GTM_AUTO][mylib][a=1]", mode.ToString());
    // Name and library keys are accepted on reading but not written, so they are lost when a mode
    // is saved and read again.
    Json::Value json = mode.GenerateJson(false);
    EXPECT_FALSE(json.isMember("LibraryFileName"));
    EXPECT_FALSE(json.isMember("LibraryParameters"));
    EXPECT_FALSE(json.isMember("Name"));
}

TEST(ModeStructs, LibraryTextsCannotImitateEachOther)
{
    VTLX_GrayscaleTransformationModeStruct a;
    VTLX_GrayscaleTransformationModeStruct b;
    // Joined without any marking, both would print [GTM_AUTO][x][y][]: here the brackets come from
    // the file name, below from the parameters. ToString has to treat brackets inside these texts
    // so that the results differ.
    a.GetLibFileName() = "x][y";
    b.GetLibFileName() = "x";
    b.GetLibParas() = "y][";
    EXPECT_NE(a.ToString(), b.ToString());
}

TEST(ModeStructs, UnknownModeValuesPrintTheirNumber)
{
    // 64 and 128 have no names in the enum's text form. Printing the number keeps them apart,
    // where one shared placeholder would make the texts equal.
    VTLX_GrayscaleTransformationModeStruct a(static_cast<GrayscaleTransformationMode>(64));
    VTLX_GrayscaleTransformationModeStruct b(static_cast<GrayscaleTransformationMode>(128));
    EXPECT_EQ("[64][][]", a.ToString());
    EXPECT_NE(a.ToString(), b.ToString());
}

TEST(BinarizationMode, DefaultsBoundsAndText)
{
    VTLX_BinarizationModeStruct mode;
    EXPECT_EQ("[BM_LOCAL_BLOCK][0][0][1][-1][10][-1][1][1][-1][-1][][]", mode.ToString());
    // The threshold takes -1 to 255, while the compensation is signed and runs from -255 to 255.
    // The index of the enhancement mode has no limit below the largest int. MorphArgument is
    // refused as an unknown key even though the exported key table lists it.
    ExpectCodes<VTLX_BinarizationModeStruct>({{R"({"BinarizationThreshold": 256})", EC_JSON_VALUE_INVALID},
                                              {R"({"BinarizationThreshold": -1})", EC_OK},
                                              {R"({"BinarizationThreshold": -2})", EC_JSON_VALUE_INVALID},
                                              {R"({"ThresholdCompensation": -255})", EC_OK},
                                              {R"({"ThresholdCompensation": 255})", EC_OK},
                                              {R"({"ThresholdCompensation": -256})", EC_JSON_VALUE_INVALID},
                                              {R"({"GrayscaleEnhancementModesIndex": 2147483647})", EC_OK},
                                              {R"({"BlockSizeX": 1001})", EC_JSON_VALUE_INVALID},
                                              {R"({"EnableFillBinaryVacancy": 2})", EC_JSON_VALUE_INVALID},
                                              {R"({"MorphOperationKernelSizeY": 1001})", EC_JSON_VALUE_INVALID},
                                              {R"({"MorphShape": "Square"})", EC_JSON_VALUE_INVALID},
                                              {R"({"MorphArgument": "3"})", EC_JSON_KEY_INVALID}},
                                             mode);

    VTLX_BinarizationModeStruct threshold;
    ASSERT_EQ(EC_OK, Read(threshold, R"({"Mode": "BM_THRESHOLD", "BinarizationThreshold": 128})"));
    // The 128 appears in the seventh bracket and the others keep their defaults, which ties the
    // threshold to its place in the text.
    EXPECT_EQ("[BM_THRESHOLD][0][0][1][-1][10][128][1][1][-1][-1][][]", threshold.ToString());

    VTLX_BinarizationModeStruct morph;
    ASSERT_EQ(EC_OK, Read(morph, R"({"MorphOperation": "close"})"));
    EXPECT_EQ(VTLX_MO_CLOSE, morph.morphOperation);
    EXPECT_EQ("Close", morph.GenerateJson()["MorphOperation"].asString());
    // The morph operations have the values 1, 2, 4 and 8, so 3 matches none of them and the first
    // name, Erode, is written.
    morph.morphOperation = static_cast<VTLX_EnumMorphOperation>(3);
    EXPECT_EQ("Erode", morph.GenerateJson()["MorphOperation"].asString());
}

TEST(BinarizationMode, UnsetFlagsAndSizesMapToDefaults)
{
    VTLX_BinarizationModeStruct mode;
    // The raw field keeps -1 while the getters give what is used: filling is on and the block
    // width is 0. A value that was given, such as 7, passes through unchanged.
    ASSERT_EQ(EC_OK, Read(mode, R"({"EnableFillBinaryVacancy": -1, "BlockSizeX": -1, "BlockSizeY": 7})"));
    EXPECT_EQ(-1, mode.enableFillBinaryVacancy);
    EXPECT_TRUE(mode.GetEnableFillBinaryVacancy());
    EXPECT_EQ(0, mode.GetBlockSizeX());
    EXPECT_EQ(7, mode.GetBlockSizeY());
    mode.enableFillBinaryVacancy = 0;
    EXPECT_FALSE(mode.GetEnableFillBinaryVacancy());
}

TEST(BinarizationMode, JsonRoundTrip)
{
    // The numeric arguments differ from each other and the enums from their defaults, so swapped
    // or lost fields change the text after the round trip.
    VTLX_BinarizationModeStruct mode(BM_THRESHOLD, 11, 12, 0, 2, -30, 99, VTLX_MO_OPEN, VTLX_MS_ELLIPSE, 5, 6);
    Json::Value json = ThroughText(mode.GenerateJson(false));
    // One key for each of the 11 constructor arguments, with no library keys.
    EXPECT_EQ(11u, json.size());
    VTLX_BinarizationModeStruct back;
    std::string errorText;
    ASSERT_EQ(EC_OK, back.ReadJson(json, errorText)) << errorText;
    EXPECT_EQ(mode.ToString(), back.ToString());
    EXPECT_EQ(json, back.GenerateJson(false));
}

TEST(TextureDetectionMode, DefaultsBoundsAndText)
{
    VTLX_TextureDetectionModeStruct mode;
    EXPECT_EQ("[TDM_AUTO][5][][]", mode.ToString());
    ExpectCodes<VTLX_TextureDetectionModeStruct>(
        {{R"({"Sensitivity": 10})", EC_JSON_VALUE_INVALID}, {R"({"Sensitivity": 0})", EC_JSON_VALUE_INVALID}}, mode);
    VTLX_TextureDetectionModeStruct general;
    ASSERT_EQ(EC_OK, Read(general, R"({"Mode": "TDM_GENERAL_WIDTH_CONCENTRATION", "Sensitivity": 9})"));
    EXPECT_EQ("[TDM_GENERAL_WIDTH_CONCENTRATION][9][][]", general.ToString());

    EXPECT_EQ(5, VTLX_TextureDetectionModeStruct(TDM_GENERAL_WIDTH_CONCENTRATION, 5).sensitivity);
    // The constructor keeps the sensitivity only for modes that use it, so TDM_AUTO stores -1 and
    // the getter supplies 5. The default constructor differs: it stores 5 itself, as the first
    // text shows.
    VTLX_TextureDetectionModeStruct automatic(TDM_AUTO, 5);
    EXPECT_EQ(-1, automatic.sensitivity);
    EXPECT_EQ(5, automatic.GetSensitivity());
}

TEST(ScaleUpMode, DefaultsBoundsAndText)
{
    VTLX_ScaleUpModeStruct mode;
    EXPECT_EQ("[SUM_AUTO][-1][0][0][0][0][][]", mode.ToString());
    // The angle takes -1 to 90. TargetModuleSize ends at 134217727, which is 2 to the power 27
    // minus 1, but ModuleSizeThreshold accepts the next higher number, so the two sizes do not
    // share a limit.
    ExpectCodes<VTLX_ScaleUpModeStruct>(
        {{R"({"Mode": "SUM_LINEAR_INTERPOLATION", "AcuteAngleWithXThreshold": 91})", EC_JSON_VALUE_INVALID},
         {R"({"Mode": "SUM_LINEAR_INTERPOLATION", "AcuteAngleWithXThreshold": 90})", EC_OK},
         {R"({"Mode": "SUM_LINEAR_INTERPOLATION", "AcuteAngleWithXThreshold": -1})", EC_OK},
         {R"({"TargetModuleSize": 134217728})", EC_JSON_VALUE_INVALID},
         {R"({"TargetModuleSize": 134217727})", EC_OK},
         {R"({"ModuleSizeThreshold": 134217728})", EC_OK},
         {R"({"Mode": "SUM_REV"})", EC_JSON_VALUE_INVALID}},
        mode);
}

TEST(ScaleUpMode, LetterHeightsHaveTheirOwnArgumentAndTellTextsApart)
{
    // With five arguments the last one is the letter height threshold, and the target letter
    // height stays 0. It takes a sixth argument to set it.
    VTLX_ScaleUpModeStruct mode(SUM_AUTO, -1, 4, 6, 8);
    EXPECT_EQ(6, mode.targetModuleSize);
    EXPECT_EQ(8, mode.letterHeightThreshold);
    EXPECT_EQ(0, mode.targetLetterHeight);
    EXPECT_EQ(12, VTLX_ScaleUpModeStruct(SUM_AUTO, -1, 4, 6, 8, 12).targetLetterHeight);

    VTLX_ScaleUpModeStruct other = mode;
    other.targetLetterHeight = 20;
    EXPECT_NE(mode.ToString(), other.ToString());
    // Starting again from the first struct makes the threshold the only difference, so the second
    // check does not pass because of the changed target height.
    other = mode;
    other.letterHeightThreshold = 9;
    EXPECT_NE(mode.ToString(), other.ToString());
    EXPECT_EQ("[SUM_AUTO][-1][4][6][8][0][][]", mode.ToString());
}

TEST(TextDetectionMode, DefaultsBoundsAndText)
{
    EXPECT_EQ("[TTDM_LINE][UNKNOWN][1,1000,1][-1][3][][]", VTLX_TextDetectionModeStruct(TTDM_LINE).ToString());
    // The skip mode prints no mode name, so its text has one bracket less and starts with the
    // direction.
    EXPECT_EQ("[UNKNOWN][1,1000,1][-1][3][][]", VTLX_TextDetectionModeStruct(TTDM_SKIP).ToString());

    struct Case {
        const char* json;
        int code;
        const char* text;
    };
    // The height range needs exactly three numbers: minimum, maximum and a third of 0 or 1, as 2
    // is refused. A minimum above the maximum has its own code and a text of another form than the
    // usual one with the key and invalid.
    const Case cases[] = {
        {R"({"CharHeightRange": [50, 20, 0]})", EC_PARAMETER_VALUE_INVALID,
         "TextDetectionMode CharHeightRange error: min > max."},
        {R"({"CharHeightRange": [20, 50]})", EC_JSON_VALUE_INVALID, "TextDetectionMode:CharHeightRange invalid"},
        {R"({"CharHeightRange": [20, 50, 2]})", EC_JSON_VALUE_INVALID, "TextDetectionMode:CharHeightRange invalid"},
        {R"({"CharHeightRange": null})", EC_JSON_VALUE_INVALID, "TextDetectionMode:CharHeightRange invalid"},
        {R"({"MaxSpacingInALine": -1})", EC_OK, ""},
        {R"({"MaxSpacingInALine": -2})", EC_JSON_VALUE_INVALID, "TextDetectionMode:MaxSpacingInALine invalid"},
        {R"({"Sensitivity": 10})", EC_JSON_VALUE_INVALID, "TextDetectionMode:Sensitivity invalid"},
    };
    for (const Case& c : cases) {
        // The height range is read over a fresh struct for each row, so its starting value is the
        // default 1, 1000, 1.
        VTLX_TextDetectionModeStruct mode(TTDM_WORD);
        std::string errorText;
        EXPECT_EQ(c.code, Read(mode, c.json, &errorText)) << c.json;
        if (c.code != EC_OK) {
            EXPECT_EQ(c.text, errorText) << c.json;
        }
    }

    VTLX_TextDetectionModeStruct mode(TTDM_LINE);
    ASSERT_EQ(EC_OK, Read(mode, R"({"Direction": "oblique", "Mode": "TTDM_SKIP", "Sensitivity": -1})"));
    EXPECT_EQ(TDD_OBLIQUE, mode.direction);
    EXPECT_EQ(TTDM_SKIP, mode.mode);
    EXPECT_EQ(3, mode.GetSensitivity());
    // The text shows the raw sensitivity -1 although the getter gives 3. An unset value and a
    // given 3 therefore print differently even though they act the same.
    EXPECT_EQ("[OBLIQUE][1,1000,1][-1][-1][][]", mode.ToString());
    Json::Value json = mode.GenerateJson();
    EXPECT_EQ("OBLIQUE", json["Direction"].asString());
    EXPECT_EQ(ParseJson("[1, 1000, 1]"), json["CharHeightRange"]);
    mode.charHeightRange.clear();
    // An emptied range is written as null and not as an empty list.
    EXPECT_TRUE(mode.GenerateJson()["CharHeightRange"].isNull());
}

TEST(LineExtractionMode, NamesAndText)
{
    VTLX_LineExtractionModeStruct mode;
    // The struct has no arguments of its own, so the text is just the mode and the two library
    // texts.
    EXPECT_EQ("[LEM_GENERAL][][]", mode.ToString());
    ASSERT_EQ(EC_OK, Read(mode, R"({"Mode": "LEM_SKIP"})"));
    EXPECT_EQ(LEM_SKIP, mode.mode);
    EXPECT_EQ("LEM_SKIP", mode.GenerateJson()["Mode"].asString());
}

TEST(SectionImageParameter, ReadsBothSectionSpellingsAndWritesTheLongOne)
{
    VTLX_SectionImageParameterStruct entry;
    EXPECT_EQ("ip_default", entry.imageParameterName);
    EXPECT_EQ(ST_NULL, entry.section);
    // The short spelling works without the ST_ prefix and in lower case. Writing uses the full
    // name whichever form was read.
    ASSERT_EQ(EC_OK, Read(entry, R"({"Section": "region_predetection"})"));
    EXPECT_EQ(ST_REGION_PREDETECTION, entry.section);
    EXPECT_EQ("ST_REGION_PREDETECTION", entry.GenerateJson()["Section"].asString());
    ASSERT_EQ(EC_OK, Read(entry, R"({"Section": "ST_BARCODE_DECODING"})"));
    EXPECT_EQ(ST_BARCODE_DECODING, entry.section);

    // Name and LibraryFileName are unknown keys here, although the mode structs accept them. The
    // continue flag takes no value above 1.
    ExpectCodes<VTLX_SectionImageParameterStruct>({{R"({"Name": "x"})", EC_JSON_KEY_INVALID},
                                                   {R"({"LibraryFileName": "x"})", EC_JSON_KEY_INVALID},
                                                   {R"({"ContinueWhenPartialResultsGenerated": 2})",
                                                    EC_JSON_VALUE_INVALID},
                                                   {R"({"Section": "ST_NOWHERE"})", EC_JSON_VALUE_INVALID}},
                                                  entry);
}

TEST(SectionImageParameter, UnsetContinueFlagMeansContinue)
{
    VTLX_SectionImageParameterStruct entry;
    // -1 stands for unset and counts as true, so only an explicit 0 stops after partial results.
    ASSERT_EQ(EC_OK, Read(entry, R"({"ContinueWhenPartialResultsGenerated": -1})"));
    EXPECT_TRUE(entry.GetContinueWhenPartialResultsGenerated());
    ASSERT_EQ(EC_OK, Read(entry, R"({"ContinueWhenPartialResultsGenerated": 0})"));
    EXPECT_FALSE(entry.GetContinueWhenPartialResultsGenerated());
}

TEST(ExportedTables, ArgumentKeysAndMorphOperations)
{
    ASSERT_EQ(47, PARAEXPORT_MODESARGUMENTSKEYS_COUNT);
    // Samples from across the table guard the positions: a key inserted or removed in between
    // would shift those behind it.
    const std::pair<int, const char*> spots[] = {{0, "Mode"},           {13, "MorphArgument"},
                                                 {28, "SpatialIndexBlockSize"}, {33, "FirstPoint"},
                                                 {36, "FourthPoint"},  {46, "CharHeightRange"}};
    for (const auto& spot : spots)
        EXPECT_STREQ(spot.second, PARAEXPORT_sVTModesArgumentsKeys[spot.first]);
    // A key's number equals its index, so the number can be used directly to look up the name.
    for (int i = 0; i < PARAEXPORT_MODESARGUMENTSKEYS_COUNT; ++i)
        EXPECT_EQ(i, PARAEXPORT_iVTModesArgumentsKeys[i]);

    ASSERT_EQ(4, PARAEXPORT_MORPH_OPERATION_COUNT);
    const char* const names[] = {"Erode", "Dilate", "Open", "Close"};
    // The values are powers of two and not the indexes 0 to 3, so an operation's name must be
    // found by searching the value table.
    const int values[] = {1, 2, 4, 8};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(names[i], PARAEXPORT_sVTMorphOperations[i]);
        EXPECT_EQ(values[i], PARAEXPORT_iVTMorphOperations[i]);
    }
}

}  // namespace

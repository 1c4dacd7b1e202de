/*
 * Exercises the mode and range records in three directions: reading JSON, writing JSON and
 * printing the bracketed text form. Tables of JSON snippets go through expectReads, which compares
 * return codes and, where a row gives one, the message. Single records are then read again to
 * check stored values and defaults. The writing test feeds GenerateJson output back into ReadJson
 * and compares the JSON of both records. A last test covers the integer and string conversions.
 */
#include <string>

#include <gtest/gtest.h>

#include "ParameterTestUtil.h"
#include "api/BarcodeColourModeStruct.h"
#include "api/BarcodeModeStructs.h"
#include "api/BarcodeRangeStructs.h"
#include "api/DeformationResistingModeStruct.h"
#include "api/LocalizationModeStruct.h"
#include "api/ModeValueText.h"
#include "api/PatchCodeSearchingMarginStruct.h"

namespace {

using namespace veltrosan;

struct ReadCase {
    const char* json;
    int code;
    const char* message;  // nullptr: not checked
};

template <typename T>
void expectReads(const ReadCase* cases, std::size_t count)
{
    // A new record and a new text for each row keep values from an earlier row from affecting a
    // later one. The JSON is streamed into a failure because the row index would not be shown.
    for (std::size_t i = 0; i < count; ++i) {
        T record;
        std::string text;
        EXPECT_EQ(cases[i].code, Read(record, cases[i].json, &text)) << cases[i].json;
        if (cases[i].message) {
            EXPECT_EQ(cases[i].message, text) << cases[i].json;
        }
    }
}

TEST(BarcodeModeStructs, LocalizationModeReading)
{
    // Names match without regard to case or surrounding blanks. The codes separate three failures:
    // -10031 for a wrong JSON type, -10032 for an unknown key and -10033 for a value that is
    // refused. LM_PATCH_CODE falls in the last group although ToString can print it.
    const ReadCase cases[] = {
        {R"({"Mode": " lm_scan_directly "})", 0, nullptr},
        {R"({"Mode": "LM_PATCH_CODE"})", -10033, "LocalizationMode:Mode invalid"},
        {R"({"Mode": ""})", -10033, nullptr},
        {R"({"Mode": 16})", -10031, nullptr},
        {R"({"Mode": "LM_LINES", "ScanDirection": 3})", -10033, "LocalizationMode:ScanDirection invalid"},
        {R"({"Mode": "LM_LINES", "ConfidenceThreshold": 101})", -10033, nullptr},
        {R"({"Mode": "LM_LINES", "ScanStride": "4"})", -10031, nullptr},
        {R"({"Mode": "LM_LINES", "Stride": 4})", -10032, "LocalizationMode:Stride invalid"},
        {R"([1])", -10031, nullptr},
    };
    expectReads<LocalizationModeStruct>(cases, std::size(cases));

    // One record takes three reads in a row, and the last JSON has no Mode, so that key is
    // optional for the reader. A threshold of 60 is what LM_LINES ends up with when the JSON gives
    // none.
    LocalizationModeStruct mode;
    ASSERT_EQ(0, Read(mode, R"({"Mode": " lm_scan_directly "})"));
    EXPECT_EQ(LM_SCAN_DIRECTLY, mode.GetMode());
    ASSERT_EQ(0, Read(mode, R"({"Mode": "LM_LINES"})"));
    EXPECT_EQ(60, mode.confidenceThreshold);
    ASSERT_EQ(0, Read(mode, R"({"ScanStride": -1})"));
    EXPECT_EQ(-1, mode.scanStride);
}

TEST(BarcodeModeStructs, DeformationResistingLevelAndNestedRecords)
{
    // The constructor does not keep the level for every mode: 7 becomes 5 with DRM_BROAD_WARP but
    // stays 7 with DRM_GENERAL.
    EXPECT_EQ(5, DeformationResistingModeStruct(DRM_BROAD_WARP, 7).level);
    EXPECT_EQ(7, DeformationResistingModeStruct(DRM_GENERAL, 7).level);

    const DeformationResistingModeStruct prototype;
    EXPECT_EQ(DRM_GENERAL, prototype.mode);
    EXPECT_EQ(GEM_GENERAL, prototype.grayscaleEnhancementMode.mode);
    EXPECT_EQ(-1, prototype.grayscaleEnhancementMode.sensitivity);
    EXPECT_EQ(VTLX_MO_CLOSE, prototype.binarizationMode.morphOperation);
    EXPECT_EQ(0, prototype.binarizationMode.enableFillBinaryVacancy);

    DeformationResistingModeStruct read;
    // Level 9 is accepted here and 10 is refused below, which pins the upper bound. BlockSizeX
    // shows that the nested object reaches the nested record.
    ASSERT_EQ(0, Read(read, R"({"Mode": "DRM_AUTO", "Level": 9,
                                "BinarizationMode": {"Mode": "BM_AUTO", "BlockSizeX": 7}})"));
    EXPECT_EQ(BM_AUTO, read.binarizationMode.mode);
    EXPECT_EQ(7, read.binarizationMode.blockSizeX);
    std::string text;
    EXPECT_EQ(-10033, Read(read, R"({"Level": 10})", &text));
    EXPECT_EQ("DeformationResistingModeStruct:Level invalid", text);
    // A bad value inside a nested record must fail the outer read too. The exact code is left
    // open.
    EXPECT_NE(0, Read(read, R"({"GrayscaleEnhancementMode": {"Mode": "GEM_NONE"}})"));
}

TEST(BarcodeModeStructs, PatchCodeMarginBoundsFollowTheFlagWhateverTheKeyOrder)
{
    // Bottom 200 comes before the flag that permits it, so bounds can be applied only once the
    // whole object is known. Without the flag, Top 60 is refused while Left 50 passes. Top 0 fails
    // under both settings, and null counts as a bad value, not as a wrong type.
    const ReadCase cases[] = {
        {R"({"Bottom": 200, "MeasuredByPercentage": 0})", 0, nullptr},
        {R"({"Top": 60})", -10033, "PatchCodeSearchingMargin:Top invalid"},
        {R"({"Top": 0})", -10033, nullptr},
        {R"({"Top": 0, "MeasuredByPercentage": 0})", -10033, nullptr},
        {R"({"Left": 50})", 0, nullptr},
        {R"({"Left": -1})", -10033, nullptr},
        {R"({"Left": null})", -10033, nullptr},
        {R"({"MeasuredByPercentage": 2})", -10033, "PatchCodeSearchingMargin MeasuredByPercentage: : Value out of range;"},
        {R"({"MeasuredByPercentage": "0"})", -10031, "PatchCodeSearchingMargin MeasuredByPercentage: ReadInt failed"},
    };
    expectReads<PatchCodeSearchingMarginStruct>(cases, std::size(cases));

    PatchCodeSearchingMarginStruct margins;
    ASSERT_EQ(0, Read(margins, R"({"Bottom": 200, "MeasuredByPercentage": 0})"));
    EXPECT_EQ(200, margins.bottom);
    EXPECT_EQ(0, margins.measuredByPercentage);
    // A key that is absent leaves its margin at the default, here 20.
    EXPECT_EQ(20, margins.top);
}

TEST(BarcodeModeStructs, WritingAndTextForms)
{
    // The value 3 is cast in directly, and the writer still has to produce a mode name for it.
    DeblurModeStruct unknown(static_cast<DeblurMode>(3));
    EXPECT_EQ("DM_DIRECT_BINARIZATION", unknown.GenerateJson()["Mode"].asString());

    DeblurModeStruct smoothing(DM_SMOOTHING);
    EXPECT_EQ("[DM_SMOOTHING][][]", smoothing.ToString());
    smoothing.GetLibFileName() = "ext";
    // The closing bracket ends a field in the text form, so one inside the parameters is written
    // with a backslash before it: a]b comes out as a\]b.
    smoothing.GetLibParas() = "a]b";
    EXPECT_EQ("[DM_SMOOTHING][ext][a\\]b]", smoothing.ToString());

    EXPECT_EQ("[][]", LocalizationModeStruct(LM_SKIP).ToString());
    EXPECT_EQ("[LM_PATCH_CODE][][]", LocalizationModeStruct(LM_PATCH_CODE).ToString());
    // Constructor arguments do not show in the text form, so two LM_LINES records with different
    // arguments print alike.
    EXPECT_EQ(LocalizationModeStruct(LM_LINES, 1, 2, 3).ToString(), LocalizationModeStruct(LM_LINES).ToString());
    EXPECT_EQ("[DRM_SKIP][][]", DeformationResistingModeStruct(DRM_SKIP, 5).ToString());
    EXPECT_EQ("", BarcodeColourModeStruct(BICM_LIGHT_ON_DARK).ToString());
    EXPECT_EQ("[BICM_DARK_ON_LIGHT_DARK_SURROUNDING]",
              BarcodeColourModeStruct(BICM_DARK_ON_LIGHT_DARK_SURROUNDING).ToString());
    EXPECT_EQ(BCM_SKIP, BarcodeComplementModeStruct().mode);

    // Every record reads back what it writes.
    DeformationResistingModeStruct warped(DRM_GENERAL, 8);
    // A value set in the nested record would expose a writer or reader that drops nested objects.
    warped.binarizationMode.blockSizeX = 9;
    DeformationResistingModeStruct again;
    std::string text;
    ASSERT_EQ(0, again.ReadJson(ThroughText(warped.GenerateJson()), text)) << text;
    EXPECT_EQ(warped.GenerateJson(), again.GenerateJson());
    LocalizationModeStruct scan(LM_SCAN_DIRECTLY, 4, 1, 6);
    LocalizationModeStruct scanAgain;
    ASSERT_EQ(0, scanAgain.ReadJson(ThroughText(scan.GenerateJson()), text)) << text;
    EXPECT_EQ(scan.GenerateJson(), scanAgain.GenerateJson());
}

TEST(BarcodeModeStructs, RangeRecordsKeepTheirBounds)
{
    // 50 and 40 are each within bounds, yet as a pair they cross. That gets its own code, -10038,
    // where a single value out of range gives -10033.
    const ReadCase angles[] = {
        {R"({"MinValue": 10})", 0, nullptr},
        {R"({"MinValue": 400})", -10033, nullptr},
        {R"({"MinValue": 50, "MaxValue": 40})", -10038, "BarcodeAngleRange error: min > max."},
    };
    expectReads<BarcodeAngleRange>(angles, std::size(angles));
    const ReadCase bars[] = {{R"({"MinValue": 0})", -10033, nullptr}};
    expectReads<BarcodeZoneBarCountRange>(bars, std::size(bars));

    BarcodeAngleRange angle;
    ASSERT_EQ(0, Read(angle, R"({"MinValue": 10})"));
    EXPECT_EQ(10, angle.GetMinValue());
    // Reading MinValue alone must leave the other end at 360.
    EXPECT_EQ(360, angle.GetMaxValue());
    const ModuleSizeRange modules;
    EXPECT_EQ(3, modules.GetMinValue());
    EXPECT_EQ(20, modules.GetMaxValue());
}

TEST(BarcodeModeStructs, StringToIntIsStrict)
{
    // The second argument, 99, comes back for empty text only; blanks alone are a failure and give
    // -1000000. One minus sign directly before the digits is allowed. INT_MIN converts, while
    // 2147483648, one above INT_MAX, fails instead of wrapping.
    struct Case {
        const char* text;
        int expected;
    } const cases[] = {
        {"  42 ", 42}, {"-7 ", -7},           {"4x", -1000000},   {"", 99},          {"   ", -1000000},
        {"--5", -1000000}, {"- 5", -1000000}, {"-2147483648", INT_MIN}, {"2147483648", -1000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, kjq::ConvertStringToInt(c.text, 99)) << '"' << c.text << '"';
    EXPECT_EQ("-12", kjq::ConvertIntToString(-12));
}

}  // namespace

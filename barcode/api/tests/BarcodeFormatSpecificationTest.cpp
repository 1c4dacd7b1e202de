/*
 * Checks how a KJQ_BarcodeFormatSpecification takes its values from JSON and from setters, and how
 * it writes them back. The tests cover defaults, error codes with their messages, lists, the text
 * pattern and a full round trip. Where several reads go to one object, the later checks build on
 * what the earlier reads left, so their order matters.
 */
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ParameterTestUtil.h"
#include "api/KJQ_BarcodeFormatSpecification.h"

namespace {

using namespace veltrosan;

TEST(BarcodeFormatSpecification, DefaultsOfANamedObject)
{
    KJQ_BarcodeFormatSpecification spec;
    // Only the name is given, so the values below are the ones the object has when a key is
    // absent.
    ASSERT_EQ(0, Read(spec, R"({"Name": "A"})"));
    EXPECT_EQ("A", spec.GetName());
    EXPECT_EQ(BF_DEFAULT, spec.GetBarcodeFormatIds());
    EXPECT_EQ(30, spec.GetMinResultConfidence());
    EXPECT_EQ(4, spec.GetMinQuietZoneWidth());
    EXPECT_TRUE(spec.GetRequireStartStopChars());
    EXPECT_TRUE(spec.GetReturnPartialBarcodeValue());
    EXPECT_TRUE(spec.GetFindUnevenModuleBarcode());
    EXPECT_EQ(kjq::MM_NORMAL, spec.GetMirrorMode());
    EXPECT_EQ(MSICCDC_MOD_10, spec.GetMsiCodeCheckDigitCalculation());
    // The order is checked as well as the members, because vectors compare element by element.
    EXPECT_EQ((std::vector<PartitionMode>{PM_WHOLE_BARCODE, PM_ALIGNMENT_PARTITION}), spec.GetPartitionModes());
    EXPECT_EQ("C", spec.GetAustralianPostEncodingTable());
    // With no pattern set there is no expression, so users of GetRegEx must expect null.
    EXPECT_EQ(nullptr, spec.GetRegEx());
}

TEST(BarcodeFormatSpecification, KeyReadingCodesAndMessages)
{
    // A null message means that only the code is checked. In these cases -10031 goes with a wrong
    // JSON type, such as "30" for a number or true for EnableAddOnCode, -10033 with a value that
    // is not allowed, and -10038 with a minimum above its maximum. Null is not treated alike for
    // all keys: MinResultConfidence accepts it and MirrorMode refuses it.
    struct Case {
        const char* json;
        int code;
        const char* message;
    } const cases[] = {
        {R"({"MinResultConfidence": 101})", -10033, "BarcodeFormatSpecification:MinResultConfidence invalid"},
        {R"({"MinResultConfidence": -1})", 0, ""},
        {R"({"MinResultConfidence": null})", 0, ""},
        {R"({"MinResultConfidence": "30"})", -10031, "BarcodeFormatSpecification:MinResultConfidence invalid"},
        {R"({"EnableAddOnCode": true})", -10031, nullptr},
        {R"({"EnableAddOnCode": 2})", -10033, nullptr},
        {R"({"MirrorMode": "mm_both"})", 0, ""},
        {R"({"MirrorMode": ""})", -10033, "BarcodeFormatSpecification:MirrorMode invalid"},
        {R"({"MirrorMode": null})", -10033, nullptr},
        {R"({"MSICodeCheckDigitCalculation": "MSICCDC_MOD_11"})", 0, ""},
        {R"({"PartitionModes": []})", -10033, "BarcodeFormatSpecification:PartitionModes invalid"},
        {R"({"PartitionModes": ["PM_NONE"]})", -10033, nullptr},
        {R"({"PartitionModes": [1]})", -10031, nullptr},
        {R"({"BarcodeAngleRangeArray": [{"MinValue": 400}]})", -10033, nullptr},
        {R"({"BarcodeAngleRangeArray": [{"MinValue": 50, "MaxValue": 40}]})", -10038,
         "BarcodeFormatSpecification:BarcodeAngleRangeArray invalid"},
        {R"({"BarcodeZoneBarCountRangeArray": [{"MinValue": 0}]})", -10033, nullptr},
        {R"({"BarcodeAngleRangeArray": {}})", -10031, nullptr},
        {R"({"BarcodeFormatIds_2": []})", -10032, "BarcodeFormatSpecification:BarcodeFormatIds_2 invalid"},
        {R"({"BarcodeFormatIds": ["BF_NOPE"]})", -10033, "BarcodeFormat:BarcodeFormatIds invalid"},
        {R"({"BarcodeFormatIds": "BF_ALL"})", -10031, nullptr},
        {R"({"BarcodeTextRegExPattern": "[0-9"})", -10033,
         "BarcodeFormatSpecification:BarcodeTextRegExPattern invalid"},
        {R"({"PatchCodeSearchingMargins": {"Top": 60}})", -10033,
         "BarcodeFormatSpecification:PatchCodeSearchingMargins invalid"},
    };
    // Each case gets a new object and a new text, so a failed read cannot affect the next case.
    for (const Case& c : cases) {
        KJQ_BarcodeFormatSpecification spec;
        std::string text;
        // The JSON is printed on failure because all cases share this line and could not be told
        // apart otherwise.
        EXPECT_EQ(c.code, Read(spec, c.json, &text)) << c.json;
        if (c.message) {
            EXPECT_EQ(c.message, text) << c.json;
        }
    }
}

TEST(BarcodeFormatSpecification, ListsAndFormats)
{
    KJQ_BarcodeFormatSpecification spec;
    ASSERT_EQ(0, Read(spec, R"({"BarcodeFormatIds": []})"));
    // An empty list means no formats, which differs from an absent key, where the default is
    // BF_DEFAULT.
    EXPECT_EQ(0u, spec.GetBarcodeFormatIds());
    ASSERT_EQ(0, Read(spec, R"({"BarcodeFormatIds": ["BF_QR_CODE", " bf_datamatrix "]})"));
    // The value is 0x4000000 for QR combined with 0x8000000 for DataMatrix. The second name is
    // given in lower case with blanks around it and is still matched.
    EXPECT_EQ(0xC000000u, spec.GetBarcodeFormatIds());

    ASSERT_EQ(0, Read(spec, R"({"PartitionModes": ["PM_ALIGNMENT_PARTITION", "PM_ALIGNMENT_PARTITION"],
                                "BarcodeAngleRangeArray": [{"MinValue": 10}], "ModuleSizeRangeArray": [{}]})"));
    // A mode named twice is kept twice; the list is neither sorted nor reduced.
    EXPECT_EQ((std::vector<PartitionMode>{PM_ALIGNMENT_PARTITION, PM_ALIGNMENT_PARTITION}), spec.GetPartitionModes());
    ASSERT_EQ(1u, spec.GetBarcodeAngleRangeArray().size());
    EXPECT_EQ(10, spec.GetBarcodeAngleRangeArray()[0].GetMinValue());
    // A bound left out is filled in per key: the angle's maximum becomes 360, and the empty object
    // in ModuleSizeRangeArray becomes 3 to 20.
    EXPECT_EQ(360, spec.GetBarcodeAngleRangeArray()[0].GetMaxValue());
    ASSERT_EQ(1u, spec.GetModuleSizeRangeArray().size());
    EXPECT_EQ(3, spec.GetModuleSizeRangeArray()[0].GetMinValue());
    EXPECT_EQ(20, spec.GetModuleSizeRangeArray()[0].GetMaxValue());

    // A failing element leaves the list as it was.
    EXPECT_EQ(-10033, Read(spec, R"({"BarcodeAngleRangeArray": [{"MinValue": 20}, {"MinValue": 400}]})"));
    // The first element of the refused list, 20, was valid by itself. Still finding 10 shows that
    // no part of a refused list is taken over.
    EXPECT_EQ(10, spec.GetBarcodeAngleRangeArray()[0].GetMinValue());
    // Null is accepted for this key and empties the list, unlike the refused list before it.
    ASSERT_EQ(0, Read(spec, R"({"BarcodeAngleRangeArray": null})"));
    EXPECT_TRUE(spec.GetBarcodeAngleRangeArray().empty());
}

TEST(BarcodeFormatSpecification, SpecialMirrorFormatsAndSetters)
{
    EXPECT_TRUE(KJQ_BarcodeFormatSpecification::IsSpecialMirrorModeFormat(0x4000000));
    EXPECT_TRUE(KJQ_BarcodeFormatSpecification::IsSpecialMirrorModeFormat(BF_DOTCODE));
    // 0xC000000 contains the 0x4000000 accepted above plus another format, so a combination does
    // not count as special merely because one of its members does.
    EXPECT_FALSE(KJQ_BarcodeFormatSpecification::IsSpecialMirrorModeFormat(0xC000000));

    KJQ_BarcodeFormatSpecification spec;
    // The setter is stricter than the JSON key: KeyReadingCodesAndMessages reads -1 with code 0,
    // while here it is refused and the default 30 stays.
    EXPECT_EQ(-10038, spec.SetMinResultConfidence(-1));
    EXPECT_EQ(30, spec.GetMinResultConfidence());
    ASSERT_EQ(0, spec.SetMinBarcodeTextLength(5));
    // There was no range before, so the setter adds one, running from 5 to INT_MAX.
    ASSERT_EQ(1u, spec.GetBarcodeTextLengthRangeArray().size());
    EXPECT_EQ(5, spec.GetBarcodeTextLengthRangeArray()[0].GetMinValue());
    EXPECT_EQ(INT_MAX, spec.GetBarcodeTextLengthRangeArray()[0].GetMaxValue());
    EXPECT_EQ(-10038, spec.SetMinBarcodeTextLength(-1));

    // A minimum above a range's maximum would reject every result.
    ASSERT_EQ(0, Read(spec, R"({"BarcodeTextLengthRangeArray": [{"MinValue": 1, "MaxValue": 8}, {"MaxValue": 20}]})"));
    // 9 fits the second range, up to 20, but not the first, up to 8. One misfit refuses the call,
    // and both minimums stay as they were, 1 and 0.
    EXPECT_EQ(-10038, spec.SetMinBarcodeTextLength(9));
    EXPECT_EQ(1, spec.GetBarcodeTextLengthRangeArray()[0].GetMinValue());
    EXPECT_EQ(0, spec.GetBarcodeTextLengthRangeArray()[1].GetMinValue());
    // A minimum equal to a maximum is allowed: the first range becomes 8 to 8 and the second 8 to
    // 20, as the setter applies to every range.
    ASSERT_EQ(0, spec.SetMinBarcodeTextLength(8));
    EXPECT_EQ(8, spec.GetBarcodeTextLengthRangeArray()[1].GetMinValue());
}

TEST(BarcodeFormatSpecification, TextPatternIsCompiledWhenSetAndSharedByReaders)
{
    KJQ_BarcodeFormatSpecification spec;
    // The bracket is not closed, so the pattern does not compile. The setter's effect shows in
    // GetRegEx, which gives null.
    spec.SetBarcodeTextRegExPattern("[0-9");
    EXPECT_EQ(nullptr, spec.GetRegEx());
    spec.SetBarcodeTextRegExPattern("[0-9]{4}");
    const VTRegexPattern* digits = spec.GetRegEx();
    ASSERT_NE(nullptr, digits);
    EXPECT_TRUE(digits->MatchesWholeText("2026"));
    // A new pattern replaces the expression, so the pointer in digits is not used from here on and
    // GetRegEx is asked again.
    spec.SetBarcodeTextRegExPattern("[A-Z]+");
    ASSERT_NE(nullptr, spec.GetRegEx());
    EXPECT_TRUE(spec.GetRegEx()->MatchesWholeText("ABC"));
    EXPECT_FALSE(spec.GetRegEx()->MatchesWholeText("2026"));

    // Eight decode threads asking at once see one expression.
    std::vector<const VTRegexPattern*> seen(8, nullptr);
    // The vector seen has its full size before the first thread starts. Each thread writes only
    // its own element, so the writes need no lock.
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&spec, &seen, i] { seen[i] = spec.GetRegEx(); });
    // The threads hold references to spec and seen, and the results may be read only after all of
    // them have ended.
    for (std::thread& t : threads)
        t.join();
    // A set drops equal pointers, so size 1 means that all eight threads got the same object.
    EXPECT_EQ(1u, std::set<const VTRegexPattern*>(seen.begin(), seen.end()).size());

    // Reading the key replaces the pattern and its expression.
    ASSERT_EQ(0, Read(spec, R"({"BarcodeTextRegExPattern": "x+"})"));
    EXPECT_TRUE(spec.GetRegEx()->MatchesWholeText("xxx"));
    ASSERT_EQ(0, Read(spec, R"({"BarcodeTextRegExPattern": ""})"));
    EXPECT_EQ(nullptr, spec.GetRegEx());
}

TEST(BarcodeFormatSpecification, WritesEveryKeyAndReadsItBack)
{
    // Most values differ from the defaults checked in DefaultsOfANamedObject, such as a confidence
    // of 40 against 30, so a key that was read but not written back would change the result. Add
    // new keys here to have them covered.
    const Json::Value full = ParseJson(R"({
        "Name": "full", "BaseBarcodeFormatSpecification": "", "AllModuleDeviation": 3,
        "AustralianPostEncodingTable": "N", "BarcodeAngleRangeArray": [{"MinValue": 5, "MaxValue": 90}],
        "BarcodeBytesLengthRangeArray": [{"MinValue": 1}], "BarcodeComplementModes": [{"Mode": "BCM_GENERAL"}],
        "BarcodeFormatIds": ["BF_QR_CODE", "BF_ONED"], "BarcodeHeightRangeArray": [{"MaxValue": 900}],
        "BarcodeTextLengthRangeArray": [{"MinValue": 2}], "BarcodeTextRegExPattern": "[0-9]+",
        "BarcodeWidthRangeArray": [{"MinValue": 7}], "BarcodeZoneBarCountRangeArray": [{"MaxValue": 60}],
        "BarcodeZoneMinDistanceToImageBorders": 11, "Code128Subset": "B",
        "DeformationResistingModes": [{"Mode": "DRM_BROAD_WARP"}], "EnableDataMatrixECC000-140": 1,
        "EnableQRCodeModel1": 1, "FindUnevenModuleBarcode": 0, "HeadModuleRatio": "1221",
        "MinQuietZoneWidth": 6, "MinRatioOfBarcodeZoneWidthToHeight": 300, "MinResultConfidence": 40,
        "MirrorMode": "MM_MIRROR", "ModuleSizeRangeArray": [{"MinValue": 2, "MaxValue": 30}],
        "MSICodeCheckDigitCalculation": "MSICCDC_MOD_1010", "PartitionModes": ["PM_ALIGNMENT_PARTITION"],
        "PatchCodeSearchingMargins": {"MeasuredByPercentage": 0, "Top": 100}, "RequireStartStopChars": 0,
        "ReturnPartialBarcodeValue": 0, "StandardFormat": "x", "TailModuleRatio": "2112", "VerifyCheckDigit": 1,
        "EnableAddOnCode": 1})");
    KJQ_BarcodeFormatSpecification spec;
    std::string text;
    ASSERT_EQ(0, spec.ReadJson(full, text)) << text;
    const Json::Value written = ThroughText(spec.GenerateJson());
    KJQ_BarcodeFormatSpecification again;
    ASSERT_EQ(0, again.ReadJson(written, text)) << text;
    // The comparison is between the two written forms, not with the input, which leaves out bounds
    // that reading fills in. For the input, the loop below checks only that each key is present.
    EXPECT_EQ(written, again.GenerateJson());
    for (const std::string& key : full.getMemberNames())
        EXPECT_TRUE(written.isMember(key)) << key;
    // These are the two named formats, BF_QR_CODE and BF_ONED, after a second read.
    EXPECT_EQ(0x4000000u | BF_ONED, again.GetBarcodeFormatIds());
    // A top margin of 100 is accepted here together with MeasuredByPercentage 0; in
    // KeyReadingCodesAndMessages a Top of 60 without that key is refused.
    EXPECT_EQ(100, again.GetPatchCodeMargin().top);

    const Json::Value defaults = KJQ_BarcodeFormatSpecification().GenerateJson();
    // On a const Json::Value, operator[] gives null for a missing member too, so this accepts a
    // key written as null as well as one left out.
    EXPECT_TRUE(defaults["BarcodeAngleRangeArray"].isNull());
    EXPECT_TRUE(defaults["DeformationResistingModes"].isNull());
    EXPECT_EQ(ParseJson(R"(["PM_WHOLE_BARCODE", "PM_ALIGNMENT_PARTITION"])"), defaults["PartitionModes"]);
}

}  // namespace

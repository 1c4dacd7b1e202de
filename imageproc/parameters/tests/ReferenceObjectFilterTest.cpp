#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ParameterTestUtil.h"
#include "falvex/VT_ReferenceObjectFilter.h"

using namespace veltrosan;

namespace {

TEST(ReferenceObjectFilter, EmptyObjectGivesDefaults)
{
    VT_ReferenceObjectFilter filter;
    ASSERT_EQ(EC_OK, Read(filter, "{}"));
    EXPECT_TRUE(filter.GetReferenceTargetROIDefNameArray().empty());
    EXPECT_EQ((std::vector<AtomicResultType>{ART_TEXT_LINE, ART_BARCODE, ART_TABLE_CELL, ART_FRAME}),
              filter.GetAtomicResultTypeArray());
    EXPECT_FALSE(filter.GetBarcodeFilteringCondition());
    EXPECT_FALSE(filter.GetColourRegionFilteringCondition());
    Json::Value json = filter.GenerateJson();
    EXPECT_TRUE(json.isMember("ReferenceTargetROIDefNameArray"));
    EXPECT_TRUE(json["ReferenceTargetROIDefNameArray"].isNull());
    EXPECT_EQ(ParseJson(R"(["ART_TEXT_LINE", "ART_BARCODE", "ART_TABLE_CELL", "ART_FRAME"])"),
              json["AtomicResultTypeArray"]);
    EXPECT_EQ(2u, json.size());
}

TEST(ReferenceObjectFilter, ReadCodes)
{
    struct Case {
        const char* json;
        int code;
        const char* text;
    };
    const Case cases[] = {
        {R"({"Name": "f"})", EC_JSON_KEY_INVALID, "ReferenceObjectFilter:Name invalid"},
        {R"({"AtomicResultTypeArray": ["ART_NOPE"]})", EC_JSON_VALUE_INVALID,
         "ReferenceObjectFilter:AtomicResultTypeArray invalid"},
        {R"({"AtomicResultTypeArray": "ART_BARCODE"})", EC_JSON_TYPE_INVALID,
         "ReferenceObjectFilter:AtomicResultTypeArray invalid"},
        {R"({"FrameFilteringCondition": {"WidthRange": [5]}})", EC_JSON_VALUE_INVALID,
         "ReferenceObjectFilter:FrameFilteringCondition invalid"},
        {R"({"FrameFilteringCondition": {"WidthRange": [1, 2, 3]}})", EC_JSON_VALUE_INVALID,
         "ReferenceObjectFilter:FrameFilteringCondition invalid"},
        {R"({"FrameFilteringCondition": {"HeightRange": [-1, 2]}})", EC_JSON_VALUE_INVALID,
         "ReferenceObjectFilter:FrameFilteringCondition invalid"},
        {R"({"FrameFilteringCondition": {"Name": "x"}})", EC_JSON_KEY_INVALID,
         "ReferenceObjectFilter:FrameFilteringCondition invalid"},
        {R"({"FrameFilteringCondition": []})", EC_JSON_TYPE_INVALID,
         "ReferenceObjectFilter:FrameFilteringCondition invalid"},
        {R"({"TextLineFilteringCondition": {"LineNumbers": [1, 2]}})", EC_JSON_TYPE_INVALID,
         "ReferenceObjectFilter:TextLineFilteringCondition invalid"},
        {R"({"TextLineFilteringCondition": {"LineNumbers": "1-2000000000"}})", EC_JSON_VALUE_INVALID,
         "ReferenceObjectFilter:TextLineFilteringCondition invalid"},
        {R"({"TableCellFilteringCondition": {"RegionState": "chosen"}})", EC_JSON_VALUE_INVALID,
         "ReferenceObjectFilter:TableCellFilteringCondition invalid"},
        {R"({"BarcodeFilteringCondition": {"BarcodeFormatIds": ["BF_NOPE"]}})", EC_JSON_VALUE_INVALID,
         "ReferenceObjectFilter:BarcodeFilteringCondition invalid"},
        {R"({"BarcodeFilteringCondition": {"Other": 1}})", EC_JSON_KEY_INVALID,
         "ReferenceObjectFilter:BarcodeFilteringCondition invalid"},
        {R"({"ColourRegionFilteringCondition": {"RegionPredetectionMode": "RPM_NOPE"}})", EC_JSON_VALUE_INVALID,
         "ReferenceObjectFilter:ColourRegionFilteringCondition invalid"},
        // Patterns the matching engine cannot compile, refused when read.
        {R"({"TextLineFilteringCondition": {"LineStringRegExPattern": "([A-Z"}})", EC_JSON_VALUE_INVALID,
         "ReferenceObjectFilter:TextLineFilteringCondition invalid"},
        {R"({"BarcodeFilteringCondition": {"BarcodeTextRegExPattern": "(\\d)\\1"}})", EC_JSON_VALUE_INVALID,
         "ReferenceObjectFilter:BarcodeFilteringCondition invalid"},
    };
    for (const Case& c : cases) {
        VT_ReferenceObjectFilter filter;
        std::string errorText;
        EXPECT_EQ(c.code, Read(filter, c.json, &errorText)) << c.json;
        EXPECT_EQ(c.text, errorText) << c.json;
    }
}

TEST(ReferenceObjectFilter, AnUncompilablePatternIsRefusedAndTheOldOneKept)
{
    VTLX_TextLineFilteringConditionStruct line;
    std::string errorText;
    ASSERT_EQ(EC_OK, Read(line, R"({"LineStringRegExPattern": "^[A-Z]{2}$"})", &errorText)) << errorText;
    EXPECT_EQ(EC_JSON_VALUE_INVALID, Read(line, R"({"LineStringRegExPattern": "(?<=A)B"})", &errorText));
    EXPECT_EQ("TextLineFilteringCondition:LineStringRegExPattern invalid", errorText);
    EXPECT_EQ("^[A-Z]{2}$", line.lineStringRegExPattern);
}

TEST(ReferenceObjectFilter, AtomicTypesByNameAndUnknownNameKeepsList)
{
    VT_ReferenceObjectFilter filter;
    ASSERT_EQ(EC_OK, Read(filter, R"({"AtomicResultTypeArray": ["  art_barcode ", "ART_COLOUR_REGION"]})"));
    EXPECT_EQ((std::vector<AtomicResultType>{ART_BARCODE, ART_COLOUR_REGION}), filter.GetAtomicResultTypeArray());
    EXPECT_EQ(EC_JSON_VALUE_INVALID, Read(filter, R"({"AtomicResultTypeArray": ["ART_FRAME", "ART_NOPE"]})"));
    EXPECT_EQ((std::vector<AtomicResultType>{ART_BARCODE, ART_COLOUR_REGION}), filter.GetAtomicResultTypeArray());
    ASSERT_EQ(EC_OK, Read(filter, R"({"AtomicResultTypeArray": null})"));
    EXPECT_TRUE(filter.GetAtomicResultTypeArray().empty());
}

TEST(ReferenceObjectFilter, NullConditionCreatesADefaultOne)
{
    VT_ReferenceObjectFilter filter;
    ASSERT_EQ(EC_OK, Read(filter, R"({"FrameFilteringCondition": null})"));
    VTRef<VTLX_FrameFilteringConditionStruct> frame = filter.GetFrameFilteringCondition();
    ASSERT_TRUE(frame);
    EXPECT_EQ((std::vector<int>{16384, 2147483647}), frame->imageDimensionRange);
    EXPECT_EQ((std::vector<int>{1, 10000}), frame->aspectRatioRange);
    EXPECT_EQ(RS_DEFAULT, frame->regionState);
    Json::Value json = filter.GenerateJson()["FrameFilteringCondition"];
    EXPECT_EQ("default", json["RegionState"].asString());
    EXPECT_EQ(ParseJson("[1, 2147483647]"), json["WidthRange"]);

    // A second read updates the condition already there.
    ASSERT_EQ(EC_OK, Read(filter, R"({"FrameFilteringCondition": {"WidthRange": [100, 50]}})"));
    EXPECT_EQ(frame.get(), filter.GetFrameFilteringCondition().get());
    EXPECT_EQ((std::vector<int>{100, 50}), frame->widthRange);
}

TEST(ReferenceObjectFilter, NumberListsExpandAndReadBack)
{
    VT_ReferenceObjectFilter filter;
    ASSERT_EQ(EC_OK, Read(filter, R"({"TableCellFilteringCondition": {"RowNumber": "2-4", "ColNumbers": "1",
        "RegionState": "Selected"}, "TextLineFilteringCondition": {"LineNumbers": "5,1-2,-3",
        "LineStringRegExPattern": "^A"}})"));
    VTRef<VTLX_TableCellFilteringConditionStruct> cell = filter.GetTabelCellFilteringCondition();
    ASSERT_TRUE(cell);
    EXPECT_EQ((std::vector<int>{2, 3, 4}), cell->rowNumbers);
    EXPECT_EQ((std::vector<int>{1}), cell->colNumbers);
    EXPECT_EQ(RS_SELECTED, cell->regionState);
    VTRef<VTLX_TextLineFilteringConditionStruct> line = filter.GetTextLineFilteringCondition();
    ASSERT_TRUE(line);
    EXPECT_EQ((std::vector<int>{5, 1, 2, -3}), line->lineNumbers);

    VT_ReferenceObjectFilter back;
    std::string errorText;
    ASSERT_EQ(EC_OK, back.ReadJson(ThroughText(filter.GenerateJson()), errorText)) << errorText;
    EXPECT_EQ(cell->rowNumbers, back.GetTabelCellFilteringCondition()->rowNumbers);
    EXPECT_EQ(line->lineNumbers, back.GetTextLineFilteringCondition()->lineNumbers);
    EXPECT_EQ("^A", back.GetTextLineFilteringCondition()->lineStringRegExPattern);
    EXPECT_EQ(RS_SELECTED, back.GetTabelCellFilteringCondition()->regionState);
}

TEST(ReferenceObjectFilter, BarcodeConditionReadsFormatsAndItsOwnKeys)
{
    VT_ReferenceObjectFilter filter;
    ASSERT_EQ(EC_OK, Read(filter, R"({"ReferenceTargetROIDefNameArray": ["roi_a", "roi_b"],
        "BarcodeFilteringCondition": {"BarcodeFormatIds": ["BF_QR_CODE"], "BarcodeTextRegExPattern": "^1",
        "RegionState": "selected"}})"));
    VTRef<VTLX_BarcodeFilteringConditionStruct> barcode = filter.GetBarcodeFilteringCondition();
    ASSERT_TRUE(barcode);
    EXPECT_EQ(BF_QR_CODE, barcode->barcodeFormats.formats);
    EXPECT_EQ("^1", barcode->barcodeTextRegExPattern);
    EXPECT_EQ(RS_SELECTED, barcode->regionState);
    EXPECT_EQ((std::vector<std::string>{"roi_a", "roi_b"}), filter.GetReferenceTargetROIDefNameArray());

    VT_ReferenceObjectFilter fresh;
    ASSERT_EQ(EC_OK, Read(fresh, R"({"BarcodeFilteringCondition": {}})"));
    EXPECT_EQ(BF_DEFAULT, fresh.GetBarcodeFilteringCondition()->barcodeFormats.formats);
}

TEST(ReferenceObjectFilter, CopyIsIndependent)
{
    VT_ReferenceObjectFilter filter;
    ASSERT_EQ(EC_OK, Read(filter, R"({"ReferenceTargetROIDefNameArray": ["roi_a"],
        "BarcodeFilteringCondition": {"BarcodeFormatIds": ["BF_QR_CODE"], "BarcodeTextRegExPattern": "x"}})"));
    VTRef<VT_ReferenceObjectFilter> copy = filter.Copy();
    EXPECT_EQ(filter.GenerateJson(), copy->GenerateJson());
    EXPECT_FALSE(copy->GetFrameFilteringCondition());
    ASSERT_TRUE(copy->GetBarcodeFilteringCondition());
    EXPECT_NE(filter.GetBarcodeFilteringCondition().get(), copy->GetBarcodeFilteringCondition().get());
    copy->GetBarcodeFilteringCondition()->barcodeTextRegExPattern = "changed";
    copy->GetReferenceTargetROIDefNameArray().push_back("roi_b");
    EXPECT_EQ("x", filter.GetBarcodeFilteringCondition()->barcodeTextRegExPattern);
    EXPECT_EQ(1u, filter.GetReferenceTargetROIDefNameArray().size());
}

TEST(ReferenceObjectFilter, WrittenFilterWithEveryConditionReadsBack)
{
    VT_ReferenceObjectFilter filter;
    ASSERT_EQ(EC_OK, Read(filter, R"({"ReferenceTargetROIDefNameArray": ["a"], "AtomicResultTypeArray": [],
        "ColourRegionFilteringCondition": {"RegionPredetectionMode": "rpm_general_rgb_contrast",
            "AspectRatioRange": [10, 20]},
        "FrameFilteringCondition": {}, "TableCellFilteringCondition": {}, "TextLineFilteringCondition": {},
        "BarcodeFilteringCondition": {}})"));
    Json::Value json = ThroughText(filter.GenerateJson());
    EXPECT_EQ(ParseJson("[]"), json["AtomicResultTypeArray"]);
    EXPECT_EQ("RPM_GENERAL_RGB_CONTRAST", json["ColourRegionFilteringCondition"]["RegionPredetectionMode"].asString());
    VT_ReferenceObjectFilter back;
    std::string errorText;
    ASSERT_EQ(EC_OK, back.ReadJson(json, errorText)) << errorText;
    EXPECT_EQ(json, back.GenerateJson());
    EXPECT_EQ(RPM_GENERAL_RGB_CONTRAST, back.GetColourRegionFilteringCondition()->regionPredetectionMode);

    VTLX_ColourRegionFilteringConditionStruct colour;
    EXPECT_EQ("RPM_SKIP", colour.GenerateJson()["RegionPredetectionMode"].asString());
}

}  // namespace

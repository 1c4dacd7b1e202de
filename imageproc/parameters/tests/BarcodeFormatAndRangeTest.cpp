/*
 * Checks the barcode format table, the struct that turns lists of format names into a 64-bit mask
 * and back, and the range struct with its unset ends. The first test ties the table's names to
 * their masks and the groups to single bits, and the later format tests lean on that table. Names
 * go in through ReadJson, come out through GenerateJson, and the round trip reads the written form
 * again. The range tests pin which code and text a bad bound gives and how -1 falls back to the
 * constructed range. No state is shared, as the tests build their own structs.
 */
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "ParameterTestUtil.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/VTLX_BarcodeFormatStruct.h"
#include "falvex/VTLX_RangeStruct.h"

using namespace veltrosan;

namespace {

// Returns the mask even when the read fails, so a caller can also see what a failed read left
// behind.
unsigned long long ReadMask(const std::string& json, int expectedCode = EC_OK)
{
    // The starting mask 0x1234 tells a read that left the mask alone from one that cleared it to
    // 0.
    VTLX_BarcodeFormatStruct formats(0x1234ULL);
    std::string errorText;
    EXPECT_EQ(expectedCode, formats.ReadJson(ParseJson(json), errorText)) << json;
    return formats.formats;
}

TEST(BarcodeFormats, TableHoldsFiftyDistinctNamesWithTheirMasks)
{
    ASSERT_EQ(50, PARAEXPORT_BARCODE_FORMAT_COUNT);
    const std::pair<const char*, unsigned long long> spots[] = {
        {"BF_NULL", 0x0ULL},
        {"BF_ALL", 0xFFFFFFFFFFFFFFFFULL},
        {"BF_DEFAULT", 0xFE3BFFFFULL},
        {"BF_ONED", 0x3007FFULL},
        {"BF_GS1_DATABAR", 0x3F800ULL},
        {"BF_MICRO_PDF417", 0x80000ULL},
        {"BF_MATRIX_25", 0x1000000000ULL},
        {"BF_POSTALCODE", 0x3F0000000000000ULL},
        {"BF_KIX", 0x200000000000000ULL},
        {"BF_PHARMACODE", 0xC00000000ULL},
    };
    for (const auto& spot : spots) {
        bool found = false;
        for (int i = 0; i < PARAEXPORT_BARCODE_FORMAT_COUNT; ++i) {
            if (std::string(PARAEXPORT_sVTBarcodeFormats[i]) == spot.first) {
                EXPECT_EQ(spot.second, PARAEXPORT_iVTBarcodeFormats[i]) << spot.first;
                found = true;
            }
        }
        EXPECT_TRUE(found) << spot.first;
    }
    // A set drops duplicates, so 50 remaining names prove that no name occurs twice. The ASSERT on
    // the count has to come first, as this range would otherwise run past a shorter table.
    std::set<std::string> names(PARAEXPORT_sVTBarcodeFormats, PARAEXPORT_sVTBarcodeFormats + 50);
    EXPECT_EQ(50u, names.size());
    EXPECT_STREQ("BF_PHARMACODE", PARAEXPORT_sVTBarcodeFormats[49]);

    // Groups are unions of the single formats of the table.
    unsigned long long singles = 0;
    // Starting at 5 leaves out the groups at the front of the table. The two groups further back
    // are left out by their masks, since their bits would overlap those of their members.
    for (int i = 5; i < PARAEXPORT_BARCODE_FORMAT_COUNT; ++i) {
        const unsigned long long mask = PARAEXPORT_iVTBarcodeFormats[i];
        if (mask != BF_POSTALCODE && mask != BF_PHARMACODE) {
            // The overlap test must come before the mask is merged, or each nonzero mask would
            // collide with itself.
            EXPECT_EQ(0ULL, singles & mask) << PARAEXPORT_sVTBarcodeFormats[i];
            singles |= mask;
        }
    }
    // A group passes only if single formats cover all its bits: BF_PHARMACODE, 0xC00000000, needs
    // both 0x400000000 and 0x800000000. BF_ALL is not in the list because it also sets bits that
    // need not belong to a format.
    for (unsigned long long group : {BF_DEFAULT, BF_ONED, BF_GS1_DATABAR, BF_POSTALCODE, BF_PHARMACODE})
        EXPECT_EQ(group, group & singles);
}

TEST(BarcodeFormats, EveryNameRoundTripsToItsMask)
{
    for (int i = 0; i < PARAEXPORT_BARCODE_FORMAT_COUNT; ++i) {
        const std::string name = PARAEXPORT_sVTBarcodeFormats[i];
        const unsigned long long mask = ReadMask(R"({"BarcodeFormatIds": [")" + name + R"("]})");
        EXPECT_EQ(PARAEXPORT_iVTBarcodeFormats[i], mask) << name;
        VTLX_BarcodeFormatStruct back(0);
        std::string errorText;
        // For BF_NULL the written list is null, which must read back as mask 0.
        ASSERT_EQ(EC_OK, back.ReadJson(ThroughText(VTLX_BarcodeFormatStruct(mask).GenerateJson()), errorText)) << name;
        EXPECT_EQ(mask, back.formats) << name;
    }
}

TEST(BarcodeFormats, ReadingNamesInAnyCase)
{
    EXPECT_EQ(0xC000000ULL, ReadMask(R"({"BarcodeFormatIds": ["bf_qr_code", "  BF_DATAMATRIX "]})"));
    // An empty list and null both clear the mask, while a missing key or a null document leaves
    // 0x1234 in place. Other keys are passed over without an error, even one with a number where
    // its name suggests text.
    EXPECT_EQ(0ULL, ReadMask(R"({"BarcodeFormatIds": []})"));
    EXPECT_EQ(0ULL, ReadMask(R"({"BarcodeFormatIds": null})"));
    EXPECT_EQ(0x1234ULL, ReadMask(R"({"Other": 5, "BarcodeTextRegExPattern": 3})"));
    EXPECT_EQ(0x1234ULL, ReadMask("null"));
    // Reading stops at the first unknown name. The mask then holds BF_CODE_39 alone: the old
    // 0x1234 is gone and BF_EAN_8 was not reached.
    EXPECT_EQ(BF_CODE_39, ReadMask(R"({"BarcodeFormatIds": ["BF_CODE_39", "BF_NOPE", "BF_EAN_8"]})",
                                   EC_JSON_VALUE_INVALID));
    ReadMask(R"({"BarcodeFormatIds": "BF_ALL"})", EC_JSON_TYPE_INVALID);
    ReadMask(R"({"BarcodeFormatIds": [1]})", EC_JSON_TYPE_INVALID);
    ReadMask(R"(["BF_ALL"])", EC_JSON_TYPE_INVALID);

    VTLX_BarcodeFormatStruct formats;
    std::string errorText;
    EXPECT_EQ(EC_JSON_VALUE_INVALID, formats.ReadJson(ParseJson(R"({"BarcodeFormatIds": ["BF_NOPE"]})"), errorText));
    EXPECT_EQ("BarcodeFormat:BarcodeFormatIds invalid", errorText);
}

TEST(BarcodeFormats, WritingNamesGroupsFirst)
{
    struct Case {
        unsigned long long mask;
        const char* json;
    };
    // Groups are taken out first and leftover bits follow as single names. BF_DEFAULT, 0xFE3BFFFF,
    // already contains BF_ONED and BF_GS1_DATABAR, so neither is written beside it. One bit of
    // BF_PHARMACODE is not the whole group and keeps its single name.
    const Case cases[] = {
        {BF_QR_CODE | BF_DATAMATRIX, R"(["BF_QR_CODE", "BF_DATAMATRIX"])"},
        {BF_DEFAULT | BF_DOTCODE, R"(["BF_DEFAULT", "BF_DOTCODE"])"},
        {BF_ONED, R"(["BF_ONED"])"},
        {BF_ONED | BF_QR_CODE, R"(["BF_ONED", "BF_QR_CODE"])"},
        {BF_ONED | BF_GS1_DATABAR | BF_POSTALCODE | BF_PHARMACODE_ONE_TRACK,
         R"(["BF_ONED", "BF_GS1_DATABAR", "BF_POSTALCODE", "BF_PHARMACODE_ONE_TRACK"])"},
        {BF_PHARMACODE | BF_KIX, R"(["BF_PHARMACODE", "BF_KIX"])"},
        {BF_ALL, R"(["BF_ALL"])"},
        {BF_NULL, "null"},
    };
    for (const Case& c : cases) {
        Json::Value json = VTLX_BarcodeFormatStruct(c.mask).GenerateJson();
        // The size is checked before the lookup because operator[] on a non-const value adds a
        // missing key as null, which would make the BF_NULL case pass without a written key.
        EXPECT_EQ(1u, json.size());
        EXPECT_EQ(ParseJson(c.json), json["BarcodeFormatIds"]) << c.json;
    }
}

TEST(Range, BoundsAndOrder)
{
    struct Case {
        const char* json;
        int code;
        const char* text;
    };
    // -1 passes although it lies below the lower bound 0, because it stands for an unset end.
    // Equal ends are allowed, and 400 fails against the bound 360 before any order is at stake.
    const Case cases[] = {
        {R"({"MinValue": 10, "MaxValue": 5})", EC_PARAMETER_VALUE_INVALID, "Range error: min > max."},
        {R"({"MaxValue": 400})", EC_JSON_VALUE_INVALID, "Range:MaxValue invalid"},
        {R"({"MinValue": -1})", EC_OK, ""},
        {R"({"MinValue": 7, "MaxValue": 7})", EC_OK, ""},
        {R"({"Name": "r"})", EC_JSON_KEY_INVALID, "Range:Name invalid"},
    };
    for (const Case& c : cases) {
        VTLX_RangeStruct range(0, 360, {0, 360});
        std::string errorText;
        EXPECT_EQ(c.code, range.ReadJson(ParseJson(c.json), errorText)) << c.json;
        if (c.code != EC_OK) {
            EXPECT_EQ(c.text, errorText) << c.json;
        }
    }
}

TEST(Range, UnsetEndsMeanTheConstructedRange)
{
    VTLX_RangeStruct range(5, 200, {0, 360});
    std::string errorText;
    ASSERT_EQ(EC_OK, range.ReadJson(ParseJson(R"({"MinValue": 10, "MaxValue": -1})"), errorText));
    // The unset maximum resolves to the constructed 200, not to the bound 360, while the JSON
    // keeps the raw -1.
    EXPECT_EQ(10, range.GetMinValue());
    EXPECT_EQ(200, range.GetMaxValue());
    Json::Value json = range.GenerateJson();
    EXPECT_EQ(2u, json.size());
    EXPECT_EQ(-1, json["MaxValue"].asInt());

    // The order check uses the resolved maximum: 300 is within 0 to 360 but above 200. Comparing
    // with the raw -1 would have refused the minimum 10 above as well.
    VTLX_RangeStruct tooHigh(5, 200, {0, 360});
    EXPECT_EQ(EC_PARAMETER_VALUE_INVALID, tooHigh.ReadJson(ParseJson(R"({"MinValue": 300, "MaxValue": -1})"),
                                                           errorText));
}

}  // namespace

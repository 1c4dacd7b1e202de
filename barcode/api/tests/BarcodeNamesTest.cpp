/*
 * Checks the lookup tables that turn codes into text: error codes, format masks for display, and
 * the format names used in JSON. The first two tests compare fixed rows with the lookup results.
 * The third runs the whole exported name table through a task setting, from name to mask, out to
 * JSON and back to a mask, and then checks how the writer picks group names.
 */
#include <cctype>
#include <string>

#include <gtest/gtest.h>

#include "ParameterTestUtil.h"
#include "api/BarcodeErrorTable.h"
#include "api/BarcodeFormatNames.h"
#include "api/KJQ_BarcodeReaderTaskSetting.h"

namespace {

using namespace veltrosan;

TEST(BarcodeNames, ErrorTexts)
{
    // The last two rows are codes without a text of their own; they get the same text as -10000.
    // EXPECT_STREQ is needed because the lookup returns a C string, and EXPECT_EQ would compare
    // pointers.
    struct Row {
        int code;
        const char* text;
    } const rows[] = {
        {0, "Successful."},
        {-10000, "Unknown error."},
        {-10001, "Not enough memory to perform operation."},
        {-10002, "Null pointer."},
        {-10005, "The file is not found."},
        {-10006, "The file type is not supported."},
        {-10007, "The BPP(Bits per pixel) is not supported."},
        {-10008, "The index is invalid."},
        {-30009, "The barcode format is invalid."},
        {-10010, "The input region value parameter is invalid."},
        {-10012, "Failed to read the image."},
        {-10013, "Failed to read the TIFF image."},
        {-10018, "The DIB(Device-independent bitmaps) buffer is invalid."},
        {-10021, "Failed to read the PDF file."},
        {-10022, "The PDF DLL is missing."},
        {-10023, "The page number is invalid."},
        {-10024, "The custom size is invalid."},
        {-30025, "The custom module size is invalid."},
        {-10026, "Recognition timeout."},
        {-10030, "Failed to parse json string."},
        {-10031, "The value type is invalid."},
        {-10032, "The key is invalid."},
        {-10033, "The value is invalid or out of range."},
        {-10034, "The mandatory key \"Name\" is missing."},
        {-10035, "The value of the key \"Name\" is duplicated."},
        {-10036, "The template name is invalid."},
        {-10037, "The name reference is invalid."},
        {-10038, "The parameter value is invalid or out of range."},
        {-30049, "The frame decoding thread is already existed."},
        {-30050, "Failed to stop the frame decoding thread."},
        {-10051, "Failed to set mode's argument."},
        {-10055, "Failed to get mode's argument."},
        {-99999, "Unknown error."},
        {-10065, "Unknown error."},
    };
    for (const Row& row : rows)
        EXPECT_STREQ(row.text, kjq::get_errorString(row.code)) << row.code;
}

TEST(BarcodeNames, DisplayNames)
{
    // A mask must match a table entry exactly. 0x4000000 is QR_CODE, but with bit 0 also set it
    // becomes Unknown instead of being split into parts. Zero and all bits set have names of their
    // own.
    struct Row {
        std::uint64_t format;
        const char* name;
    } const rows[] = {
        {0x4000000, "QR_CODE"},     {0x4000001, "Unknown"}, {0, "No Barcode Format"},
        {0x3007FF, "OneD"},         {0x10000, "GS1 Databar ExpandedStacked"},
        {0x3F800, "GS1 Databar"},   {~0ULL, "All Supported Code"}, {0x200000000000000, "KIX"},
        {0x20000000, "Maxicode"},   {0x1000000000000, "Unknown"},
    };
    for (const Row& row : rows)
        EXPECT_STREQ(row.name, kjq::GetBarcodeFormatString(row.format)) << std::hex << row.format;
}

// Every JSON format name reads case- and blank-insensitively and comes back
// from the writer as itself or inside the groups that cover it.
TEST(BarcodeNames, EveryJsonNameRoundTripsThroughBarcodeFormatIds)
{
    // The name and mask arrays run in parallel, so index i must mean the same format in both.
    for (int i = 0; i < PARAEXPORT_BARCODE_FORMAT_COUNT; ++i) {
        std::string name = PARAEXPORT_sVTBarcodeFormats[i];
        // The cast to unsigned char is required: tolower has undefined behaviour for a negative
        // char value other than EOF.
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        Json::Value json(Json::objectValue);
        // Indexing creates the member as null, and append then turns it into an array.
        json["BarcodeFormatIds"].append("  " + name + " ");
        KJQ_BarcodeReaderTaskSetting setting;
        std::string text;
        ASSERT_EQ(0, setting.ReadJson(json, text)) << name << ": " << text;
        const std::uint64_t mask = PARAEXPORT_iVTBarcodeFormats[i];
        EXPECT_EQ(mask, setting.GetBarcodeFormatIds()) << name;

        // The second pass compares masks, not names, because the writer may replace a name by a
        // group with the same bits.
        KJQ_BarcodeReaderTaskSetting again;
        ASSERT_EQ(0, again.ReadJson(ThroughText(setting.GenerateJson()), text)) << name << ": " << text;
        EXPECT_EQ(mask, again.GetBarcodeFormatIds()) << name;
    }

    // The lambda reuses this one setting for three reads. The expected lists hold only if a read
    // replaces the earlier formats: BF_ALL from the first call must not show up in the second.
    KJQ_BarcodeReaderTaskSetting setting;
    auto written = [&](const char* json) {
        std::string text;
        EXPECT_EQ(0, Read(setting, json, &text)) << text;
        return setting.GenerateJson()["BarcodeFormatIds"];
    };
    EXPECT_EQ(ParseJson(R"(["BF_ALL"])"), written(R"({"BarcodeFormatIds": ["BF_ALL", "BF_QR_CODE"]})"));
    // BF_ONED disappears because BF_DEFAULT covers it, whereas BF_POSTALCODE stays. The output
    // follows the writer's order, not that of the input.
    EXPECT_EQ(ParseJson(R"(["BF_DEFAULT", "BF_POSTALCODE"])"),
              written(R"({"BarcodeFormatIds": ["BF_POSTALCODE", "BF_ONED", "BF_DEFAULT"]})"));
    // No name here covers another, so all three remain, again in the writer's order.
    EXPECT_EQ(ParseJson(R"(["BF_ONED", "BF_GS1_DATABAR", "BF_QR_CODE"])"),
              written(R"({"BarcodeFormatIds": ["BF_QR_CODE", "BF_GS1_DATABAR", "BF_ONED"]})"));
}

}  // namespace

#include <climits>

#include <gtest/gtest.h>

#include "ParameterTestUtil.h"
#include "falvex/BarcodeFormats.h"
#include "sections/ZoneFormatChecks.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

VTRef<KJQ_CodeArea> Zone(int type, int width, int height, int angle = 0)
{
    VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(2000, 2000);
    const VTPoint_<int> v[4] = {{100, 100}, {100 + width, 100}, {100 + width, 100 + height}, {100, 100 + height}};
    zone->SetVertices(v);
    zone->formatContainer.locatedType = type;
    zone->angle = angle;
    zone->moduleSize = 1;
    return zone;
}

VTRef<KJQ_BarcodeFormatSpecification> Spec(const std::string& json)
{
    VTRef<KJQ_BarcodeFormatSpecification> spec = MakeRef<KJQ_BarcodeFormatSpecification>();
    std::string text;
    EXPECT_EQ(0, spec->ReadJson(ParseJson(json), text)) << text;
    return spec;
}

TEST(ZoneFormatChecks, FormatOfALocatedType)
{
    struct Case {
        int type;
        std::uint64_t format;
    } const cases[] = {
        {0x801, BF_DOTCODE}, {0x200, BF_POSTALCODE | BF_PHARMACODE_TWO_TRACK}, {0x108, BF_MICRO_QR},
        {0x82, BF_MICRO_PDF417}, {0x21, BF_GS1_DATABAR}, {0x6, BF_PDF417}, {0xC, BF_DATAMATRIX},
        {0x9, BF_QR_CODE}, {0x401, BF_ONED}, {0x400, 0}, {0, 0},
    };
    for (const Case& c : cases) {
        std::uint64_t format = 123;
        GetFormatByLocateType(BarcodeFormatContainer(c.type), format);
        EXPECT_EQ(c.format, format) << std::hex << c.type;
    }
    EXPECT_EQ(0, GetCodeFormatPriority(BF_CODE_39));
    EXPECT_EQ(17, GetCodeFormatPriority(BF_QR_CODE));
    EXPECT_EQ(21, GetCodeFormatPriority(BF_MAXICODE));
    EXPECT_EQ(0, GetCodeFormatPriority(BF_DOTCODE));
}

TEST(ZoneFormatChecks, RangesOfTheFirstApplyingSpecification)
{
    VTRef<KJQ_BarcodeFormatSpecification> angles =
        Spec(R"({"BarcodeFormatIds": ["BF_QR_CODE"], "BarcodeAngleRangeArray": [{"MinValue": 0, "MaxValue": 10}]})");
    std::vector<KJQ_BarcodeFormatSpecification*> list{angles.get()};
    std::uint64_t formats = 0;
    EXPECT_TRUE(JudgeisCodeAreaValid(Zone(LBF_QR_CODE, 80, 80, 12).get(), &list, 1, formats, BF_DEFAULT));
    EXPECT_EQ(BF_QR_CODE, formats);
    EXPECT_FALSE(JudgeisCodeAreaValid(Zone(LBF_QR_CODE, 80, 80, 14).get(), &list, 1, formats, BF_DEFAULT));
    EXPECT_EQ(0u, formats);

    // No upper end (-1), the lower end less max(5 x module, width / 10).
    VTRef<KJQ_BarcodeFormatSpecification> widths = Spec(
        R"({"BarcodeFormatIds": ["BF_DATAMATRIX"], "BarcodeWidthRangeArray": [{"MinValue": 100, "MaxValue": -1}]})");
    list = {widths.get()};
    EXPECT_TRUE(JudgeisCodeAreaValid(Zone(LBF_DATAMATRIX, 91, 40).get(), &list, 1, formats, BF_DEFAULT));
    EXPECT_TRUE(JudgeisCodeAreaValid(Zone(LBF_DATAMATRIX, 5000, 40).get(), &list, 1, formats, BF_DEFAULT));
    EXPECT_FALSE(JudgeisCodeAreaValid(Zone(LBF_DATAMATRIX, 89, 40).get(), &list, 1, formats, BF_DEFAULT));
    // A range reaching the int limit keeps its own maximum.
    VTRef<KJQ_BarcodeFormatSpecification> huge = Spec(
        R"({"BarcodeFormatIds": ["BF_DATAMATRIX"], "BarcodeHeightRangeArray": [{"MinValue": 10, "MaxValue": 2147483647}]})");
    list = {huge.get()};
    EXPECT_TRUE(JudgeisCodeAreaValid(Zone(LBF_DATAMATRIX, 40, 400).get(), &list, 1, formats, BF_DEFAULT));

    // The first by the formats' order, not the list's: Code 128 comes
    // before Code 39 among the linear formats, so its wide range is the one
    // judged and Code 39 stays.
    VTRef<KJQ_BarcodeFormatSpecification> code39 = Spec(
        R"({"BarcodeFormatIds": ["BF_CODE_39"], "BarcodeAngleRangeArray": [{"MinValue": 0, "MaxValue": 5}]})");
    VTRef<KJQ_BarcodeFormatSpecification> code128 = Spec(
        R"({"BarcodeFormatIds": ["BF_CODE_128"], "BarcodeAngleRangeArray": [{"MinValue": 0, "MaxValue": 90}]})");
    list = {code39.get(), code128.get()};
    EXPECT_TRUE(JudgeisCodeAreaValid(Zone(LBF_ONED, 200, 40, 45).get(), &list, 1, formats, BF_DEFAULT));
    EXPECT_EQ(BF_ONED | BF_CODE_32 | BF_MATRIX_25 | BF_GS1_DATABAR_LIMITED, formats);
    list = {code39.get()};
    EXPECT_TRUE(JudgeisCodeAreaValid(Zone(LBF_ONED, 200, 40, 45).get(), &list, 1, formats, BF_DEFAULT));
    EXPECT_EQ(0u, formats & BF_CODE_39);

    // Specifications not covering the zone: nothing collected, still valid.
    list = {angles.get()};
    EXPECT_TRUE(JudgeisCodeAreaValid(Zone(LBF_AZTEC, 80, 80, 90).get(), &list, 1, formats, BF_DEFAULT));
    EXPECT_EQ(BF_AZTEC, formats);
    EXPECT_FALSE(JudgeisCodeAreaValid(Zone(0, 80, 80).get(), &list, 1, formats, BF_DEFAULT));
}

TEST(ZoneFormatChecks, RejectedSpecificationRemovesOnlyItsOwnFormats)
{
    VTRef<KJQ_BarcodeFormatSpecification> narrow = Spec(
        R"({"BarcodeFormatIds": ["BF_CODE_128"], "BarcodeAngleRangeArray": [{"MinValue": 0, "MaxValue": 5}]})");
    std::vector<KJQ_BarcodeFormatSpecification*> list{narrow.get()};
    std::uint64_t formats = 0;
    EXPECT_TRUE(JudgeisCodeAreaValid(Zone(LBF_ONED, 200, 40, 45).get(), &list, 1, formats, BF_DEFAULT));
    EXPECT_EQ((BF_ONED | BF_CODE_32 | BF_MATRIX_25 | BF_GS1_DATABAR_LIMITED) & ~BF_CODE_128, formats);

    // 0x21 assigns like every other type, whatever the caller started with.
    formats = ~0ULL;
    EXPECT_TRUE(JudgeisCodeAreaValid(Zone(0x21, 200, 40, 45).get(), &list, 1, formats, BF_DEFAULT));
    EXPECT_EQ((BF_ONED | BF_GS1_DATABAR) & ~BF_CODE_128, formats);
    formats = 0;
    EXPECT_TRUE(JudgeisCodeAreaValid(Zone(0x21, 200, 40, 2).get(), &list, 1, formats, BF_DEFAULT));
    EXPECT_EQ(BF_ONED | BF_GS1_DATABAR, formats);

    // The task's nonstandard and one-track pharmacode formats join a linear zone.
    EXPECT_TRUE(JudgeisCodeAreaValid(Zone(LBF_ONED, 200, 40, 2).get(), &list, 1, formats,
                                     BF_NONSTANDARD_BARCODE | BF_PHARMACODE_ONE_TRACK));
    EXPECT_TRUE(formats & BF_NONSTANDARD_BARCODE);
    EXPECT_TRUE(formats & BF_PHARMACODE_ONE_TRACK);

    std::vector<KJQ_BarcodeFormatSpecification*> collected;
    GetALLParameters(collected, {narrow.get(), nullptr}, {BF_CODE_128, BF_CODE_39, BF_CODE_128});
    EXPECT_EQ(2u, collected.size());
}

// A read of a symbology without check characters hides a zone unless the zone
// runs on well past one of its ends: the rest of a symbol that glare cut. A
// zone past both ends, like a text line across the symbol, stays hidden, and
// so does any zone under a read of a checked symbology.
TEST(ZoneFormatChecks, ShortReadLeavesOnlyAZoneReachingPastOneEnd)
{
    // The read runs along its side 0-1, here 200 px from x 300 to 500.
    const VTPoint_<int> along[4] = {{300, 100}, {500, 100}, {500, 160}, {300, 160}};
    const VT_Quad read(along);
    // The same read turned upright, running from y 500 up to y 300.
    const VTPoint_<int> upright[4] = {{100, 500}, {100, 300}, {160, 300}, {160, 500}};
    const VT_Quad turned(upright);
    struct Case {
        std::uint64_t format;
        const VT_Quad* read;
        int x0, y0, x1, y1;  // the zone, an upright rectangle
        bool open;
    } cases[] = {
        {BF_ITF, &read, 100, 110, 490, 150, true},             // 200 px past the start
        {BF_INDUSTRIAL_25, &read, 310, 110, 700, 150, true},   // 200 px past the end
        {BF_ITF, &read, 260, 90, 540, 170, false},             // the read's own margins
        {BF_ITF, &read, 100, 120, 700, 140, false},            // past both ends
        {BF_CODE_128, &read, 100, 110, 490, 150, false},       // a checked symbology
        {BF_ITF, &turned, 110, 310, 150, 700, true},           // turned: 200 px past the start
        {BF_ITF, &turned, 90, 100, 170, 700, false},           // turned: past both ends
    };
    for (const Case& c : cases) {
        const VTPoint_<int> v[4] = {{c.x0, c.y0}, {c.x1, c.y0}, {c.x1, c.y1}, {c.x0, c.y1}};
        EXPECT_EQ(c.open, ReadEndsShortOfZone(c.format, *c.read, VT_Quad(v)))
            << c.format << " zone " << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
    }
}

}  // namespace

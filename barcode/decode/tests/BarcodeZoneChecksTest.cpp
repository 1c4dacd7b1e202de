/*
 * Tests checks on located barcode zones in two groups: some judge a zone by the format
 * specifications of a template's task setting, others by direct-reader parameters, where the check
 * also works out a 64-bit mask of the formats still possible. Template builds a task setting from
 * JSON and Parameters gathers entries per format; the tests hand one or the other to a check
 * together with a zone from the fixture helpers. Many cases are table rows on both sides of a
 * limit, so moving a tolerance by one flips a row. Bar counts start at -1 so that an output left
 * unwritten shows up.
 */
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/KJQParameterReaders.h"
#include "ZoneFixtures.h"
#include "decode/BarcodeZoneSettingChecks.h"
#include "falvex/BarcodeFormats.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

// A task setting of a template that names the given specifications.
struct Template {
    // Takes a whole JSON array, brackets included, because the text is pasted in as the value of a
    // key. The task setting refers to its specifications by the names "a" and "b", so the array
    // has to use these names.
    explicit Template(const std::string& specifications)
    {
        const std::string json = R"({"BarcodeFormatSpecificationOptions": )" + specifications +
                                 R"(, "BarcodeReaderTaskSettingOptions": [{"Name": "t",
            "BarcodeFormatSpecificationNameArray": ["a", "b"]}]})";
        std::string text;
        // The JSON is loaded first, then the specifications are created, then the task setting
        // that names them, and last the setting is looked up. EXPECT_EQ does not leave the
        // constructor, so a failed step is reported with its text and the test runs on.
        EXPECT_EQ(0, document->InitParameterFromString(json.c_str(), text)) << text;
        EXPECT_EQ(0, document->CreateParameters<KJQ_BarcodeFormatSpecification>(text)) << text;
        EXPECT_EQ(0, document->CreateParameters<KJQ_BarcodeReaderTaskSetting>(text)) << text;
        setting = document->GetParameter<KJQ_BarcodeReaderTaskSetting>("t");
        EXPECT_TRUE(setting);
    }
    // The default initializer runs before the constructor body, which already calls into the
    // document.
    VTRef<VT_QVLParameter> document = MakeRef<VT_QVLParameter>();
    VTRef<KJQ_BarcodeReaderTaskSetting> setting;
};

TEST(BarcodeZoneSettingChecks, DistanceToTheImageBorders)
{
    // Without a specification the zone may reach out by a tenth of 400.
    struct Case {
        int left;
        bool valid;
    } const loose[] = {{-40, true}, {-41, false}, {0, true}};
    // The limit itself still counts as valid: -40 passes and -41 fails. Only the left side varies;
    // the right side stays at most at 50, far inside the width of 400.
    for (const Case& c : loose) {
        VTRef<KJQ_CodeArea> zone = Zone(LBF_QR_CODE, {{c.left, 10}, {c.left + 50, 10}, {c.left + 50, 60}, {c.left, 60}});
        EXPECT_EQ(c.valid, JudgeIsValidByBarcodeZoneMinDistanceToImageBorders(zone, nullptr, 400, 300)) << c.left;
    }
    // The two distances differ so that the result shows which specification was picked for the
    // zone's format.
    Template strict(R"([{"Name": "a", "BarcodeFormatIds": ["BF_DATAMATRIX"], "BarcodeZoneMinDistanceToImageBorders": 30},
                        {"Name": "b", "BarcodeFormatIds": ["BF_QR_CODE"], "BarcodeZoneMinDistanceToImageBorders": 20}])");
    // This zone lies exactly 20 from each border of the 400 x 300 image (380 = 400 - 20, 280 = 300
    // - 20), so it meets the QR Code distance on all sides at once.
    VTRef<KJQ_CodeArea> qr = Zone(LBF_QR_CODE, {{20, 20}, {380, 20}, {380, 280}, {20, 280}});
    EXPECT_TRUE(JudgeIsValidByBarcodeZoneMinDistanceToImageBorders(qr, strict.setting.get(), 400, 300));
    // A left edge at 20 would be enough for QR Code, but Data Matrix asks for 30.
    VTRef<KJQ_CodeArea> dm = Zone(LBF_DATAMATRIX, {{20, 40}, {100, 40}, {100, 100}, {20, 100}});
    EXPECT_FALSE(JudgeIsValidByBarcodeZoneMinDistanceToImageBorders(dm, strict.setting.get(), 400, 300));
    // Just the right edge breaks the rule here: 381 is one past 400 - 20.
    VTRef<KJQ_CodeArea> nearRight = Zone(LBF_QR_CODE, {{300, 40}, {381, 40}, {381, 100}, {300, 100}});
    EXPECT_FALSE(JudgeIsValidByBarcodeZoneMinDistanceToImageBorders(nearRight, strict.setting.get(), 400, 300));
}

TEST(BarcodeZoneSettingChecks, WidthToHeightRatioAndBarCounts)
{
    // The ratio is a percentage: 100 x 50 gives 200 and passes, 99 x 50 gives 198 and fails. The
    // 900 of the QR Code entry would refuse both, so it must not be applied to a linear zone.
    Template ratio(R"([{"Name": "a", "BarcodeFormatIds": ["BF_CODE_39"], "MinRatioOfBarcodeZoneWidthToHeight": 200,
                        "BarcodeZoneBarCountRangeArray": [{"MinValue": 10, "MaxValue": 40}, {"MinValue": 1, "MaxValue": 2}]},
                       {"Name": "b", "BarcodeFormatIds": ["BF_QR_CODE"], "MinRatioOfBarcodeZoneWidthToHeight": 900}])");
    struct Case {
        int width, height;
        bool valid;
    } const cases[] = {{100, 50, true}, {99, 50, false}, {100, 0, false}};
    // A height of 0 has to give false and not a division by zero.
    for (const Case& c : cases) {
        VTRef<KJQ_CodeArea> zone = Zone(LBF_ONED, {{0, 0}, {c.width, 0}, {c.width, c.height}, {0, c.height}});
        int barMin = -1;
        int barMax = -1;
        EXPECT_EQ(c.valid, JudgeIsValidByMinRatioOfBarcodeZoneWidthToHeight(zone, ratio.setting.get(), barMin, barMax))
            << c.width << "x" << c.height;
        // The bar counts come from the first range, 10 to 40, and the second range has no effect.
        // They are filled in for refused zones too.
        EXPECT_EQ(10, barMin);
        EXPECT_EQ(40, barMax);
    }
    // No specification: any shape, no bar count.
    VTRef<KJQ_CodeArea> tall = Zone(LBF_ONED, {{0, 0}, {1, 0}, {1, 500}, {0, 500}});
    int barMin = -1;
    int barMax = -1;
    EXPECT_TRUE(JudgeIsValidByMinRatioOfBarcodeZoneWidthToHeight(tall, nullptr, barMin, barMax));
    EXPECT_EQ(0, barMin);
    EXPECT_EQ(0, barMax);
}

TEST(BarcodeZoneSettingChecks, DistanceLimitsOfTheSpecification)
{
    // A distance of 0 is no distance: the zone may reach out by 40 of 400.
    Template none(R"([{"Name": "a", "BarcodeFormatIds": ["BF_QR_CODE"], "BarcodeZoneMinDistanceToImageBorders": 0},
                      {"Name": "b", "BarcodeFormatIds": ["BF_DATAMATRIX"], "BarcodeZoneMinDistanceToImageBorders": 2147483647}])");
    EXPECT_TRUE(JudgeIsValidByBarcodeZoneMinDistanceToImageBorders(BoxZone(LBF_QR_CODE, -40, 10, 400, 50),
                                                                   none.setting.get(), 400, 300));
    EXPECT_FALSE(JudgeIsValidByBarcodeZoneMinDistanceToImageBorders(BoxZone(LBF_QR_CODE, -41, 10, 50, 50),
                                                                    none.setting.get(), 400, 300));
    // The largest distance leaves no room anywhere.
    EXPECT_FALSE(JudgeIsValidByBarcodeZoneMinDistanceToImageBorders(BoxZone(LBF_DATAMATRIX, 150, 100, 50, 50),
                                                                    none.setting.get(), 400, 300));
}

TEST(BarcodeZoneSettingChecks, RatioComesFromTheSpecificationOfTheZonesFormat)
{
    const char* qr = R"({"Name": "%s", "BarcodeFormatIds": ["BF_QR_CODE"], "MinRatioOfBarcodeZoneWidthToHeight": 500,
                         "BarcodeZoneBarCountRangeArray": [{"MinValue": 20, "MaxValue": 30}]})";
    const char* code128 = R"({"Name": "%s", "BarcodeFormatIds": ["BF_CODE_128"],
                              "BarcodeZoneBarCountRangeArray": [{"MinValue": 4, "MaxValue": 9}]})";
    // Fills the name into one of the forms above, whose single conversion is %s. The result must
    // fit in 512 characters, since snprintf cuts off the rest and the JSON would then be
    // incomplete.
    auto named = [](const char* form, const char* name) {
        char text[512];
        std::snprintf(text, sizeof text, form, name);
        return std::string(text);
    };
    // Zones three times as wide as high.
    VTRef<KJQ_CodeArea> linear = BoxZone(LBF_ONED, 0, 0, 300, 100);
    VTRef<KJQ_CodeArea> square = BoxZone(LBF_QR_CODE, 0, 0, 300, 100);
    // Both orders are tried, so a check that simply takes the first specification fails in one of
    // the two rounds.
    for (bool qrFirst : {true, false}) {
        Template task("[" + (qrFirst ? named(qr, "a") + "," + named(code128, "b")
                                     : named(code128, "a") + "," + named(qr, "b")) + "]");
        int barMin = -1;
        int barMax = -1;
        // The zone's ratio is 300. The Code 128 entry sets no minimum, so the linear zone passes,
        // while the 500 of the QR Code entry refuses the same shape below.
        EXPECT_TRUE(JudgeIsValidByMinRatioOfBarcodeZoneWidthToHeight(linear, task.setting.get(), barMin, barMax))
            << qrFirst;
        EXPECT_EQ(4, barMin);
        EXPECT_EQ(9, barMax);
        EXPECT_FALSE(JudgeIsValidByMinRatioOfBarcodeZoneWidthToHeight(square, task.setting.get(), barMin, barMax))
            << qrFirst;
        // The variables still hold 4 and 9 from the call before, so this also shows that a
        // refusing call overwrites them.
        EXPECT_EQ(20, barMin);
        EXPECT_EQ(30, barMax);
        // No specification covers an Aztec zone: any shape, no bar count.
        EXPECT_TRUE(JudgeIsValidByMinRatioOfBarcodeZoneWidthToHeight(BoxZone(LBF_AZTEC, 0, 0, 10, 100),
                                                                     task.setting.get(), barMin, barMax));
        EXPECT_EQ(0, barMin);
        EXPECT_EQ(0, barMax);
        // A zone without side 1 has no ratio.
        VTRef<KJQ_CodeArea> flat = Zone(LBF_ONED, {{0, 0}, {300, 0}, {300, 0}, {0, 0}});
        EXPECT_FALSE(JudgeIsValidByMinRatioOfBarcodeZoneWidthToHeight(flat, task.setting.get(), barMin, barMax));
    }
}

// Direct-reader parameters with one entry per format.
struct Parameters {
    // Returns a reference into the vector, which the next add may invalidate by reallocating, so
    // finish setting up one entry before adding another. The cast to int keeps just the low bits
    // of the format.
    CFormatParameters& add(std::uint64_t format)
    {
        entries.emplace_back(static_cast<int>(format));
        return entries.back();
    }
    // Call this after the entries are filled in, since this is where they are passed to the
    // parameters. The pointer refers to a member and is valid as long as this object lives.
    CImageParameters* get()
    {
        parameters.setFormatParametersArray(entries);
        return &parameters;
    }
    std::vector<CFormatParameters> entries;
    CImageParameters parameters;
};

// The mask expected for a purely linear zone when no entry refuses a format. Its highest bit is
// bit 36, so it has to stay in a 64-bit type.
constexpr std::uint64_t kLinearZoneFormats = 0x10013207FFULL;

TEST(CodeAreaValidity, AFailingCode128RangeRemovesOnlyCode128)
{
    Parameters p;
    // The zone is 200 wide with a slack of 20, so it reaches 220 at most and misses 500 to 600,
    // while the Code 39 range of 100 to 300 holds it. The zone stays valid because other formats
    // remain.
    p.add(BF_CODE_128).setBarcodeWidthRangeArray({{500, 600}});
    p.add(BF_CODE_39).setBarcodeWidthRangeArray({{100, 300}});
    VTRef<KJQ_CodeArea> zone = BoxZone(LBF_ONED, 10, 10, 200, 50);
    zone->moduleSize = 2;
    std::uint64_t formats = 0;
    EXPECT_TRUE(JudgeisCodeAreaValid(zone, p.get(), 1, formats));
    EXPECT_EQ(kLinearZoneFormats & ~BF_CODE_128, formats);
}

TEST(CodeAreaValidity, AngleRanges)
{
    // Angles get a tolerance of 3 at both ends: 2 to 10 accepts 13 but not 14, and 5 to 10 accepts
    // 2 while 6 to 10 does not. An upper end of -1 does not make the range empty: 20 to -1 takes
    // 359 and, with the tolerance, 17.
    struct Case {
        int lo, hi;
        int angle;
        bool valid;
    } const cases[] = {
        {2, 10, 0, true},   {2, 10, 13, true},  {2, 10, 14, false}, {5, 10, 2, true},   {6, 10, 2, false},
        {20, -1, 17, true}, {20, -1, 16, false}, {20, -1, 359, true}, {300, 357, 359, true}, {0, 0, 3, true},
        {0, 0, 4, false},
    };
    for (const Case& c : cases) {
        Parameters p;
        p.add(BF_QR_CODE).setBarcodeAngleRangeArray({{c.lo, c.hi}});
        VTRef<KJQ_CodeArea> zone = BoxZone(LBF_QR_CODE, 10, 10, 100, 100);
        zone->angle = c.angle;
        std::uint64_t formats = 0;
        EXPECT_EQ(c.valid, JudgeisCodeAreaValid(zone, p.get(), 1, formats)) << c.lo << ".." << c.hi << " " << c.angle;
        // The mask has to agree with the result: a refused zone leaves no format at all.
        EXPECT_EQ(c.valid ? std::uint64_t{BF_QR_CODE} : std::uint64_t{0}, formats);
    }
}

TEST(CodeAreaValidity, SizeRangesWithTheirTolerance)
{
    // 200 x 100 with 2-pixel modules: slack 20 across and 10 along.
    struct Case {
        std::vector<SRange> widths;
        std::vector<SRange> heights;
        bool valid;
    } const cases[] = {
        {{{220, 300}}, {}, true},       {{{221, 300}}, {}, false},     {{{100, 180}}, {}, true},
        {{{100, 179}}, {}, false},      {{{100, 0}}, {}, true},        {{{81, 0}}, {}, true},
        {{{300, 400}, {150, 160}}, {}, false}, {{{300, 400}, {150, 190}}, {}, true},
        {{}, {{110, 120}}, true},       {{}, {{111, 120}}, false},     {{}, {{0, 89}}, false},
        {{{0, 2147483647}}, {{-5, 90}}, true},
    };
    for (const Case& c : cases) {
        Parameters p;
        CFormatParameters& entry = p.add(BF_DATAMATRIX);
        entry.setBarcodeWidthRangeArray(c.widths);
        entry.setBarcodeHeightRangeArray(c.heights);
        VTRef<KJQ_CodeArea> zone = BoxZone(LBF_DATAMATRIX, 10, 10, 200, 100);
        zone->moduleSize = 2;
        std::uint64_t formats = 0;
        // The message shows the minimum of the last range, or -1 for an empty list, where back()
        // must not be called.
        EXPECT_EQ(c.valid, JudgeisCodeAreaValid(zone, p.get(), 1, formats))
            << (c.widths.empty() ? -1 : c.widths.back().minValue) << " "
            << (c.heights.empty() ? -1 : c.heights.back().minValue);
    }
    // Five modules outweigh a tenth of the side; scale doubles the zone.
    Parameters wide;
    wide.add(BF_DATAMATRIX).setBarcodeWidthRangeArray({{430, 500}});
    VTRef<KJQ_CodeArea> zone = BoxZone(LBF_DATAMATRIX, 10, 10, 200, 100);
    // Five modules of 6 give a slack of 30, more than the 20 from a tenth of 200. At scale 1 the
    // zone reaches 230, short of 430; at scale 2 the side is 400 and a slack of 30 is already
    // enough.
    zone->moduleSize = 6;
    std::uint64_t formats = 0;
    EXPECT_FALSE(JudgeisCodeAreaValid(zone, wide.get(), 1, formats));
    EXPECT_TRUE(JudgeisCodeAreaValid(zone, wide.get(), 2, formats));
}

TEST(CodeAreaValidity, AnEntryWhoseRatioTheZoneReachesEndsTheChecks)
{
    // Codabar is checked before Code 128.
    for (int codabarRatio : {0, 500}) {
        // The 200 x 50 zone has a ratio of 400. With a minimum of 0 Codabar's entry is met and
        // Code 128's width range is never applied, so the mask stays whole. With 500 the checks go
        // on and Code 128 is removed, the one format missing from the expected mask.
        Parameters p;
        p.add(BF_CODABAR).setMinRatioOfBarcodeZoneWidthToHeight(codabarRatio);
        p.add(BF_CODE_128).setBarcodeWidthRangeArray({{500, 600}});
        VTRef<KJQ_CodeArea> zone = BoxZone(LBF_ONED, 10, 10, 200, 50);
        std::uint64_t formats = 0;
        EXPECT_TRUE(JudgeisCodeAreaValid(zone, p.get(), 1, formats));
        EXPECT_EQ(codabarRatio == 0 ? kLinearZoneFormats : kLinearZoneFormats & ~BF_CODE_128, formats)
            << codabarRatio;
    }
}

TEST(CodeAreaValidity, FormatsOfTheLocatedType)
{
    Parameters none;
    // The incoming mask matters for some types only. A zone that is both linear and DataBar adds
    // its formats to the given ones, whereas a purely linear zone replaces them. DotCode wins over
    // linear when both bits are set, and a zone without a type ends with an empty mask.
    struct Case {
        int type;
        std::uint64_t given;
        std::uint64_t expected;
    } const cases[] = {
        {LBF_ONED | LBF_GS1_DATABAR, BF_QR_CODE, 0x33FFFFULL | BF_QR_CODE},
        {LBF_ONED | LBF_GS1_DATABAR, 0, 0x33FFFFULL},
        {LBF_ONED, BF_QR_CODE, kLinearZoneFormats},
        {LBF_GS1_DATABAR, 0, BF_GS1_DATABAR},
        {LBF_DOTCODE | LBF_ONED, 0, BF_DOTCODE},
        {LBF_QR_CODE, BF_ALL, BF_QR_CODE},
        {0, BF_ALL, 0},
    };
    for (const Case& c : cases) {
        std::uint64_t formats = c.given;
        // With no entries nothing can be refused, so the result is true exactly when the type
        // leaves some format in the mask.
        EXPECT_EQ(c.expected != 0, JudgeisCodeAreaValid(BoxZone(c.type, 0, 0, 50, 50), none.get(), 1, formats))
            << c.type;
        EXPECT_EQ(c.expected, formats) << c.type;
    }
    // A DataBar entry that refuses the zone takes its own format away.
    Parameters dataBar;
    dataBar.add(BF_GS1_DATABAR_EXPANDED).setBarcodeWidthRangeArray({{500, 600}});
    // This combined type keeps the given mask, so starting from BF_ALL makes the refused format
    // the one bit that may be missing.
    std::uint64_t formats = BF_ALL;
    EXPECT_TRUE(JudgeisCodeAreaValid(BoxZone(LBF_ONED | LBF_GS1_DATABAR, 0, 0, 50, 50), dataBar.get(), 1, formats));
    EXPECT_EQ(BF_ALL & ~BF_GS1_DATABAR_EXPANDED, formats);
}

TEST(CodeAreaValidity, LocatedKindAgainstTheFormatMask)
{
    // The mask is an int, so -1 has all bits set. Aztec matches even a mask that holds just Code
    // 39 and is refused for 0, while MaxiCode is refused for a mask of Aztec. A zone of type 0
    // matches nothing, not even -1.
    struct Case {
        int type;
        int mask;
        bool match;
    } const cases[] = {
        {LBF_POSTALCODE, -1, true},
        {LBF_DOTCODE, -1, true},
        {LBF_POSTALCODE, static_cast<int>(BF_DEFAULT), true},  // its top bit stands for all above
        {LBF_POSTALCODE, static_cast<int>(BF_ONED), false},
        {LBF_ONED, static_cast<int>(BF_CODE_128), true},
        {LBF_GS1_DATABAR, static_cast<int>(BF_GS1_DATABAR_LIMITED), true},
        {LBF_ONED, static_cast<int>(BF_QR_CODE), false},
        {LBF_QR_CODE, static_cast<int>(BF_QR_CODE), true},
        {LBF_DATAMATRIX, static_cast<int>(BF_QR_CODE), false},
        {LBF_PDF417, static_cast<int>(0x80000000u), true},
        {LBF_PDF417, static_cast<int>(BF_MICRO_PDF417), false},
        {LBF_MICRO_PDF417, static_cast<int>(BF_MICRO_PDF417), true},
        {LBF_MICRO_QR, static_cast<int>(BF_MICRO_QR), true},
        {LBF_MAXICODE, static_cast<int>(BF_AZTEC), false},
        {LBF_AZTEC, static_cast<int>(BF_CODE_39), true},
        {LBF_AZTEC, 0, false},
        {0, -1, false},
    };
    for (const Case& c : cases) {
        CImageParameters parameters;
        parameters.setBarcodeFormat(c.mask);
        // std::hex comes after the type, so a failure prints the type in decimal and the mask in
        // hexadecimal.
        EXPECT_EQ(c.match, IsLocationTypeMatchOptionFormat(BarcodeFormatContainer(c.type), &parameters))
            << c.type << " " << std::hex << c.mask;
    }
}

}  // namespace

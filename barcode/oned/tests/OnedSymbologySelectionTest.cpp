/*
 * Checks the choices KJQOnedDecoder makes from its format bits before any row is read: the
 * fragment decoder, the element count of its pattern table, the format specification and the
 * non-standard settings. The tests write the decoder's members directly, call one selecting method
 * and compare the members it leaves behind, so no image is needed. The decoder keeps state between
 * calls; a test therefore either builds a new one per case or checks that very persistence.
 * Specifications are built from JSON by two helpers and handed over as raw pointers, so the owners
 * must stay in scope while the decoder uses them.
 */
#include <gtest/gtest.h>

#include "api/KJQ_BarcodeFormatSpecification.h"
#include "falvex/BarcodeFormats.h"
#include "oned/FragmentDecoderFamilies.h"
#include "oned/KJQIFragmentDecoder.h"
#include "oned/KJQOnedDecoder.h"
#include "oned/tests/OnedFragmentDecoderDouble.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

using FamilyDouble = onedtest::FragmentDecoderDouble;

// Registers one double per family for the tests and takes them out again.
class OnedSelection : public testing::Test {
protected:
    // The previous decoder has to be fetched before the double replaces it, or there would be
    // nothing to restore. The registry is reached through free functions and outlives the fixture.
    void SetUp() override
    {
        for (int f = 0; f < static_cast<int>(FragmentDecoderFamily::Count); ++f) {
            saved[f] = GetFamilyFragmentDecoder(static_cast<FragmentDecoderFamily>(f));
            RegisterFamilyFragmentDecoder(static_cast<FragmentDecoderFamily>(f), &doubles[f]);
        }
    }
    // The doubles are members and die with the fixture, so leaving them registered would give
    // later tests dangling pointers.
    void TearDown() override
    {
        for (int f = 0; f < static_cast<int>(FragmentDecoderFamily::Count); ++f)
            RegisterFamilyFragmentDecoder(static_cast<FragmentDecoderFamily>(f), saved[f]);
    }
    // Indexes by the enum value, so the family must lie below Count; the table test handles None
    // itself and expects null for it.
    KJQIFragmentDecoder* Of(FragmentDecoderFamily f) { return &doubles[static_cast<int>(f)]; }

    FamilyDouble doubles[static_cast<int>(FragmentDecoderFamily::Count)];
    KJQIFragmentDecoder* saved[static_cast<int>(FragmentDecoderFamily::Count)] = {};
};

TEST_F(OnedSelection, FragmentDecoderByExactFormat)
{
    using F = FragmentDecoderFamily;
    // Combined bits show that the whole value is matched, not single bits: 0xE0 (0x20, 0x40 and
    // 0x80 together) gives EanUpc, while 0x60 and 0x1E0 give nothing although each of their bits
    // alone does. Likewise 0xC00000 is the add-on family but 0x400000 alone has none.
    const std::vector<std::pair<std::uint64_t, F>> table = {
        {0x1, F::Code39},         {0x400, F::Code39},         {0x401, F::Code39},      {0x2, F::Code128},
        {0x4, F::Code93},         {0x8, F::Codabar},          {0x10, F::ItfIndustrial}, {0x200, F::ItfIndustrial},
        {0x1000000000, F::ItfIndustrial},                     {0x20, F::EanUpc},       {0x40, F::EanUpc},
        {0x80, F::EanUpc},        {0x100, F::EanUpc},         {0xE0, F::EanUpc},       {0x100000, F::Msi},
        {0x200000, F::Code11},    {0xC00000, F::EanUpcAddOn}, {0x60, F::None},         {0x800, F::None},
        {0x400000, F::None},      {0x1E0, F::None},
    };
    for (const auto& [format, family] : table) {
        // A new decoder per entry, because a fragment decoder once chosen is kept when the
        // argument is 0.
        KJQOnedDecoder decoder(nullptr, nullptr);
        decoder.mBarcodeFormat = format;
        KJQIFragmentDecoder* expected = family == F::None ? nullptr : Of(family);
        EXPECT_EQ(decoder.GetFragmentDecoder(0), expected) << std::hex << format;
        EXPECT_EQ(decoder.mFragmentDecoder, expected);
    }
}

TEST_F(OnedSelection, SetDecoderStaysUnlessForcedToAListedFormat)
{
    // An argument of 0 selects only while nothing is set, so changing the format afterwards still
    // returns the Code 128 double.
    KJQOnedDecoder decoder(nullptr, nullptr);
    decoder.mBarcodeFormat = BF_CODE_128;
    KJQIFragmentDecoder* code128 = decoder.GetFragmentDecoder(0);
    decoder.mBarcodeFormat = BF_CODE_93;
    EXPECT_EQ(decoder.GetFragmentDecoder(0), code128);
    // An argument of 1 forces a new lookup, but a format without a family leaves the earlier
    // decoder in place instead of clearing it.
    decoder.mBarcodeFormat = BF_GS1_DATABAR_LIMITED;
    EXPECT_EQ(decoder.GetFragmentDecoder(1), code128);
    decoder.mBarcodeFormat = BF_CODE_93;
    EXPECT_EQ(decoder.GetFragmentDecoder(1), Of(FragmentDecoderFamily::Code93));
}

TEST(OnedPatternTable, ElementCountPerDataBarCharacter)
{
    KJQOnedDecoder decoder(nullptr, nullptr);
    struct Case {
        std::uint64_t format;
        int charType, side, expected;
    };
    // An expected 6 means the count was left alone, as for 0x2. For 0x8000 and 0x10000 the count
    // depends on charType and side: type 0 gives 5 at side -1 and 8 at the other sides tried, type
    // 1 gives 5 at side 0, and type 2 gives 5 at side 1.
    const std::vector<Case> cases = {
        {0x800, 0, 0, 8},   {0x1800, 0, 0, 8},  {0x4000, 0, 0, 8},  {0x100000, 0, 0, 8}, {0x20000, 0, 0, 14},
        {0x2, 0, 0, 6},     {0x8000, 0, -1, 5}, {0x8000, 0, 0, 8},  {0x8000, 0, 1, 8},   {0x8000, 0, 7, 8},
        {0x10000, 1, -1, 8}, {0x10000, 1, 0, 5}, {0x10000, 1, 1, 8}, {0x10000, 1, 2, 6},  {0x8000, 2, -1, 8},
        {0x8000, 2, 0, 8},  {0x8000, 2, 1, 5},  {0x8000, 2, 3, 6},  {0x8000, 3, -1, 6},
    };
    for (const Case& c : cases) {
        // Reset for each case, since a count left by the case before could otherwise pass for this
        // one's.
        decoder.mPatternTable.elementCount = 6;
        decoder.mBarcodeFormat = c.format;
        EXPECT_EQ(decoder.GetCurrentPatternTable(false, c.charType, c.side)->elementCount, c.expected)
            << std::hex << c.format << " " << c.charType << " " << c.side;
    }
    EXPECT_EQ(decoder.GetCurrentPatternTable(true, 0, -1), &decoder.mSecondPatternTable);
}

// The caller owns the result. A failed ReadJson is reported but does not stop the test, and the
// specification is still returned.
std::unique_ptr<KJQ_BarcodeFormatSpecification> Spec(const Json::Value& extra)
{
    Json::Value json = extra;
    json["Name"] = "spec";
    auto spec = std::make_unique<KJQ_BarcodeFormatSpecification>();
    std::string error;
    EXPECT_EQ(spec->ReadJson(json, error), 0) << error;
    return spec;
}

// The array is created explicitly so that an empty list of names still gives an array and not a
// null value.
Json::Value Formats(std::initializer_list<const char*> names)
{
    Json::Value json;
    json["BarcodeFormatIds"] = Json::Value(Json::arrayValue);
    for (const char* n : names)
        json["BarcodeFormatIds"].append(n);
    return json;
}

TEST(OnedFormatSpecification, FirstSharingABitWinsAndSettingsListServesAsFallback)
{
    Json::Value broad = Formats({"BF_CODE_39", "BF_CODE_128"});
    broad["MinQuietZoneWidth"] = 6;
    Json::Value narrow = Formats({"BF_CODE_128"});
    narrow["MinQuietZoneWidth"] = 9;
    auto a = Spec(broad), b = Spec(narrow);
    // Order decides: both specifications cover Code 128, and the first in the list is the one
    // found.
    std::vector<KJQ_BarcodeFormatSpecification*> specs = {a.get(), b.get()};

    KJQOnedDecoder decoder(nullptr, nullptr);
    decoder.mBarcodeFormat = BF_CODE_128;
    EXPECT_EQ(decoder.GetBarcodeFormatSpecification(), nullptr);
    // Without any list the quiet zone becomes 0 and the decoder's format stays as it was.
    decoder.CalQuietAreaFactor(~0ULL);
    EXPECT_EQ(decoder.mMinQuietZoneWidth, 0);
    EXPECT_EQ(decoder.mBarcodeFormat, BF_CODE_128);

    DecodeUnitSettings settings;
    settings.formatSpecifications = &specs;
    decoder.mDecodeUnitSettings = &settings;
    EXPECT_EQ(decoder.GetBarcodeFormatSpecification(), a.get());
    EXPECT_EQ(decoder.GetBarcodeFormatSpecificationByFormat(BF_CODE_128), nullptr);  // own list only

    // The decoder's own list goes before the one in the settings. With the order turned round, b
    // now answers for Code 128, while Code 39 passes over b and reaches a.
    std::vector<KJQ_BarcodeFormatSpecification*> own = {b.get(), a.get()};
    decoder.mFormatSpecifications = &own;
    EXPECT_EQ(decoder.GetBarcodeFormatSpecification(), b.get());
    EXPECT_EQ(decoder.GetBarcodeFormatSpecificationByFormat(BF_CODE_39), a.get());
    EXPECT_EQ(decoder.GetBarcodeFormatSpecificationByFormat(BF_ITF), nullptr);

    // The argument picks the specification, not the decoder's current format: Code 39 takes 6 from
    // a while the decoder stays at Code 128.
    decoder.CalQuietAreaFactor(BF_CODE_39);
    EXPECT_EQ(decoder.mMinQuietZoneWidth, 6);
    EXPECT_EQ(decoder.mBarcodeFormat, BF_CODE_128);
    // With all bits set the first specification in the list matches, here b with its 9.
    decoder.CalQuietAreaFactor(~0ULL);
    EXPECT_EQ(decoder.mMinQuietZoneWidth, 9);
    // No specification covers ITF, so the 9 from the call before must be cleared to 0.
    decoder.CalQuietAreaFactor(BF_ITF);
    EXPECT_EQ(decoder.mMinQuietZoneWidth, 0);
}

TEST(OnedFormatSpecification, SetBarcodeFormatReachesEveryRow)
{
    KJQOnedDecoder decoder(nullptr, nullptr);
    decoder.mBarcodeFormat = BF_CODE_39;
    for (int i = 0; i < 3; ++i)
        decoder.mProbeRows.push_back(decoder.CreateRowDecoder(std::vector<int>{1, 1, 1}, false));
    // Rows show the format the decoder had when they were created, so a later change has to be
    // carried to each of them.
    EXPECT_EQ(decoder.mProbeRows[0]->format, BF_CODE_39);
    decoder.SetBarcodeFormat(BF_CODABAR);
    for (const auto& row : decoder.mProbeRows)
        EXPECT_EQ(row->format, BF_CODABAR);
    EXPECT_EQ(decoder.mBarcodeFormat, BF_CODABAR);
}

TEST(OnedNonStandard, StandardFormatNamesSubsetsAndRatios)
{
    struct Case {
        const char* standard;
        const char* subset;
        const char* head;
        const char* tail;
        bool applied;
        std::uint64_t format;
        int subsetCode;
    };
    // Names match whatever their case, but BF_CODE128 without its second underscore is unknown and
    // leaves the format non-standard. Subsets A, B and C become 3, 4 and 5, and -1 means none. The
    // format can change even when the call returns false: Code 128 without a subset is still set
    // as the format.
    const std::vector<Case> cases = {
        {"bf_code_128", "A", "211412", "2331112", true, BF_CODE_128, 3},
        {"BF_CODE_128", "B", "211214", "2331112", true, BF_CODE_128, 4},
        {"BF_Code_128", "C", "211232", "2331112", true, BF_CODE_128, 5},
        // Ratios without a subset or a deviation do not apply to Code 128.
        {"BF_CODE_128", "", "211412", "2331112", false, BF_CODE_128, -1},
        {"BF_CODE_39", "", "121121211", "121121211", true, BF_CODE_39, -1},
        {"bf_gs1_databar_limited", "", "11", "11", true, BF_GS1_DATABAR_LIMITED, -1},
        {"BF_CODE_39", "", "", "121121211", false, BF_CODE_39, -1},
        {"BF_CODE128", "A", "211412", "2331112", false, BF_NONSTANDARD_BARCODE, -1},
        {"", "A", "1", "1", false, BF_NONSTANDARD_BARCODE, -1},
    };
    for (const Case& c : cases) {
        Json::Value json = Formats({"BF_NONSTANDARD_BARCODE"});
        json["StandardFormat"] = c.standard;
        json["Code128Subset"] = c.subset;
        json["HeadModuleRatio"] = c.head;
        json["TailModuleRatio"] = c.tail;
        auto spec = Spec(json);
        std::vector<KJQ_BarcodeFormatSpecification*> specs = {spec.get()};
        KJQOnedDecoder decoder(nullptr, nullptr);
        decoder.mBarcodeFormat = BF_NONSTANDARD_BARCODE;
        decoder.mFormatSpecifications = &specs;
        EXPECT_EQ(decoder.SetNonStandardBarcodeInfo(), c.applied) << c.standard;
        EXPECT_EQ(decoder.mBarcodeFormat, c.format) << c.standard;
        EXPECT_EQ(decoder.mCode128StartSubset, c.subsetCode) << c.standard;
        EXPECT_EQ(decoder.mHasNonStandardInfo, c.applied);
        DecodeFragmentInfo info;
        // This overload hands the settings stored by the call above to a DecodeFragmentInfo, so it
        // has to come second.
        decoder.SetNonStandardBarcodeInfo(info);
        EXPECT_EQ(info.useCustomPatterns, c.applied);
        EXPECT_EQ(info.customStartChar, c.subsetCode);
        // Nothing is stored when the settings do not apply, so the ratio checks below would have
        // no array to read.
        if (!c.applied) {
            EXPECT_FALSE(decoder.mHeadModuleRatio);
            continue;
        }
        // These stop the test on a wrong size, because the loop below indexes the string by the
        // array's size. Each digit is one element: "211412" gives 2, 1, 1, 4, 1, 2.
        ASSERT_EQ(decoder.mHeadModuleRatio.size(), static_cast<int>(std::string(c.head).size()));
        ASSERT_EQ(info.customStop.size(), static_cast<int>(std::string(c.tail).size()));
        for (int i = 0; i < decoder.mHeadModuleRatio.size(); ++i)
            EXPECT_EQ(decoder.mHeadModuleRatio[i], c.head[i] - '0');
        // Equal addresses show that the ratios are shared with the decoder and not copied.
        EXPECT_EQ(info.customStart.get(), decoder.mHeadModuleRatio.get());
    }
}

TEST(OnedNonStandard, DeviationShortensEveryRunAndRenormalises)
{
    Json::Value json = Formats({"BF_NONSTANDARD_BARCODE"});
    json["StandardFormat"] = "BF_CODE_93";
    json["AllModuleDeviation"] = 1;
    auto spec = Spec(json);
    std::vector<KJQ_BarcodeFormatSpecification*> specs = {spec.get()};
    KJQOnedDecoder decoder(nullptr, nullptr);
    decoder.mFormatSpecifications = &specs;
    // The decoder already stands at Code 93, yet the specification listed under
    // BF_NONSTANDARD_BARCODE must still be applied.
    decoder.mBarcodeFormat = BF_CODE_93;
    std::vector<int> widths;
    for (int i = 0; i < 40; ++i)
        widths.push_back(i % 3 == 0 ? 8 : 4);
    decoder.mProbeRows.push_back(decoder.CreateRowDecoder(widths, false));
    decoder.mProbeRows.push_back(decoder.CreateRowDecoder(widths, false));
    // The deviation is scaled by the average module, so the statistics must be there first. Runs
    // of 8 and 4 pixels give a module of 4, on which all the numbers below rest.
    decoder.StatisticOnedModuleSize(false, nullptr, false, nullptr, false);
    ASSERT_NEAR(decoder.GetAverModuleSize(-1, -1), 4.0f, 0.01f);

    EXPECT_TRUE(decoder.SetNonStandardBarcodeInfo());
    EXPECT_EQ(decoder.mBarcodeFormat, BF_CODE_93);
    EXPECT_EQ(decoder.mModuleDeviation, 1);
    EXPECT_TRUE(decoder.mHasNonStandardInfo);
    // d = 4 / 2 * 1: every run loses 2 pixels, the next start moves back k * 2.
    const auto& row = *decoder.mProbeRows[0];
    // Runs of 8, 4 and 4 pixels become 6, 2 and 2, and the starts 0, 8 and 12 become 0, 6 and 8,
    // so the runs still touch without gaps.
    EXPECT_EQ(row.segments[0].length, 6);
    EXPECT_EQ(row.segments[1].length, 2);
    EXPECT_EQ(row.segments[1].startPosition, 8 - 2);
    EXPECT_EQ(row.segments[2].startPosition, 12 - 4);
    EXPECT_EQ(row.segments[0].normalizedStart, 0);
    int sum = 0;
    for (const auto& s : row.segments)
        sum += s.normalizedLength;
    // Normalised lengths are whole numbers, so rounding may cost up to one unit in each of the 40
    // runs.
    EXPECT_NEAR(sum, 10000, 40);
    EXPECT_EQ(row.segments[1].normalizedStart, row.segments[0].normalizedLength);
}

}  // namespace

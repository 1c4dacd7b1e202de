// The quick forms the fragment decoders take on their hot paths give the
// verdicts of the full ones: the key-feature masks, the two-width range test,
// the Code 128 start rows slid together and its stop slid alone, the EAN/UPC
// digits slid together, the MSI guards and digits scored at their own module,
// a step read again taken from the one kept, and guard windows scored again
// taken from those kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <thread>
#include <tuple>
#include <vector>

#include "api/KJQ_CodeArea.h"
#include "falvex/BarcodeFormats.h"
#include "oned/Code128Tables.h"
#include "oned/KJQCode128FragmentDecoder.h"
#include "oned/KJQCode93FragmentDecoder.h"
#include "oned/KJQEanUpcFragmentDecoder.h"
#include "oned/KJQItfIndustrialFragmentDecoder.h"
#include "oned/KJQMSICodeFragmentDecoder.h"
#include "oned/KJQOnedDecoder.h"
#include "oned/EanUpcTables.h"
#include "oned/EdgeRowScores.h"
#include "oned/OnedStartStopPatterns.h"
#include "oned/RegeneratedCandidates.h"
#include "oned/RunJudgements.h"
#include "oned/SharedGuardRows.h"
#include "oned/StrictKeyFeatures.h"
#include "oned/TwoWidthLimits.h"
#include "oned/tests/FragmentRowFixtures.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace onedtest;

namespace {

// Every order SortedBarAndSpaceIdx can give six elements: the bars 0, 2, 4
// and the spaces 1, 3, 5 each in any order.
std::vector<std::array<int, 6>> AllOrders()
{
    std::vector<std::array<int, 6>> orders;
    std::array<int, 3> bars = {0, 2, 4};
    do {
        std::array<int, 3> spaces = {1, 3, 5};
        do {
            orders.push_back({bars[0], bars[1], bars[2], spaces[0], spaces[1], spaces[2]});
        } while (std::next_permutation(spaces.begin(), spaces.end()));
    } while (std::next_permutation(bars.begin(), bars.end()));
    return orders;
}

TEST(FragmentShortcuts, FeatureMasksFilterAsTheStrictFilter)
{
    struct Table {
        const char* name;
        const int* features;
        const int* rows;
        int rowCount;
    };
    const Table tables[] = {
        {"Code 93", code93_KeyFeature.data(), CODE93_MIDDLE_PATTERNS, kCode93Rows},
        {"Code 128", code128_KeyFeature, CODE128_MIDDLE_PATTERNS, kCode128Rows},
    };
    const std::vector<std::array<int, 6>> orders = AllOrders();
    for (const Table& t : tables) {
        for (int r = 0; r < t.rowCount; ++r) {
            const std::uint32_t mask = StrictFeatureMask(t.features + 12 * r);
            if (t.features == code128_KeyFeature) {
                EXPECT_EQ(code128_StrictFeatureMask[r], mask) << "row " << r;
            }
            for (const std::array<int, 6>& order : orders) {
                const bool filtered = KJQIFragmentDecoder::FilterPattern(t.features + 12 * r, order.data(),
                                                                         t.rows + 6 * r, false);
                const std::uint32_t positions = FeaturePositions(order.data());
                EXPECT_EQ(filtered, (mask & positions) != positions) << t.name << " row " << r;
            }
            // A row's own widths pass its own features.
            int own[6];
            KJQIFragmentDecoder::SortedBarAndSpaceIdx(t.rows + 6 * r, 3, 3, own);
            const std::uint32_t positions = FeaturePositions(own);
            EXPECT_EQ(mask & positions, positions) << t.name << " row " << r;
        }
    }
}

TEST(FragmentShortcuts, TwoWidthRangeTestIsJudgeOrSlack)
{
    struct Case {
        std::uint64_t format;
        int narrow, wide, pixelScale;
    };
    // Code 39 takes the wider slack; small gaps leave the pixel as the slack.
    const Case cases[] = {
        {BF_CODABAR, 30, 90, 10}, {BF_CODABAR, 31, 33, 10}, {BF_CODABAR, 20, 21, 0},
        {BF_CODE_39, 30, 75, 10}, {BF_CODE_39, 40, 41, 10}, {BF_CODE_11, 12, 30, 3},
    };
    for (const Case& c : cases) {
        PatternFormatInfo f;
        f.format = c.format;
        f.narrowWidth = c.narrow;
        f.wideWidth = c.wide;
        f.pixelScale = c.pixelScale;
        const TwoWidthLimits limits(f);
        ASSERT_TRUE(limits.Valid());
        for (int modules : {1, 2, 3}) {
            for (int w = -5; w <= 3 * c.wide; ++w) {
                int target = 0, deviation = 0;
                const bool perfect = limits.Judge(w, modules, target, deviation);
                EXPECT_EQ(limits.Fits(w, modules), perfect || deviation <= limits.slack)
                    << "format " << c.format << " narrow " << c.narrow << " wide " << c.wide << " w " << w
                    << " modules " << modules;
            }
        }
    }
}

TEST(FragmentShortcuts, WidthsAPixelApartNeverFitEachOther)
{
    struct Case {
        std::uint64_t format;
        int pixelScale;  // one pixel in width units
        int narrowTenths, wideTenths;  // of a pixel
    };
    // Modules of one or one and a half pixels at the formats' usual ratios:
    // the pixel allowance is wider than the gap between the two widths.
    const Case cases[] = {
        {BF_CODABAR, 164, 10, 20}, {BF_CODE_11, 100, 10, 20}, {BF_CODE_39, 164, 10, 20},
        {BF_CODE_39, 100, 10, 30}, {BF_MSI_CODE, 120, 10, 20}, {BF_CODABAR, 100, 15, 30},
    };
    for (const Case& c : cases) {
        PatternFormatInfo f;
        f.format = c.format;
        f.pixelScale = c.pixelScale;
        f.narrowWidth = c.narrowTenths * c.pixelScale / 10;
        f.wideWidth = c.wideTenths * c.pixelScale / 10;
        SCOPED_TRACE("format " + std::to_string(c.format) + " narrow " + std::to_string(f.narrowWidth) + " wide " +
                     std::to_string(f.wideWidth));
        const TwoWidthLimits limits(f);
        ASSERT_TRUE(limits.Valid());
        EXPECT_TRUE(limits.Fits(f.narrowWidth, 1));
        EXPECT_TRUE(limits.Fits(f.wideWidth, 3));
        EXPECT_FALSE(limits.Fits(f.wideWidth, 1));
        EXPECT_FALSE(limits.Fits(f.narrowWidth, 3));
    }
}

// A Code 128 decoder and the format a guard slides over bare widths with:
// the module measured from the widths, or the given one.
struct Code128Slide {
    explicit Code128Slide(bool measured, int module = 0)
    {
        decoder.mBarcodeFormat = BF_CODE_128;
        format.format = BF_CODE_128;
        format.estimateModule = measured;
        format.moduleSize = module;
        info.decoder = &decoder;
        info.formatInfo = &format;
    }
    KJQOnedDecoder decoder{nullptr, nullptr};
    PatternFormatInfo format;
    DecodeFragmentInfo info;
};

void ExpectSamePatterns(const std::vector<OnedPattern>& a, const std::vector<OnedPattern>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t k = 0; k < a.size(); ++k) {
        EXPECT_EQ(a[k].charIdx, b[k].charIdx) << k;
        EXPECT_EQ(a[k].startIdx, b[k].startIdx) << k;
        EXPECT_EQ(a[k].endIdx, b[k].endIdx) << k;
        EXPECT_EQ(a[k].score, b[k].score) << k;
        EXPECT_EQ(a[k].matchScore, b[k].matchScore) << k;
        EXPECT_EQ(a[k].refPattern, b[k].refPattern) << k;
        EXPECT_TRUE(std::equal(a[k].widths, a[k].widths + OnedPattern::kMaxElements, b[k].widths)) << k;
    }
}

// Start A, B and C slid together find what three slides find, on rows of
// zint symbols in both width units and with the row's leading widths, where
// the starts lie, and widths from inside the data.
TEST(FragmentShortcuts, Code128StartRowsSlidTogetherFindWhatEachFinds)
{
    const std::vector<int> modules = ZintModuleRuns(20, "Hello, 128 world!");
    OnedPattern rows[3];
    for (int k = 0; k < 3; ++k) {
        rows[k].refPattern = START_PATTERNS[3 + k];
        rows[k].elementCount = allStartPatternSize[3 + k];
        rows[k].charIdx = 3 + k;
    }
    for (OnedSegmentUnit unit : {OnedSegmentUnit::PixelTenths, OnedSegmentUnit::SpanTenThousandths}) {
        for (unsigned seed = 1; seed <= 6; ++seed) {
            const Segments segments = SegmentsOf(PixelRow(modules, 2.0 + 0.5 * seed, 0.1, seed, seed > 3), unit);
            for (size_t from : {size_t{1}, size_t{13}, size_t{40}}) {
                std::vector<int> widths;
                for (size_t r = from; r < segments.size() && widths.size() < 40; ++r)
                    widths.push_back(segments[r].normalizedLength);
                Code128Slide slide(true);
                DecodeFragmentInfo& info = slide.info;
                const int count = static_cast<int>(widths.size());
                std::vector<OnedPattern> each, together;
                for (OnedPattern row : rows)
                    Code128FragmentDecoder->StartEndPatternMatch(info, widths.data(), count, 0, &row, each, 2);
                SlideGuardRowsByEdges(*Code128FragmentDecoder, info, widths.data(), count, 0, 2, rows, 3, together);
                ExpectSamePatterns(each, together);
                if (from == 1) {
                    // The symbol's own start (B, for text) leads the row.
                    const bool startB = std::any_of(together.begin(), together.end(), [](const OnedPattern& p) {
                        return p.startIdx == 0 && p.charIdx == 4;
                    });
                    EXPECT_TRUE(startB) << "seed " << seed;
                }
            }
        }
    }
}

// The stop slid as a guard row of its own, backward from the row's end,
// finds what its plain slide finds, at a module measured from the widths
// and at the row's own module, on rows ending in the stop, ending short of
// it and taken from inside the data.
TEST(FragmentShortcuts, Code128StopSlidAloneFindsWhatItsSlideFinds)
{
    const std::vector<int> modules = ZintModuleRuns(20, "Stop 128 slides");
    OnedPattern stop;
    stop.refPattern = END_PATTERNS[3];
    stop.elementCount = allEndPatternSize[3];
    stop.charIdx = 3;
    for (bool measured : {true, false}) {
        for (unsigned seed = 1; seed <= 6; ++seed) {
            const double module = 2.0 + 0.5 * seed;
            const Segments segments =
                SegmentsOf(PixelRow(modules, module, -0.1, seed, seed > 3), OnedSegmentUnit::PixelTenths);
            for (size_t cut : {size_t{0}, size_t{5}, size_t{30}}) {
                // Without the quiet zones: the row ends on the stop's last bar.
                std::vector<int> widths;
                for (size_t r = 1; r + 1 + cut < segments.size(); ++r)
                    widths.push_back(segments[r].normalizedLength);
                Code128Slide slide(measured, measured ? 0 : static_cast<int>(module * 10.0));
                DecodeFragmentInfo& info = slide.info;
                const int count = static_cast<int>(widths.size());
                std::vector<OnedPattern> plain, alone;
                OnedPattern row = stop;
                Code128FragmentDecoder->StartEndPatternMatch(info, widths.data(), count, count - 1, &row, plain, -2);
                SlideGuardRowsByEdges(*Code128FragmentDecoder, info, widths.data(), count, count - 1, -2, &stop, 1,
                                      alone);
                ExpectSamePatterns(plain, alone);
                if (cut == 0 && measured) {
                    // The symbol's own stop ends the row.
                    const bool found = std::any_of(alone.begin(), alone.end(), [&](const OnedPattern& p) {
                        return p.endIdx == count - 1;
                    });
                    EXPECT_TRUE(found) << "seed " << seed;
                }
            }
        }
    }
}

// The EAN/UPC digits slid together, as an add-on's stop search slides them,
// find what twenty slides find: forward and backward over an EAN-13 row with
// a five-digit add-on and over the add-on alone, measured or at a given
// module, with and without the one outlier, and with the exact pass that
// each slide hands on to the next.
TEST(FragmentShortcuts, EanUpcDigitRowsSlidTogetherFindWhatEachFinds)
{
    const std::vector<int> modules = ZintModuleRuns(13, "590123412345+12345");
    // The add-on's runs: its guard, five digits and the four separators between.
    const size_t addOnRuns = 3 + 5 * 4 + 4 * 2;
    ASSERT_GT(modules.size(), addOnRuns);
    const TableRowsByModules digits(UPCEANLeftTable);
    ASSERT_EQ(7, digits.refSum);
    for (OnedSegmentUnit unit : {OnedSegmentUnit::PixelTenths, OnedSegmentUnit::SpanTenThousandths}) {
        for (unsigned seed = 1; seed <= 4; ++seed) {
            // Down to modules of a pixel and a quarter, where a pixel off is an outlier.
            const double module = 0.75 + 0.5 * seed;
            const Segments segments = SegmentsOf(PixelRow(modules, module, 0.1, seed, seed > 2), unit);
            for (bool addOnOnly : {false, true}) {
                // Without the quiet zones: the row ends on the add-on's last bar.
                std::vector<int> widths;
                for (size_t r = addOnOnly ? segments.size() - 1 - addOnRuns : 1; r + 1 < segments.size(); ++r)
                    widths.push_back(segments[r].normalizedLength);
                const int count = static_cast<int>(widths.size());
                for (int setting = 0; setting < 5; ++setting) {
                    KJQOnedDecoder decoder(nullptr, nullptr);
                    decoder.mBarcodeFormat = BF_FIVE_DIGIT_ADD_ON;
                    PatternFormatInfo f;
                    f.format = BF_FIVE_DIGIT_ADD_ON;
                    f.pixelScale = unit == OnedSegmentUnit::PixelTenths ? 10 : segments[1].normalizedLength /
                                                                                  segments[1].length;
                    f.estimateModule = setting != 2;
                    f.moduleSize = setting >= 2 ? widths[1] : 0;
                    f.allowOneOutlier = setting % 2 == 1;
                    f.exactOnce = setting == 4;
                    DecodeFragmentInfo info;
                    info.decoder = &decoder;
                    info.formatInfo = &f;
                    for (int step : {2, -2}) {
                        SCOPED_TRACE("seed " + std::to_string(seed) + " setting " + std::to_string(setting) +
                                     " step " + std::to_string(step) + (addOnOnly ? " add-on" : " whole row"));
                        const int origin = step > 0 ? 0 : count - 1;
                        const PatternFormatInfo entry = f;
                        std::vector<OnedPattern> each, together;
                        for (int row = 0; row < kUpcEanLeftRows; ++row) {
                            OnedPattern digit = TableRowPattern(UPCEANLeftTable, row);
                            EanUpcAddOnFragmentDecoder->PatternMatch(info, widths.data(), count, origin, &digit,
                                                                     each, step);
                        }
                        f = entry;
                        SlideTableRowsAtOwnModule(*EanUpcAddOnFragmentDecoder, info, widths.data(), count, origin,
                                                  step, digits, together);
                        ExpectSamePatterns(each, together);
                        if (step < 0 && setting == 0) {
                            // The add-on's last digit (5, odd parity) ends the row.
                            const bool last = std::any_of(together.begin(), together.end(), [&](const OnedPattern& p) {
                                return p.endIdx == count - 1 && p.charIdx == 5;
                            });
                            EXPECT_TRUE(last);
                        }
                    }
                }
            }
        }
    }
}

// A digit key whose rows match none in place, matched again with the table
// match told so and judging the rows by module counts, gives the table
// match's own slots: left and right digit tables, measured or given modules,
// with and without the one outlier, on widths near a digit and at random.
TEST(FragmentShortcuts, EanUpcDigitFullScanAfterKeyRowsFailMatchesTheTableMatch)
{
    std::mt19937 random(48);
    for (const PatternTable* table : {&UPCEANLeftTable, &UPCEANRightTable}) {
        const TableRowsByModules byModules(*table);
        ASSERT_EQ(7, byModules.refSum);
        for (int setting = 0; setting < 4; ++setting) {
            KJQOnedDecoder decoder(nullptr, nullptr);
            decoder.mBarcodeFormat = BF_EAN_13;
            PatternFormatInfo f;
            f.format = BF_EAN_13;
            f.pixelScale = 10;
            f.estimateModule = setting != 2;
            f.allowOneOutlier = setting % 2 == 1;
            DecodeFragmentInfo info;
            info.decoder = &decoder;
            info.formatInfo = &f;
            PatternTable rowsRead = *table;
            info.table = &rowsRead;
            int compared = 0;
            for (int sample = 0; sample < 3000; ++sample) {
                // Tenths of a pixel: a digit's modules with noise, or any widths.
                const int module = 15 + static_cast<int>(random() % 50);
                const int* digit = table->patterns + (random() % table->patternCount) * kUpcEanElements;
                int widths[kUpcEanElements];
                for (int e = 0; e < kUpcEanElements; ++e) {
                    const int noise = static_cast<int>(random() % (module + 1)) - module / 2;
                    widths[e] = sample % 4 == 3 ? 5 + static_cast<int>(random() % 200)
                                                : std::max(1, digit[e] * module + noise);
                }
                f.moduleSize = setting >= 2 ? module : (widths[0] + widths[1] + widths[2] + widths[3]) / 7;
                for (int key = 0; key < kUpcEanKeyCount; ++key) {
                    const int bucket = table->posHash[key];
                    if (bucket < 0)
                        continue;
                    const int* rows = table->hash + bucket * kUpcEanBucketInts;
                    OnedUnit inPlace;
                    if (EanUpcFragmentDecoder->MatchRowsInPlace(info, widths, kUpcEanElements, rows + 1, rows[0],
                                                                inPlace))
                        continue;
                    OnedUnit fresh, judged;
                    const bool matched = EanUpcFragmentDecoder->PatternTableMatch(info, nullptr, widths,
                                                                                  kUpcEanElements, fresh, nullptr, key);
                    ASSERT_EQ(matched, EanUpcFragmentDecoder->PatternTableMatch(info, nullptr, widths, kUpcEanElements,
                                                                                judged, nullptr, key, true, &byModules))
                        << "setting " << setting << " sample " << sample << " key " << key;
                    if (!matched)
                        continue;
                    ++compared;
                    SCOPED_TRACE("setting " + std::to_string(setting) + " sample " + std::to_string(sample) +
                                 " key " + std::to_string(key));
                    EXPECT_EQ(fresh.score, judged.score);
                    ExpectSamePatterns(std::vector<OnedPattern>(fresh.candidates, fresh.candidates + 3),
                                       std::vector<OnedPattern>(judged.candidates, judged.candidates + 3));
                }
            }
            EXPECT_GT(compared, 100) << "setting " << setting;
        }
    }
}

// The edge scores of one character's widths against the Code 128 rows, the
// rows it judges to score 0 skipped, give each row the score of its full
// computation: at the format's module, at one measured from the widths,
// deblurred, with and without the one outlier, on widths near and far from
// the rows; and so for a table whose rows differ in width sum and counts,
// which it scores in full.
TEST(FragmentShortcuts, EdgeRowScoresScoreAsTheFullEdgeScore)
{
    const int mixed[] = {1, 1, 1, 1, 1, 1, 2, 1, 2, 2, 2, 2, 4, 4, 4, 4, 4, 4, 5, 1, 1, 2, 1, 1, 2, 1, 12, 1, 2, 3};
    PatternTable other = Code128Table;
    other.patterns = mixed;
    other.patternCount = 5;
    struct Setting {
        bool estimateModule, deblurred, allowOneOutlier;
        int moduleScale;  // the format's module against the widths', in percent; 0 for none
    };
    const Setting settings[] = {{false, false, false, 100}, {false, false, true, 100}, {false, false, true, 115},
                                {true, false, false, 100},  {true, false, true, 0},    {true, false, false, 40},
                                {false, true, false, 100},  {false, true, true, 100},  {true, true, true, 100}};
    std::mt19937 random(128);
    bool anyScored = false;
    const PatternTable* const tables[] = {&Code128Table, &other};
    for (const PatternTable* table : tables) {
        for (const Setting& setting : settings) {
            for (int trial = 0; trial < 300; ++trial) {
                const int module = 15 + static_cast<int>(random() % 60);  // tenths of a pixel
                const int* drawn = CODE128_MIDDLE_PATTERNS + (random() % kCode128Rows) * kCode128Elements;
                const int spread = static_cast<int>(random() % 8);  // tenths of a module
                int widths[6];
                for (int e = 0; e < 6; ++e) {
                    const int noise = spread == 0 ? 0 : static_cast<int>(random() % (2 * spread + 1)) - spread;
                    widths[e] = std::max(1, drawn[e] * module + noise * module / 10);
                }
                Code128Slide slide(setting.estimateModule, module * setting.moduleScale / 100);
                PatternFormatInfo& f = slide.format;
                f.deblurred = setting.deblurred;
                f.deblurModuleSize = module;
                f.allowOneOutlier = setting.allowOneOutlier;
                f.pixelScale = 10;
                const EdgeRowScores scores(f, *table, widths, 6);
                for (int r = 0; r < table->patternCount; ++r) {
                    const int* row = table->patterns + r * 6;
                    const int full = Code128FragmentDecoder->patternMatchVarianceByEdges(slide.info, widths, 6, row);
                    EXPECT_EQ(scores.Score(r), full) << "row " << r << " module " << module << " trial " << trial;
                    if (!scores.MayScore(r)) {
                        EXPECT_EQ(full, 0) << "row " << r << " module " << module << " trial " << trial;
                    }
                    anyScored = anyScored || full > 0;
                }
            }
        }
    }
    EXPECT_TRUE(anyScored);
}

// A deblurred row whose runs RunJudgements rejects scores 0 by the variance:
// digits, MSI and Code 128 rows, runs near and far from them, with and
// without the one outlier and at several pixel scales.
TEST(FragmentShortcuts, RunJudgementsRejectOnlyRowsThatScoreZero)
{
    struct Rows {
        const int* patterns;
        int count, elements;
    };
    const Rows tables[] = {{UPCEAN_L_G_PATTERNS, kUpcEanLeftRows, kUpcEanElements},
                           {MSI_PATTERNS, kMsiRows, kMsiElements},
                           {CODE128_MIDDLE_PATTERNS, kCode128Rows, kCode128Elements}};
    std::mt19937 random(93);
    bool anyRejected = false;
    bool anyScored = false;
    for (const Rows& rows : tables) {
        for (const bool outlier : {false, true}) {
            for (const int pixel : {0, 6, 10, 14}) {
                for (int trial = 0; trial < 100; ++trial) {
                    const int k = rows.elements;
                    const int* drawn = rows.patterns + (random() % rows.count) * k;
                    const int spread = static_cast<int>(random() % 14);  // tenths of a module
                    int runs[8];
                    for (int e = 0; e < k; ++e) {
                        const int noise = spread == 0 ? 0 : static_cast<int>(random() % (2 * spread + 1)) - spread;
                        runs[e] = std::max(1, drawn[e] * KJQIFragmentDecoder::kDeblurredModule + noise);
                    }
                    Code128Slide slide(false, 10);
                    PatternFormatInfo& f = slide.format;
                    f.format = BF_EAN_13;
                    f.deblurred = true;
                    f.allowOneOutlier = outlier;
                    f.pixelScale = pixel;
                    RunJudgements judged;
                    judged.Judge(f, runs, k, KJQIFragmentDecoder::kDeblurredModule);
                    for (int r = 0; r < rows.count; ++r) {
                        const int* row = rows.patterns + r * k;
                        const int score = Code128FragmentDecoder->patternMatchVariance(slide.info, runs, k, row);
                        anyScored = anyScored || score > 0;
                        if (!judged.Rejects(row, k))
                            continue;
                        anyRejected = true;
                        EXPECT_EQ(score, 0) << "row " << r << " trial " << trial;
                    }
                }
            }
        }
    }
    EXPECT_TRUE(anyRejected);
    EXPECT_TRUE(anyScored);
}

// A guard slid over a row, or a digit's row scored, at a module of its own
// widths gives the variance's score at every position: measured widths or a
// given module, with and without the one outlier, at several modules.
TEST(FragmentShortcuts, OwnModuleScoresAsTheVariance)
{
    const std::vector<int> modules = ZintModuleRuns(47, "4096173", "--vers=1");
    struct Reference {
        const int* row;
        int elements;
    };
    std::vector<Reference> references = {{START_PATTERNS[9], allStartPatternSize[9]},
                                         {END_PATTERNS[7], allEndPatternSize[7]}};
    for (int digit = 0; digit < kMsiRows; ++digit)
        references.push_back({MSI_PATTERNS + digit * kMsiElements, kMsiElements});
    for (unsigned seed = 1; seed <= 4; ++seed) {
        const double module = 1.5 + 0.75 * seed;
        const Segments segments =
            SegmentsOf(PixelRow(modules, module, 0.1, seed, seed > 2), OnedSegmentUnit::PixelTenths);
        std::vector<int> widths;
        for (size_t r = 1; r + 1 < segments.size(); ++r)
            widths.push_back(segments[r].normalizedLength);
        // Measured widths with or without the known module, then the known module alone.
        for (int setting = 0; setting < 5; ++setting) {
            PatternFormatInfo f;
            f.format = BF_MSI_CODE;
            f.pixelScale = 10;
            f.estimateModule = setting < 4;
            f.moduleSize = setting % 2 == 0 ? static_cast<int>(module * 10.0) : 0;
            f.allowOneOutlier = setting >= 2;
            DecodeFragmentInfo info;
            info.formatInfo = &f;
            for (const Reference& ref : references) {
                int sum = 0;
                for (int e = 0; e < ref.elements; ++e)
                    sum += ref.row[e];
                for (size_t p = 0; p + static_cast<size_t>(ref.elements) <= widths.size(); ++p) {
                    std::vector<int> at(widths.begin() + static_cast<long>(p),
                                        widths.begin() + static_cast<long>(p) + ref.elements);
                    const int variance =
                        MSICodeFragmentDecoder->patternMatchVariance(info, at.data(), ref.elements, ref.row);
                    EXPECT_EQ(variance, KJQIFragmentDecoder::ScoreAtOwnModule(info, at.data(), ref.elements,
                                                                              ref.row, sum))
                        << "seed " << seed << " setting " << setting << " position " << p;
                }
            }
            // The row's own start leads it, its first digit after it.
            const int* first = MSI_PATTERNS + 4 * kMsiElements;
            EXPECT_GT(KJQIFragmentDecoder::ScoreAtOwnModule(info, widths.data(), 2, START_PATTERNS[9], 3), 0)
                << "seed " << seed << " setting " << setting;
            EXPECT_GT(KJQIFragmentDecoder::ScoreAtOwnModule(info, widths.data() + 2, kMsiElements, first, 12), 0)
                << "seed " << seed << " setting " << setting;
        }
    }
}

// A thread keeps the scores of the windows its guard slides score: slides
// over the same widths, after a change to the guard row (in the same
// storage), the format record or the code area, find what a thread that kept
// none finds, and each change matters.
TEST(FragmentShortcuts, KeptGuardWindowScoresFollowWhatTheyAreReadFrom)
{
    const std::vector<int> modules = ZintModuleRuns(13, "5901234123457");
    const Segments segments = SegmentsOf(PixelRow(modules, 3.0, 0.15, 3, true), OnedSegmentUnit::PixelTenths);
    std::vector<int> widths;
    for (size_t r = 1; r < segments.size(); ++r)
        widths.push_back(segments[r].normalizedLength);
    struct State {
        PatternFormatInfo f;
        KJQ_CodeArea area{200, 60};
        int guard[3] = {1, 1, 1};
    };
    using Match = std::tuple<int, int, int>;
    // The start search's slide over the whole row: where, and how well, each match lies.
    const auto slide = [&widths](State& state) {
        KJQOnedDecoder decoder(nullptr, nullptr);
        decoder.mBarcodeFormat = BF_EAN_13;
        decoder.mCodeArea = &state.area;
        DecodeFragmentInfo info;
        info.decoder = &decoder;
        info.formatInfo = &state.f;
        OnedPattern pattern;
        pattern.refPattern = state.guard;
        pattern.elementCount = 3;
        pattern.charIdx = 0;
        std::vector<OnedPattern> found;
        EanUpcFragmentDecoder->StartEndPatternMatch(info, widths.data(), static_cast<int>(widths.size()), 0, &pattern,
                                                    found, 2);
        std::vector<Match> matches;
        for (const OnedPattern& m : found)
            matches.emplace_back(m.startIdx, m.score, m.matchScore);
        return matches;
    };
    struct Change {
        const char* name;
        void (*apply)(State&);
    };
    const Change changes[] = {
        {"another guard row", [](State& s) { s.guard[2] = 2; }},
        {"the guard row back", [](State& s) { s.guard[2] = 1; }},
        {"a module range", [](State& s) { s.f.moduleSize = 15; }},
        {"a given module", [](State& s) { s.f.estimateModule = false; }},
        {"another given module", [](State& s) { s.f.moduleSize = 25; }},
        {"one outlier of four pixels let through", [](State& s) {
             s.f.allowOneOutlier = true;
             s.f.pixelScale = 40;
         }},
        {"an outlier of one pixel", [](State& s) { s.f.pixelScale = 10; }},
        {"the module measured again", [](State& s) {
             s.f.estimateModule = true;
             s.f.moduleSize = 0;
         }},
        {"a zone of small modules", [](State& s) { s.area.moduleSize = 2.0f; }},
    };
    State kept;
    kept.f.format = BF_EAN_13;
    kept.f.estimateModule = true;
    kept.f.pixelScale = 10;
    std::vector<Match> before = slide(kept);
    ASSERT_FALSE(before.empty());
    for (const Change& c : changes) {
        c.apply(kept);
        // Scored on this thread, once to keep the windows and once to find them kept.
        const std::vector<Match> first = slide(kept);
        const std::vector<Match> again = slide(kept);
        std::vector<Match> fresh;
        std::thread([&] {
            State alone;
            alone.f = kept.f;
            alone.area.moduleSize = kept.area.moduleSize;
            std::copy(std::begin(kept.guard), std::end(kept.guard), alone.guard);
            fresh = slide(alone);
        }).join();
        EXPECT_EQ(first, fresh) << c.name;
        EXPECT_EQ(again, fresh) << c.name;
        EXPECT_NE(fresh, before) << c.name;
        before = fresh;
    }
}

// A step read again is taken from the one the thread kept only when all it
// is read from is the same: under a changed record or code area it reads as
// on a decoder that keeps no step.
TEST(OnedKeptFragmentStep, ChangedInputsAreReadAfresh)
{
    struct Case {
        const char* name;
        KJQIFragmentDecoder* fragment;
        std::uint64_t format;
        std::vector<int> elements;
        void (*change)(StepFixture&, KJQ_CodeArea&);
    };
    // ITF: bars 3 (W W N N N), spaces 8 (W N N W N); MSI: 5 (1 2 2 1 1 2 2 1); EAN: G0 (1 1 2 3), a
    // left-table digit only, and L2 (2 1 2 2) with its first bar borderline at 2 px a module; none of
    // them exact.
    const std::vector<int> itf = {105, 84, 78, 30, 42, 33, 30, 92, 22, 34};
    const std::vector<int> msi = {33, 57, 64, 28, 30, 61, 55, 32};
    const std::vector<int> ean = {11, 9, 21, 29};
    const std::vector<int> borderline = {31, 20, 40, 49};
    const auto smallModules = [](StepFixture& step, KJQ_CodeArea& area) {
        area.moduleSize = 2.0f;
        step.decoder.mCodeArea = &area;
    };
    const Case cases[] = {
        {"ITF wide width", ItfIndustrialFragmentDecoder, BF_ITF, itf,
         [](StepFixture& step, KJQ_CodeArea&) { step.f.wideWidth = 75; }},
        {"ITF zone of small modules", ItfIndustrialFragmentDecoder, BF_ITF, itf, smallModules},
        {"ITF read as Industrial", ItfIndustrialFragmentDecoder, BF_ITF, itf,
         [](StepFixture& step, KJQ_CodeArea&) { step.f.format = BF_INDUSTRIAL_25; }},
        {"MSI module per character", MSICodeFragmentDecoder, BF_MSI_CODE, msi,
         [](StepFixture& step, KJQ_CodeArea&) { step.f.estimateModule = true; }},
        {"MSI zone of small modules", MSICodeFragmentDecoder, BF_MSI_CODE, msi, smallModules},
        {"EAN right table", EanUpcFragmentDecoder, BF_EAN_13, ean,
         [](StepFixture& step, KJQ_CodeArea&) { step.fragment.GetPatternTab(step.table, true, false); }},
        {"EAN zone of small modules", EanUpcFragmentDecoder, BF_EAN_13, ean, smallModules},
        {"EAN borderline element on large modules", EanUpcFragmentDecoder, BF_EAN_13, borderline,
         [](StepFixture& step, KJQ_CodeArea&) {
             for (auto& quarter : step.decoder.mQuarterModuleSizes)
                 std::fill(quarter, quarter + 6, 4.0f);
         }},
    };
    const auto sameUnits = [](const OnedUnit& a, const OnedUnit& b) {
        bool same = a.status == b.status && a.score == b.score;
        for (int k = 0; k < OnedUnit::kCandidateSlots; ++k)
            same = same && a.candidates[k].score == b.candidates[k].score &&
                   a.candidates[k].charIdx == b.candidates[k].charIdx;
        return same;
    };
    for (const Case& c : cases) {
        KJQ_CodeArea area(200, 60);
        const auto prepare = [&c](StepFixture& step) {
            if (c.format != BF_ITF)
                step.f.fixedWidthMode = 0;
        };
        StepFixture kept(*c.fragment, c.format, 90, c.format == BF_ITF);
        prepare(kept);
        kept.decoder.mGuardMatches.rowsRepeat = true;
        ASSERT_TRUE(kept.Decode(c.elements)) << c.name;
        const OnedUnit before = kept.unit;
        c.change(kept, area);
        const bool again = kept.Decode(c.elements);

        StepFixture fresh(*c.fragment, c.format, 90, c.format == BF_ITF);
        prepare(fresh);
        c.change(fresh, area);
        EXPECT_EQ(again, fresh.Decode(c.elements)) << c.name;
        EXPECT_EQ(kept.count, fresh.count) << c.name;
        EXPECT_TRUE(sameUnits(kept.unit, fresh.unit)) << c.name;
        EXPECT_TRUE(sameUnits(kept.second, fresh.second)) << c.name;
        // The change matters: the reading kept before it would not do.
        EXPECT_FALSE(sameUnits(before, fresh.unit)) << c.name;
    }
}

}  // namespace

/*
 * Checks the shared steps of reading linear barcodes: scoring one element, finding where a start
 * or stop can lie, matching characters to table rows, searching for guards and putting the text
 * together. Barcode rows mostly pass through ZintModuleRuns, PixelRow and SegmentsOf into runs
 * whose first is a quiet zone. A DecodeFragmentInfo then ties runs, decoder, format and table
 * together by pointer. Searches and decodes take units from the decoder's pool and hand back slot
 * indices, so a result is read through mUnitPool. Many tests work out the expected result a
 * second, simpler way and compare; the guard search tests compare against a decoder that has
 * searched nothing before.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "falvex/BarcodeFormats.h"
#include "localization/KJQCalculatorCommon.h"
#include "oned/Code128Tables.h"
#include "oned/GuardMatchesMemo.h"
#include "oned/KJQCodaBarFragmentDecoder.h"
#include "oned/KJQCode11FragmentDecoder.h"
#include "oned/KJQCode128FragmentDecoder.h"
#include "oned/KJQCode39FragmentDecoder.h"
#include "oned/KJQCode93FragmentDecoder.h"
#include "oned/OnedStartStopPatterns.h"
#include "oned/tests/FragmentRowFixtures.h"
#include "oned/tests/OnedFragmentDecoderDouble.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace onedtest;

namespace {

// With a unit of 20, widths of 1, 2 and 3 modules allow 0.7, 0.8 and 0.9 of a unit (14, 16, 18), 4
// to 9 allow one unit, and 10 or more in this list allow ten units. The coefficient is written for
// particular widths alone: 10 sets 8, while 11 has the same tolerance of 200 but leaves the
// caller's 3 in place. A caller must therefore give the coefficient a value before the call.
TEST(OnedScorePrimitives, ElementToleranceAndCoefficientByWidth)
{
    struct Case {
        int modules, tolerance, coefficient;
    };
    // Unit 20; a coefficient of 3 going in shows which widths keep it.
    const Case cases[] = {{1, 14, 5},  {2, 16, 6},  {3, 18, 7},  {4, 20, 3},  {5, 20, 3},   {6, 20, 3},
                          {7, 20, 3},  {8, 20, 3},  {9, 20, 3},  {10, 200, 8}, {15, 200, 9}, {20, 200, 10},
                          {25, 200, 12}, {30, 200, 14}, {11, 200, 3}};
    for (const Case& c : cases) {
        // The tolerance starts at a value that no case expects, so a width for which nothing was
        // written would show up. The coefficient starts at 3 for the opposite reason: there, an
        // untouched value is the expected answer for some widths.
        int tolerance = -1, coefficient = 3;
        KJQCalculatorCommon::CalcOneSegmentVarCoefficient(c.modules, 20, tolerance, coefficient);
        EXPECT_EQ(tolerance, c.tolerance) << c.modules;
        EXPECT_EQ(coefficient, c.coefficient) << c.modules;
    }
    // The full score of 100 needs a positive first argument. With 0 or a negative one the result
    // is 0, even though the second argument is 0 here as well.
    EXPECT_EQ(KJQCalculatorCommon::CalcuOneSegmentScore(10, 0, 5), 100);
    EXPECT_EQ(KJQCalculatorCommon::CalcuOneSegmentScore(0, 0, 5), 0);
    EXPECT_EQ(KJQCalculatorCommon::CalcuOneSegmentScore(10, 8, 5), 25);
    EXPECT_EQ(KJQCalculatorCommon::CalcuOneSegmentScore(-4, 0, 5), 0);
}

TEST(OnedScorePrimitives, UnitAndStartEndScores)
{
    struct Unit {
        int average, minimum;
        float weight, deviation;
        int expected;
    };
    // A weight of 0 takes the same half-and-half base as -1. The second row shows it: 70 less 7 is
    // 63, while a base of the minimum alone would give 60 less 6, which is 54. In the third row 66
    // less 16.5 is 49.5, cut to 49. In the last row a deviation of 2 would take away all 66
    // without the limit; the limit makes it 33.
    const Unit units[] = {
        {80, 60, -1.0f, 0.0f, 70},  // halves of mean and minimum
        {80, 60, 0.0f, 0.2f, 63},   // 70 less 70 * 0.2 / 2
        {80, 60, 0.3f, 0.5f, 49},   // int(60 * 0.7 + 80 * 0.3) = 66, less 16.5
        {80, 60, 0.3f, 2.0f, 33},   // the deduction stops at half
    };
    for (const Unit& u : units)
        EXPECT_EQ(CacUnitMatchScore(u.average, u.minimum, u.weight, u.deviation), u.expected) << u.expected;

    // The score is reached through info, which leads to both the format and the decoder, so the
    // lines below steer it by changing those two between calls. For the first result, 63 * 0.6 +
    // 90 * 0.4 = 73.8 is cut to 73.
    KJQOnedDecoder decoder(nullptr, nullptr);
    PatternFormatInfo f;
    DecodeFragmentInfo info;
    info.decoder = &decoder;
    info.formatInfo = &f;
    decoder.mBarcodeFormat = BF_CODE_39;
    // 90 at distance 3 of 10: 63 nearby, weighted 0.6 on run rows.
    EXPECT_EQ(CalcStartEndPatternMatchScore(info, 90, 3, 10), 73);
    // Deblurred rows lean harder on the nearby score: a weight of 0.9 gives 63 * 0.9 + 90 * 0.1 =
    // 65.7, cut to 65.
    f.deblurred = true;
    EXPECT_EQ(CalcStartEndPatternMatchScore(info, 90, 3, 10), 65);
    // The flag is cleared before the next one is set, so that the second 65 comes from
    // mFromVectorData alone.
    f.deblurred = false;
    decoder.mFromVectorData = true;
    EXPECT_EQ(CalcStartEndPatternMatchScore(info, 90, 3, 10), 65);
    // A last argument of 0 yields 0, where taking 3 as a share of it would divide by zero.
    EXPECT_EQ(CalcStartEndPatternMatchScore(info, 90, 3, 0), 0);
    decoder.mFromVectorData = false;
    decoder.mBarcodeFormat = BF_UPC_E;
    // For UPC-E the call has a side effect on the decoder, so its result is dropped and
    // mScoreFactor is read instead. The factor is set to 1 first to give a known base: a distance
    // of 3 in 10 leaves it there, a distance of 4 raises it to 1.3.
    decoder.mScoreFactor = 1.0f;
    CalcStartEndPatternMatchScore(info, 90, 3, 10);
    EXPECT_EQ(decoder.mScoreFactor, 1.0f);
    CalcStartEndPatternMatchScore(info, 90, 4, 10);
    EXPECT_EQ(decoder.mScoreFactor, 1.3f);
    EXPECT_EQ(CalcPatternVarScore(30), 70);
}

// Takes each guard row of the two tables through four states: perfect, slightly off, one element
// far off, two elements far off. The score has to fall at the second state, stay above 0 at the
// third and reach 0 at the fourth.
TEST(OnedScorePrimitives, GuardRowsMatchTheirOwnWidths)
{
    const auto check = [](const int* row, int n, const char* what) {
        for (int px = 2; px <= 6; ++px) {
            // Widths are in tenths of a pixel, so 2 to 6 pixels a module become modules of 20 to
            // 60.
            const int module = 10 * px;
            // The buffer has to hold the longest guard row, since the loop below writes n elements
            // into it without a check.
            int widths[kGuardPatternWidth];
            for (int i = 0; i < n; ++i)
                widths[i] = row[i] * module;
            // Each element adds one to the deviation sum, so a perfect row
            // stays a little below 100.
            const int perfect = KJQIFragmentDecoder::CalculateMatchScore(module, widths, n, row, 1);
            EXPECT_GE(perfect, 97) << what << " px " << px;
            // Half a module too much on one element must cost something without counting as a
            // miss: at 3 pixels a module, a first element of one module goes from 30 to 45.
            widths[0] += module / 2;
            EXPECT_LT(KJQIFragmentDecoder::CalculateMatchScore(module, widths, n, row, 1), perfect) << what;
            // The outlier steps below need a first and a last element that differ. In a row of one
            // element they would be the same, and the second widening would add no second outlier.
            if (n < 2)
                continue;
            widths[0] = row[0] * module + 2 * module;  // beyond tolerance
            EXPECT_GT(KJQIFragmentDecoder::CalculateMatchScore(module, widths, n, row, 1), 0) << what;
            // The first element is still two modules too wide from the step above, so this makes
            // two elements out of tolerance. One is forgiven, two bring the whole row to 0.
            widths[n - 1] = row[n - 1] * module + 2 * module;
            EXPECT_EQ(KJQIFragmentDecoder::CalculateMatchScore(module, widths, n, row, 1), 0) << what;
        }
    };
    // Row lengths come from an array that runs parallel to the table, so a row added to one needs
    // its length added to the other at the same index.
    for (int r = 0; r < kStartPatternCount; ++r)
        check(START_PATTERNS[r], allStartPatternSize[r], "start");
    for (int r = 0; r < kEndPatternCount; ++r)
        check(END_PATTERNS[r], allEndPatternSize[r], "end");
    // No elements gives 0 without a width array to read, and below a module of 0 gives 0 although
    // the widths are real. Neither may reach a division by the module.
    EXPECT_EQ(KJQIFragmentDecoder::CalculateMatchScore(0, nullptr, 0, START_PATTERNS[0], 1), 0);
    int widths[3] = {30, 30, 30};
    EXPECT_EQ(KJQIFragmentDecoder::CalculateMatchScore(0, widths, 3, START_PATTERNS[0], 1), 0);
}

// Makes a row of equal runs. The width is given in tenths of a pixel and cut to whole pixels, so
// 30 gives runs of 3 pixels and 35 would give the same. With equal runs, the position of run k
// among n is simply k * 10000 / n, which the range tests below rely on.
Segments PlainRun(int count, int width = 30)
{
    std::vector<int> pixels(static_cast<size_t>(count), width / 10);
    return SegmentsOf(pixels, OnedSegmentUnit::PixelTenths);
}

// A start range runs from the first run to a computed high end, a stop range from a computed low
// end to the last run. Both ends come back packed in one long long and are taken apart with
// RangeLow and RangeHigh.
TEST(OnedStartStopRange, RangesBySymbology)
{
    // The range search is reached through the Code 11 decoder, but the format argument is what
    // picks the rule, so one object serves for the other symbologies here too.
    KJQCode11FragmentDecoder& base = *Code11FragmentDecoder;
    using F = KJQIFragmentDecoder;
    Segments runs = PlainRun(40);
    // Two runs are too few for a range, and the answer is -1 at both ends. The two checks after it
    // make sure that the sign survives packing: a negative low half must not spoil the high half,
    // or the other way round.
    EXPECT_EQ(base.GetStartOrEndPatternRange(runs, 5, 6, true, BF_CODE_11, 4), F::PackRange(-1, -1));
    EXPECT_EQ(F::RangeLow(F::PackRange(-1, -1)), -1);
    EXPECT_EQ(F::RangeHigh(F::PackRange(-1, -1)), -1);
    // 40 equal runs: position 2500 is run 10; the first beyond it is 11.
    long long r = base.GetStartOrEndPatternRange(runs, 0, 39, true, BF_CODE_11, 4);
    EXPECT_EQ(F::RangeLow(r), 0);
    // Runs are 250 apart here. Run 10 starts at exactly 2500, which does not count as beyond it,
    // so run 11 at 2750 is the high end.
    EXPECT_EQ(F::RangeHigh(r), 11);
    // No normalised position beyond 2500 within the range: first + round(n / 4).
    r = base.GetStartOrEndPatternRange(runs, 0, 9, true, BF_CODE_11, 4);
    EXPECT_EQ(F::RangeHigh(r), 3);  // round(2.5) away from zero
    r = base.GetStartOrEndPatternRange(runs, 30, 39, false, BF_CODE_11, 4);
    EXPECT_EQ(F::RangeLow(r), 36);  // no position below 7500 in the range: last - round(10 / 4)
    r = base.GetStartOrEndPatternRange(runs, 28, 39, false, BF_CODE_11, 4);
    // Run 29 starts at 7250 and run 30 at exactly 7500, which is not below it. The quarter of
    // these 12 runs would give 39 - 3 = 36, but the lower of the two wins, so the range is the
    // wider one.
    EXPECT_EQ(F::RangeLow(r), 29);  // the last run below 7500
    // Matrix 2 of 5 reaches run 8 and starts at the latest at last - 8.
    r = base.GetStartOrEndPatternRange(runs, 0, 9, true, BF_MATRIX_25, 4);
    // The quarter of 10 runs is 3, so it is the minimum reach of 8 that decides here.
    EXPECT_EQ(F::RangeHigh(r), 8);
    r = base.GetStartOrEndPatternRange(runs, 30, 39, false, BF_MATRIX_25, 4);
    EXPECT_EQ(F::RangeLow(r), 31);
    EXPECT_EQ(F::RangeHigh(r), 39);
    // Add-ons of at most 19 runs halve the row.
    r = base.GetStartOrEndPatternRange(runs, 0, 15, true, BF_TWO_DIGIT_ADD_ON, 4);
    // Under Code 11 the same 16 runs would reach run 11, the first beyond 2500. The add-on takes
    // half the run count instead: 16 / 2 = 8.
    EXPECT_EQ(F::RangeHigh(r), 8);
}

// Positions out of order: each side takes the first run past its quarter
// as seen from its end, over ranges of odd and even length that start at
// the row's first run, end at its last, or lie inside. Matrix 2 of 5 moves
// the quarter, often past the range's other end.
TEST(OnedStartStopRange, UnsortedPositionsTakeTheFirstPassingRun)
{
    KJQCode11FragmentDecoder& base = *Code11FragmentDecoder;
    using F = KJQIFragmentDecoder;
    Segments runs = PlainRun(12);
    // The positions are overwritten after the row is built and follow no order. A search that
    // assumed rising positions, for instance one that halves the range, would pick other runs than
    // the plain scans below.
    const int starts[12] = {100, 9000, 2000, 2600, 400, 7400, 2400, 8000, 7600, 300, 9900, 7000};
    for (size_t r = 0; r < runs.size(); ++r)
        runs[r].normalizedStart = starts[r];
    const int n = static_cast<int>(runs.size());
    // The shortest range tried has three runs, because two runs give the packed -1 pair and follow
    // no quarter rule.
    for (const std::uint64_t format : {BF_CODE_11, BF_MATRIX_25})
        for (int first = 0; first < n; ++first)
            for (int last = first + 2; last < n; ++last) {
                int start = -1, stop = -1;
                // Plain scans stand in as the reference: the loop for the start goes up from the
                // first run, the one for the stop goes down from the last, and each ends at its
                // first hit. A value of -1 left over means that no run in the range passed.
                for (int r = first; r <= last && start < 0; ++r)
                    start = starts[r] > 2500 ? r : -1;
                for (int r = last; r >= first && stop < 0; --r)
                    stop = starts[r] < 7500 ? r : -1;
                // This is n / 4 rounded half up in whole numbers, to agree with the rounding in
                // the code under test: 10 runs give 24 / 8 = 3, 9 runs give 22 / 8 = 2.
                const int quarter = (2 * (last - first + 1) + 4) / 8;
                int startQuarter = first + quarter, stopQuarter = last - quarter;
                // With at most 12 runs the quarter is 3 or less, so for Matrix 2 of 5 these limits
                // decide: the start reaches first + 8 and the stop begins at last - 8.
                if (format == BF_MATRIX_25) {
                    startQuarter = std::max(startQuarter, first + 8);
                    if (stopQuarter >= last - 7)
                        stopQuarter = last - 8;
                }
                // The farther of the passing run and the quarter counts, and then it is held
                // inside the range. For runs 0 to 2 under Code 11, run 1 at 9000 passes and the
                // quarter is 1, so high is 1; the stop side has run 2 and quarter run 1, so low is
                // 1. Under Matrix 2 of 5 the same range asks for run 8 and is held to 2.
                const int high = std::min(start < 0 ? startQuarter : std::max(start, startQuarter), last);
                const int low = std::max(stop < 0 ? stopQuarter : std::min(stop, stopQuarter), first);
                SCOPED_TRACE(testing::Message() << format << ": " << first << ".." << last);
                EXPECT_EQ(base.GetStartOrEndPatternRange(runs, first, last, true, format, 4), F::PackRange(first, high));
                EXPECT_EQ(base.GetStartOrEndPatternRange(runs, first, last, false, format, 4), F::PackRange(low, last));
            }
}

TEST(OnedPreselection, OrdersAreStableAndFiltersUseKeyFeatures)
{
    const int values[6] = {3, 5, 3, 5, 1, 3};
    int order[6];
    KJQIFragmentDecoder::SortIdx(values, 6, order);
    // The order lists indices from the largest value to the smallest, and equal values stay in
    // index order: both fives (1, 3), then the threes (0, 2, 5), then the one (4).
    const int expected[6] = {1, 3, 0, 2, 5, 4};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(order[i], expected[i]) << i;

    const int widths[6] = {20, 40, 30, 10, 30, 40};
    int split[6];
    KJQIFragmentDecoder::SortedBarAndSpaceIdx(widths, 3, 3, split);
    // The first three entries rank the bars at even indices, the last three the spaces at odd
    // ones. The entries are indices into the whole character, not into the bars or spaces alone.
    // Widths 20, 30, 30 of the bars give 2, 4, 0; widths 40, 10, 40 of the spaces give 1, 5, 3.
    const int bars[6] = {2, 4, 0, 1, 5, 3};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(split[i], bars[i]) << i;

    // Widest bar 2 (or 4), narrowest bar 0, widest space 1, narrowest space 3.
    const int reference[6] = {1, 3, 3, 1, 3, 2};
    // A result of true means that the row is ruled out before it is scored. The second list
    // differs from the first just in the last two values of its third group, which is enough to
    // rule it out. The third list has -1 in its first nine places and is kept on its last group
    // alone.
    const int fits[12] = {0, 2, 4, 1, 0, 4, 1, 1, 5, 1, 3, 5};
    const int wrongSpace[12] = {0, 2, 4, 1, 0, 4, 1, 5, 1, 1, 3, 5};
    const int loose[12] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, 1, 3, 5};
    EXPECT_FALSE(KJQIFragmentDecoder::FilterPattern(fits, split, reference, false));
    EXPECT_TRUE(KJQIFragmentDecoder::FilterPattern(wrongSpace, split, reference, false));
    EXPECT_FALSE(KJQIFragmentDecoder::FilterPattern(loose, split, reference, false));
    // Tolerant: the widest space group is not decisive (3 vs 2), the others are.
    EXPECT_FALSE(KJQIFragmentDecoder::FilterPattern(wrongSpace, split, reference, true));
}

TEST(OnedPreselection, ThreeBarsAndSpacesOrderAsTheStableSortOfEach)
{
    // Every character of widths 1..4, ties included: bars and spaces each in
    // the order SortIdx gives their widths.
    for (int code = 0; code < 4096; ++code) {
        // The code is read as six digits in base 4, lowest digit first, each raised by one: code
        // 27 gives widths 4 3 2 1 1 1. The 4096 codes are therefore the full set of six widths
        // from 1 to 4.
        int widths[6];
        for (int e = 0, rest = code; e < 6; ++e, rest /= 4)
            widths[e] = 1 + rest % 4;
        int order[6];
        KJQIFragmentDecoder::SortedBarAndSpaceIdx(widths, 3, 3, order);
        for (int kind = 0; kind < 2; ++kind) {
            // Kind 0 takes the bars, kind 1 the spaces. SortIdx ranks the three picked widths by
            // their place among themselves, so the check below maps place k back to element kind +
            // 2 * k: place 2 of the spaces is element 5.
            const int values[3] = {widths[kind], widths[kind + 2], widths[kind + 4]};
            int expected[3];
            KJQIFragmentDecoder::SortIdx(values, 3, expected);
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(order[3 * kind + k], kind + 2 * expected[k]) << "code " << code << " kind " << kind;
        }
    }
}

// A symbology of 4-element rows whose characters score what the test says.
class ScriptedDecoder : public KJQIFragmentDecoder {
public:
    // Decodes one character by ordering its two bars and two spaces and passing them to
    // PatternTableMatch, which in turn calls TableMatchInner below. The count goes up after a
    // match alone, so a caller can trust it as the number of characters read.
    bool DecodeFragmentInner(DecodeFragmentInfo& info, int* barWidths, int* widths, bool&, bool&, int& charCount,
                             OnedUnit& unit, OnedUnit&) override
    {
        int order[4];
        SortedBarAndSpaceIdx(widths, 2, 2, order);
        if (!PatternTableMatch(info, barWidths, widths, 4, unit, order, 0))
            return false;
        ++charCount;
        return true;
    }
    // Has two modes. With equalCandidates set, it delivers that many candidates of the same score,
    // which leaves their ranking to PatternTableMatch. With 0 it adds none and sets fullSearch,
    // which makes the caller scan the table's rows itself. It returns true in both, so a failed
    // match has to come from the scan.
    bool TableMatchInner(DecodeFragmentInfo&, std::vector<OnedPattern>& candidates, std::vector<OnedPattern>&,
                         OnedPattern&, int*, int*, int, int*, int, bool* fullSearch) override
    {
        if (equalCandidates > 0) {
            for (int i = 0; i < equalCandidates; ++i) {
                OnedPattern p;
                p.charIdx = i;
                p.score = p.matchScore = 60;
                p.elementCount = 4;
                candidates.push_back(p);
            }
            return true;
        }
        *fullSearch = true;
        return true;
    }
    // The table points at this object's own rows rather than at a copy. A test can thus change the
    // rows afterwards and the table shows it, but the table must not outlive the decoder.
    void GetPatternTab(PatternTable& out, bool, bool) override
    {
        out.patterns = rows;
        out.patternCount = 2;
        out.elementCount = 4;
    }
    void SetStartOrEndPattern(DecodeFragmentInfo&, OnedPattern& p, bool) override { p.charIdx = 0; }

    // Two rows of six modules that are mirror images in width, so widths that fit one row are
    // clearly wrong for the other.
    int rows[8] = {1, 1, 2, 2, 2, 2, 1, 1};
    // Stays at 0 for the tests that want rows scored for real; a positive number replaces scoring
    // by that many ties.
    int equalCandidates = 0;
};

// A ready-made call around ScriptedDecoder: run 0 and run 13 are quiet zones, and the characters
// lie at runs 1 to 4, 5 to 8 and 9 to 12. info points at the other members of the same object, so
// a copy would still refer to the original's; the tests build a new one where they need fresh
// state.
struct ScriptedRow {
    ScriptedRow()
    {
        decoder.mBarcodeFormat = BF_CODE_93;  // neither two-width nor gapped
        fragment.GetPatternTab(table, false, false);
        // Three characters 1 1 2 2 at 3 px a module.
        segments = SegmentsOf({30, 3, 3, 6, 6, 3, 3, 6, 6, 3, 3, 6, 6, 30}, OnedSegmentUnit::PixelTenths);
        info.decoder = &decoder;
        info.segments = &segments;
        info.table = &table;
        info.formatInfo = &format;
        // The module is measured from the widths, so no module size has to be given for the row.
        format.estimateModule = true;
    }
    ScriptedDecoder fragment;
    KJQOnedDecoder decoder{nullptr, nullptr};
    PatternTable table;
    Segments segments;
    PatternFormatInfo format;
    DecodeFragmentInfo info;
};

// Decodes runs 1 to 12, between the quiet zones, under different limits, then checks what a
// decoded unit records.
TEST(OnedDecodeFragment, ContinuationStopCountAndDirection)
{
    struct Case {
        int direction, stopCount;
        bool continueAfterFirst;
        int units, firstStart;
    };
    // A stop count of -1 sets no limit, while 2 ends the run after two of the three characters.
    // Direction 1 reads from run 1 upwards; -1 begins with the last character, at run 9. Direction
    // 0 decodes nothing and makes the call return false.
    const Case cases[] = {
        {1, -1, true, 3, 1}, {1, -1, false, 1, 1}, {1, 2, true, 2, 1}, {-1, -1, true, 3, 9}, {-1, -1, false, 1, 9},
        {0, -1, true, 0, -1},
    };
    for (const Case& c : cases) {
        ScriptedRow row;
        ContinousOnedUnit run;
        // An odd value that can be found again: the decoder has to copy it into runId of the units
        // it makes.
        run.positionCode = 7;
        EXPECT_EQ(row.fragment.DecodeFragment(row.info, false, 1, 12, run, c.direction, c.stopCount,
                                              c.continueAfterFirst),
                  c.units > 0);
        // This has to end the test on a mismatch, because the lines below read units[0].
        ASSERT_EQ(static_cast<int>(run.units.size()), c.units) << c.direction << c.stopCount;
        if (c.units == 0)
            continue;
        // run.units holds slots of the decoder's pool and not the units themselves. endIdx names
        // the last run of the character, so four runs from 1 end at 4.
        const OnedUnit& u = row.decoder.mUnitPool[static_cast<size_t>(run.units[0])];
        EXPECT_EQ(u.startIdx, c.firstStart);
        EXPECT_EQ(u.endIdx, c.firstStart + 3);
        EXPECT_EQ(u.candidates[0].charIdx, 0);
        EXPECT_EQ(u.candidates[0].startIdx, c.firstStart);
        EXPECT_EQ(u.poolIndex, run.units[0]);
        EXPECT_EQ(u.runId, 7);
        EXPECT_EQ(u.status, OUS_CHARACTER);
    }
    // Missing inputs or indices outside the row take nothing from the pool.
    ScriptedRow row;
    ContinousOnedUnit run;
    // The pool's count is taken before the three failing calls. Arguments have to be checked
    // before a unit is reserved, or refused calls would use up slots.
    const int before = row.decoder.mUsedUnitCount;
    EXPECT_FALSE(row.fragment.DecodeFragment(row.info, false, -1, 12, run, 1, -1, true));
    // The row has 14 runs, so 13 is the last valid index and 14 is one past it.
    EXPECT_FALSE(row.fragment.DecodeFragment(row.info, false, 1, 14, run, 1, -1, true));
    row.info.table = nullptr;
    EXPECT_FALSE(row.fragment.DecodeFragment(row.info, false, 1, 12, run, 1, -1, true));
    EXPECT_EQ(row.decoder.mUsedUnitCount, before);
}

TEST(OnedDecodeFragment, WeakCharacterLowersTheNextAndNegativeKeepsStatusZero)
{
    KJQOnedDecoder decoder(nullptr, nullptr);
    ScriptedDecoder fragment;
    OnedUnit unit;
    unit.status = OUS_CHARACTER;
    unit.score = 80;
    // The second argument is the score of the character before. A tenth of what it lacks to 100 is
    // taken off: 80 - (100 - 40) * 0.1 = 74.
    fragment.SetOneUnitAndCandidatePatternsInfo(unit, 40, false, false, false);
    EXPECT_EQ(unit.score, 74);
    EXPECT_EQ(unit.status, OUS_CHARACTER);
    fragment.SetOneUnitAndCandidatePatternsInfo(unit, 40, true, false, true);
    EXPECT_EQ(unit.status, OUS_FURTHER_CHARACTER);  // later flags win
    unit.score = 3;
    // With a previous score of 0 the deduction is the full 10, so 3 becomes -7. A negative score
    // overrules the flags: the status goes back to undecoded although the first flag is set.
    fragment.SetOneUnitAndCandidatePatternsInfo(unit, 0, true, false, false);
    EXPECT_EQ(unit.score, -7);
    EXPECT_EQ(unit.status, OUS_UNDECODED);

    // In a fragment: a poor first character drags the second below zero; it stays in the run.
    ScriptedRow row;
    // The first character is drawn as 3 4 5 6 pixels, a poor fit for 1 1 2 2, and the second fits
    // exactly. The second can thus lose points just through its neighbour.
    row.segments = SegmentsOf({30, 3, 4, 5, 6, 3, 3, 6, 6, 30}, OnedSegmentUnit::PixelTenths);
    ContinousOnedUnit run;
    ASSERT_TRUE(row.fragment.DecodeFragment(row.info, false, 1, 8, run, 1, -1, true));
    ASSERT_EQ(run.units.size(), 2u);
    const OnedUnit& second = row.decoder.mUnitPool[static_cast<size_t>(run.units[1])];
    const OnedUnit& first = row.decoder.mUnitPool[static_cast<size_t>(run.units[0])];
    EXPECT_LT(first.score, 90);
    // The candidate keeps its own score and the deduction shows in the unit alone. The cast cuts
    // the fraction: a candidate of 98 after a character of 55 would give 98 - 4.5 = 93.5, stored
    // as 93.
    EXPECT_EQ(second.score, static_cast<int>(second.candidates[0].score - (100 - first.score) * 0.1));
    EXPECT_LT(second.score, second.candidates[0].score);
}

TEST(OnedPatternTableMatch, EqualScoresKeepInsertionOrder)
{
    ScriptedRow row;
    // There are far more ties than a unit keeps. With 16 candidates at 60, a sort that is not
    // stable could bring others than 0, 1 and 2 to the front.
    row.fragment.equalCandidates = 16;
    OnedUnit unit;
    int widths[4] = {30, 30, 60, 60};
    int order[4];
    KJQIFragmentDecoder::SortedBarAndSpaceIdx(widths, 2, 2, order);
    ASSERT_TRUE(row.fragment.PatternTableMatch(row.info, nullptr, widths, 4, unit, order, 0));
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(unit.candidates[s].charIdx, s);
    // Three candidates are kept, so the fourth slot is untouched and still has a score of 0. That
    // zero is how the end of the list is recognised.
    EXPECT_EQ(unit.candidates[3].score, 0);
    EXPECT_EQ(unit.score, 60);
    // The full scan ranks the rows: 1 1 2 2 before 2 2 1 1.
    row.fragment.equalCandidates = 0;
    // A new unit is used, so that what the first match left behind cannot pass for a result of the
    // scan.
    OnedUnit scanned;
    ASSERT_TRUE(row.fragment.PatternTableMatch(row.info, nullptr, widths, 4, scanned, order, 0));
    EXPECT_EQ(scanned.candidates[0].charIdx, 0);
    EXPECT_GT(scanned.candidates[0].score, scanned.candidates[1].score);
}

// Formats and widths both table-match tests score rows under.
struct TableMatchFormat {
    // When this is false, the rows are scored at the module size given below; when true, the
    // module is measured from the widths.
    bool estimateModule;
    int moduleSize;
    bool allowOneOutlier;
};
const TableMatchFormat kTableMatchFormats[] = {{true, 0, false},  {true, 0, true},    {true, 10, false},
                                               {true, 40, false}, {false, 30, false}, {false, 30, true}};
// At 30 a module the first set is exactly 1 1 2 2 and the second 1 2 3 1; the third is the first
// with small errors. The fifth is 1 1 2 2 at a module of 10, which a given module of 30 does not
// fit. The sixth is 3 3 1 1, far from both rows of the full scan test.
const int kTableMatchWidths[][4] = {{30, 30, 60, 60}, {30, 60, 90, 30}, {31, 29, 62, 57}, {30, 45, 90, 30},
                                    {10, 10, 20, 20}, {90, 90, 30, 30}, {34, 30, 60, 60}};

// Gives the row the two table rows of 4 elements and the format to score under.
void ScoreTableRowsUnder(ScriptedRow& row, const int (&table)[8], const TableMatchFormat& fc)
{
    // Overwriting the rows is enough, because row.table already points at them. The format works
    // the same way through info, so this can be done after the ScriptedRow is built.
    std::copy(table, table + 8, row.fragment.rows);
    row.format.estimateModule = fc.estimateModule;
    row.format.moduleSize = fc.moduleSize;
    row.format.allowOneOutlier = fc.allowOneOutlier;
    // Widths are in tenths of a pixel, hence ten to the pixel.
    row.format.pixelScale = 10;
}

TEST(OnedPatternTableMatch, FullScanScoresEachRowAsItsVariance)
{
    // Rows of 6 and 7 modules; the full scan shares the widths' sum between them.
    for (const TableMatchFormat& fc : kTableMatchFormats) {
        for (const auto& w : kTableMatchWidths) {
            // Built anew for each combination, so no unit, score or format setting is carried over
            // from the one before.
            ScriptedRow row;
            const int rows[8] = {1, 1, 2, 2, 1, 2, 3, 1};
            ScoreTableRowsUnder(row, rows, fc);
            int widths[4];
            std::copy(w, w + 4, widths);
            // The reference ranking is built from one call of patternMatchVariance per row. It
            // tells whether sharing the sum of the widths between rows, as the full scan does,
            // changes a score or the order.
            std::vector<std::pair<int, int>> expected;  // score, row
            for (int r = 0; r < 2; ++r) {
                // The function takes the widths through a pointer it may write to, so each row is
                // scored on a copy of its own.
                int copy[4];
                std::copy(w, w + 4, copy);
                const int score = row.fragment.patternMatchVariance(row.info, copy, 4, rows + 4 * r);
                // A score of 0 is no match and is left out. Scores over 100 are capped before
                // sorting, as in the scan, so two rows above 100 become a tie and rank by table
                // order.
                if (score > 0)
                    expected.emplace_back(std::min(score, 100), r);
            }
            // The sort has to be stable: of two rows with the same score, the one that comes first
            // in the table must stay first.
            std::stable_sort(expected.begin(), expected.end(),
                             [](const auto& a, const auto& b) { return a.first > b.first; });
            int order[4];
            KJQIFragmentDecoder::SortedBarAndSpaceIdx(widths, 2, 2, order);
            OnedUnit unit;
            const bool matched = row.fragment.PatternTableMatch(row.info, nullptr, widths, 4, unit, order, 0);
            const std::string what = "widths " + std::to_string(w[0]) + " " + std::to_string(w[1]) + " " +
                                     std::to_string(w[2]) + " " + std::to_string(w[3]) + " module " +
                                     std::to_string(fc.moduleSize) + (fc.estimateModule ? " measured" : " given");
            // The match fails exactly when no row scores above 0.
            ASSERT_EQ(matched, !expected.empty()) << what;
            for (size_t s = 0; s < expected.size(); ++s) {
                EXPECT_EQ(unit.candidates[s].charIdx, expected[s].second) << what;
                EXPECT_EQ(unit.candidates[s].score, expected[s].first) << what;
            }
        }
    }
}

TEST(OnedPatternTableMatch, RowsScoredInPlaceRankAsTheTableMatch)
{
    // The same widths and formats as the full scan, ties included (rows of
    // equal widths), against the scan's ranking of the same rows; slots past
    // the matches keep what they held.
    const int tables[][8] = {{1, 1, 2, 2, 1, 2, 3, 1}, {1, 1, 2, 2, 1, 1, 2, 2}, {2, 2, 1, 1, 1, 1, 2, 2}};
    // The second table holds the same row twice, which forces a tie. The third puts 2 2 1 1 first,
    // so for widths like 1 1 2 2 the better row is the later one and has to move up.
    for (const auto& t : tables) {
        for (const TableMatchFormat& fc : kTableMatchFormats) {
            for (const auto& w : kTableMatchWidths) {
                ScriptedRow row;
                ScoreTableRowsUnder(row, t, fc);
                int widths[4];
                std::copy(w, w + 4, widths);
                int order[4];
                KJQIFragmentDecoder::SortedBarAndSpaceIdx(widths, 2, 2, order);
                OnedUnit scanned;
                const bool matched = row.fragment.PatternTableMatch(row.info, nullptr, widths, 4, scanned, order, 0);
                OnedUnit unit;
                // The slots are marked with 90, 91 and 92, which are no rows of a two-row table.
                // What MatchRowsInPlace does not write can then be told from what it does.
                for (int s = 0; s < 3; ++s) {
                    unit.candidates[s].charIdx = 90 + s;
                    unit.candidates[s].score = 1;
                }
                const int rows[2] = {0, 1};
                const std::string what = "table " + std::to_string(&t - tables) + " widths " +
                                         std::to_string(w[0]) + " " + std::to_string(w[1]) + " " +
                                         std::to_string(w[2]) + " " + std::to_string(w[3]) + " module " +
                                         std::to_string(fc.moduleSize);
                ASSERT_EQ(row.fragment.MatchRowsInPlace(row.info, widths, 4, rows, 2, unit), matched) << what;
                // The count lives outside the loop because the next loop starts from it. It ends
                // at the first empty slot of the scan, or stays 0 when nothing matched, and in
                // that case all three marks must still be there.
                int count = 0;
                for (int s = 0; s < 2 && matched && scanned.candidates[s].score > 0; ++s, ++count) {
                    EXPECT_EQ(unit.candidates[s].charIdx, scanned.candidates[s].charIdx) << what;
                    EXPECT_EQ(unit.candidates[s].score, scanned.candidates[s].score) << what;
                    EXPECT_EQ(unit.candidates[s].matchScore, scanned.candidates[s].matchScore) << what;
                    // Compares addresses and not widths: both matches have to point at the same
                    // row inside row.fragment, which tells even two equal rows apart.
                    EXPECT_EQ(unit.candidates[s].refPattern, scanned.candidates[s].refPattern) << what;
                }
                for (int s = count; s < 3; ++s)
                    EXPECT_EQ(unit.candidates[s].charIdx, 90 + s) << what;
                // Score and status are compared after a match alone; without one, no promise about
                // them is checked here.
                if (matched) {
                    EXPECT_EQ(unit.score, scanned.score) << what;
                    EXPECT_EQ(unit.status, scanned.status) << what;
                }
            }
        }
    }
    // Deblurred widths are not scored in place: the unit stays as it was.
    ScriptedRow row;
    // The widths fit the first row exactly, so it is the deblurred flag that makes the call fail.
    // The caller gets false and has to use another way of matching.
    row.format.deblurred = true;
    int widths[4] = {30, 30, 60, 60};
    const int rows[2] = {0, 1};
    OnedUnit unit;
    EXPECT_FALSE(row.fragment.MatchRowsInPlace(row.info, widths, 4, rows, 2, unit));
    EXPECT_EQ(unit.candidates[0].score, 0);
    EXPECT_EQ(unit.status, OUS_UNDECODED);
}

// A result is a list of pool slots in reading order, start first and stop last. The test builds
// its own start and stop around three decoded characters and then takes away what a valid result
// needs.
TEST(OnedResultAssembly, NeedsCharactersThatScore)
{
    ScriptedRow row;
    ContinousOnedUnit run;
    ASSERT_TRUE(row.fragment.DecodeFragment(row.info, false, 1, 12, run, 1, -1, true));
    KJQOnedDecoder& d = row.decoder;
    int start = -1, stop = -1;
    // The call returns the unit and writes its slot to the argument. The slot is what goes into
    // the result list later.
    OnedUnit* s = d.GetFirstFreeOnedUnit(start);
    s->status = OUS_START;
    s->candidates[0].score = 90;
    OnedUnit* e = d.GetFirstFreeOnedUnit(stop);
    e->status = OUS_STOP;
    e->candidates[0].score = 70;
    std::string text, raw;
    std::vector<int> widths;
    bool flag = false;
    int confidence = 0, average = 0;

    // Start and stop alone: nothing to average over.
    d.mDecodeResultUnitIndexes = {start, stop};
    // Start and stop have scores of 90 and 70, yet they do not count towards the average. Without
    // a character between them there is no result, and widths stays empty.
    EXPECT_FALSE(row.fragment.TryGetDecodeResultStr(&d, text, raw, nullptr, widths, flag, confidence, average));
    EXPECT_TRUE(widths.empty());
    EXPECT_FALSE(Code11FragmentDecoder->TryGetDecodeResultStr(&d, text, raw, nullptr, widths, flag, confidence,
                                                              average));
    // The length check passes here although the text could not be built. The two checks are
    // separate, and passing one says nothing about the other.
    EXPECT_TRUE(row.fragment.JudgeDecodeResultsLength(&d));

    d.mDecodeResultUnitIndexes = {start, run.units[0], run.units[1], run.units[2], stop};
    ASSERT_TRUE(row.fragment.TryGetDecodeResultStr(&d, text, raw, nullptr, widths, flag, confidence, average));
    // The three characters decode to index 0, which gives the text 000. The widths are 4 for each
    // of the three characters, plus 3 for the start and 3 for the stop, 18 in total.
    EXPECT_EQ(text, "000");
    EXPECT_EQ(raw, text);
    EXPECT_EQ(widths.size(), 3u + 12u + 3u);
    EXPECT_GT(confidence, 0);
    EXPECT_LE(confidence, 100);

    // One character without a score makes the whole result fail, even with good ones on both
    // sides. The 18 widths from the call before must be gone as well, so that a caller reusing the
    // vector does not see old ones.
    d.mUnitPool[static_cast<size_t>(run.units[1])].candidates[0].score = 0;
    EXPECT_FALSE(row.fragment.TryGetDecodeResultStr(&d, text, raw, nullptr, widths, flag, confidence, average));
    EXPECT_TRUE(widths.empty());
    // This list is as long as start and stop, which passed the length check above, but it opens
    // with a character where the start should be.
    d.mDecodeResultUnitIndexes = {run.units[0], stop};
    EXPECT_FALSE(row.fragment.JudgeDecodeResultsLength(&d));
}

TEST(OnedFindStartOrEnd, ThinRunBlocksAStartButNotAStop)
{
    const std::vector<int> modules = ZintModuleRuns(1, "123-45", "--vers=1");
    std::vector<int> pixels = PixelRow(modules, 2.0, 0.0, 1);
    // One pixel is 10 tenths, which is less than the spread of 12 set below, so nothing of this
    // run is left once the spread is taken off.
    pixels[10] = 1;  // a space in the second character
    Segments segments = SegmentsOf(pixels, OnedSegmentUnit::PixelTenths);
    KJQOnedDecoder decoder(nullptr, nullptr);
    decoder.mBarcodeFormat = BF_CODE_11;
    PatternFormatInfo f;
    NarrowAndWide(segments, modules, 1, f.narrowWidth, f.wideWidth);
    f.startSpread = f.stopSpread = 1.2f;  // 12 tenths: the 1 px space vanishes
    PatternTable table;
    Code11FragmentDecoder->GetPatternTab(table, false, false);
    DecodeFragmentInfo info;
    info.decoder = &decoder;
    info.segments = &segments;
    info.table = &table;
    info.formatInfo = &f;
    const int last = static_cast<int>(segments.size()) - 1;
    std::vector<int> units, extra;
    // The thin run lies behind the start pattern and still prevents the start from being found,
    // while the same runs give a stop in the next call. No unit may be reported on failure.
    EXPECT_FALSE(Code11FragmentDecoder->FindStartOrEnd(info, 0, last, units, extra, true, false));
    EXPECT_TRUE(units.empty());
    ASSERT_TRUE(Code11FragmentDecoder->FindStartOrEnd(info, 0, last, units, extra, false, false));
    const OnedUnit& stop = decoder.mUnitPool[static_cast<size_t>(units.front())];
    EXPECT_EQ(stop.status, OUS_STOP);
    // The last run is the quiet zone, so the stop ends one run before it.
    EXPECT_EQ(stop.endIdx, last - 1);
    EXPECT_EQ(stop.poolIndex, units.front());
    // Two-width symbologies need both widths.
    f.wideWidth = -1;
    // The list still holds the stop found above and is emptied before the next search. A wide
    // width of -1 stands for one that is not known.
    units.clear();
    EXPECT_FALSE(Code11FragmentDecoder->FindStartOrEnd(info, 0, last, units, extra, false, false));
}

TEST(OnedFindStartOrEnd, WithoutStartStopTheFirstCharactersServe)
{
    const std::vector<int> modules = ZintModuleRuns(1, "123-45", "--vers=1");
    Segments segments = SegmentsOf(PixelRow(modules, 3.0, 0.0, 2), OnedSegmentUnit::PixelTenths);
    KJQOnedDecoder decoder(nullptr, nullptr);
    decoder.mBarcodeFormat = BF_CODE_11;
    // With start and stop ignored, the search takes the nearest character and gives it the status
    // of a start.
    decoder.mIgnoreStartStop = true;
    PatternFormatInfo f;
    NarrowAndWide(segments, modules, 1, f.narrowWidth, f.wideWidth);
    PatternTable none;  // the decoder's own table stands in for the call
    none.patternCount = 1;
    none.elementCount = 5;
    DecodeFragmentInfo info;
    info.decoder = &decoder;
    info.segments = &segments;
    info.table = &none;
    info.formatInfo = &f;
    std::vector<int> units, extra;
    // From the first character after the start: '1'.
    ASSERT_TRUE(Code11FragmentDecoder->FindStartOrEnd(info, 7, 30, units, extra, true, false));
    ASSERT_EQ(units.size(), 1u);
    const OnedUnit& first = decoder.mUnitPool[static_cast<size_t>(units[0])];
    // The status says start, but the candidate is the character itself: index 1 is the 1 of the
    // data, not a guard row.
    EXPECT_EQ(first.status, OUS_START);
    EXPECT_EQ(first.candidates[0].charIdx, 1);
    // The search works with the symbology's own table for a while and has to put the caller's
    // pointer back before it returns.
    EXPECT_EQ(info.table, &none);
}

// What a guard search gives: the pool slots and, for each, its place,
// status, scores, guard row and module; and the format record it leaves.
struct GuardSearch {
    std::vector<int> slots;
    std::vector<std::vector<int>> units;
    // A search can write to its format record, so the record is part of the outcome and is
    // compared like the units.
    PatternFormatInfo format;
};

// Searches a whole row and flattens each unit found into plain numbers. The slot stays out of
// those numbers, because two decoders may put the same match in different slots. The format comes
// by value: the search writes to this copy, which is returned, and the caller's own stays as it
// was.
GuardSearch SearchGuards(KJQIFragmentDecoder& fragment, KJQOnedDecoder& decoder, Segments& segments,
                         PatternFormatInfo format, bool isStart)
{
    FragmentCall call(fragment, decoder, segments, format);
    DecodeFragmentInfo& info = call.info;
    GuardSearch out;
    std::vector<int> extra;
    fragment.FindStartOrEnd(info, 0, static_cast<int>(segments.size()) - 1, out.slots, extra, isStart, false);
    for (int slot : out.slots) {
        const OnedUnit& u = decoder.mUnitPool[static_cast<size_t>(slot)];
        out.units.push_back({u.startIdx, u.endIdx, u.status, u.score, u.candidates[0].score,
                             u.candidates[0].matchScore, u.candidates[0].charIdx, u.candidates[0].moduleSize});
    }
    out.format = format;
    return out;
}

TEST(OnedFindStartOrEnd, SearchAgainGivesWhatAFreshDecoderFinds)
{
    // A decoder searching the widths it searched last takes its matches
    // again; anything the search depends on changed, it finds what a decoder
    // that never searched finds.
    using Change = void (*)(KJQOnedDecoder&, Segments&, PatternFormatInfo&);
    // The last field says whether the change should alter the units found on at least one side.
    // Line by line the cases cover what a kept search depends on: the widths, the row's origin,
    // the format and the narrow width.
    const struct {
        const char* name;
        int zintType;
        const char* data;
        std::uint64_t format;
        KJQIFragmentDecoder* fragment;
        Change change;
        bool changes;
    } cases[] = {
        {"same Code 128 row", 20, "Ab1234", BF_CODE_128, Code128FragmentDecoder,
         [](KJQOnedDecoder&, Segments&, PatternFormatInfo&) {}, false},
        {"Code 128 guard bars widened", 20, "Ab1234", BF_CODE_128, Code128FragmentDecoder,
         [](KJQOnedDecoder&, Segments& s, PatternFormatInfo&) {
             // Bars lie at odd runs. Those at runs 1 and 3 and those among the last three runs
             // grow by half, for example from 30 to 45. The middle of the row stays the same, so a
             // comparison that looked at the middle alone would miss the change.
             for (size_t i = 1; i < s.size(); i += 2)
                 if (i < 4 || i + 4 > s.size())
                     s[i].normalizedLength += s[i].normalizedLength / 2;
         },
         true},
        {"Code 128 row from a width vector", 20, "Ab1234", BF_CODE_128, Code128FragmentDecoder,
         [](KJQOnedDecoder& d, Segments&, PatternFormatInfo&) { d.mFromVectorData = true; }, true},
        {"Code 128 under another format", 20, "Ab1234", BF_CODE_128, Code128FragmentDecoder,
         [](KJQOnedDecoder& d, Segments&, PatternFormatInfo&) { d.mBarcodeFormat = BF_CODE_93; }, true},
        {"same Code 39 row", 8, "AB12", BF_CODE_39, Code39FragmentDecoder,
         [](KJQOnedDecoder&, Segments&, PatternFormatInfo&) {}, false},
        {"Code 39 narrow width halved", 8, "AB12", BF_CODE_39, Code39FragmentDecoder,
         [](KJQOnedDecoder&, Segments&, PatternFormatInfo& f) { f.narrowWidth /= 2; }, true},
    };
    for (const auto& c : cases) {
        // Collected over both sides, since a change may show at the start or at the stop alone.
        bool changed = false;  // on either side
        for (const bool isStart : {true, false}) {
            const std::vector<int> modules = ZintModuleRuns(c.zintType, c.data);
            const Segments row = SegmentsOf(PixelRow(modules, 3.0, 0.05, 3), OnedSegmentUnit::PixelTenths);
            PatternFormatInfo f;
            if (c.format == BF_CODE_39)
                NarrowAndWide(row, modules, 1, f.narrowWidth, f.wideWidth);
            // Decoders whose rows repeat keep their searches.
            const auto decoderFor = [&c](KJQOnedDecoder& d) {
                d.mBarcodeFormat = c.format;
                // This has to be set before the first search. Without it nothing would be kept,
                // and the second search would agree with a fresh one without showing anything
                // about the kept matches.
                d.mGuardMatches.rowsRepeat = true;
            };
            KJQOnedDecoder decoder(nullptr, nullptr);
            decoderFor(decoder);
            Segments first = row;
            const GuardSearch before = SearchGuards(*c.fragment, decoder, first, f, isStart);
            ASSERT_FALSE(before.slots.empty()) << c.name << " " << isStart;

            // The row and format are copied from the originals again, because the first search had
            // both in its hands and may have changed them.
            Segments second = row;
            PatternFormatInfo g = f;
            c.change(decoder, second, g);
            const GuardSearch again = SearchGuards(*c.fragment, decoder, second, g, isStart);
            // Gets the same change as the decoder above but has nothing kept, so what it finds is
            // the right answer for the changed input.
            KJQOnedDecoder fresh(nullptr, nullptr);
            decoderFor(fresh);
            Segments third = row;
            PatternFormatInfo h = f;
            c.change(fresh, third, h);
            const GuardSearch expected = SearchGuards(*c.fragment, fresh, third, h, isStart);

            EXPECT_EQ(again.units, expected.units) << c.name << " " << isStart;
            EXPECT_TRUE(GuardMatchesMemo::Same(again.format, expected.format)) << c.name << " " << isStart;
            changed = changed || again.units != before.units;
            // Every search gives its matches units of their own.
            for (int slot : again.slots)
                EXPECT_EQ(std::count(before.slots.begin(), before.slots.end(), slot), 0) << c.name;
        }
        // Guards the cases themselves: if a change had no effect on the units, matches wrongly
        // taken from the kept search would pass unnoticed.
        EXPECT_EQ(changed, c.changes) << c.name;
    }
}

TEST(OnedFindStartOrEnd, RowsSearchedInTurnFindWhatAFreshDecoderFinds)
{
    // A decoder keeps the two searches of each side made last: rows searched
    // in turn, each finds its own matches, whichever of them were kept.
    std::vector<Segments> rows;
    for (const char* data : {"Ab1234", "Zq987", "Mid 55"})
        rows.push_back(SegmentsOf(PixelRow(ZintModuleRuns(20, data), 3.0, 0.05, 3), OnedSegmentUnit::PixelTenths));
    const auto decoderFor = [](KJQOnedDecoder& d) {
        d.mBarcodeFormat = BF_CODE_128;
        d.mGuardMatches.rowsRepeat = true;
    };
    for (const bool isStart : {true, false}) {
        KJQOnedDecoder decoder(nullptr, nullptr);
        decoderFor(decoder);
        // The order makes kept searches both useful and stale. Rows 0 and 1 in turn can be served
        // from the two kept ones; row 2 then pushes out row 0, which has to be searched again and
        // pushes out row 1. Row 2 is still there after that, and row 1 at the end is not.
        for (const size_t r : {0, 1, 0, 1, 2, 0, 2, 1}) {
            Segments searched = rows[r];
            const GuardSearch again =
                SearchGuards(*Code128FragmentDecoder, decoder, searched, PatternFormatInfo(), isStart);
            KJQOnedDecoder fresh(nullptr, nullptr);
            decoderFor(fresh);
            Segments first = rows[r];
            const GuardSearch expected =
                SearchGuards(*Code128FragmentDecoder, fresh, first, PatternFormatInfo(), isStart);
            // Two empty results would be equal too, so the expected one must hold at least one
            // match.
            ASSERT_FALSE(expected.units.empty()) << r << " " << isStart;
            EXPECT_EQ(again.units, expected.units) << r << " " << isStart;
            EXPECT_TRUE(GuardMatchesMemo::Same(again.format, expected.format)) << r << " " << isStart;
        }
    }
}

// Symbologies with start and stop patterns, drawn by zint at three pixels a
// module with a little blur.
struct GuardSearchCase {
    int zintType;
    const char* data;
    std::uint64_t format;
    KJQIFragmentDecoder* fragment;

    // The row, and the format it is searched with: two-width symbologies
    // with the row's own narrow and wide widths.
    std::pair<Segments, PatternFormatInfo> Draw() const
    {
        const std::vector<int> modules = ZintModuleRuns(zintType, data);
        std::pair<Segments, PatternFormatInfo> out;
        out.first = SegmentsOf(PixelRow(modules, 3.0, 0.05, 3), OnedSegmentUnit::PixelTenths);
        // Formats without two widths leave both at their defaults, since their characters are
        // measured in modules.
        if ((format & kTwoWidthFormats) != 0)
            NarrowAndWide(out.first, modules, 1, out.second.narrowWidth, out.second.wideWidth);
        return out;
    }
};

std::vector<GuardSearchCase> GuardSearchCases()
{
    return {
        {20, "Ab1234", BF_CODE_128, Code128FragmentDecoder},
        {8, "AB12", BF_CODE_39, Code39FragmentDecoder},
        {25, "XY93", BF_CODE_93, Code93FragmentDecoder},
        {1, "12-34", BF_CODE_11, Code11FragmentDecoder},
    };
}

// Compares two ways to the same guards: the search that makes units itself, and the one that gives
// bare matches which AddGuardUnit turns into units one by one.
TEST(OnedFindStartOrEnd, MatchesWithoutRecordsAreTheRecordsASearchMakes)
{
    // The record-free search gives the guard search's matches in its order,
    // and a record made of each is the one the search itself makes.
    for (const GuardSearchCase& c : GuardSearchCases()) {
        for (const bool isStart : {true, false}) {
            const auto drawn = c.Draw();
            const Segments& row = drawn.first;
            const PatternFormatInfo& f = drawn.second;
            KJQOnedDecoder searched(nullptr, nullptr);
            searched.mBarcodeFormat = c.format;
            Segments first = row;
            const GuardSearch expected = SearchGuards(*c.fragment, searched, first, f, isStart);
            ASSERT_FALSE(expected.slots.empty()) << c.data << " " << isStart;

            KJQOnedDecoder staged(nullptr, nullptr);
            staged.mBarcodeFormat = c.format;
            Segments second = row;
            PatternFormatInfo g = f;
            FragmentCall call(*c.fragment, staged, second, g);
            // Takes the extra slots that a search may report. It has to stay empty, as the count
            // of used units has to stay 0: this search must not touch the pool.
            std::vector<int> none;
            std::vector<OnedPattern> matches;
            ASSERT_TRUE(c.fragment->FindStartOrEndMatches(call.info, 0, static_cast<int>(second.size()) - 1, none,
                                                          isStart, false, matches));
            EXPECT_TRUE(none.empty());
            EXPECT_EQ(staged.mUsedUnitCount, 0) << c.data;
            EXPECT_TRUE(GuardMatchesMemo::Same(g, expected.format)) << c.data << " " << isStart;
            std::vector<std::vector<int>> units;
            for (const OnedPattern& m : matches) {
                // AddGuardUnit returns the slot of the unit it made. Adding the matches in their
                // order gives units in the order of the full search, which the comparison below
                // depends on.
                const OnedUnit& u =
                    staged.mUnitPool[static_cast<size_t>(KJQIFragmentDecoder::AddGuardUnit(staged, m, isStart))];
                units.push_back({u.startIdx, u.endIdx, u.status, u.score, u.candidates[0].score,
                                 u.candidates[0].matchScore, u.candidates[0].charIdx, u.candidates[0].moduleSize});
            }
            EXPECT_EQ(units, expected.units) << c.data << " " << isStart;
        }
    }
}

TEST(OnedFindStartOrEnd, MatchesIntoAnEmptyListAreTheOnesAppendedToAFullOne)
{
    // An empty list takes a search's matches over whole, a list holding some
    // has them appended: both get the same matches, those held stay, and a
    // search after either finds them all again.
    const auto fields = [](const std::vector<OnedPattern>& matches, size_t from) {
        std::vector<std::vector<int>> out;
        for (size_t k = from; k < matches.size(); ++k) {
            const OnedPattern& m = matches[k];
            std::vector<int> f = {m.startIdx, m.endIdx, m.score, m.matchScore, m.charIdx, m.elementCount};
            // Takes over the full width array, including places past elementCount, so that values
            // left there from another match would show as a difference.
            f.insert(f.end(), m.widths, m.widths + OnedPattern::kMaxElements);
            out.push_back(f);
        }
        return out;
    };
    for (const GuardSearchCase& c : GuardSearchCases()) {
        const auto drawn = c.Draw();
        const Segments& row = drawn.first;
        const PatternFormatInfo& f = drawn.second;
        for (const bool isStart : {true, false}) {
            KJQOnedDecoder decoder(nullptr, nullptr);
            decoder.mBarcodeFormat = c.format;
            Segments searched = row;
            PatternFormatInfo g = f;
            FragmentCall call(*c.fragment, decoder, searched, g);
            const int last = static_cast<int>(searched.size()) - 1;
            std::vector<int> none;
            const auto search = [&](std::vector<OnedPattern>& into) {
                // The format is reset before each search, because call.info points at g and the
                // search before may have written to it. The three searches thus start from the
                // same input.
                g = f;
                return c.fragment->FindStartOrEndMatches(call.info, 0, last, none, isStart, false, into);
            };
            std::vector<OnedPattern> taken;
            ASSERT_TRUE(search(taken)) << c.data << " " << isStart;
            // A start of -7 is no run of a row, so this entry cannot be mistaken for a match that
            // was found.
            OnedPattern held;
            held.startIdx = -7;
            held.score = 3;
            std::vector<OnedPattern> appended(2, held);
            ASSERT_TRUE(search(appended)) << c.data << " " << isStart;
            // The third search shows that neither handing the matches over whole nor appending
            // them has used up or changed what the decoder works from.
            std::vector<OnedPattern> again;
            ASSERT_TRUE(search(again)) << c.data << " " << isStart;

            EXPECT_EQ(fields(appended, 0).front(), fields({held}, 0).front()) << c.data;
            EXPECT_EQ(fields(appended, 1).front(), fields({held}, 0).front()) << c.data;
            // The two held entries come first, so the matches start at index 2.
            EXPECT_EQ(fields(appended, 2), fields(taken, 0)) << c.data << " " << isStart;
            EXPECT_EQ(fields(again, 0), fields(taken, 0)) << c.data << " " << isStart;
            EXPECT_TRUE(none.empty());
        }
    }
}

TEST(OnedFindStartOrEnd, RunsOfNoWidthLeaveTheMatchesOnTheirOwnRuns)
{
    // A space and a bar of no width inside a row are left out of the widths
    // a stop is searched in: the search finds what it finds without them,
    // each match on its own runs, two runs on past the ones left out.
    for (const GuardSearchCase& c : GuardSearchCases()) {
        const auto drawn = c.Draw();
        const Segments& row = drawn.first;
        const PatternFormatInfo& f = drawn.second;
        // Searches for stops on a copy of the given runs with a new decoder, so the row with the
        // empty runs cannot profit from matches found in the row without them.
        const auto stops = [&](const Segments& runs) {
            KJQOnedDecoder decoder(nullptr, nullptr);
            decoder.mBarcodeFormat = c.format;
            Segments searched = runs;
            PatternFormatInfo g = f;
            FragmentCall call(*c.fragment, decoder, searched, g);
            std::vector<int> none;
            std::vector<OnedPattern> matches;
            c.fragment->FindStartOrEndMatches(call.info, 0, static_cast<int>(searched.size()) - 1, none, false,
                                              false, matches);
            std::vector<std::vector<int>> out;
            for (const OnedPattern& m : matches)
                out.push_back({m.startIdx, m.endIdx, m.score, m.matchScore, m.charIdx, m.elementCount});
            return out;
        };
        int bar = static_cast<int>(row.size()) / 2;
        // Goes on from the middle to a bar, which has colour 255. The pair has to go in behind a
        // bar to keep bars and spaces in turn.
        while (row[static_cast<size_t>(bar)].color != 255)
            ++bar;
        Segments thinned = row;
        VT_BinaryImageProbeLine::SegmentInfo empty = row[static_cast<size_t>(bar)];
        empty.length = 0;
        empty.normalizedLength = 0;
        // Puts in two copies of the emptied bar and then makes the first a space, so the order
        // reads bar, empty space, empty bar, space. One run alone would turn the colours of the
        // rest of the row round.
        thinned.insert(thinned.begin() + bar + 1, 2, empty);
        thinned[static_cast<size_t>(bar) + 1].color = 0;

        std::vector<std::vector<int>> expected = stops(row);
        // At least one stop has to begin behind the inserted runs, or the shift of the indices
        // would not be tested.
        ASSERT_TRUE(std::any_of(expected.begin(), expected.end(), [&](const std::vector<int>& m) { return m[0] > bar; }))
            << c.data;
        // Start and end are moved separately. With the bar at 20, a match on 30 to 36 is expected
        // at 32 to 38, while one from 18 to 24 would keep its start and end at 26.
        for (std::vector<int>& m : expected)
            for (int e : {0, 1})
                m[static_cast<size_t>(e)] += m[static_cast<size_t>(e)] > bar ? 2 : 0;
        EXPECT_EQ(stops(thinned), expected) << c.data;
    }
}

// Runs the same drawn row through in two units of length. Scores rest on ratios between widths, so
// the positions must be the same and the scores may differ by rounding alone.
TEST(OnedWidthUnits, Code128RowMatchesAlikeInTenthsAndSpanUnits)
{
    // Code 128 start B and stop found through the framework's guard search,
    // characters scored by edges against their own module widths.
    class Code128Guards : public ScriptedDecoder {
    public:
        void SetStartOrEndPattern(DecodeFragmentInfo&, OnedPattern& p, bool isStart) override
        {
            p.charIdx = isStart ? 4 : 3;
        }
    } guards;
    const std::vector<int> modules = ZintModuleRuns(20, "Ab1234");
    // Code 128 has six elements in each character and seven in the stop, so the total leaves a
    // remainder of 1 when divided by six. The steps of six below rely on it.
    ASSERT_EQ(modules.size() % 6, 1u);
    int startAt[2] = {}, stopAt[2] = {}, startScore[2] = {}, stopScore[2] = {};
    std::vector<int> characterScores[2];
    const OnedSegmentUnit units[2] = {OnedSegmentUnit::PixelTenths, OnedSegmentUnit::SpanTenThousandths};
    for (int u = 0; u < 2; ++u) {
        Segments segments = SegmentsOf(PixelRow(modules, 3.0, 0.0, 3), units[u]);
        KJQOnedDecoder decoder(nullptr, nullptr);
        decoder.mBarcodeFormat = BF_CODE_128;
        PatternFormatInfo f;
        FragmentCall call(guards, decoder, segments, f);
        DecodeFragmentInfo& info = call.info;
        const int last = static_cast<int>(segments.size()) - 1;
        std::vector<int> starts, stops, extra;
        // The start is searched in the first 13 runs and the stop in the last 13, so neither can
        // be found in the middle of the data.
        ASSERT_TRUE(guards.FindStartOrEnd(info, 0, 12, starts, extra, true, false));
        ASSERT_TRUE(guards.FindStartOrEnd(info, last - 12, last, stops, extra, false, false));
        const OnedUnit& start = decoder.mUnitPool[static_cast<size_t>(starts[0])];
        const OnedUnit& stop = decoder.mUnitPool[static_cast<size_t>(stops[0])];
        startAt[u] = start.startIdx;
        stopAt[u] = stop.endIdx;
        startScore[u] = start.score;
        stopScore[u] = stop.score;
        EXPECT_EQ(start.endIdx, 6);
        // The stop takes seven runs and ends before the quiet zone: from last - 7 to last - 1.
        EXPECT_EQ(stop.startIdx, last - 7);
        // Begins behind the six elements of the start and ends before the seven of the stop, so
        // the data and check characters are scored.
        for (size_t c = 6; c + 7 < modules.size(); c += 6) {
            int widths[6], reference[6];
            for (int e = 0; e < 6; ++e) {
                // The runs have a quiet zone in front that the modules lack, hence the shift by
                // one.
                widths[e] = segments[c + 1 + static_cast<size_t>(e)].normalizedLength;
                reference[e] = modules[c + static_cast<size_t>(e)];
            }
            characterScores[u].push_back(guards.patternMatchVarianceByEdges(info, widths, 6, reference));
        }
    }
    EXPECT_EQ(startAt[0], 1);
    EXPECT_EQ(startAt[1], startAt[0]);
    EXPECT_EQ(stopAt[1], stopAt[0]);
    // Whole-number widths are rounded differently in the two units, so a few points of difference
    // are allowed for the scores, but none for the positions.
    EXPECT_NEAR(startScore[1], startScore[0], 3);
    EXPECT_NEAR(stopScore[1], stopScore[0], 3);
    ASSERT_EQ(characterScores[0].size(), characterScores[1].size());
    for (size_t c = 0; c < characterScores[0].size(); ++c) {
        EXPECT_GT(characterScores[0][c], 60) << c;
        EXPECT_NEAR(characterScores[1][c], characterScores[0][c], 5) << c;
    }
}

}  // namespace

namespace {

// The table-row matches of the symbologies, open to the tests.
class RowMatcher : public FragmentDecoderDouble {
public:
    using KJQIFragmentDecoder::AppendTableRowMatch;
    using KJQIFragmentDecoder::MatchTableRow;
};

// Widths of a jittered zint row at 3 pixels a module, as the decoders get them.
struct ZintWidths {
    // Odd seeds draw the row with 0.1 and even ones with -0.1, so running through the seeds tries
    // both signs as well as different jitter. The narrow and wide widths are measured from the
    // drawn row itself and count as fixed.
    ZintWidths(int zintType, const char* data, std::uint64_t format, unsigned seed, bool twoWidths)
    {
        const std::vector<int> modules = ZintModuleRuns(zintType, data);
        const Segments segments = SegmentsOf(PixelRow(modules, 3.0, seed % 2 ? 0.1 : -0.1, seed, true),
                                             OnedSegmentUnit::PixelTenths);
        for (const auto& s : segments)
            widths.push_back(s.normalizedLength);
        if (twoWidths) {
            NarrowAndWide(segments, modules, 1, f.narrowWidth, f.wideWidth);
            f.fixedWidthMode = 1;
        }
        f.pixelScale = 10;
        f.format = format;
        f.estimateModule = true;
        decoder.mBarcodeFormat = format;
        info.decoder = &decoder;
        info.formatInfo = &f;
    }
    // info holds pointers to this object's decoder and format. A copy would have pointers to the
    // members of the source, so copying is ruled out.
    ZintWidths(const ZintWidths&) = delete;
    ZintWidths& operator=(const ZintWidths&) = delete;
    std::vector<int> widths;
    PatternFormatInfo f;
    KJQOnedDecoder decoder{nullptr, nullptr};
    DecodeFragmentInfo info;
};

struct RowSource {
    int zintType;
    const char* data;
    std::uint64_t format;
    bool twoWidths;
    // The rows lie one after the other in a flat array: row r begins at rows + r * elements. The
    // number of elements must therefore match the table exactly.
    const int* rows;
    int rowCount;
    int elements;
};

const RowSource kRowSources[] = {
    {18, "A40156B", BF_CODABAR, true, CODABAR_ALL_PATTERNS, kCodabarRows, kCodabarElements},
    {8, "KJQ-39.", BF_CODE_39, true, CODE39_MIDDLE_PATTERNS, kCode39Rows, kCode39Elements},
    {25, "CODE 93", BF_CODE_93, false, CODE93_MIDDLE_PATTERNS, kCode93Rows, kCode93Elements},
    {20, "Code 128", BF_CODE_128, false, CODE128_MIDDLE_PATTERNS, kCode128Rows, kCode128Elements},
};

TEST(OnedSlideReference, SlidesFindExactlyThePositionsThatScore)
{
    // The two-width slide tests each position for a misfit element before
    // scoring it: that test must reject exactly what the score rejects.
    RowMatcher matcher;
    for (const RowSource& source : kRowSources)
        for (unsigned seed = 1; seed <= 4; ++seed) {
            ZintWidths row(source.zintType, source.data, source.format, seed, source.twoWidths);
            const int count = static_cast<int>(row.widths.size());
            // Code 128 is scored by edges and the others by the variance of their widths. The
            // reference below has to use the same score as the slide or the lists could not agree.
            const bool byEdges = source.format == BF_CODE_128;
            for (int r = 0; r < source.rowCount; r += 3)
                for (bool guard : {false, true}) {
                    // The pattern is handed over with its row and length set; the slide returns
                    // copies of matches in found, with their positions.
                    OnedPattern pattern;
                    pattern.refPattern = source.rows + r * source.elements;
                    pattern.elementCount = source.elements;
                    pattern.charIdx = r;
                    std::vector<OnedPattern> found;
                    if (guard)
                        matcher.StartEndPatternMatch(row.info, row.widths.data(), count, 0, &pattern, found, 2);
                    else
                        matcher.PatternMatch(row.info, row.widths.data(), count, 0, &pattern, found, 2);
                    std::vector<std::pair<int, int>> slid, scored;
                    for (const OnedPattern& m : found)
                        slid.emplace_back(m.startIdx, m.matchScore);
                    // The reference scores each position from 0 in steps of two, the step the
                    // slide was given, without testing for a misfit first. Positions that the
                    // slide drops too early or keeps wrongly would make the lists differ.
                    for (int p = 0; p + source.elements <= count; p += 2) {
                        int* at = row.widths.data() + p;
                        const int s =
                            byEdges ? matcher.patternMatchVarianceByEdges(row.info, at, source.elements, pattern.refPattern)
                                    : matcher.patternMatchVariance(row.info, at, source.elements, pattern.refPattern);
                        if (s > 0)
                            scored.emplace_back(p, std::min(s, 100));
                    }
                    // The reference list is built in rising positions, so the slide's matches are
                    // brought into the same order before comparing.
                    std::sort(slid.begin(), slid.end());
                    EXPECT_EQ(slid, scored) << source.data << " seed " << seed << " row " << r;
                }
        }
}

TEST(OnedSlideReference, OnePositionMatchesAreTheSlidesMatch)
{
    // A table row scored in place at a character's one position (count of
    // its elements, or one more) is the match the slide makes there.
    RowMatcher matcher;
    for (const RowSource& source : kRowSources)
        for (unsigned seed = 1; seed <= 2; ++seed) {
            ZintWidths row(source.zintType, source.data, source.format, seed, source.twoWidths);
            std::vector<OnedPattern> scratch, slid, appended;
            int compared = 0;
            // Run 0 is the quiet zone, so windows start at bars: 1, 3, 5 and so on. The limit
            // leaves room for one run more than the character, which the wider count below needs.
            for (int window = 1; window + source.elements + 1 <= static_cast<int>(row.widths.size()); window += 2)
                for (int extra : {0, 1})
                    for (int r = 0; r < source.rowCount; ++r) {
                        // With one run more there is still a single position, since the slide
                        // moves by two runs. Characters followed by a gap can thus be passed with
                        // their gap and give the same match.
                        const int count = source.elements + extra;
                        int* at = row.widths.data() + window;
                        const int* reference = source.rows + r * source.elements;
                        OnedPattern pattern;
                        pattern.refPattern = reference;
                        pattern.elementCount = source.elements;
                        slid.clear();
                        // The slide on this window is the reference: both in-place calls must
                        // return the same hit or miss, and on a hit the same match.
                        const bool hit = matcher.PatternMatch(row.info, at, count, 0, &pattern, slid, 2);
                        OnedPattern match;
                        appended.clear();
                        ASSERT_EQ(matcher.MatchTableRow(row.info, at, nullptr, count, reference, source.elements, r,
                                                        scratch, match),
                                  hit);
                        ASSERT_EQ(matcher.AppendTableRowMatch(row.info, at, nullptr, count, reference,
                                                              source.elements, r, scratch, appended),
                                  hit);
                        // After a miss there is nothing to compare, and front() of the empty lists
                        // must not be read.
                        if (!hit)
                            continue;
                        ++compared;
                        for (const OnedPattern& m : {match, appended.front()}) {
                            EXPECT_EQ(m.charIdx, r);
                            EXPECT_EQ(m.refPattern, reference);
                            EXPECT_EQ(m.elementCount, slid.front().elementCount);
                            EXPECT_EQ(m.startIdx, slid.front().startIdx);
                            EXPECT_EQ(m.endIdx, slid.front().endIdx);
                            EXPECT_EQ(m.score, slid.front().score);
                            EXPECT_EQ(m.matchScore, slid.front().matchScore);
                            EXPECT_EQ(m.moduleSize, slid.front().moduleSize);
                            // The whole width array is compared, also past the elements of the
                            // row, so leftover values would be noticed.
                            EXPECT_TRUE(std::equal(m.widths, m.widths + OnedPattern::kMaxElements,
                                                   slid.front().widths));
                        }
                    }
            // Without a single hit the comparisons above would have been skipped and the test
            // would prove nothing for this symbology.
            EXPECT_GT(compared, 0) << source.data;
        }
}

}  // namespace

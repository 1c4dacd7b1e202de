#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "DeblurRowFixtures.h"
#include "ZintLinearSymbols.h"
#include "api/KJQ_CodeAreaDetails.h"
#include "decode/DecodeUnitSettings.h"
#include "oned/OneD_Debluring.h"
#include "testsupport/ShellTools.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace onedtest;

namespace {

class OnedDeblurBarSizes : public DeblurRowTest {};

struct Symbol {
    int type;
    const char* data;
    std::uint64_t target;  // the deblurring's own format id
    bool twoWidth;
};

const Symbol kSymbols[] = {
    {20, "DEBLUR-42", 2, false},       // Code 128
    {13, "501234567890", 160, false},  // EAN-13
    {37, "0123456", 256, false},       // UPC-E
    {25, "CODE93X", 4, false},         // Code 93
    {8, "CODE39", 1, true},            // Code 39
    {3, "12345678", 0x10, true},       // ITF
};

struct DeblurRun {
    int status = -1;
    int wideNarrow = 0;
    int moduleSize = 0;
    std::vector<DeblurResultUnit> units;
    std::vector<DeblurResultCandidateUnit> candidates;
    std::vector<DeblurResultBar> bars;
};

// One attempt as the driver makes it on a segmented object: reset, assign.
DeblurRun Assign(OneD_Debluring& d)
{
    d.SplitBarSegments(true);
    DeblurRun r;
    DecodeUnitSettings settings;
    r.status = d.DeBlurOneD(nullptr, r.wideNarrow, r.units, r.candidates, r.bars, r.moduleSize, &settings, -1);
    return r;
}

DeblurRun Deblur(const GreyRow& row, std::uint64_t target, int direction, int kind = 1)
{
    OneD_Debluring d(row.grey);
    d.SplitBarSegments(false);
    std::vector<OnedFormatInfo> infos(1);
    infos[0].format = target;
    infos[0].directionScore[0] = direction > 0 ? 80 : 0;
    infos[0].directionScore[1] = direction < 0 ? 80 : 0;
    d.formatInfos = &infos;
    d.targetFormat = target;
    d.deblurType = kind;
    return Assign(d);
}

struct Agreement {
    int elements = 0;
    int first = 0;
    int firstOrSecond = 0;

    double FirstShare() const { return elements ? static_cast<double>(first) / elements : 0.0; }
    double EitherShare() const { return elements ? static_cast<double>(firstOrSecond) / elements : 0.0; }
};

// zint draws the wide elements of two-width codes two modules wide; a
// two-width reading gives every wide element 3.
Agreement Compare(const GreyRow& row, const DeblurRun& r)
{
    Agreement a;
    a.elements = static_cast<int>(row.moduleRuns.size());
    if (r.bars.size() != row.moduleRuns.size())
        return a;
    for (size_t k = 0; k < r.bars.size(); ++k) {
        const int runs = row.moduleRuns[k];
        const int want = r.wideNarrow ? (runs > 1 ? 3 : 1) : runs;
        a.first += r.bars[k].barSize == want ? 1 : 0;
        a.firstOrSecond += r.bars[k].barSize == want || r.bars[k].altBarSize == want ? 1 : 0;
    }
    return a;
}

// Blurred, noisy rows of six symbologies at 2 to 4 pixels a module, read
// without a format and with the true one: the module counts follow zint's,
// exactly on the lightly blurred narrowest rows; two-width codes with their
// format are read as such, and the module size comes back in row pixels.
TEST_F(OnedDeblurBarSizes, BlurredRowsGiveZintsModuleCounts)
{
    for (double sigma : {0.6, 0.8}) {
        Agreement all;
        for (const Symbol& s : kSymbols)
            for (double pixels : {2.0, 3.0, 4.0}) {
                GreyRowOptions options;
                options.pixelsPerModule = pixels;
                options.blurModules = sigma;
                options.noise = 0.3;
                const GreyRow row = Render(s.type, s.data, options);
                ASSERT_TRUE(row.grey) << s.data;
                for (bool targeted : {false, true}) {
                    const std::string where = std::string(s.data) + " at " + std::to_string(pixels) + " px, sigma " +
                                              std::to_string(sigma) + (targeted ? " with its format" : "");
                    const DeblurRun r = Deblur(row, targeted ? s.target : 0, 1);
                    ASSERT_EQ(r.status, 0) << where;
                    ASSERT_EQ(r.bars.size(), row.moduleRuns.size()) << where;
                    EXPECT_EQ(r.moduleSize, static_cast<int>(pixels)) << where;
                    if (targeted && s.twoWidth) {
                        EXPECT_EQ(r.wideNarrow, 1) << where;
                    }
                    const Agreement a = Compare(row, r);
                    if (pixels == 2.0 && sigma < 0.7) {
                        EXPECT_EQ(a.first, a.elements) << where;
                    }
                    // Also after a late switch to two-width reading every
                    // element has a count.
                    for (const DeblurResultBar& b : r.bars) {
                        EXPECT_LT(b.leftEdge, b.rightEdge) << where;
                        EXPECT_GT(b.barSize, 0) << where;
                    }
                    all.elements += a.elements;
                    all.first += a.first;
                    all.firstOrSecond += a.firstOrSecond;
                }
            }
        printf("sigma %.1f: %.1f %% first candidates, %.1f %% first or second\n", sigma, 100.0 * all.FirstShare(),
               100.0 * all.EitherShare());
        EXPECT_GE(all.FirstShare(), sigma < 0.7 ? 0.98 : 0.95) << sigma;
        EXPECT_GE(all.EitherShare(), sigma < 0.7 ? 0.98 : 0.96) << sigma;
    }
}

// Blur widens narrow elements, so the narrowest widths overstate the
// module; the period of the edges gives it back, and a row too short for
// a grid keeps the estimate it was given.
TEST_F(OnedDeblurBarSizes, EdgeGridGivesTheModuleOfBlurredRows)
{
    struct Case {
        int type;
        const char* data;
        double pixels;
        double sigma;
    };
    const Case cases[] = {
        {20, "DEBLUR-42", 3.0, 0.6}, {20, "DEBLUR-42", 4.0, 0.6}, {20, "DEBLUR-42", 4.0, 0.8},
        {13, "501234567890", 4.0, 0.8}, {25, "CODE93X", 4.0, 0.8}, {37, "0123456", 4.0, 0.8},
    };
    for (const Case& c : cases) {
        GreyRowOptions options;
        options.pixelsPerModule = c.pixels;
        options.blurModules = c.sigma;
        options.noise = 0.3;
        const GreyRow row = Render(c.type, c.data, options);
        ASSERT_TRUE(row.grey) << c.data;
        OneD_Debluring d(row.grey);
        d.SplitBarSegments(false);
        d.SplitBarSegments(true);
        const std::string where = std::string(c.data) + " at " + std::to_string(c.pixels) + " px, sigma " +
                                  std::to_string(c.sigma);
        ASSERT_EQ(RealSegments(d), static_cast<int>(row.moduleRuns.size())) << where;
        const double truth = c.pixels * d.imageScale;
        const float fromWidths = d.StatisticModuleSizeBySegment(d.segments, false, false, -1.0f, -1.0f);
        const float refined = d.RefineModuleSizeByEdgeGrid(fromWidths);
        EXPECT_NEAR(refined, truth, 0.03 * truth) << where << ", from widths " << fromWidths;
        // The search starts below the estimate and reaches only a little above.
        EXPECT_NEAR(d.RefineModuleSizeByEdgeGrid(static_cast<float>(truth)), truth, 0.03 * truth) << where;
        if (&c == &cases[0]) {
            d.segments.erase(d.segments.begin() + 8, d.segments.end() - 1);
            EXPECT_FLOAT_EQ(d.RefineModuleSizeByEdgeGrid(5.0f), 5.0f);
            EXPECT_FLOAT_EQ(d.RefineModuleSizeByEdgeGrid(0.0f), 0.0f);
        }
    }
}

// The grid search works in lists its thread keeps: a search right after one
// over a longer or a shorter row finds what it finds on a thread of its own.
TEST_F(OnedDeblurBarSizes, EdgeGridDoesNotDependOnTheRowSearchedBefore)
{
    struct Case {
        int type;
        const char* data;
        double pixels;
    };
    const Case cases[] = {{13, "501234567890", 4.0}, {37, "0123456", 3.0}, {20, "DEBLUR-42", 5.0},
                          {13, "501234567890", 3.0}};
    std::vector<std::unique_ptr<OneD_Debluring>> rows;
    std::vector<float> estimates;
    for (const Case& c : cases) {
        GreyRowOptions options;
        options.pixelsPerModule = c.pixels;
        options.blurModules = 0.8;
        options.noise = 0.3;
        const GreyRow row = Render(c.type, c.data, options);
        ASSERT_TRUE(row.grey) << c.data;
        rows.push_back(std::make_unique<OneD_Debluring>(row.grey));
        OneD_Debluring& d = *rows.back();
        d.SplitBarSegments(false);
        d.SplitBarSegments(true);
        ASSERT_GE(RealSegments(d), 9) << c.data;
        estimates.push_back(d.StatisticModuleSizeBySegment(d.segments, false, false, -1.0f, -1.0f));
    }
    std::vector<float> alone(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        std::thread([&, i] { alone[i] = rows[i]->RefineModuleSizeByEdgeGrid(estimates[i]); }).join();
    // Long, short, long, short on one thread, then in the other order.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t k = 0; k < rows.size(); ++k) {
            const size_t i = pass == 0 ? k : rows.size() - 1 - k;
            EXPECT_EQ(rows[i]->RefineModuleSizeByEdgeGrid(estimates[i]), alone[i])
                << cases[i].data << " at " << cases[i].pixels << " px, pass " << pass;
        }
}

// A thread keeps its last searches: asked again for the same edges,
// estimate and ratio it answers as searched alone, and a search that
// differs in any of them is made anew.
TEST_F(OnedDeblurBarSizes, EdgeGridAskedAgainAnswersAsSearchedAlone)
{
    GreyRowOptions options;
    options.pixelsPerModule = 4.0;
    options.blurModules = 0.8;
    options.noise = 0.3;
    const GreyRow first = Render(20, "DEBLUR-42", options);
    const GreyRow second = Render(13, "501234567890", options);
    ASSERT_TRUE(first.grey && second.grey);
    OneD_Debluring whole(first.grey), moved(first.grey), other(second.grey);
    for (OneD_Debluring* d : {&whole, &moved, &other}) {
        d->SplitBarSegments(false);
        d->SplitBarSegments(true);
        ASSERT_GE(RealSegments(*d), 11);
    }
    // The same row with one edge a pixel further on: as many edges, one elsewhere.
    ++moved.segments[4].endPos;
    ++moved.segments[5].startPos;
    const float estimate = whole.StatisticModuleSizeBySegment(whole.segments, false, false, -1.0f, -1.0f);
    struct Query {
        const OneD_Debluring* row;
        float moduleSize;
        float lowestRatio;
    };
    const Query queries[] = {
        {&whole, estimate, 0.7f},        {&whole, estimate, 0.8f}, {&whole, 0.9f * estimate, 0.7f},
        {&moved, estimate, 0.7f},          {&other, estimate, 0.7f}, {&whole, estimate, 0.7f},
        {&whole, 0.9f * estimate, 0.7f}, {&moved, estimate, 0.7f},   {&whole, estimate, 0.8f},
    };
    std::vector<float> alone;
    for (const Query& q : queries)
        std::thread([&] { alone.push_back(q.row->RefineModuleSizeByEdgeGrid(q.moduleSize, q.lowestRatio)); }).join();
    // The fixture tells the inputs apart: each search finds its own size.
    EXPECT_NE(alone[0], alone[1]);
    EXPECT_NE(alone[0], alone[2]);
    EXPECT_NE(alone[0], alone[3]);
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < alone.size(); ++i)
            EXPECT_EQ(queries[i].row->RefineModuleSizeByEdgeGrid(queries[i].moduleSize, queries[i].lowestRatio),
                      alone[i])
                << "query " << i << ", pass " << pass;
}

// A row halved for its wide modules reports its module size in the row's
// own pixels, not in the halved image's.
TEST_F(OnedDeblurBarSizes, HalvedRowReportsTheSourceModuleSize)
{
    GreyRowOptions options;
    options.pixelsPerModule = 12.0;
    options.blurModules = 0.6;
    const GreyRow row = Render(13, "501234567890", options);
    ASSERT_TRUE(row.grey);
    for (std::uint64_t target : {std::uint64_t{0}, std::uint64_t{160}}) {
        const DeblurRun r = Deblur(row, target, 1);
        ASSERT_EQ(r.status, 0) << target;
        EXPECT_NEAR(r.moduleSize, 12, 1) << target;
        EXPECT_GE(Compare(row, r).FirstShare(), 0.95) << target;
    }
}

// Failures leave nothing that looks like a result: no image keeps the
// outputs as they were, a Code 93 target without a direction clears them.
TEST_F(OnedDeblurBarSizes, FailuresLeaveNoResult)
{
    std::vector<DeblurResultUnit> units(2);
    std::vector<DeblurResultCandidateUnit> candidates(1);
    std::vector<DeblurResultBar> bars(3);
    int wideNarrow = 7;
    int moduleSize = 7;
    DecodeUnitSettings settings;
    OneD_Debluring empty{VTRef<VTMatrix>()};
    EXPECT_EQ(empty.DeBlurOneD(nullptr, wideNarrow, units, candidates, bars, moduleSize, &settings, -1), -1);
    EXPECT_EQ(bars.size(), 3u);
    EXPECT_EQ(units.size(), 2u);
    EXPECT_EQ(moduleSize, 7);

    GreyRowOptions options;
    options.blurModules = 0.6;
    const GreyRow row = Render(25, "CODE93X", options);
    ASSERT_TRUE(row.grey);
    OneD_Debluring d(row.grey);
    d.SplitBarSegments(false);
    std::vector<OnedFormatInfo> infos(1);
    infos[0].format = 4;  // votes in neither direction
    d.formatInfos = &infos;
    d.targetFormat = 4;
    EXPECT_EQ(d.DeBlurOneD(nullptr, wideNarrow, units, candidates, bars, moduleSize, &settings, -1), -1);
    EXPECT_TRUE(bars.empty());
    EXPECT_TRUE(units.empty());
    EXPECT_TRUE(candidates.empty());
    EXPECT_EQ(moduleSize, 0);
    EXPECT_EQ(wideNarrow, 0);
}

// The result units cover every segment in order: unique ones by their
// count, runs of ambiguous ones by a placeholder whose alternatives come in
// ascending score; a single alternative is written out in place, a single
// ambiguous segment offers both its counts, and the true counts are among
// the first two alternatives of nearly every placeholder.
TEST_F(OnedDeblurBarSizes, ResultUnitsCoverTheRowWithScoredAlternatives)
{
    int ambiguous = 0;
    int trueAmongFirstTwo = 0;
    for (const Symbol& s : kSymbols)
        for (double pixels : {2.0, 3.0, 4.0}) {
            GreyRowOptions options;
            options.pixelsPerModule = pixels;
            options.blurModules = 0.8;
            options.noise = 0.3;
            const GreyRow row = Render(s.type, s.data, options);
            ASSERT_TRUE(row.grey) << s.data;
            const DeblurRun r = Deblur(row, 0, 0);
            ASSERT_EQ(r.status, 0) << s.data;
            const std::vector<DeblurResultUnit>& units = r.units;
            const std::vector<DeblurResultCandidateUnit>& candidates = r.candidates;
            const std::vector<DeblurResultBar>& bars = r.bars;
            const int wideNarrow = r.wideNarrow;
            const std::string where = std::string(s.data) + " at " + std::to_string(pixels) + " px";
            size_t segment = 0;
            for (const DeblurResultUnit& u : units) {
                if (u.candidateIndex < 0) {
                    ASSERT_LT(segment, bars.size()) << where;
                    if (bars[segment].altBarSize <= 0) {
                        EXPECT_EQ(u.barSize, bars[segment].barSize) << where << " segment " << segment;
                    }
                    ++segment;
                    continue;
                }
                ASSERT_LT(static_cast<size_t>(u.candidateIndex), candidates.size()) << where;
                const DeblurResultCandidateUnit& c = candidates[static_cast<size_t>(u.candidateIndex)];
                EXPECT_EQ(c.firstSegment, static_cast<int>(segment)) << where;
                EXPECT_NE(c.groupCount, 1) << where;
                if (c.firstSegment == c.lastSegment) {
                    EXPECT_EQ(c.groupCount, 2) << where;
                }
                for (int g = 0; g < c.groupCount; ++g) {
                    EXPECT_EQ(c.groups[g].barSizes.size(), static_cast<size_t>(c.lastSegment - c.firstSegment + 1));
                    if (g > 0) {
                        EXPECT_LE(c.groups[g - 1].score, c.groups[g].score) << where;
                    }
                }
                if (!wideNarrow && bars.size() == row.moduleRuns.size()) {
                    const std::vector<int> truth(row.moduleRuns.begin() + c.firstSegment,
                                                 row.moduleRuns.begin() + c.lastSegment + 1);
                    ++ambiguous;
                    for (int g = 0; g < std::min(c.groupCount, 2); ++g)
                        if (c.groups[g].barSizes == truth) {
                            ++trueAmongFirstTwo;
                            break;
                        }
                }
                segment = static_cast<size_t>(c.lastSegment) + 1;
            }
            EXPECT_EQ(segment, bars.size()) << where;
        }
    printf("true counts among the first two groups of %d of %d ambiguous units\n", trueAmongFirstTwo, ambiguous);
    EXPECT_GE(trueAmongFirstTwo, ambiguous * 9 / 10);
}

// With no spread between the darkest space and the lightest bar there is
// nothing to weigh the neighbours by: inner segments stay where they are.
TEST_F(OnedDeblurBarSizes, CentreCorrectionLeavesSegmentsWithoutALevelRange)
{
    GreyRowOptions options;
    options.blurModules = 0.8;
    const GreyRow row = Render(20, "DEBLUR-42", options);
    ASSERT_TRUE(row.grey);
    OneD_Debluring d(row.grey);
    d.SplitBarSegments(false);
    ASSERT_EQ(Assign(d).status, 0);
    d.minValleyLevel = d.maxPeakLevel = 128.0f;
    std::vector<Bar> before = d.segments;
    for (Bar& b : d.segments)
        b.centerAdjustPending = true;
    d.AdjustBarSegmentCenterDelta();
    const int real = RealSegments(d);
    for (int i = 1; i + 1 < real; ++i) {
        EXPECT_DOUBLE_EQ(d.segments[static_cast<size_t>(i)].leftEdge, before[static_cast<size_t>(i)].leftEdge) << i;
        EXPECT_DOUBLE_EQ(d.segments[static_cast<size_t>(i)].rightEdge, before[static_cast<size_t>(i)].rightEdge) << i;
    }
    for (int i : {0, real - 1})
        EXPECT_TRUE(std::isfinite(d.segments[static_cast<size_t>(i)].leftEdge)) << i;
}

// Segments carrying zint's counts (wide elements as 3), with a sentinel.
std::vector<Bar> SegmentsFromRuns(const std::vector<int>& runs, bool twoWidth)
{
    std::vector<Bar> bars;
    for (int r : runs) {
        Bar b;
        b.computedBarSize = b.barSize = twoWidth && r > 1 ? 3 : r;
        bars.push_back(b);
    }
    bars.emplace_back();
    return bars;
}

std::vector<int> Runs(int type, const std::string& data)
{
    return ModuleRunsFromDump(symboltools::runChecked("zint -b " + std::to_string(type) + " --dump -d " + data));
}

// Blur narrows a wide space between two narrow bars and widens the bars;
// the bars' centres keep their distance and give the space its fourth
// module as second candidate. A space whose centres agree with its count,
// a forced or already ambiguous one, gets none.
TEST(OnedDeblurCentreCandidates, NeighbourCentresRaiseNarrowedWideElements)
{
    struct Case {
        int barWidth;    // pixels of each narrow bar
        int spaceWidth;  // pixels of the space between them
        int state;       // formatMatchState of the space
        int alt;         // second candidate already there
        int expected;
    };
    const Case cases[] = {
        {6, 13, 0, 0, 4},  // 3.25 modules between bars of 1.5: four
        {4, 12, 0, 0, 0},  // three modules between sharp bars
        {6, 11, 0, 0, 0},  // the bars' widening makes up no module
        {6, 13, 1, 0, 0},  // forced by a pattern
        {6, 13, 0, 2, 2},  // the width rule already gave one
    };
    const float module = 4.0f;
    for (const Case& c : cases) {
        OneD_Debluring d{VTRef<VTMatrix>()};
        std::vector<int> widths = {4, 4, c.barWidth, c.spaceWidth, c.barWidth, 4, 4};
        int column = 10;
        for (int w : widths) {
            Bar b;
            b.startPos = column;
            b.endPos = column + w - 1;
            b.moduleSize = module;
            b.computedBarSize = b.barSize = OneD_Debluring::GetSegmentBarSize(static_cast<float>(w), module, false, 4);
            d.segments.push_back(b);
            column += w;
        }
        d.segments.emplace_back();
        Bar& space = d.segments[3];
        ASSERT_EQ(space.computedBarSize, 3) << c.spaceWidth;
        space.formatMatchState = c.state;
        space.altBarSize = c.alt;
        d.AddCentreDistanceCandidates();
        EXPECT_EQ(space.altBarSize, c.expected) << c.barWidth << " " << c.spaceWidth;
        if (c.expected == 4) {
            EXPECT_FLOAT_EQ(space.altWidth, static_cast<float>(c.spaceWidth));
        }
        EXPECT_EQ(space.barSize, 3);
        for (int j : {2, 4})
            EXPECT_LE(d.segments[static_cast<size_t>(j)].altBarSize, 0) << j;
    }
}

// A new first candidate pushes the old one, count and width together, to
// the second place; swapping exchanges the pairs whole.
TEST(OnedDeblurCentreCandidates, CandidatesMoveAsCountAndWidth)
{
    OneD_Debluring d{VTRef<VTMatrix>()};
    d.blackWhiteAmend = 2.0f;
    std::vector<Bar> bars(2);
    bars[1].startPos = 20;
    bars[1].endPos = 31;
    bars[1].SetFirst({2, 7.5f});
    bars[1].SetSecond({1, 4.0f});
    d.SegAddCandiValAsFirst(bars, 1, 3);
    EXPECT_EQ(bars[1].barSize, 3);
    EXPECT_FLOAT_EQ(bars[1].width, 12.0f);  // the pixel width, unamended
    EXPECT_EQ(bars[1].computedBarSize, 3);
    EXPECT_EQ(bars[1].Second().barSize, 2);
    EXPECT_FLOAT_EQ(bars[1].Second().width, 7.5f);
    bars[1].SwapCandidates();
    EXPECT_EQ(bars[1].First().barSize, 2);
    EXPECT_FLOAT_EQ(bars[1].First().width, 7.5f);
    EXPECT_EQ(bars[1].altBarSize, 3);
    EXPECT_FLOAT_EQ(bars[1].altWidth, 12.0f);
}

// Start and stop forcing: Code 39 forward forces six start and nine stop
// elements, reversed nine and nine; Code 128 forward forces the stop
// pattern whatever the elements look like; the Code 39 direction guess
// follows the row.
TEST(OnedDeblurStartStop, PatternsAreForcedOnTheRightElements)
{
    std::vector<int> code39 = Runs(8, "CODE39");
    ASSERT_GT(code39.size(), 20u);
    struct Case {
        int direction;
        int firstForced;
        int lastForced;
    };
    for (const Case& c : {Case{1, 6, 9}, Case{-1, 9, 9}}) {
        std::vector<int> runs = code39;
        if (c.direction < 0)
            std::reverse(runs.begin(), runs.end());
        OneD_Debluring d{VTRef<VTMatrix>()};
        d.segments = SegmentsFromRuns(runs, true);
        d.targetFormat = 1;
        EXPECT_EQ(d.GetPossibleDir(1), c.direction);
        d.direction = c.direction;
        d.AdjustStartEndBarSizeByFormat();
        const int real = static_cast<int>(runs.size());
        for (int i = 0; i < real; ++i) {
            const bool forced = i < c.firstForced || i >= real - c.lastForced;
            EXPECT_EQ(d.segments[static_cast<size_t>(i)].formatMatchState, forced ? 1 : 0)
                << "direction " << c.direction << " element " << i;
        }
        d.direction = 0;
        d.segments = SegmentsFromRuns(runs, true);
        d.AdjustStartEndBarSizeByFormat();
        for (const Bar& b : d.segments)
            EXPECT_EQ(b.formatMatchState, 0);
    }

    const std::vector<int> code128 = Runs(20, "DEBLUR-42");
    OneD_Debluring d{VTRef<VTMatrix>()};
    d.segments = SegmentsFromRuns(std::vector<int>(code128.size(), 1), false);
    d.targetFormat = 2;
    d.direction = 1;
    d.AdjustStartEndBarSizeByFormat();
    const int real = static_cast<int>(code128.size());
    for (int k = 0; k < 7; ++k) {
        const Bar& b = d.segments[static_cast<size_t>(real - 7 + k)];
        EXPECT_EQ(b.barSize, code128[static_cast<size_t>(real - 7 + k)]) << k;
        EXPECT_EQ(b.formatMatchState, 1) << k;
    }
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(d.segments[static_cast<size_t>(i)].formatMatchState, 1) << i;
    EXPECT_EQ(d.segments[6].formatMatchState, 0);

    d.deblurType = 0;  // kind 0 never forces
    d.segments = SegmentsFromRuns(std::vector<int>(code128.size(), 1), false);
    d.AdjustStartEndBarSizeByFormat();
    EXPECT_EQ(d.segments[static_cast<size_t>(real - 6)].barSize, 1);
}

}  // namespace

#include <gtest/gtest.h>

#include <climits>

#include "LineTestSupport.h"
#include "falvex/ProbeLineFeature.h"
#include "falvex/VT_BinaryImageProbeLine.h"
#include "falvex/VT_ScaleImageProbeLine.h"

using namespace veltrosan;
using Probe = VT_BinaryImageProbeLine;

namespace {

// One row image from a run pattern: each pair is (colour, length).
VTMatrix RowImage(const std::vector<std::pair<int, int>>& runs, int rows = 3)
{
    int width = 0;
    for (const auto& r : runs)
        width += r.second;
    VTMatrix img(rows, width, CV_8UC1, 0, true);
    int x = 0;
    for (const auto& r : runs) {
        img.GetMat().colRange(x, x + r.second) = cv::Scalar(r.first);
        x += r.second;
    }
    return img;
}

Probe::ParameterObject Row(const VTMatrix& img, int y = 1)
{
    return Probe::ParameterObject(&img, VTPoint_<int>(0, y), VTPoint_<int>(img.cols() - 1, y));
}

std::vector<int> Lengths(const Probe& line)
{
    std::vector<int> out;
    for (const auto& s : line.GetSegmentInfoVector())
        out.push_back(s.length);
    return out;
}

}  // namespace

TEST(ProbeLine, Code128RowGivesTheModulePatternTimesTheScale)
{
    const std::vector<int> modules = lines_test::ZintModules(20, "FALVEX-10");
    ASSERT_GT(modules.size(), 100u) << "zint is needed";
    const int scale = 3, quiet = 10;
    VTMatrix img(lines_test::RenderRow(modules, scale, quiet, 60));

    Probe row(Row(img, 30), 0);
    std::vector<int> expected = lines_test::RunWidths(modules, quiet);
    for (int& w : expected)
        w *= scale;
    EXPECT_EQ(Lengths(row), expected);
    EXPECT_EQ(row.GetFirstSegmentColor(), VBC_BLACK);

    // Two rows of one symbol match run for run.
    Probe other(Row(img, 50), 0);
    row.CalcNormalizedValueInSegmentInfoForOneDClassifier(true);
    other.CalcNormalizedValueInSegmentInfoForOneDClassifier(true);
    EXPECT_EQ(row.GetSegmentInfoVector().size(), expected.size() - 2);
    EXPECT_EQ(Probe::GetSimilarityScoreForSegmet(row.GetSegmentInfoVector(), other.GetSegmentInfoVector(),
                                                 row.GetSortedSegmentInfoVector(), 0.1f, 0.2f, 1, true),
              100);
}

// The sorted copy holds every run once, longest first and runs of one length
// in line order, over rows long enough for the sort to partition them.
TEST(ProbeLine, SortedRunsAreLongestFirstThenInLineOrder)
{
    const std::vector<int> modules = lines_test::ZintModules(20, "SORTED-RUNS-0123456789");
    ASSERT_GT(modules.size(), 100u) << "zint is needed";
    for (const int scale : {1, 2, 3}) {
        VTMatrix img(lines_test::RenderRow(modules, scale, 10, 20));
        Probe row(Row(img, 10), 0);
        const auto& runs = row.GetSegmentInfoVector();
        const auto& sorted = row.GetSortedSegmentInfoVector();
        ASSERT_GT(runs.size(), 32u);
        ASSERT_EQ(sorted.size(), runs.size());
        std::vector<bool> seen(runs.size(), false);
        for (size_t i = 0; i < sorted.size(); ++i) {
            const auto& s = sorted[i];
            ASSERT_GE(s.index, 0);
            ASSERT_LT(static_cast<size_t>(s.index), runs.size());
            EXPECT_FALSE(seen[static_cast<size_t>(s.index)]) << "run " << s.index << " twice";
            seen[static_cast<size_t>(s.index)] = true;
            EXPECT_EQ(s.startPosition, runs[static_cast<size_t>(s.index)].startPosition);
            EXPECT_EQ(s.length, runs[static_cast<size_t>(s.index)].length);
            if (i > 0) {
                const auto& p = sorted[i - 1];
                EXPECT_TRUE(p.length > s.length || (p.length == s.length && p.index < s.index))
                    << "scale " << scale << " at " << i;
            }
        }
    }
}

TEST(ProbeLine, FeatureTypesOfRealAndRegularRows)
{
    const std::vector<int> modules = lines_test::ZintModules(20, "FALVEX-10");
    ASSERT_GT(modules.size(), 100u) << "zint is needed";
    VTMatrix img(lines_test::RenderRow(modules, 3, 10, 60));

    // Code 128 mixes widths of one to four modules: a 20 % width tolerance
    // finds no regular pattern in either half.
    kjq::ProbeLineFeatureInfo info;
    kjq::GetProbeLineFeatureType(Probe(Row(img, 30), 0), info, false);
    EXPECT_EQ(info.type, kjq::PLFT_NONE);
    EXPECT_LT(info.score, 70);

    // A quiet-zone-only line: one run dominates and it starts with colour 0.
    const Probe quietRow(Probe::ParameterObject(&img, VTPoint_<int>(0, 30), VTPoint_<int>(25, 30)), 0);
    kjq::GetProbeLineFeatureType(quietRow, info, false);
    EXPECT_EQ(info.type, kjq::PLFT_DOMINANT_RUN_BLACK_FIRST);

    // Equal bars and spaces: regular along the whole line.
    std::vector<std::pair<int, int>> comb;
    for (int i = 0; i < 13; ++i)
        comb.push_back({i % 2 ? 255 : 0, 6});
    VTMatrix regular = RowImage(comb);
    kjq::GetProbeLineFeatureType(Probe(Row(regular), 0), info, false);
    EXPECT_EQ(info.type, kjq::PLFT_REGULAR);
    EXPECT_EQ(info.score, 100);
    EXPECT_FLOAT_EQ(info.moduleSize, 6.0f);

    // Five equal runs: regular but few, the score halved.
    VTMatrix few = RowImage({{0, 5}, {255, 5}, {0, 5}, {255, 5}, {0, 5}});
    kjq::GetProbeLineFeatureType(Probe(Row(few), 0), info, false);
    EXPECT_EQ(info.type, kjq::PLFT_REGULAR_FEW_RUNS);
    EXPECT_EQ(info.score, 50);
}

TEST(ProbeLine, JudgeAndSplitExamples)
{
    VTMatrix img = RowImage({{255, 10}, {0, 10}, {255, 10}, {0, 10}, {255, 10}, {0, 10}, {255, 10}});
    const Probe line(Row(img), 0);
    VTArrayRef<int> a, b;
    int na = 0, nb = 0;
    EXPECT_EQ(kjq::GetBlackWhiteLengthByRelativePosition(line, a, b, na, nb, 0, 10000), 0);
    EXPECT_EQ(na, 4);
    EXPECT_EQ(nb, 3);

    float module = 0;
    int first[] = {4, 4, 4, 4, 9}, second[] = {4, 4, 4, 4, 4};
    EXPECT_EQ(kjq::JudgeBlackWhiteFocus(line, first, second, 5, 5, module), 80);
    EXPECT_FLOAT_EQ(module, 4.0f);
    int mixed[] = {4, 4, 9, 9, 9, 4}, nines[] = {9, 9, 9, 9, 9, 9};
    EXPECT_EQ(kjq::JudgeBlackWhiteFocus(line, mixed, nines, 6, 6, module), 60);
    int small[] = {3, 3, 3}, large[] = {12, 12, 12};
    EXPECT_EQ(kjq::JudgeBlackWhiteFocus(line, small, large, 3, 3, module), 0);

    // A run of the first list covering more than 80 % of the span dominates.
    VTMatrix blackFirst = RowImage({{0, 90}, {255, 2}, {0, 2}});
    EXPECT_EQ(kjq::GetBlackWhiteLengthByRelativePosition(Probe(Row(blackFirst), 0), a, b, na, nb, 0, 10000), -1);
    EXPECT_EQ(na, 2);  // the arrays exist anyway
    VTMatrix whiteFirst = RowImage({{255, 90}, {0, 2}, {255, 2}});
    EXPECT_EQ(kjq::GetBlackWhiteLengthByRelativePosition(Probe(Row(whiteFirst), 0), a, b, na, nb, 0, 10000), -2);
    // Only the runs between: no dominance, but too few runs.
    VTMatrix between = RowImage({{0, 2}, {255, 90}, {0, 2}});
    EXPECT_EQ(kjq::GetBlackWhiteLengthByRelativePosition(Probe(Row(between), 0), a, b, na, nb, 0, 10000), -3);
}

TEST(ProbeLine, SimilarityEdgeCases)
{
    std::vector<std::pair<int, int>> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back({i % 2 ? 0 : 255, 10});
    VTMatrix img = RowImage(ten);
    Probe line(Row(img), 0);
    line.CalcNormalizedValueInSegmentInfoForOneDClassifier(false);
    const auto& runs = line.GetSegmentInfoVector();
    EXPECT_EQ(Probe::GetSimilarityScoreForSegmet(runs, runs, line.GetSortedSegmentInfoVector(), 0.1f, 0.2f, 1, false),
              100);
    EXPECT_EQ(Probe::GetSimilarityScoreForSegmet(runs, {runs[0]}, line.GetSortedSegmentInfoVector(), 0.1f, 0.2f, 1,
                                                 false),
              0);
    EXPECT_EQ(Probe::GetSimilarityScoreForSegmet(runs, runs, line.GetSortedSegmentInfoVector(), 0.1f, 0.2f, 11, false),
              0);
}

TEST(ProbeLine, RunSegmentationRules)
{
    // Mode 1 bridges one black pixel when the pixel above it is white.
    VTMatrix noisy(2, 5, CV_8UC1, 255, true);
    noisy.GetMat().at<uint8_t>(1, 2) = 0;
    EXPECT_EQ(Lengths(Probe(Row(noisy, 1), 0)), (std::vector<int>{2, 1, 2}));  // mode 0 has no parallel line
    auto bridged = Row(noisy, 1);
    bridged.probeMode = 1;
    EXPECT_EQ(Lengths(Probe(bridged, 0)), std::vector<int>{5});

    VTMatrix img = RowImage({{0, 3}, {255, 4}, {0, 2}, {255, 2}, {0, 5}});
    auto white = Row(img);
    white.firstSegmentColor = VBC_WHITE;
    const Probe fromWhite(white, 0);
    ASSERT_FALSE(fromWhite.GetSegmentInfoVector().empty());
    EXPECT_EQ(fromWhite.GetSegmentInfoVector()[0].startPosition, 3);

    auto two = Row(img);
    two.maxRuns = 2;
    EXPECT_EQ(Lengths(Probe(two, 0)), (std::vector<int>{3, 4}));

    VTMatrix plain = RowImage({{255, 9}});
    auto skip = Row(plain);
    skip.skipLastRun = true;
    EXPECT_TRUE(Probe(skip, 0).GetSegmentInfoVector().empty());

    // A step-3 sloped line samples every third pixel plus its end; a flat one every pixel.
    VTMatrix canvas(40, 40, CV_8UC1, 0, true);
    auto sloped = Probe::ParameterObject(&canvas, VTPoint_<int>(0, 0), VTPoint_<int>(30, 10));
    sloped.step = 3;
    EXPECT_EQ(Probe(sloped, 0).GetSamplePixelsOnProbeLine().size(), 11u);
    auto flat = Probe::ParameterObject(&canvas, VTPoint_<int>(0, 5), VTPoint_<int>(30, 5));
    flat.step = 3;
    EXPECT_EQ(Probe(flat, 0).GetSamplePixelsOnProbeLine().size(), 31u);
}

// Modes 1 and 2 bridge alike; mode 2 also logs the noise. Over a noisy bar
// code, lines inside the image, lines reaching past it and lines from outside
// cut the same runs in both, and the bridging does remove runs.
TEST(ProbeLine, BridgingModesCutTheSameRunsInsideAndAcrossTheBorder)
{
    const std::vector<int> modules = lines_test::ZintModules(20, "BRIDGE-42");
    ASSERT_GT(modules.size(), 100u) << "zint is needed";
    cv::Mat m = lines_test::RenderRow(modules, 3, 10, 60);
    cv::RNG rng(7);
    for (int i = 0; i < m.rows * m.cols / 40; ++i) {
        uint8_t& p = m.at<uint8_t>(rng.uniform(0, m.rows), rng.uniform(0, m.cols));
        p = static_cast<uint8_t>(255 - p);
    }
    const VTMatrix img(m);
    const int w = img.cols(), h = img.rows();
    const struct {
        const char* name;
        VTPoint_<int> from, to;
    } lines[] = {
        {"row", {2, 30}, {w - 3, 30}},
        {"row backwards", {w - 3, 20}, {2, 20}},
        {"slanted", {5, 10}, {w - 6, 50}},
        {"column", {40, 1}, {40, h - 2}},
        {"steep backwards", {w - 10, h - 2}, {w - 30, 1}},
        {"one row off the edge", {1, 1}, {w - 2, 1}},
        {"from outside", {-20, 25}, {w - 3, 35}},
        {"past the border", {3, 40}, {w + 30, 40}},
        {"along the edge", {0, 0}, {w - 1, 0}},
    };
    size_t bridgedAway = 0;
    for (const auto& l : lines) {
        SCOPED_TRACE(l.name);
        Probe::ParameterObject params(&img, l.from, l.to);
        const Probe plain(params, 0);
        params.probeMode = 1;
        const Probe one(params, 0);
        params.probeMode = 2;
        const Probe two(params, 0);
        ASSERT_EQ(one.GetSegmentInfoVector().size(), two.GetSegmentInfoVector().size());
        for (size_t i = 0; i < one.GetSegmentInfoVector().size(); ++i) {
            const auto& a = one.GetSegmentInfoVector()[i];
            const auto& b = two.GetSegmentInfoVector()[i];
            EXPECT_EQ(a.startPosition, b.startPosition) << i;
            EXPECT_EQ(a.length, b.length) << i;
            EXPECT_EQ(a.color, b.color) << i;
            EXPECT_EQ(a.endPixel, b.endPixel) << i;
        }
        EXPECT_EQ(one.GetFirstSegmentColor(), two.GetFirstSegmentColor());
        bridgedAway += plain.GetSegmentInfoVector().size() - one.GetSegmentInfoVector().size();
    }
    EXPECT_GT(bridgedAway, 20u);
}

TEST(ProbeLine, NoiseLoggingAndMultiLineMerging)
{
    // Row 1 has isolated black pixels in a white run; row 0 is white above them.
    VTMatrix img(3, 30, CV_8UC1, 255, true);
    img.GetMat().at<uint8_t>(1, 5) = 0;
    for (int x = 12; x < 15; ++x)
        img.GetMat().at<uint8_t>(1, x) = 0;
    auto params = Row(img, 1);
    params.probeMode = 2;
    const Probe logged(params, 0);
    ASSERT_EQ(logged.GetNoisePixelInfoVector().size(), 1u);  // three in a row are not noise
    EXPECT_EQ(logged.GetNoisePixelInfoVector()[0].position, 5);
    EXPECT_EQ(logged.GetNoisePixelInfoVector()[0].runIndex, 0);

    // Mode 3: a thin run between two long ones is swallowed.
    VTMatrix thin = RowImage({{255, 12}, {0, 3}, {255, 12}, {0, 10}}, 5);
    auto multi = Row(thin, 2);
    multi.probeMode = 3;
    multi.auxiliaryCount = 0;
    EXPECT_EQ(Lengths(Probe(multi, 0)), (std::vector<int>{27, 10}));
}

TEST(ProbeLine, NormalisationRatiosAndCompletion)
{
    VTMatrix img = RowImage({{0, 5}, {255, 10}, {0, 20}, {255, 15}, {0, 4}});
    Probe line(Row(img), 0);
    line.CalcNormalizedValueInSegmentInfoForOneDClassifier(true);
    const auto& runs = line.GetSegmentInfoVector();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(line.GetFirstSegmentColor(), VBC_WHITE);
    EXPECT_EQ(runs[0].normalizedLength, 2222);
    EXPECT_EQ(runs[1].normalizedLength, 4444);
    EXPECT_EQ(runs[2].normalizedLength, 3333);
    EXPECT_EQ(runs[2].normalizedStart, 6666);

    VTMatrix ratio = RowImage({{255, 6}, {0, 2}, {255, 2}});
    EXPECT_FLOAT_EQ(Probe(Row(ratio), 0).CalcWhitePixelRatio(), 0.8f);
    EXPECT_EQ(Probe(Row(ratio), 0).CountWhitePixelNumber(INT_MIN, INT_MAX), 8);

    // The first run grows back to the border over its own colour.
    VTMatrix wide = RowImage({{255, 10}, {0, 10}, {255, 10}});
    auto params = Probe::ParameterObject(&wide, VTPoint_<int>(4, 1), VTPoint_<int>(29, 1));
    params.completeFirstSegment = true;
    const Probe completed(params, 0);
    EXPECT_EQ(completed.startPoint.x, 0);
    EXPECT_EQ(Lengths(completed), (std::vector<int>{10, 10, 10}));
    EXPECT_EQ(completed.GetSegmentInfoVector()[1].startPosition, 10);
}

// The first run is completed back along the line to where its colour ends,
// rows and columns (either way) as well as slanted lines.
TEST(ProbeLine, FirstRunIsCompletedBackwardsInEveryDirection)
{
    VTMatrix img(40, 40, CV_8UC1, 0, true);
    img.GetMat()(cv::Rect(10, 10, 20, 20)) = cv::Scalar(255);
    const struct {
        VTPoint_<int> from, to, completedStart;
        int firstLength;
    } cases[] = {
        {{15, 20}, {35, 20}, {10, 20}, 20},  // rightwards
        {{25, 20}, {2, 20}, {29, 20}, 20},   // leftwards
        {{20, 15}, {20, 35}, {20, 10}, 20},  // downwards
        {{20, 25}, {20, 2}, {20, 29}, 20},   // upwards
        {{15, 15}, {35, 35}, {10, 10}, 20},  // slanted
    };
    for (const auto& c : cases) {
        auto params = Probe::ParameterObject(&img, c.from, c.to);
        params.completeFirstSegment = true;
        const Probe line(params, 0);
        ASSERT_FALSE(line.GetSegmentInfoVector().empty());
        EXPECT_EQ(line.startPoint, c.completedStart) << c.from.x << "," << c.from.y;
        EXPECT_EQ(line.GetSegmentInfoVector()[0].startPixel, c.completedStart);
        EXPECT_EQ(line.GetSegmentInfoVector()[0].length, c.firstLength) << c.from.x << "," << c.from.y;
        // The walked pixels lead the samples in line order, as if the line
        // had been laid from the completed start.
        std::vector<VTPoint_<int>> whole;
        VT_LineSegmentEnhanced(c.completedStart, c.to).Pixelate(whole, VPM_SAMPLED_LINE, 1, -1);
        EXPECT_EQ(line.GetSamplePixelsOnProbeLine(), whole) << c.from.x << "," << c.from.y;
    }
}

TEST(ProbeLine, ExtensionRefreshesTheSortedCopyAndRatio)
{
    VTMatrix img = RowImage({{255, 4}, {0, 4}, {255, 4}, {0, 20}, {255, 30}});
    auto params = Probe::ParameterObject(&img, VTPoint_<int>(0, 1), VTPoint_<int>(9, 1));
    Probe line(params, 0);
    EXPECT_EQ(Lengths(line), (std::vector<int>{4, 4, 2}));
    EXPECT_EQ(line.GetSortedSegmentInfoVector().front().length, 4);
    const float before = line.CalcWhitePixelRatio();
    EXPECT_FLOAT_EQ(before, 0.6f);

    // The open run is probed again; one more closed run then ends the extension.
    line.ExtendProbeLine(1);
    EXPECT_EQ(Lengths(line), (std::vector<int>{4, 4, 4, 20}));
    EXPECT_EQ(line.endPoint.x, 31);
    EXPECT_EQ(line.GetSortedSegmentInfoVector().size(), 4u);
    EXPECT_EQ(line.GetSortedSegmentInfoVector().front().length, 20);
    EXPECT_FLOAT_EQ(line.CalcWhitePixelRatio(), 8.0f / 32.0f);
}

// Every probing mode extends a row over clean stripes alike, and each run
// it adds starts and ends on the line's own samples.
TEST(ProbeLine, ExtendedRunsLieOnTheLinesSamples)
{
    VTMatrix img = RowImage({{255, 3}, {0, 5}, {255, 2}, {0, 7}, {255, 4}, {0, 3}, {255, 9}}, 5);
    for (int mode : {0, 2, 3}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        auto params = Probe::ParameterObject(&img, VTPoint_<int>(0, 2), VTPoint_<int>(9, 2));
        params.probeMode = mode;
        Probe line(params, 0);
        line.ExtendProbeLine(2);
        EXPECT_EQ(Lengths(line), (std::vector<int>{3, 5, 2, 7, 4})) << "two runs past the open one";
        std::vector<VTPoint_<int>> row;
        VT_LineSegmentEnhanced(line.startPoint, line.endPoint).Pixelate(row, VPM_SAMPLED_LINE, 1, -1);
        const std::vector<VTPoint_<int>>& samples = line.GetSamplePixelsOnProbeLine();
        EXPECT_EQ(samples, row);
        for (const auto& run : line.GetSegmentInfoVector()) {
            const int first = run.startPosition - line.GetFirstPixelOffset();
            const int last = run.endPosition - line.GetFirstPixelOffset();
            ASSERT_GE(first, 0);
            ASSERT_LT(last, static_cast<int>(samples.size()));
            EXPECT_EQ(run.startPixel, samples[static_cast<size_t>(first)]) << run.index;
            EXPECT_EQ(run.endPixel, samples[static_cast<size_t>(last)]) << run.index;
        }
    }
}

TEST(ProbeLine, RelaidLineMatchesAFreshOne)
{
    // The first line leaves runs, noise, a sorted copy, a ratio and an
    // extension behind; every later lay must read as a new line would.
    VTMatrix noisy(3, 30, CV_8UC1, 255, true);
    noisy.GetMat().at<uint8_t>(1, 5) = 0;
    for (int x = 12; x < 20; ++x)
        noisy.GetMat().at<uint8_t>(1, x) = 0;
    VTMatrix img = RowImage({{0, 3}, {255, 4}, {0, 2}, {255, 2}, {0, 5}}, 5);
    VTMatrix canvas(40, 40, CV_8UC1, 0, true);
    canvas.GetMat().colRange(10, 25) = cv::Scalar(255);

    auto logged = Row(noisy, 1);
    logged.probeMode = 2;
    auto white = Row(img, 2);
    white.firstSegmentColor = VBC_WHITE;
    white.maxRuns = 3;
    auto multi = Row(img, 2);
    multi.probeMode = 3;
    auto sloped = Probe::ParameterObject(&canvas, VTPoint_<int>(0, 0), VTPoint_<int>(39, 13));
    sloped.step = 3;
    auto partial = Row(img, 1);
    partial.relativeStart = 2000;
    auto unprobed = Row(noisy, 0);
    unprobed.probeNow = false;
    // Rows longer than the line before grow the kept samples; a completed
    // slanted line turns its walked pixels to the front of them.
    auto shortRow = Probe::ParameterObject(&canvas, VTPoint_<int>(12, 5), VTPoint_<int>(20, 5));
    auto longColumn = Probe::ParameterObject(&canvas, VTPoint_<int>(30, 39), VTPoint_<int>(30, 0));
    auto completed = Probe::ParameterObject(&canvas, VTPoint_<int>(14, 3), VTPoint_<int>(39, 20));
    completed.completeFirstSegment = true;
    // Slanted lines written over the samples of longer and shorter ones.
    auto steep = Probe::ParameterObject(&canvas, VTPoint_<int>(11, 2), VTPoint_<int>(24, 37));
    auto shallow = Probe::ParameterObject(&canvas, VTPoint_<int>(2, 30), VTPoint_<int>(36, 21));

    Probe reused(logged, 0);
    reused.GetSortedSegmentInfoVector();
    reused.CalcWhitePixelRatio();
    reused.ExtendProbeLine(2);
    for (const auto& params :
         {white, multi, sloped, logged, partial, unprobed, Row(img, 4), shortRow, longColumn, completed, shortRow, steep,
          shallow, steep, completed, shallow}) {
        reused.Relay(params);
        const Probe fresh(params, 0);
        SCOPED_TRACE(testing::Message() << "from (" << params.start.x << "," << params.start.y << ") mode "
                                        << params.probeMode);
        EXPECT_EQ(reused.startPoint, fresh.startPoint);
        EXPECT_EQ(reused.endPoint, fresh.endPoint);
        EXPECT_EQ(reused.GetSamplePixelsOnProbeLine(), fresh.GetSamplePixelsOnProbeLine());
        EXPECT_EQ(reused.GetFirstPixelOffset(), fresh.GetFirstPixelOffset());
        EXPECT_EQ(reused.GetFirstSegmentColor(), fresh.GetFirstSegmentColor());
        EXPECT_EQ(Lengths(reused), Lengths(fresh));
        ASSERT_EQ(reused.GetSegmentInfoVector().size(), fresh.GetSegmentInfoVector().size());
        for (size_t i = 0; i < fresh.GetSegmentInfoVector().size(); ++i) {
            EXPECT_EQ(reused.GetSegmentInfoVector()[i].startPixel, fresh.GetSegmentInfoVector()[i].startPixel);
            EXPECT_EQ(reused.GetSegmentInfoVector()[i].endPosition, fresh.GetSegmentInfoVector()[i].endPosition);
        }
        EXPECT_EQ(reused.GetNoisePixelInfoVector().size(), fresh.GetNoisePixelInfoVector().size());
        EXPECT_EQ(reused.GetSortedSegmentInfoVector().size(), fresh.GetSortedSegmentInfoVector().size());
        EXPECT_FLOAT_EQ(reused.CalcWhitePixelRatio(), fresh.CalcWhitePixelRatio());
        EXPECT_EQ(reused.GetRealLength(), fresh.GetRealLength());
    }
}

TEST(ProbeLine, UnprobedLastRunEndIsWhereTheProbedRunsEnd)
{
    // Random runs of one to three pixels with noise, on lines inside,
    // across the border and outside, each limit below and above the runs.
    cv::Mat m(60, 90, CV_8UC1);
    cv::RNG rng(11);
    for (int y = 0; y < m.rows; ++y) {
        int colour = rng.uniform(0, 2) * 255;
        for (int x = 0; x < m.cols;) {
            for (int k = rng.uniform(1, 4); k > 0 && x < m.cols; --k, ++x)
                m.at<uint8_t>(y, x) = static_cast<uint8_t>(rng.uniform(0, 12) == 0 ? 255 - colour : colour);
            colour = 255 - colour;
        }
    }
    const VTMatrix img(m);
    const int w = img.cols(), h = img.rows();
    const struct {
        VTPoint_<int> from, to;
    } lines[] = {
        {{2, 30}, {w - 3, 30}},
        {{w - 3, 20}, {2, 20}},
        {{5, 10}, {w - 6, 50}},
        {{40, 1}, {40, h - 2}},
        {{w - 10, h - 2}, {w - 30, 1}},
        {{0, 0}, {w - 1, 0}},
        {{-20, 25}, {w - 3, 35}},
        {{3, 40}, {w + 30, 40}},
        {{-15, -5}, {w + 15, h + 5}},
        {{-30, 5}, {-2, 40}},
        {{7, 7}, {7, 7}},
        {{w - 4, 3}, {w + 40, 3}},
    };
    int answered = 0, left = 0;
    for (const auto& l : lines) {
        for (unsigned mode : {0u, 1u}) {
            for (int maxRuns : {1, 3, 20, 60, 200}) {
                SCOPED_TRACE(testing::Message() << "from (" << l.from.x << "," << l.from.y << ") to (" << l.to.x
                                                << "," << l.to.y << ") mode " << mode << " limit " << maxRuns);
                Probe::ParameterObject params(&img, l.from, l.to);
                params.probeMode = mode;
                params.maxRuns = maxRuns;
                const Probe probed(params, 0);
                params.probeNow = false;
                const Probe unprobed(params, 0);
                const auto end = unprobed.UnprobedLastRunEnd(maxRuns);
                if (!end) {
                    ++left;
                    continue;
                }
                ++answered;
                const auto& runs = probed.GetSegmentInfoVector();
                EXPECT_EQ(*end, runs.empty() ? -1 : runs.back().endPosition);
            }
        }
    }
    EXPECT_GT(answered, 0);
    EXPECT_GT(left, 0);
}

TEST(ProbeLine, UnprobedLastRunEndLeavesOtherProbesToProbing)
{
    const VTMatrix img = RowImage({{0, 3}, {255, 4}, {0, 2}, {255, 2}, {0, 5}});
    auto plain = Row(img);
    plain.probeNow = false;
    ASSERT_EQ(Probe(plain, 0).UnprobedLastRunEnd(16), std::optional<int>(15));
    EXPECT_FALSE(Probe(plain, 0).UnprobedLastRunEnd(15).has_value()) << "sixteen samples may hold more runs";
    auto noise = plain;
    noise.probeMode = 2;
    auto white = plain;
    white.firstSegmentColor = VBC_WHITE;
    auto skip = plain;
    skip.skipLastRun = true;
    auto completed = plain;
    completed.completeFirstSegment = true;
    auto probed = plain;
    probed.probeNow = true;
    for (const auto& params : {noise, white, skip, completed, probed})
        EXPECT_FALSE(Probe(params, 0).UnprobedLastRunEnd(16).has_value());
}

TEST(ProbeLine, BorderCrossingsAndGrayAverages)
{
    VTMatrix square(50, 50, CV_8UC1, 0, true);
    // out[0] lies on the start's side; a line through two corners meets all
    // four borders and keeps one crossing per corner.
    const struct {
        VTPoint_<int> from, to, startSide, endSide;
    } crossings[] = {
        {{40, 40}, {10, 10}, {49, 49}, {0, 0}},
        {{10, 20}, {30, 20}, {0, 20}, {49, 20}},
        {{20, 30}, {20, 5}, {20, 49}, {20, 0}},
        {{5, 44}, {44, 5}, {0, 49}, {49, 0}},
    };
    for (const auto& c : crossings) {
        VTPoint_<int> out[2];
        VT_LineSegmentEnhanced line(c.from, c.to);
        CalcIntersectionWithImg(line, &square, out);
        EXPECT_EQ(out[0], c.startSide) << c.from.x << "," << c.from.y;
        EXPECT_EQ(out[1], c.endSide) << c.from.x << "," << c.from.y;
    }

    VTMatrix gray(3, 10, CV_8UC1, 0, true);
    gray.GetMat().row(0) = cv::Scalar(30);
    gray.GetMat().row(1) = cv::Scalar(60);
    gray.GetMat().row(2) = cv::Scalar(90);
    VT_ScaleImageProbeLine band(&gray, VTPoint_<int>(0, 1), VTPoint_<int>(9, 1), 1);
    ASSERT_EQ(band.GetAverageGreyScaleArrayRef().size(), 10);
    EXPECT_EQ(band.GetAverageGreyScaleArrayRef()[4], 60);
    VT_ScaleImageProbeLine edge(&gray, VTPoint_<int>(0, 0), VTPoint_<int>(9, 0), 1);
    EXPECT_EQ(edge.GetAverageGreyScaleArrayRef()[4], 45);  // the row above is outside
}

// A new line takes the point list of a line gone before it on the thread,
// points and all: longer, shorter or slanted other ways, they must give way
// to the line's own samples.
TEST(ProbeLine, NewLinesAfterOthersSampleTheirOwnPixels)
{
    VTMatrix canvas(60, 60, CV_8UC1, 0, true);
    canvas.GetMat().colRange(20, 35) = cv::Scalar(255);
    const struct {
        VTPoint_<int> from;
        VTPoint_<int> to;
        int step;  // rows and columns are sampled at every pixel
    } lines[] = {
        {{0, 10}, {59, 10}, 1},  {{30, 4}, {22, 4}, 1},   {{5, 59}, {5, 0}, 1},   {{3, 2}, {57, 41}, 1},
        {{50, 3}, {44, 58}, 3},  {{21, 30}, {29, 33}, 1}, {{0, 0}, {59, 59}, 2},  {{40, 7}, {40, 9}, 1},
        {{58, 20}, {1, 52}, 1},  {{12, 12}, {12, 12}, 1}, {{0, 45}, {59, 45}, 1}, {{9, 50}, {18, 1}, 4},
    };
    for (const auto& l : lines) {
        SCOPED_TRACE(testing::Message() << "(" << l.from.x << "," << l.from.y << ") to (" << l.to.x << ","
                                        << l.to.y << ") step " << l.step);
        for (unsigned mode : {0u, 2u, 3u}) {
            auto params = Probe::ParameterObject(&canvas, l.from, l.to);
            params.step = l.step;
            params.probeMode = mode;
            const Probe line(params, 0);
            std::vector<VTPoint_<int>> expected;
            VT_LineSegmentEnhanced(l.from, l.to).Pixelate(expected, VPM_SAMPLED_LINE, l.step, -1);
            EXPECT_EQ(line.GetSamplePixelsOnProbeLine(), expected) << "mode " << mode;
        }
    }
}

// Lines kept in a growing vector are moved, not copied: each keeps its runs,
// its pixels and its place.
TEST(ProbeLine, LinesInAGrowingVectorKeepTheirRuns)
{
    const VTMatrix img = RowImage({{0, 3}, {255, 5}, {0, 2}, {255, 7}, {0, 4}}, 9);
    std::vector<Probe> lines;
    std::vector<std::vector<int>> lengths;
    std::vector<size_t> pixels;
    for (int y = 0; y < 9; ++y) {
        const int x0 = y % 3;
        lines.emplace_back(Probe::ParameterObject(&img, VTPoint_<int>(x0, y), VTPoint_<int>(img.cols() - 1, y)), 0);
        lengths.push_back(Lengths(lines.back()));
        pixels.push_back(lines.back().GetSamplePixelsOnProbeLine().size());
    }
    for (size_t k = 0; k < lines.size(); ++k) {
        EXPECT_EQ(Lengths(lines[k]), lengths[k]) << k;
        EXPECT_EQ(lines[k].GetSamplePixelsOnProbeLine().size(), pixels[k]) << k;
        EXPECT_EQ(lines[k].startPoint.x, static_cast<int>(k % 3)) << k;
        EXPECT_EQ(lines[k].GetImage(), &img) << k;
    }
    EXPECT_EQ(lengths[1], (std::vector<int>{2, 5, 2, 7, 4}));
}

/*
 * Helpers of the zone locator base class are checked one by one on inputs small enough to work out
 * by hand. Builders at the top make rectangular zones, bar blocks, colour runs and distance
 * records, and the tests pass them straight to the helpers. Where an object is needed it is built
 * on a null contour image, so whatever a helper works on has to come in through its arguments.
 */
#include <gtest/gtest.h>

#include <vector>

#include <opencv2/imgproc.hpp>

#include "localization/KJQBarcodeZoneLocatorBase.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

using Runs = std::vector<VT_BinaryImageProbeLine::SegmentInfo>;

// Corners run clockwise from the top left, so the area is simply w times h.
VTRef<KJQ_CodeArea> Box(int x, int y, int w, int h)
{
    VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(1000, 1000);
    const VTPoint_<int> v[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    zone->SetVertices(v);
    return zone;
}

// Side k runs from vertex k to the next one, round to vertex 0. With longSides13 set, sides 1 and
// 3 are the long ones, otherwise 0 and 2. The flag has to agree with the corners given, as nothing
// here derives it.
CodeConnBlock Bar(VTPoint_<int> c0, VTPoint_<int> c1, VTPoint_<int> c2, VTPoint_<int> c3, bool longSides13)
{
    CodeConnBlock block;
    block.vertices[0] = c0;
    block.vertices[1] = c1;
    block.vertices[2] = c2;
    block.vertices[3] = c3;
    block.longSides13 = longSides13;
    return block;
}

// Lays the runs end to end from position 0, with inclusive ends: lengths 4 and 3 give 0..3 and
// 4..6. Colour 255 is white and 0 is black.
Runs MakeRuns(const std::vector<std::pair<int, int>>& lengthAndColour)
{
    Runs runs;
    int position = 0;
    for (const auto& [length, colour] : lengthAndColour) {
        VT_BinaryImageProbeLine::SegmentInfo run;
        run.index = static_cast<int>(runs.size());
        run.length = length;
        run.startPosition = position;
        run.color = colour;
        position += length;
        run.endPosition = position - 1;
        runs.push_back(run);
    }
    return runs;
}

// Ids equal indexes, so a target id in the cluster test can be read as a position. A large gap at
// record i ends a run there, and the expected clusters include that record.
std::vector<IdAndDistanceAndDirection> Records(const std::vector<float>& gaps)
{
    std::vector<IdAndDistanceAndDirection> records;
    for (std::size_t i = 0; i < gaps.size(); ++i)
        records.push_back({static_cast<int>(i), gaps[i], true, false, -1.0f});
    return records;
}

TEST(ZoneLocatorBase, SortSuspectedAreaPutsTheLargestFirstAndKeepsTiesInOrder)
{
    std::vector<VTRef<KJQ_CodeArea>> none;
    KJQBarcodeZoneLocatorBase::SortSuspectedArea(none);
    EXPECT_TRUE(none.empty());

    // Areas 100, 300 and 200, so the expected order is b, c, a.
    VTRef<KJQ_CodeArea> a = Box(0, 0, 10, 10);
    VTRef<KJQ_CodeArea> b = Box(0, 0, 30, 10);
    VTRef<KJQ_CodeArea> c = Box(0, 0, 20, 10);
    std::vector<VTRef<KJQ_CodeArea>> one{a};
    KJQBarcodeZoneLocatorBase::SortSuspectedArea(one);
    EXPECT_EQ(one[0].get(), a.get());

    std::vector<VTRef<KJQ_CodeArea>> zones{a, b, c};
    KJQBarcodeZoneLocatorBase::SortSuspectedArea(zones);
    EXPECT_EQ(zones[0].get(), b.get());
    EXPECT_EQ(zones[1].get(), c.get());
    EXPECT_EQ(zones[2].get(), a.get());

    // Same area as c but another place; c comes first in the list and has to stay ahead of it.
    VTRef<KJQ_CodeArea> twin = Box(50, 50, 20, 10);
    std::vector<VTRef<KJQ_CodeArea>> ties{c, a, twin};
    KJQBarcodeZoneLocatorBase::SortSuspectedArea(ties);
    EXPECT_EQ(ties[0].get(), c.get());
    EXPECT_EQ(ties[1].get(), twin.get());
}

TEST(ZoneLocatorBase, BoundaryLineIsTheEndSideOrTheFarLongSideOfABar)
{
    // A vertical bar from x 10 to 14, y 0 to 40; long sides c1-c2 and c3-c0.
    CodeConnBlock bar = Bar({10, 0}, {14, 0}, {14, 40}, {10, 40}, true);
    VT_LineSegmentEnhanced line;

    // A side number in extraInfo settles the choice at once: side 3 runs from vertex 3 to vertex
    // 0, and the point is not needed.
    bar.extraInfo = 3;
    KJQBarcodeZoneLocatorBase::GetBoundaryLineByConnBlock(bar, line, {0, 0});
    EXPECT_EQ(line.startPoint, bar.vertices[3]);
    EXPECT_EQ(line.endPoint, bar.vertices[0]);

    // With -1 no side is marked and the reference point decides. It lies to the right, so the
    // outer bar gives its left side at x 10, and the hole further down gives the right side at x
    // 14.
    bar.extraInfo = -1;
    const VTPoint_<int> rightOfBar(100, 20);
    KJQBarcodeZoneLocatorBase::GetBoundaryLineByConnBlock(bar, line, rightOfBar);
    EXPECT_EQ(line.startPoint, bar.vertices[0]) << "outer bar: the side away from the point";
    EXPECT_EQ(line.endPoint, bar.vertices[3]);

    bar.outerBoundary = false;
    KJQBarcodeZoneLocatorBase::GetBoundaryLineByConnBlock(bar, line, rightOfBar);
    EXPECT_EQ(line.startPoint, bar.vertices[1]) << "hole: the side near the point";
    EXPECT_EQ(line.endPoint, bar.vertices[2]);

    // Long sides c0-c1 and c3-c2; ties give B for outer and A for holes.
    CodeConnBlock flat = Bar({0, 10}, {40, 10}, {40, 14}, {0, 14}, false);
    // The point at y 12 is 2 px from both long sides, at y 10 and y 14, so only the tie rule is at
    // work.
    KJQBarcodeZoneLocatorBase::GetBoundaryLineByConnBlock(flat, line, {20, 12});
    EXPECT_EQ(line.startPoint, flat.vertices[3]);
    EXPECT_EQ(line.endPoint, flat.vertices[2]);
    flat.outerBoundary = false;
    KJQBarcodeZoneLocatorBase::GetBoundaryLineByConnBlock(flat, line, {20, 12});
    EXPECT_EQ(line.startPoint, flat.vertices[0]);
    EXPECT_EQ(line.endPoint, flat.vertices[1]);
}

TEST(ZoneLocatorBase, InsideFourPointsCountsCornersAndSides)
{
    // A skewed convex quadrilateral, so comparing with an upright box would not give these
    // answers. Side 0 climbs from y 10 to 14 over 40 px and passes exactly through (30, 12); (30,
    // 9) is just outside it.
    const VTPoint_<int> quad[4] = {{10, 10}, {50, 14}, {46, 60}, {8, 52}};
    for (const VTPoint_<int>& corner : quad)
        EXPECT_TRUE(KJQBarcodeZoneLocatorBase::IsInsideFourPoints(corner, quad));
    EXPECT_TRUE(KJQBarcodeZoneLocatorBase::IsInsideFourPoints({30, 12}, quad)) << "on side 0";
    EXPECT_TRUE(KJQBarcodeZoneLocatorBase::IsInsideFourPoints({9, 31}, quad)) << "on side 3";
    EXPECT_TRUE(KJQBarcodeZoneLocatorBase::IsInsideFourPoints({30, 30}, quad));
    EXPECT_FALSE(KJQBarcodeZoneLocatorBase::IsInsideFourPoints({30, 9}, quad));
    EXPECT_FALSE(KJQBarcodeZoneLocatorBase::IsInsideFourPoints({60, 30}, quad));
    EXPECT_FALSE(KJQBarcodeZoneLocatorBase::IsInsideFourPoints({5, 30}, quad));
    // The cross product of the first two points about the third: 6 - 4 = 2.
    EXPECT_FLOAT_EQ(KJQBarcodeZoneLocatorBase::Multiply({3, 4}, {1, 2}, {0, 0}), 3.0f * 2 - 1.0f * 4);
}

TEST(ZoneLocatorBase, LineWhiteRatioChecksBoundsAndTrimsTheEnds)
{
    KJQBarcodeZoneLocatorBase base(nullptr);
    // 20 rows by 40 columns, so x 39 is the last valid column and a line ending at x 40 leaves the
    // image.
    VTMatrix image(20, 40, CV_8UC1, 0, true);
    cv::Mat& mat = image.GetMat();
    // Starts at a value no check expects, to show that the refused line resets it to 0.
    float ratio = 0.5f;

    VT_LineSegmentEnhanced outside({0, 5}, {40, 5});
    EXPECT_EQ(base.LineWRatio(&image, outside, ratio, 0), -1);
    EXPECT_EQ(ratio, 0.0f);

    // Row 5: pixels 0..4 white, then 5..38 black, pixel 39 white.
    mat(cv::Rect(0, 5, 5, 1)).setTo(255);
    mat.at<unsigned char>(5, 39) = 255;
    VT_LineSegmentEnhanced row({0, 5}, {39, 5});
    // The last argument works as two bits: 1 trims white at the start and 2 drops a single white
    // pixel at the end. The result is the index of the first pixel counted.
    EXPECT_EQ(base.LineWRatio(&image, row, ratio, 0), 0);
    EXPECT_FLOAT_EQ(ratio, 6.0f / 40);
    EXPECT_EQ(base.LineWRatio(&image, row, ratio, 1), 5) << "leading white skipped";
    // Only the pixel at 39 is left, but the divisor is still the full 40 pixels of the line.
    EXPECT_FLOAT_EQ(ratio, 1.0f / 40);
    EXPECT_EQ(base.LineWRatio(&image, row, ratio, 3), 5) << "and the lone last white pixel";
    EXPECT_FLOAT_EQ(ratio, 0.0f);
    EXPECT_EQ(base.LineWRatio(&image, row, ratio, 2), 0);
    EXPECT_FLOAT_EQ(ratio, 5.0f / 40);

    // Two white pixels at the end: the end rule keeps the last one.
    mat.at<unsigned char>(5, 38) = 255;
    base.LineWRatio(&image, row, ratio, 2);
    EXPECT_FLOAT_EQ(ratio, 7.0f / 40);
}

TEST(ZoneLocatorBase, SegmentSimilarityJudgesBothColours)
{
    int whites = 0;
    int blacks = 0;
    float whiteMean = 0.0f;
    float blackMean = 0.0f;
    // Begins at -1 so that a score of 0 is known to have been written.
    float score = -1.0f;

    // Two white runs are too few to judge: the call fails with score 0 and leaves the totals 3 + 5
    // = 8 and 4 + 4 + 4 = 12 undivided.
    const Runs twoWhite = MakeRuns({{4, 0}, {3, 255}, {4, 0}, {5, 255}, {4, 0}});
    EXPECT_FALSE(KJQBarcodeZoneLocatorBase::ClacSegmentSimilarityWithBothColor(twoWhite, whites, blacks, whiteMean,
                                                                               blackMean, false, &score, 0));
    EXPECT_EQ(whites, 2);
    EXPECT_EQ(blacks, 3);
    EXPECT_FLOAT_EQ(whiteMean, 8.0f) << "sums, not means";
    EXPECT_FLOAT_EQ(blackMean, 12.0f);
    EXPECT_EQ(score, 0.0f);

    // Three white and four black runs, all of length 4, are enough: the totals are divided and
    // equal runs give the full score.
    const Runs even = MakeRuns({{4, 0}, {4, 255}, {4, 0}, {4, 255}, {4, 0}, {4, 255}, {4, 0}});
    EXPECT_TRUE(KJQBarcodeZoneLocatorBase::ClacSegmentSimilarityWithBothColor(even, whites, blacks, whiteMean,
                                                                              blackMean, false, &score, 0));
    EXPECT_FLOAT_EQ(whiteMean, 4.0f);
    EXPECT_FLOAT_EQ(score, 1.0f);

    // Ragged black runs fail unless only the white ones are judged.
    const Runs raggedBlack = MakeRuns({{1, 0}, {4, 255}, {9, 0}, {4, 255}, {2, 0}, {4, 255}, {8, 0}});
    EXPECT_FALSE(KJQBarcodeZoneLocatorBase::ClacSegmentSimilarityWithBothColor(raggedBlack, whites, blacks,
                                                                               whiteMean, blackMean, false, &score, 0));
    EXPECT_TRUE(KJQBarcodeZoneLocatorBase::ClacSegmentSimilarityWithBothColor(raggedBlack, whites, blacks, whiteMean,
                                                                              blackMean, false, &score, 2));
    EXPECT_FLOAT_EQ(score, 1.0f);

    // Forced with white runs only: no black run to compare with.
    const Runs whiteOnly = MakeRuns({{4, 255}});
    EXPECT_FALSE(KJQBarcodeZoneLocatorBase::ClacSegmentSimilarityWithBothColor(whiteOnly, whites, blacks, whiteMean,
                                                                               blackMean, true, &score, 0));
}

TEST(ZoneLocatorBase, Pdf417CharacterCountsTellPdf417FromMicroPdf417)
{
    KJQBarcodeZoneLocatorBase base(nullptr);
    // Blocks 18 px deep from the start line and 22 px deep from the stop line.
    CodeConnBlock startBlock = Bar({0, 0}, {18, 0}, {18, 50}, {0, 50}, true);
    CodeConnBlock stopBlock = Bar({100, 0}, {122, 0}, {122, 50}, {100, 50}, true);
    VT_LineSegmentEnhanced startLine({0, 0}, {0, 50});
    VT_LineSegmentEnhanced stopLine({100, 0}, {100, 50});
    struct Case {
        // PDF417 start and stop counts, then the same pair for MicroPDF417.
        int counts[4];
        int flags;
        int pdfScore;
        int microScore;
        bool start;
        bool stop;
        // Both widths stay at -1 when neither pattern is accepted.
        float minWidth;
        float maxWidth;
    } const cases[] = {
        {{3, 4, 2, 2}, LBF_MICRO_PDF417, 0, 100, true, true, 2.0f, 2.0f},
        {{4, 5, 0, 0}, LBF_PDF417, 100, 0, true, true, 22.0f / 18, 18.0f / 14},
        {{2, 2, 1, 1}, LBF_PDF417 | LBF_MICRO_PDF417, 0, 65, false, false, -1.0f, -1.0f},
        {{5, 5, 0, 0}, LBF_PDF417, 90, 0, true, true, 22.0f / 18, 18.0f / 14},
        {{6, 1, 0, 0}, LBF_PDF417, 70, 0, true, false, 18.0f / 14, 18.0f / 14},
        {{3, 6, 0, 0}, LBF_PDF417, 70, 0, false, true, 22.0f / 18, 22.0f / 18},
        {{3, 2, 3, 2}, LBF_MICRO_PDF417, 0, 80, true, false, 2.0f, 2.0f},
    };
    for (const Case& c : cases) {
        // A new zone for each row, because flags, scores and widths are written into it.
        VTRef<KJQ_CodeArea> zone = Box(0, 0, 100, 50);
        base.StatisticPdf417StartEndCharacters(zone, c.counts[0], c.counts[1], c.counts[2], c.counts[3], &startBlock,
                                               &stopBlock, &startLine, &stopLine);
        const std::string name = testing::PrintToString(std::vector<int>(c.counts, c.counts + 4));
        EXPECT_EQ(zone->formatContainer.locatedType, c.flags) << name;
        EXPECT_EQ(zone->formatContainer.GetFormatScore(LBF_PDF417), c.pdfScore) << name;
        EXPECT_EQ(zone->formatContainer.GetFormatScore(LBF_MICRO_PDF417), c.microScore) << name;
        EXPECT_EQ(zone->pdf417Info.hasStartPattern, c.start) << name;
        EXPECT_EQ(zone->pdf417Info.hasStopPattern, c.stop) << name;
        EXPECT_FLOAT_EQ(zone->pdf417Info.minCodewordWidth, c.minWidth) << name;
        EXPECT_FLOAT_EQ(zone->pdf417Info.maxCodewordWidth, c.maxWidth) << name;
    }

    // Without the block of the measured side the estimates stay.
    VTRef<KJQ_CodeArea> zone = Box(0, 0, 100, 50);
    // The count of 5 is enough to accept the stop pattern; only the width needs the missing block.
    base.StatisticPdf417StartEndCharacters(zone, 4, 5, 0, 0, &startBlock, nullptr, &startLine, &stopLine);
    EXPECT_TRUE(zone->pdf417Info.hasStopPattern);
    EXPECT_FLOAT_EQ(zone->pdf417Info.minCodewordWidth, -1.0f);
}

TEST(ZoneLocatorBase, DenseClustersFollowTheBreaks)
{
    KJQBarcodeZoneLocatorBase base(nullptr);
    // Filled with junk beforehand, so the size checks also prove that the helper clears old
    // clusters.
    std::vector<std::pair<int, int>> clusters{{7, 7}, {8, 8}};
    // Two to the power 31, far above any real gap, marks the end of the list.
    const float big = 2147483648.0f;

    // One break at the end: the run holding the target is cluster 0.
    std::vector<IdAndDistanceAndDirection> oneBreak = Records({3, 3, 3, 3, big});
    // The result is the index of the cluster that holds the target id, or -1 if none does.
    // Clusters are inclusive index pairs, so 0..4 takes in the closing break.
    EXPECT_EQ(base.FilterDenseLinearClusters(oneBreak, clusters, 2, 10.0f), 0);
    ASSERT_EQ(clusters.size(), 1u);
    EXPECT_EQ(clusters[0], std::make_pair(0, 4));

    // No break at all: one cluster of everything.
    std::vector<IdAndDistanceAndDirection> noBreak = Records({3, 3, 3});
    EXPECT_EQ(base.FilterDenseLinearClusters(noBreak, clusters, 1, 10.0f), 0);
    ASSERT_EQ(clusters.size(), 1u);
    EXPECT_EQ(clusters[0], std::make_pair(0, 2));
    EXPECT_EQ(base.FilterDenseLinearClusters(noBreak, clusters, 9, 10.0f), -1) << "no such id";

    // Runs of 2, 7 and 7 records; breaks at 2 (far), 10 (near) and 18 (far).
    // The longest run (3..9) joins its near neighbour to the right; the
    // run before the far break on the left is too short to stand alone.
    std::vector<float> gaps(19, 1.0f);
    gaps[2] = 50.0f;
    gaps[10] = 15.0f;
    gaps[18] = big;
    std::vector<IdAndDistanceAndDirection> records = Records(gaps);
    // With a base distance of 10, the gap of 15 is near enough to bridge and 50 is not. Records
    // 3..10 and 11..18 therefore merge, and id 12 falls into the merged cluster.
    EXPECT_EQ(base.FilterDenseLinearClusters(records, clusters, 12, 10.0f), 0);
    ASSERT_EQ(clusters.size(), 1u);
    EXPECT_EQ(clusters[0], std::make_pair(3, 18));
    // Id 1 exists, but its run 0..2 was dropped, so the answer is the same as for an unknown id.
    EXPECT_EQ(base.FilterDenseLinearClusters(records, clusters, 1, 10.0f), -1) << "short run: no cluster";

    // A far break splits two long runs: the second becomes a side cluster.
    gaps.assign(20, 1.0f);
    gaps[9] = 50.0f;
    gaps[11] = 50.0f;
    gaps[19] = big;
    // Runs: 0..8 (9) | 10 (1) | 12..18 (7) then the last break.
    records = Records(gaps);
    // The longest run is listed first, as 0..9. Records 10 and 11 lie between two far breaks and
    // join no cluster, while 12..19 is long enough to become the second one, where id 15 is found.
    EXPECT_EQ(base.FilterDenseLinearClusters(records, clusters, 15, 10.0f), 1);
    ASSERT_EQ(clusters.size(), 2u);
    EXPECT_EQ(clusters[0], std::make_pair(0, 9));
    EXPECT_EQ(clusters[1], std::make_pair(12, 19));

    // Three runs of 6 left of the main run: the middle two join over a near
    // break into one side cluster, the first stands alone.
    gaps.assign(41, 1.0f);
    gaps[6] = 50.0f;
    gaps[13] = 15.0f;
    gaps[20] = 50.0f;
    gaps[40] = big;
    records = Records(gaps);
    // The main run 21..40 comes first and the side clusters follow outwards from it: 7..20, joined
    // over the gap of 15, and then 0..6. Id 3 is in the last, hence 2.
    EXPECT_EQ(base.FilterDenseLinearClusters(records, clusters, 3, 10.0f), 2);
    ASSERT_EQ(clusters.size(), 3u);
    EXPECT_EQ(clusters[0], std::make_pair(21, 40));
    EXPECT_EQ(clusters[1], std::make_pair(7, 20));
    EXPECT_EQ(clusters[2], std::make_pair(0, 6));
}

TEST(ZoneLocatorBase, CentreLineRunsBetweenBordersOrSimilarBars)
{
    KJQBarcodeZoneLocatorBase base(nullptr);
    std::vector<CodeConnBlock> blocks;
    for (int i = 0; i < 6; ++i) {
        // Bars 4 px wide at x 10, 20 and so on up to 60, all 40 px high.
        const int x = 10 + 10 * i;
        blocks.push_back(Bar({x, 0}, {x + 4, 0}, {x + 4, 40}, {x, 40}, true));
        blocks.back().length = 40;
    }
    std::vector<IdAndDistanceAndDirection> records = Records({10, 10, 10, 10, 10, 10});
    const VTPoint_<int> reference(40, 20);
    VT_LineSegmentEnhanced centre;

    // Borders within 10 % of each other: the line joins their middles.
    const VT_LineSegmentEnhanced left({0, 0}, {0, 40});
    // The borders are 40 and 42 px long, a difference of 5 %, so their middles (0, 20) and (100,
    // 21) are joined and the bars play no part.
    const VT_LineSegmentEnhanced right({100, 0}, {100, 42});
    base.GenarateOneDOrPdf417CodeCenterLine(centre, left, right, records, 0, 5, nullptr, false, &reference, &blocks);
    EXPECT_EQ(centre.startPoint, VTPoint_<int>(0, 20));
    EXPECT_EQ(centre.endPoint, VTPoint_<int>(100, 21));

    // A long border: the bars of the median length give the line, between
    // the boundary sides of the first and the last of them.
    const VT_LineSegmentEnhanced longRight({100, -30}, {100, 70});
    base.GenarateOneDOrPdf417CodeCenterLine(centre, left, longRight, records, 0, 5, nullptr, false, &reference,
                                            &blocks);
    EXPECT_EQ(centre.startPoint, VTPoint_<int>(10, 20));
    // The last bar spans x 60 to 64. Its side away from the reference point at x 40 is used, just
    // as the first bar gives x 10.
    EXPECT_EQ(centre.endPoint, VTPoint_<int>(64, 20));
}

TEST(ZoneLocatorBase, HorizontalBordersMoveToTheShorterEndAndRunOpposite)
{
    KJQBarcodeZoneLocatorBase base(nullptr);
    const VT_LineSegmentEnhanced mainLine({50, 0}, {50, 100});
    // The first end line is 80 px long and the second 100, so the first supplies the corners (0,
    // 10) and (0, 90) that the borders move to.
    const VT_LineSegmentEnhanced firstEnd({0, 10}, {0, 90});
    const VT_LineSegmentEnhanced secondEnd({200, 0}, {200, 100});

    // A centre line square to the main line: moved, not turned.
    VT_LineSegmentEnhanced top({-100, 0}, {300, 0});
    VT_LineSegmentEnhanced bottom({-100, 100}, {300, 100});
    VT_LineSegmentEnhanced square({0, 50}, {200, 50});
    base.AdjustHorLine(mainLine, top, bottom, firstEnd, secondEnd, square);
    // The middle of the moved line lands on the corner, so its end points are not the place to
    // look for it.
    EXPECT_EQ(top.CalcMiddlePointCoord(), VTPoint_<int>(0, 10));
    EXPECT_EQ(bottom.CalcMiddlePointCoord(), VTPoint_<int>(0, 90));
    EXPECT_EQ(top.CalcAngle(), 0);
    EXPECT_EQ(bottom.CalcAngle(), 0);

    // A tilted centre line: both turn to it about the end line's vertices
    // and the first is flipped so that the two run opposite ways.
    top = VT_LineSegmentEnhanced({-100, 0}, {300, 0});
    // The first call changed both lines in place, so they are set up again.
    bottom = VT_LineSegmentEnhanced({-100, 100}, {300, 100});
    // A rise of 10 px over 200 px, just under 3 degrees. The expected angles are taken from this
    // line itself, so rounding in CalcAngle cannot upset the comparison.
    VT_LineSegmentEnhanced tilted({0, 50}, {200, 60});
    base.AdjustHorLine(mainLine, top, bottom, firstEnd, secondEnd, tilted);
    EXPECT_EQ(top.CalcMiddlePointCoord(), VTPoint_<int>(0, 10));
    EXPECT_EQ(bottom.CalcMiddlePointCoord(), VTPoint_<int>(0, 90));
    EXPECT_EQ(bottom.CalcAngle(), tilted.CalcAngle());
    EXPECT_EQ(top.CalcAngle(), tilted.CalcAngle() + 180);
}

TEST(ZoneLocatorBase, IndexCellsNearALineComeNearestFirst)
{
    VTContourImg contours(MakeRef<VTMatrix>(64, 64, CV_8UC1, 0, true));
    VTPoint_<int> quad[4] = {{0, 0}, {63, 0}, {63, 31}, {0, 31}};
    std::vector<std::pair<VTPoint_<int>, float>> cells;
    // Starts at the opposite of the expected value, so the helper must write it.
    bool isPoint = true;
    const VT_LineSegmentEnhanced line({0, 0}, {63, 0});
    KJQBarcodeZoneLocatorBase::CalcSpaceIndexByCentainArea(&contours, line, quad, cells, 4, &isPoint, false);
    EXPECT_FALSE(isPoint);
    // The cells are 16 px wide here: the 64 by 32 px area holds four columns and two rows. The
    // line runs through row 0, so those four cells come first and row 1 follows at a distance of
    // one cell.
    ASSERT_EQ(cells.size(), 8u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(cells[i].first.y, 0);
    EXPECT_FLOAT_EQ(cells.back().second, 1.0f);

    // Both ends fall into one cell, which makes the line count as a point. That cell is (2, 2),
    // below the allowed area, so the nearest permitted one, (2, 1), leads the list.
    const VT_LineSegmentEnhanced dot({40, 40}, {41, 41});
    KJQBarcodeZoneLocatorBase::CalcSpaceIndexByCentainArea(&contours, dot, quad, cells, 4, &isPoint, false);
    EXPECT_TRUE(isPoint);
    EXPECT_EQ(cells.front().first, VTPoint_<int>(2, 1));
}

}  // namespace

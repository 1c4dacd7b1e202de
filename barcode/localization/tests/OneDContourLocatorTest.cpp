/*
 * Builds pages of known bar blocks or drawn pixels, runs the 1D and PDF417 zone assembly on them
 * and checks the zones, scores and used flags that come out. In the assembly tests, blocks are
 * added first, then indexed, and only then gathered into a group, because indexing sizes the used
 * flags to the blocks present. The group is either grown from a seed through the spatial index or
 * listed by hand, which fixes its members whatever the growing rules are. The remaining tests work
 * from pixels: the ragged-side check, the re-judgement of a crop, and the creation of the locator.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "ManualBlocks.h"
#include "localization/KJQ1DContourLocator.h"

namespace {

using namespace locator_test;

constexpr std::uint64_t kAllFormats = ~0ULL;
// One bit per format, so masks combine with OR, as in the case that enables both PDF417 kinds.
constexpr std::uint64_t kPdf417 = 0x2000000ULL;
constexpr std::uint64_t kMicroPdf417 = 0x80000ULL;

// A group over the given blocks as the main pass records it: distances from
// the seed's long side c0-c3.
AssembledContourGroupInfo HandGroup(ManualBlocks& page, const std::vector<int>& ids, int seed)
{
    const std::vector<CodeConnBlock>& blocks = page.contours.GetOnedPdf417ConnBlockSet();
    AssembledContourGroupInfo group;
    const CodeConnBlock& s = blocks[static_cast<std::size_t>(seed)];
    // For a bar built at 90 degrees, vertices 0 and 3 lie on its right side: a bar at x = 100 of
    // width 3 puts this line at about x = 102, running downwards.
    group.mainLine = VT_LineSegmentEnhanced(s.vertices[0], s.vertices[3]);
    for (int id : ids) {
        group.blockIds.push_back(id);
        // The seed's distance is set to 0 by hand, since its own centre lies half a width off its
        // long side and would measure about 1.5 px for a bar of width 3.
        const float d = id == seed ? 0.0f : group.mainLine.CalcDistanceToPoint(blocks[static_cast<std::size_t>(id)].center);
        group.positions.push_back({id, d, true, false, -1.0f});
    }
    return group;
}

float EdgeLength(const KJQ_CodeArea& zone, int edge)
{
    // Edge k starts at corner k, so edges 1 and 3 are the sides c1-c2 and c3-c0, which lie along
    // the first and last bars of a zone.
    return zone.GetEdge(edge).GetRealLength();
}

long long Cross(const KJQ_CodeArea& zone)
{
    // The sign of the cross product of the first two edges gives the turning sense. With y
    // pointing down, positive is clockwise on screen: (0,0), (10,0), (10,5) gives 10 * 5 - 0 * 0 =
    // 50. The differences are widened before multiplying so that the product is not formed in int.
    const VTPoint_<int>* p = zone.GetVertices();
    return static_cast<long long>(p[1].x - p[0].x) * (p[2].y - p[1].y) -
           static_cast<long long>(p[1].y - p[0].y) * (p[2].x - p[1].x);
}

TEST(OneDContourLocator, EvenBarsMakeOneLinearZoneAroundThem)
{
    for (const bool holes : {false, true}) {
        ManualBlocks page(400, 300, kAllFormats);
        for (int i = 0; i < 12; ++i) {
            CodeConnBlock bar = MakeBar(100.0f + 8 * i, 100.0f, 40, 3, 90);
            // The same bars are tried as outer contours and as holes. For holes the polarity flag
            // becomes 32 and the zone ends at the inner sides of the end bars.
            bar.outerBoundary = !holes;
            page.Add(bar);
        }
        page.Index();
        // Bar 5 is near the middle of the row, so the group has to grow to both sides to reach all
        // 12 bars.
        AssembledContourGroupInfo group = page.Grow(5);
        KJQ1DContourLocator locator(&page.contours);
        std::vector<VTRef<KJQ_CodeArea>> zones;
        ASSERT_TRUE(locator.AssemblingOneDAndPdf417CodeArea(zones, 5, group, page.used));
        // Asserted, not just expected, because the next statement reads zones[0].
        ASSERT_EQ(zones.size(), 1u);
        const KJQ_CodeArea& zone = *zones[0];
        EXPECT_EQ(zone.formatContainer.locatedType, LBF_ONED | LBF_PDF417 | LBF_GS1_DATABAR);
        EXPECT_EQ(zone.locationMode, 2);
        EXPECT_EQ(zone.barAxis, 1);
        EXPECT_EQ(zone.blockIds.size(), 12u);
        EXPECT_EQ(zone.assemblyScore, 85);
        EXPECT_EQ(zone.polarityFlag, holes ? 32 : 0);
        EXPECT_GT(Cross(zone), 0) << "clockwise";
        // The outer sides of the end bars (holes: their inner sides) and
        // the ends of the bars.
        int minX = 10000, maxX = -1, minY = 10000, maxY = -1;
        for (int k = 0; k < 4; ++k) {
            minX = std::min(minX, zone.GetVertex(k).x);
            maxX = std::max(maxX, zone.GetVertex(k).x);
            minY = std::min(minY, zone.GetVertex(k).y);
            maxY = std::max(maxY, zone.GetVertex(k).y);
        }
        // The end bars are centred at 100 and 188 with half width 1.5, so their outer sides are at
        // 98.5 and 189.5 and their inner sides at 101.5 and 186.5. The tolerance of 1 absorbs the
        // rounding of corners to whole pixels.
        EXPECT_NEAR(minX, holes ? 102 : 98, 1);
        EXPECT_NEAR(maxX, holes ? 186 : 190, 1);
        EXPECT_NEAR(minY, 80, 1);
        EXPECT_NEAR(maxY, 120, 1);
        // Read from edge c3-c0 to edge c1-c2, across the bars.
        EXPECT_EQ(zone.angle % 180, 0);
        for (std::size_t i = 0; i < 12; ++i)
            EXPECT_EQ(page.used[i], 1) << "consumed";
    }
}

TEST(OneDContourLocator, TooSmallGroupsAreConsumedWithoutZone)
{
    // The width rule is strict: 9 is exactly three times 3 and still counts as similar, while 10
    // exceeds it and lets two bars form a zone.
    struct Case {
        const char* name;
        std::vector<int> widths;
        bool zone;
    } const cases[] = {
        {"one block", {3}, false},
        {"two similar bars", {3, 9}, false},
        {"one bar over three times wider", {3, 10}, true},
    };
    for (const Case& c : cases) {
        ManualBlocks page;
        std::vector<int> ids;
        for (std::size_t i = 0; i < c.widths.size(); ++i)
            ids.push_back(page.Add(MakeBar(100.0f + 16 * i, 100.0f, 40, c.widths[i], 90)));
        page.Index();
        AssembledContourGroupInfo group = HandGroup(page, ids, 0);
        KJQ1DContourLocator locator(&page.contours);
        std::vector<VTRef<KJQ_CodeArea>> zones;
        EXPECT_EQ(locator.AssemblingOneDAndPdf417CodeArea(zones, 0, group, page.used), c.zone) << c.name;
        EXPECT_EQ(zones.size(), c.zone ? 1u : 0u) << c.name;
        // Blocks are marked even when no zone results. The main pass skips seeds whose flag is
        // set, so members of a rejected group are not tried again as seeds. Only the lowest bit is
        // compared here.
        for (int id : ids)
            EXPECT_EQ(page.used[static_cast<std::size_t>(id)] & 1, 1) << c.name;
    }

    // Two PDF417 end blocks of similar width: only when their boundary
    // sides point the same way.
    for (const bool sameWay : {true, false}) {
        ManualBlocks page;
        page.Add(MakeEndBlock(100.0f, 100.0f, 40, 6, 90, 1));
        // Both blocks have the same size and direction, so the boundary side is the only thing
        // that differs: 1 and 1 agree, 1 and 3 are opposite long sides.
        page.Add(MakeEndBlock(120.0f, 100.0f, 40, 6, 90, sameWay ? 1 : 3));
        page.Index();
        AssembledContourGroupInfo group = HandGroup(page, {0, 1}, 0);
        KJQ1DContourLocator locator(&page.contours);
        std::vector<VTRef<KJQ_CodeArea>> zones;
        EXPECT_EQ(locator.AssemblingOneDAndPdf417CodeArea(zones, 0, group, page.used), sameWay);
    }
}

TEST(OneDContourLocator, SmallGroupsDropBarsFarFromTheMedianLength)
{
    // On a 1000 px page the tolerance is 0.4 x 40 = 16 px around 40 (15
    // after float rounding).
    for (const int odd : {54, 58}) {
        ManualBlocks page(1000, 1000);
        std::vector<int> ids;
        for (int i = 0; i < 3; ++i)
            ids.push_back(page.Add(MakeBar(100.0f + 8 * i, 100.0f, 40, 3, 90)));
        // The median stays 40 with three of the four bars at that length. The odd bar is 14 px off
        // at 54 and is kept, 18 px off at 58 and is dropped, while the other three still make a
        // zone.
        ids.push_back(page.Add(MakeBar(124.0f, 100.0f, odd, 3, 90)));
        page.Index();
        AssembledContourGroupInfo group = HandGroup(page, ids, 0);
        KJQ1DContourLocator locator(&page.contours);
        std::vector<VTRef<KJQ_CodeArea>> zones;
        ASSERT_TRUE(locator.AssemblingOneDAndPdf417CodeArea(zones, 0, group, page.used)) << odd;
        EXPECT_EQ(zones[0]->blockIds.size(), odd == 54 ? 4u : 3u) << odd;
    }
}

TEST(OneDContourLocator, LongClustersFollowPerspective)
{
    // Bars growing by 1 px each: with 22 of them the borders are fitted
    // through the bar ends, with 21 they stand square on the main line.
    for (const int count : {21, 22}) {
        ManualBlocks page;
        for (int i = 0; i < count; ++i)
            page.Add(MakeBar(60.0f + 8 * i, 150.0f, 40 + i, 3, 90));
        page.Index();
        const int seed = count / 2;
        AssembledContourGroupInfo group = page.Grow(seed);
        // The number of bars selects how the borders are made, so growth must have collected every
        // bar before the shape of the zone says anything.
        ASSERT_EQ(group.positions.size(), static_cast<std::size_t>(count));
        KJQ1DContourLocator locator(&page.contours);
        std::vector<VTRef<KJQ_CodeArea>> zones;
        ASSERT_TRUE(locator.AssemblingOneDAndPdf417CodeArea(zones, seed, group, page.used)) << count;
        const KJQ_CodeArea& zone = *zones[0];
        // Taking the minimum and maximum keeps the check independent of which end of the code the
        // corner order starts at. For 22 bars the lengths run from 40 to 40 + 21 = 61.
        float shortEnd = std::min(EdgeLength(zone, 1), EdgeLength(zone, 3));
        float longEnd = std::max(EdgeLength(zone, 1), EdgeLength(zone, 3));
        if (count == 22) {
            EXPECT_NEAR(shortEnd, 40.0f, 2.0f);
            EXPECT_NEAR(longEnd, 61.0f, 2.0f);
        } else {
            EXPECT_NEAR(shortEnd, longEnd, 2.0f);
        }
    }
}

TEST(OneDContourLocator, CounterClockwiseCornersAreTurnedWithTheEndCounts)
{
    int swaps = 0;
    for (const bool reversed : {false, true}) {
        ManualBlocks page;
        std::vector<int> ids;
        for (int i = 0; i < 8; ++i)
            ids.push_back(page.Add(MakeBar(100.0f + 8 * i, 100.0f, 40, 3, 90)));
        page.Index();
        AssembledContourGroupInfo group = HandGroup(page, ids, 0);
        // Swapping the ends of the main line reverses its direction while the blocks stay the
        // same, so one of the two runs yields corners in the counter-clockwise sense.
        if (reversed)
            group.mainLine.SwapVertices();
        // Unequal counts make an exchange visible: 1 and 0 become 0 and 1 when the corners are
        // turned. The assembly writes this back into the group, which is read after the call.
        group.againstCount = 1;
        group.alongCount = 0;
        KJQ1DContourLocator locator(&page.contours);
        std::vector<VTRef<KJQ_CodeArea>> zones;
        ASSERT_TRUE(locator.AssemblingOneDAndPdf417CodeArea(zones, 0, group, page.used));
        EXPECT_GT(Cross(*zones[0]), 0) << reversed;
        swaps += group.againstCount == 0 && group.alongCount == 1 ? 1 : 0;
    }
    EXPECT_EQ(swaps, 1) << "exactly one of the two senses is turned";
}

TEST(OneDContourLocator, MicroPdf417AloneCountsTheMicroCharacters)
{
    // Three start bars, a stack of three end blocks, four stop bars.
    struct Case {
        std::uint64_t formats;
        int located;
        int confidence;
        int microScore;
    } const cases[] = {
        {kMicroPdf417, LBF_MICRO_PDF417, 100, 100},
        {kMicroPdf417 | kPdf417, LBF_PDF417 | LBF_MICRO_PDF417, 0, 65},
    };
    for (const Case& c : cases) {
        ManualBlocks page(400, 300, c.formats);
        std::vector<int> ids;
        for (int i = 0; i < 10; ++i) {
            // Blocks stand 8 px apart; the end blocks at indexes 3 to 5 are 6 px wide, which
            // leaves 2 px between them.
            const float x = 100.0f + 8 * i;
            const bool end = i >= 3 && i <= 5;
            ids.push_back(page.Add(end ? MakeEndBlock(x, 100.0f, 40, 6, 90, 1) : MakeBar(x, 100.0f, 40, 3, 90)));
        }
        page.Index();
        AssembledContourGroupInfo group = HandGroup(page, ids, 0);
        // A group built by hand carries no end-block findings, so the flag and the two end counts
        // that growing would otherwise supply are filled in here.
        group.hasPdf417EndBlock = true;
        group.againstCount = 2;
        group.alongCount = 1;
        KJQ1DContourLocator locator(&page.contours);
        std::vector<VTRef<KJQ_CodeArea>> zones;
        ASSERT_TRUE(locator.AssemblingOneDAndPdf417CodeArea(zones, 0, group, page.used));
        const KJQ_CodeArea& zone = *zones[0];
        EXPECT_EQ(zone.formatContainer.locatedType, c.located) << c.formats;
        EXPECT_EQ(zone.pdf417Info.value2, c.confidence) << c.formats;
        EXPECT_EQ(zone.formatContainer.GetFormatScore(LBF_MICRO_PDF417), c.microScore) << c.formats;
        EXPECT_TRUE(zone.unevenEnds);
        // Module and codeword sizes are checked only for the Micro PDF417 mask; with both formats
        // enabled the expected confidence is 0.
        if (c.confidence == 100) {
            // Both sides measured: module sizes, and codeword widths 17 times them.
            EXPECT_TRUE(zone.pdf417Info.hasStartPattern && zone.pdf417Info.hasStopPattern);
            EXPECT_GT(zone.moduleSize, 1.0f);
            EXPECT_LE(zone.pdf417Info.minCodewordWidth, zone.pdf417Info.maxCodewordWidth);
            EXPECT_NEAR(zone.moduleSize * 17, (zone.pdf417Info.minCodewordWidth + zone.pdf417Info.maxCodewordWidth) / 2,
                        0.01f);
        }
    }
}

TEST(OneDContourLocator, RaggedLongSidesMarkMicroPdf417Blocks)
{
    // A 40 px bar whose right side zigzags: far more contour points than pixels.
    cv::Mat binary(120, 120, CV_8UC1, cv::Scalar(0));
    cv::rectangle(binary, cv::Rect(30, 30, 12, 41), cv::Scalar(255), cv::FILLED);
    cv::rectangle(binary, cv::Rect(70, 30, 12, 41), cv::Scalar(255), cv::FILLED);
    // Thirteen teeth, at rows 31, 34 and so on to 67, each stick out 2 px from the right side. The
    // contour must go around each one, which adds points without making the bar longer.
    for (int y = 31; y < 70; y += 3)
        binary(cv::Rect(82, y, 2, 1)).setTo(255);
    VTContourImg contours(MakeRef<VTMatrix>(binary));
    contours.SetOptionBarcodeFormat(kAllFormats);
    contours.ClassifyContours();
    KJQ1DContourLocator locator(&contours);
    int smooth = 0;
    int ragged = 0;
    for (const CodeConnBlock& block : contours.GetOnedPdf417ConnBlockSet()) {
        // Each block adds 10 for a yes and 1 for a no, so one sum checks both the answer and the
        // block count: two blocks on a side would give 2, 11 or 20.
        if (block.center.x < 60)
            smooth += locator.JudgeConnBlockIsMicroPdf417(block) ? 10 : 1;
        else
            ragged += locator.JudgeConnBlockIsMicroPdf417(block) ? 10 : 1;
    }
    EXPECT_EQ(smooth, 1) << "one smooth bar, not ragged";
    EXPECT_EQ(ragged, 10) << "one ragged bar";
}

// Outer contours drawn on a 300 x 300 crop for the 1D re-judgement.
struct CropCase {
    const char* name;
    int bars;
    int barAngle;  // degrees of the bars' long sides
    int blobs;
    bool verdict;
};

cv::Mat DrawCrop(const CropCase& c)
{
    cv::Mat binary(300, 300, CV_8UC1, cv::Scalar(0));
    for (int i = 0; i < c.bars; ++i) {
        // The rectangle is 8 wide and 110 high before rotation, so 90 degrees needs no turn. At 30
        // degrees the 22 px pitch shrinks to 22 * sin 30 = 11 px across the bars, which still
        // leaves a gap of about 3 px and keeps their contours apart.
        const cv::RotatedRect bar(cv::Point2f(40.0f + 22 * i, 80.0f), cv::Size2f(8, 110),
                                  static_cast<float>(c.barAngle - 90));
        cv::Point2f p[4];
        bar.points(p);
        std::vector<cv::Point> poly(p, p + 4);
        cv::fillConvexPoly(binary, poly, cv::Scalar(255));
    }
    for (int i = 0; i < c.blobs; ++i)
        cv::circle(binary, cv::Point(25 + (i % 6) * 46, 190 + (i / 6) * 50), 18, cv::Scalar(255), 3);
    return binary;
}

TEST(OneDContourLocator, RejudgementCountsUprightBarsAmongOuterContours)
{
    // The cases sit on both sides of two limits: 14 contours pass without any bar, while at 15
    // contours 5 upright bars fail and 6 pass. Six slanted bars fail too, so direction counts as
    // well as number.
    const CropCase cases[] = {
        {"14 contours cannot refute", 0, 90, 14, true},
        {"5 bars among 15", 5, 90, 10, false},
        {"6 bars among 15", 6, 90, 9, true},
        {"6 bars at 30 degrees", 6, 30, 9, false},
    };
    for (const CropCase& c : cases) {
        VTContourImg contours(MakeRef<VTMatrix>(DrawCrop(c)));
        contours.SetMaxThreadCount(3);
        KJQ1DContourLocator locator(&contours);
        EXPECT_EQ(locator.RejudgeOneDCodeBlock(40), c.verdict) << c.name;
        // The flag is 1 after either verdict: it records that the check ran, not how it ended.
        EXPECT_EQ(contours.GetOneDRejudged(), 1) << c.name;
        // The contour lists are filled only on a positive verdict, with bars and blobs together in
        // the checked list and just the upright bars in the 1D list.
        EXPECT_EQ(contours.GetCheckedOuterContourIdx().size(), c.verdict ? std::size_t(c.bars + c.blobs) : 0u)
            << c.name;
        EXPECT_EQ(contours.GetOneDContourIdx().size(), c.verdict && c.barAngle == 90 ? std::size_t(c.bars) : 0u)
            << c.name;
    }
}

TEST(OneDContourLocator, CreateSetsTheThreadCountOrAsksTheInstalledFactory)
{
    VTContourImg contours(MakeRef<VTMatrix>(40, 40, CV_8UC1, 0, true));
    VTRef<KJQ1DContourLocator> made = KJQ1DContourLocator::Create(&contours, 4);
    ASSERT_TRUE(made);
    EXPECT_EQ(contours.GetMaxThreadCount(), 4);
    EXPECT_TRUE(made->RejudgeOneDCodeBlock(-1)) << "an empty crop cannot refute";

    // The factory is shared by the whole class, and this one returns an empty reference, which
    // Create must pass on.
    KJQ1DContourLocator::SetFactory([](VTContourImg*, int) { return VTRef<KJQ1DContourLocator>(); });
    EXPECT_FALSE(KJQ1DContourLocator::Create(&contours, 1));
    // Resetting must come last, or later Create calls in the same process would still get the
    // empty reference. The check before it is an EXPECT, so a failure there does not skip the
    // reset.
    KJQ1DContourLocator::SetFactory(nullptr);
}

}  // namespace

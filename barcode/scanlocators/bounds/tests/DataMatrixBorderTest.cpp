/*
 * Renders DataMatrix symbols with dmtxwrite, or draws plain squares and bars, and checks how a
 * BdAdjusterBase scores, extends and judges the borders around them. Most tests take one probe
 * line per side from a judged zone, hand it to the adjuster and read the scores and the spacing
 * back from the line's boundInfo. Scoring therefore has to run before anything that uses those
 * values. Zone, image and adjuster belong to one fixture object, so a field changed halfway
 * through a test affects the calls after it.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "scanlocators/bounds/BdAdjusterBase.h"
#include "testsupport/SymbolPage.h"

#include "BoundTestSupport.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

// Rounds to the nearest pixel, where a plain cast would cut 12.9 down to 12 and pull the corner
// off the symbol's edge.
VTPoint_<int> Rounded(const cv::Point2f& p)
{
    return VTPoint_<int>(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
}

// A DataMatrix symbol at 4 pixels per module, turned by quarter turns.
symboltools::SymbolPage DataMatrixSymbol(int turns)
{
    symboltools::SymbolPageRequest request;
    request.tool = "dmtxwrite";
    request.data = "BOUNDS47";
    // Has to agree with the 4.0f given to the judged zone and with the spacing expected of dashed
    // sides.
    request.moduleSize = 4;
    request.turns = turns;
    return symboltools::makeSymbolPage(request);
}

// Its zone on the true corners: sides 0 and 1 are the dashed ones.
struct DataMatrixPage {
    // The array from Corners is a temporary that lives only until the constructor of judged
    // returns.
    explicit DataMatrixPage(int turns)
        : page(DataMatrixSymbol(turns)), judged(Binary(page), Corners(page).data(), LBF_DATAMATRIX, 4.0f)
    {
    }

    static VTMatrix Binary(const symboltools::SymbolPage& page)
    {
        // If rendering failed, a small black image lets construction finish, so that the test's
        // own ASSERT on the empty page reports the failure.
        return page.page.empty() ? VTMatrix(cv::Mat(8, 8, CV_8UC1, cv::Scalar(0)))
                                 : VTMatrix(symboltools::binarize(page.page));
    }
    static std::array<VTPoint_<int>, 4> Corners(const symboltools::SymbolPage& page)
    {
        std::array<VTPoint_<int>, 4> v;
        for (int i = 0; i < 4; ++i)
            v[static_cast<size_t>(i)] = Rounded(page.corners[i]);
        return v;
    }

    BdProbeLineWithNeighbour SideLine(int k) const { return judged.SideLine(k); }

    // Must stay declared before judged: members are initialised in declaration order, and judged
    // is built from page.
    symboltools::SymbolPage page;
    boundtest::JudgedZone judged;
    // These references point into this object's judged; a copy of the struct would still refer to
    // the members of the object it was copied from.
    VTMatrix& image = judged.image;
    VTRef<KJQ_CodeArea>& zone = judged.zone;
    VTRef<BdAdjusterBase>& adjuster = judged.adjuster;
};

TEST(DataMatrixBorder, DashedAndSolidSidesInFourTurns)
{
    for (int turns = 0; turns < 4; ++turns) {
        DataMatrixPage dm(turns);
        ASSERT_FALSE(dm.page.page.empty()) << "dmtxwrite or convert failed";
        for (int k = 0; k < 4; ++k) {
            // A fresh line for each side, since the scores are stored in the line itself.
            BdProbeLineWithNeighbour line = dm.SideLine(k);
            int score = 0;
            EXPECT_TRUE(dm.adjuster->JudgeBorderConf(line, k, &score)) << "turns " << turns << " side " << k;
            EXPECT_GT(line.boundInfo.featureScore, 70) << "turns " << turns << " side " << k;
            EXPECT_EQ(score, line.boundInfo.pixScore + line.boundInfo.featureScore);
            // The corners turn with the symbol, so sides 0 and 1 stay the dashed ones in every
            // turn. Their dashes repeat at one module, 4 pixels give or take 1; a solid side
            // reports -1 for no spacing.
            if (k < 2)
                EXPECT_NEAR(line.boundInfo.featureSpacing, 4.0f, 1.0f) << "turns " << turns << " side " << k;
            else
                EXPECT_FLOAT_EQ(line.boundInfo.featureSpacing, -1.0f);
        }
    }
}

TEST(DataMatrixBorder, FeatureOffsetsOfModuleSizeTwoAreProbedOnce)
{
    DataMatrixPage dm(0);
    ASSERT_FALSE(dm.page.page.empty());
    // Only the zone's module size changes; the symbol is still drawn at 4 pixels per module.
    dm.zone->moduleSize = 2.0f;
    BdProbeLineWithNeighbour line = dm.SideLine(0);
    dm.adjuster->CalcFeatureScore(line, 0);
    // 1 and 0 are in the table; -1 too; -2 at index 2.
    EXPECT_EQ(line.GetProbeOffsetCount(), 10);
    // Ten offsets are known to the line but only four were probed. An index is not an offset:
    // index 8 is the line itself, at offset 0.
    EXPECT_EQ(line.probeCount, 4);
    for (int index : {1, 8, 0, 2})
        EXPECT_TRUE(line.AlreadyProbe(index)) << index;
    // The line itself carries the timing pattern.
    EXPECT_EQ(line.ProbeLineInfo(8).borderModeFlag, 1);
    EXPECT_EQ(line.ProbeLineInfo(1).borderModeFlag, 0);
    EXPECT_GT(line.boundInfo.featureScore, 70);
    // A second call keeps the score it has.
    const int probes = line.probeCount;
    dm.adjuster->CalcFeatureScore(line, 0);
    EXPECT_EQ(line.probeCount, probes);
}

TEST(DataMatrixBorder, SideWithoutDashesHasNoFeature)
{
    // A plain dark square judged as a DataMatrix: no dashed offset scores.
    const VTPoint_<int> v[4] = {{40, 40}, {99, 40}, {99, 99}, {40, 99}};
    // The corners run clockwise from the top left, so side 0 is the top and side 3 the left.
    // Pixels 40 to 99 make 60, or 15 whole modules.
    boundtest::JudgedZone dm(boundtest::squareImage(200, 200, 40, 40, 99, 99), v, LBF_DATAMATRIX, 4.0f);
    BdProbeLineWithNeighbour top = dm.SideLine(0);
    VTRef<BdAdjusterBase>& adjuster = dm.adjuster;
    adjuster->CalcFeatureScore(top, 0);
    EXPECT_EQ(top.boundInfo.featureScore, 0);
    EXPECT_FLOAT_EQ(top.boundInfo.featureSpacing, -1.0f);
    EXPECT_FALSE(adjuster->CheckIsAtBarcodeFeatureBound(top, 0));
    // The solid sides of the square are solid borders.
    BdProbeLineWithNeighbour left = dm.SideLine(3);
    // The score pointer may be null here; the feature score is still left in the line.
    EXPECT_EQ(adjuster->JudgeBorderConf_DM(left, 3, nullptr), 1);
    EXPECT_GT(left.boundInfo.featureScore, 70);
}

TEST(DataMatrixBorder, SideLinesStoppingShortAreExtendedToTheCorner)
{
    for (int turns = 0; turns < 4; ++turns) {
        DataMatrixPage dm(turns);
        ASSERT_FALSE(dm.page.page.empty());
        for (int k = 0; k < 4; ++k) {
            const VT_LineSegmentEnhanced& edge = dm.zone->GetEdge(k);
            const VTPoint_<int> corner = edge.endPoint;
            // Three pixels short of the corner along the side.
            VT_LineSegmentEnhanced shortLine = edge;
            const int len = static_cast<int>(std::lround(edge.GetRealLength()));
            VTPoint_<int> end;
            // The cast keeps the division fractional: a side of length 100 gives 0.97, while an
            // integer division would give 0 and collapse the line onto its start.
            shortLine.CalcPointFromRelativeCoord(static_cast<float>(len - 3) / len, end);
            shortLine.SetVertices(edge.startPoint, end);
            VTPoint_<int> reached;
            if (k < 2) {
                BdProbeLineWithNeighbour line = dm.SideLine(k);
                // Scoring comes first because it fills in the featureSpacing that the dashed
                // extension steps by. The solid extension takes the module size and the side
                // instead.
                dm.adjuster->CalcFeatureScore(line, k);
                reached = dm.adjuster->ExtendDashBorderToEnd(shortLine, line.boundInfo.featureSpacing, &dm.image);
            } else {
                reached = dm.adjuster->ExtendSolidBorderToEnd(shortLine, 4.0f, &dm.image, k);
            }
            EXPECT_LE(reached.DistanceTo(corner), 4.0) << "turns " << turns << " side " << k << " reached "
                                                        << reached.x << "," << reached.y << " corner " << corner.x
                                                        << "," << corner.y;
        }
    }
}

TEST(DataMatrixBorder, SolidExtensionWithSmallModulesSkipsTheBandCheck)
{
    // A solid bar ending at x = 80; the line stops at 77.
    const VTMatrix image = boundtest::squareImage(120, 40, 10, 10, 80, 11);
    AreaBoundsInfo bounds(VT_LineSegmentEnhanced(VTPoint_<int>(10, 10), VTPoint_<int>(77, 10)), SD_UP);
    VTRef<BdAdjusterBase> adjuster(new BdAdjusterBase(&bounds, &image));
    const VT_LineSegmentEnhanced line(VTPoint_<int>(10, 10), VTPoint_<int>(77, 10));
    // The result is the last dark pixel itself, three pixels beyond the line's end.
    EXPECT_EQ(adjuster->ExtendSolidBorderToEnd(line, 2.0f, &image, 0), (VTPoint_<int>(80, 10)));
    // A background stretch longer than a module stops the extension at once.
    const VTMatrix gap = boundtest::squareImage(120, 40, 10, 10, 70, 11);
    // This bar ends seven pixels before the line does, so the returned point lies behind the
    // line's end, not beyond it.
    EXPECT_EQ(adjuster->ExtendSolidBorderToEnd(line, 2.0f, &gap, 0), (VTPoint_<int>(70, 10)));
}

TEST(DataMatrixBorder, PollutionCountsOnlyAfterAFarMove)
{
    // Content everywhere inside the top side: polluted once the adjuster
    // has moved far, for DataMatrix sides 0 and 1 only.
    const VTPoint_<int> v[4] = {{40, 40}, {159, 40}, {159, 159}, {40, 159}};
    boundtest::JudgedZone dm(boundtest::squareImage(200, 200, 40, 40, 159, 159), v, LBF_DATAMATRIX, 4.0f);
    BdProbeLineWithNeighbour top = dm.SideLine(0);
    VTRef<BdAdjusterBase>& adjuster = dm.adjuster;
    VTRef<KJQ_CodeArea>& zone = dm.zone;
    // The same line and image serve all four checks, so each change of result comes from the flag,
    // the side index or the format alone.
    EXPECT_FALSE(adjuster->CheckIsOutsidePixTooMuchPollution(top, 0));
    adjuster->movedFar = true;
    EXPECT_TRUE(adjuster->CheckIsOutsidePixTooMuchPollution(top, 0));
    // The line is still the top one; the index 2 by itself turns the check off.
    EXPECT_FALSE(adjuster->CheckIsOutsidePixTooMuchPollution(top, 2));
    // Set on the zone after the adjuster was built, and still takes effect: the format is looked
    // up when the check runs.
    zone->formatContainer.locatedType = LBF_QR_CODE;
    EXPECT_FALSE(adjuster->CheckIsOutsidePixTooMuchPollution(top, 0));
}

}  // namespace

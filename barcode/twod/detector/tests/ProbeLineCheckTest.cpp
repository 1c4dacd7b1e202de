#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "QrTestImages.h"
#include "twod/detector/FinderPatternFinder.h"

using namespace zxing::qrcode;
using veltrosan::VT_LineSegmentEnhanced;
using veltrosan::VTPoint_;

namespace {


struct ProbeResult {
    float score;
    float centres[3];
    float moduleSize;
    char kind;
};

ProbeResult Probe(FinderPatternFinder& finder, VTPoint_<int> from, VTPoint_<int> to, float expected, int axis,
                  char edgeMode)
{
    ProbeResult r{};
    OneDimensionPatternInfo info;
    r.score = finder.FindProbeLineSatisifyQRPatternRatioIntervalPts(VT_LineSegmentEnhanced(from, to), r.centres,
                                                                    r.moduleSize, r.kind, expected, axis, edgeMode,
                                                                    info);
    return r;
}

}  // namespace

TEST(QRFinderProbeLine, RunGroupsOnOneLine)
{
    auto image = qrtest::BlankImage(120, 100);
    qrtest::PaintFinder(*image, 20, 20, 4);  // columns and rows 20..47, centre 34
    FinderPatternFinder finder(image, false);

    ProbeResult through = Probe(finder, {5, 34}, {70, 34}, 28.0f, 0, 0);
    EXPECT_GT(through.score, 0.85f);
    EXPECT_EQ(5, through.kind);
    EXPECT_FLOAT_EQ(34.0f, through.centres[0]);
    EXPECT_FLOAT_EQ(34.0f, through.centres[1]);
    EXPECT_FLOAT_EQ(34.0f, through.centres[2]);
    EXPECT_FLOAT_EQ(4.0f, through.moduleSize);

    ProbeResult vertical = Probe(finder, {34, 5}, {34, 70}, 28.0f, 1, 0);
    EXPECT_GT(vertical.score, 0.85f);
    EXPECT_FLOAT_EQ(34.0f, vertical.centres[0]);
    // Through the inner ring only: dark, light, dark in 1:5:1.
    ProbeResult inner = Probe(finder, {5, 26}, {70, 26}, 28.0f, 0, 0);
    EXPECT_GT(inner.score, 0.55f);
    EXPECT_EQ(3, inner.kind);
    EXPECT_FLOAT_EQ(-1.0f, inner.centres[2]);

    // One dark bar gives three runs: nothing to match.
    EXPECT_EQ(0.0f, Probe(finder, {5, 22}, {70, 22}, 28.0f, 0, 0).score);
    // Starting inside the outer ring skips that run and the light run after it.
    EXPECT_EQ(0.0f, Probe(finder, {21, 34}, {70, 34}, 28.0f, 0, 0).score);
    // The expected size is far off.
    EXPECT_EQ(0.0f, Probe(finder, {5, 34}, {70, 34}, 60.0f, 0, 0).score);
}

TEST(QRFinderProbeLine, PatternOnTheImageBorderCloses)
{
    auto image = qrtest::BlankImage(60, 60);
    qrtest::PaintFinder(*image, 32, 10, 4);  // last ring column is 59, the image's last
    FinderPatternFinder finder(image, false);
    EXPECT_EQ(0.0f, Probe(finder, {10, 24}, {59, 24}, 28.0f, 0, 0).score);
    ProbeResult closed = Probe(finder, {10, 24}, {59, 24}, 28.0f, 0, 2);
    EXPECT_GT(closed.score, 0.85f);
    EXPECT_EQ(5, closed.kind);
    EXPECT_FLOAT_EQ(46.0f, closed.centres[0]);
}

TEST(QRFinderProbeLine, ParallelProbes)
{
    auto image = qrtest::BlankImage(120, 100);
    qrtest::PaintFinder(*image, 20, 20, 4);
    FinderPatternFinder finder(image, false);
    float centres[3];
    float moduleSize = 0.0f;
    // A column through the light ring: dark, light, dark in 1:5:1.
    EXPECT_GT(finder.CheckIsQRPatternByVerOrHorScan(30, 42, 28, centres, moduleSize, true, 0, 99), 0.55f);
    EXPECT_NEAR(34.0f, centres[0], 0.5f);
    EXPECT_NEAR(4.0f, moduleSize, 0.5f);
    // A row over empty image.
    EXPECT_EQ(0.0f, finder.CheckIsQRPatternByVerOrHorScan(80, 34, 28, centres, moduleSize, false, 0, 119));
    EXPECT_EQ(-1.0f, centres[0]);
    EXPECT_EQ(-1.0f, moduleSize);
}

TEST(QRFinderProbeLine, ConfirmationAtACentre)
{
    auto image = qrtest::BlankImage(120, 100);
    qrtest::PaintFinder(*image, 20, 20, 4);
    FinderPatternFinder finder(image, false);

    QRPatternInfoByHorVerScan out;
    ASSERT_TRUE(finder.CheckIsQRPatternByCenterPtsAndMoudleSize(out, 35.0f, 33.0f, 4.0f, 4.0f));
    EXPECT_EQ(1, out.state);
    EXPECT_NEAR(34.0f, out.centres[0].x, 0.5f);
    EXPECT_NEAR(34.0f, out.centres[0].y, 0.5f);
    EXPECT_NEAR(34.0f, out.centres[2].x, 0.5f);
    EXPECT_NEAR(4.0f, out.moduleSize, 0.2f);
    EXPECT_GT(out.score, 0.8f);
    EXPECT_NE(-1, out.horizontal.ringPoints[0]->tag);
    EXPECT_EQ(5, out.horizontal.kind);

    // A centre more than 0.6 x (both module sizes) away is refused.
    QRPatternInfoByHorVerScan far;
    EXPECT_FALSE(finder.CheckIsQRPatternByCenterPtsAndMoudleSize(far, 40.0f, 34.0f, 4.0f, 4.0f));
    EXPECT_EQ(0, far.state);
}

TEST(QRFinderProbeLine, OneAxisAloneIsNotAPattern)
{
    // Vertical stripes in finder proportions: every row matches, no column does.
    auto image = qrtest::BlankImage(100, 100);
    cv::Mat& m = image->GetMat();
    for (auto stripe : {cv::Rect(30, 0, 4, 100), cv::Rect(38, 0, 12, 100), cv::Rect(54, 0, 4, 100)})
        cv::rectangle(m, stripe, cv::Scalar(255), cv::FILLED);
    FinderPatternFinder finder(image, false);
    QRPatternInfoByHorVerScan out;
    EXPECT_FALSE(finder.CheckIsQRPatternByCenterPtsAndMoudleSize(out, 44.0f, 50.0f, 4.0f, 4.0f));
}

TEST(QRFinderProbeLine, RowsMeasureAlikeWhateverWayTheyAreLaid)
{
    // A row inside the image, the same row right to left, and the row laid
    // past both borders (cut by the image) find the same pattern and rings.
    auto image = qrtest::BlankImage(60, 60);
    qrtest::PaintFinder(*image, 16, 16, 4);  // columns and rows 16..43, centre 30
    FinderPatternFinder finder(image, false);
    struct Case {
        int x0, y0, x1, y1;
        bool reversed;
    };
    const Case cases[] = {{2, 30, 57, 30, false}, {57, 30, 2, 30, true}, {-9, 30, 70, 30, false},
                          {30, 2, 30, 57, false}, {30, 70, 30, -9, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1);
        const int axis = c.x0 == c.x1 ? 1 : 0;
        OneDimensionPatternInfo info;
        float centres[3];
        float moduleSize = 0.0f;
        char kind = 0;
        const float score = finder.FindProbeLineSatisifyQRPatternRatioIntervalPts(
            VT_LineSegmentEnhanced(VTPoint_<int>(c.x0, c.y0), VTPoint_<int>(c.x1, c.y1)), centres, moduleSize, kind,
            28.0f, axis, 0, info);
        EXPECT_GT(score, 0.85f);
        EXPECT_EQ(5, kind);
        ASSERT_EQ(1u, info.ringPoints.size());
        const zxing::FinderPatternRingPoints& ring = *info.ringPoints[0];
        auto at = [axis](int along) { return axis == 0 ? VTPoint_<int>(along, 30) : VTPoint_<int>(30, along); };
        // The outer ring from its first to its last pixel, in the line's direction.
        EXPECT_EQ(c.reversed ? at(43) : at(16), ring.outerStart);
        EXPECT_EQ(c.reversed ? at(16) : at(43), ring.outerEnd);
        // The light ring around the core, and the core.
        EXPECT_EQ(c.reversed ? at(39) : at(20), ring.innerStart);
        EXPECT_EQ(c.reversed ? at(20) : at(39), ring.innerEnd);
        EXPECT_EQ(c.reversed ? at(35) : at(24), ring.coreStart);
        EXPECT_EQ(c.reversed ? at(24) : at(35), ring.coreEnd);
    }
}

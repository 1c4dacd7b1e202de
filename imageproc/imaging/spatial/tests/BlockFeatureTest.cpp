/*
 * Checks block features on small synthetic inputs whose results can be worked out by hand: screen
 * pattern scores, gradient scores, histograms and colour clusters. Some tests call the scoring
 * functions on plain arrays, while others build an index over an image and read its grid.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <opencv2/imgproc.hpp>

#include "falvex/VTSpatialIndexOfColorCluster.h"
#include "falvex/VTSpatialIndexOfColors.h"

using namespace veltrosan;

namespace {

// A profile of n steps with a trough every period steps and the given brightness.
std::vector<int> Profile(int n, int period, int depth, int brightness)
{
    // The extra last entry holds the brightness, not a step. For n = 64 and period 6 the troughs
    // sit at 6, 12 and so on up to 60, ten in total.
    std::vector<int> g(static_cast<size_t>(n) + 1, 3);
    g[0] = 0;
    for (int i = period; i < n; i += period)
        g[static_cast<size_t>(i)] = -depth;
    g[static_cast<size_t>(n)] = brightness;
    return g;
}

}  // namespace

TEST(BlockFeatures, ScreenScores)
{
    const auto regular = Profile(64, 6, 20, 200);
    EXPECT_GE(CalcScoreForCurrentBlockOfBeingScreen(regular.data(), 64), 90);
    const auto shallow = Profile(64, 6, 4, 200);  // troughs of -4 are not troughs
    EXPECT_EQ(CalcScoreForCurrentBlockOfBeingScreen(shallow.data(), 64), 0);
    const auto dark = Profile(64, 6, 20, 32);  // a quarter of the brightness term
    // The two profiles differ in brightness alone, so the drop in score comes from that term.
    EXPECT_LT(CalcScoreForCurrentBlockOfBeingScreen(dark.data(), 64),
              CalcScoreForCurrentBlockOfBeingScreen(regular.data(), 64) / 2);
}

TEST(BlockFeatures, ScreenTestMarksStripedBlocks)
{
    // Left block: a 1-pixel grid every 6 pixels; right block: flat.
    VTMatrix img(64, 128, CV_8UC1, 230, true);
    for (int x = 0; x < 64; x += 6)
        img.GetMat().col(x) = cv::Scalar(20);
    for (int y = 0; y < 64; y += 6)
        img.GetMat().row(y).colRange(0, 64) = cv::Scalar(20);
    PixelStatisticModeParameter s;
    s.mode = 1;
    s.blockSizeExponent = 6;
    VTSpatialIndexOfColors index(&img, s);
    auto*** grid = index.GetGrid();
    // Both blocks start from the same score, so the different flags asserted below come from their
    // pixels.
    grid[0][0][0].scores[0] = 0;
    grid[0][0][1].scores[0] = 0;
    index.CalcScoreForGridFeature();
    EXPECT_NE(grid[0][0][0].flags & 0x10, 0);
    EXPECT_EQ(grid[0][0][1].flags & 0x10, 0);

    // A block 10 pixels wide probes no profile.
    std::vector<int> profile(65, 7);
    // The buffer was filled with 7, so reading zeros proves that the call overwrote it.
    index.getGradientOfSegment(VTPoint_<int>(0, 5), VTPoint_<int>(9, 5), profile.data(), SD_ALONG_X);
    EXPECT_TRUE(std::all_of(profile.begin(), profile.begin() + 64, [](int v) { return v == 0; }));
}

TEST(BlockFeatures, GradientScoresAndHistograms)
{
    VTMatrix img(64, 64, CV_8UC1, 0, true);
    // White covers columns 0 to 15, which puts the step inside the first 32 pixel block. The block
    // to its right is uniformly black and must score 0.
    img.GetMat().colRange(0, 16) = cv::Scalar(255);  // one strong vertical edge in block (0, 0)
    PixelStatisticModeParameter s;
    s.mode = 1;
    s.blockSizeExponent = 5;
    VTSpatialIndexOfColors index(&img, s);
    VTMatrix G;
    index.CalcGradientScore(G);
    auto*** grid = index.GetGrid();
    EXPECT_GT(grid[0][0][0].scores[3], 0);
    EXPECT_EQ(grid[0][0][1].scores[3], 0);

    int hist[257];
    ASSERT_TRUE(index.CalcScoreOfHighGradientFeatureForCurrentBlock(G, 1, 0, 0, hist));
    // The level 1 block covers the whole image: 16 white columns of 64 rows make 1024 pixels.
    // Together with bin 0 this must reach 4096, which leaves nothing for other bins.
    EXPECT_EQ(hist[255], 16 * 64);
    EXPECT_EQ(hist[0] + hist[255], 64 * 64);
    // The image is two base blocks high and wide, so position 5 is outside the grid and must be
    // refused.
    EXPECT_FALSE(index.CalcScoreOfHighGradientFeatureForCurrentBlock(G, 0, 5, 0, hist));
}

TEST(BlockFeatures, ColourClusters)
{
    // One broad hump: one cluster whose ends are where the smoothed
    // distribution falls below a sixteenth of its peak.
    int hump[256] = {};
    // The peak is 100 at value 110, falling to 10 at 80 and 13 at 139. Both ends are above a
    // sixteenth of the peak, 6.25, so the cluster limits are allowed to lie somewhat outside the
    // hump.
    for (int i = 80; i < 140; ++i)
        hump[i] = 100 - std::abs(110 - i) * 3;
    std::vector<std::vector<int>> clusters;
    VTSpatialIndexOfColors::colorClassify(hump, clusters);
    ASSERT_EQ(clusters.size(), 1u);
    // Element 3 is the cluster's share in percent, so a single cluster has 100.
    EXPECT_EQ(clusters[0][3], 100);
    EXPECT_GT(clusters[0][0], 60);
    EXPECT_LT(clusters[0][0], 85);
    EXPECT_GT(clusters[0][1], 135);
    EXPECT_LT(clusters[0][1], 160);

    // Two separated humps: two clusters split in the valley.
    int two[256] = {};
    for (int i = 20; i < 50; ++i)
        two[i] = 200;
    // Both humps hold 6000 counts, 30 times 200 and 20 times 300. The gap runs from 50 to 179, and
    // the first cluster has to end within it.
    for (int i = 180; i < 200; ++i)
        two[i] = 300;
    VTSpatialIndexOfColors::colorClassify(two, clusters);
    ASSERT_EQ(clusters.size(), 2u);
    EXPECT_GT(clusters[0][1], 50);
    EXPECT_LT(clusters[0][1], 180);
    EXPECT_EQ(clusters[0][3] + clusters[1][3], 100);
    // The comparator puts the larger share first.
    std::sort(clusters.begin(), clusters.end(), colorClusterComperator);
    EXPECT_GE(clusters[0][3], clusters[1][3]);

    EXPECT_TRUE(colorClusterComperator({0, 0, 0, 30}, {0, 0, 0, 10}));
}

TEST(BlockFeatures, ColourClusterIndexSumsUnmaskedPixels)
{
    VTRef<VTMatrix> img(new VTMatrix(40, 40, CV_8UC3, 0, true));
    img->GetMat() = cv::Scalar(10, 20, 30);
    VTRef<VTMatrix> mask(new VTMatrix(40, 40, CV_8UC1, 0, true));
    // Nonzero mask pixels are excluded, which leaves rows 10 to 39, or 1200 pixels of the 40 by 40
    // image.
    mask->GetMat().rowRange(0, 10) = cv::Scalar(255);
    const int thresholds[3] = {5, 5, 5};
    VTSpatialIndexOfColorCluster index(img, mask, thresholds, SIBS_16);
    auto*** grid = index.GetGrid();
    // The block at the top level spans the whole image, so its histogram must account for all 1200
    // unmasked pixels.
    const int top = index.GetLevelCount() - 1;
    EXPECT_EQ(grid[top][0][0].hist[0][10], 30 * 40);
    EXPECT_EQ(grid[top][0][0].hist[2][30], 30 * 40);
    EXPECT_EQ(grid[0][0][0].hist[1][20], 6 * 16);  // rows 10..15 of the first block
}

/*
 * Runs the decoder's image preparation steps one at a time, mostly on small made-up images, and
 * compares the pixels, ratios, matrices and zone fields they leave behind. A typical case builds a
 * zone with BoxZone, passes a source and a destination reference, and then looks at the
 * destination. Steps that change the geometry also get an operate matrix that starts as the
 * identity, so its entries show that step's effect alone. The uneven light test draws its page
 * with the zint and convert programs, which must be installed.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "ZoneFixtures.h"
#include "decode/KJQBarcodeDecoder.h"
#include "falvex/VTTransform.h"
#include "testsupport/ScratchDirTest.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

TEST(AttemptImages, EqualizationEnlargesSmallLinearModulesOnce)
{
    for (float start : {1.0f, 2.0f}) {
        SCOPED_TRACE(start);
        VTRef<KJQ_CodeArea> located = BoxZone(LBF_ONED, 10, 10, 100, 30);
        located->moduleSize = 2;
        VTRef<KJQ_CodeArea> area = located->Clone();
        VTRef<VTMatrix> src = NoiseImage(120, 50), dst;
        VTRef<VTMatrix> m = VTTransform::GetIdentityMatrix();
        float ratio = start;
        KJQBarcodeDecoder::CalEqualizedGrayImg(area.get(), located, src, dst, ratio, m);
        ASSERT_TRUE(dst);
        // A ratio of 1 means the image is not enlarged yet: modules of 2 pixels are brought to 6,
        // so 120 x 50 becomes 360 x 150. A ratio already at 2 is left alone and the factor is 1.
        const int f = start == 1.0f ? 3 : 1;
        EXPECT_EQ(start * f, ratio);
        EXPECT_EQ(120 * f, dst->cols());
        EXPECT_EQ(50 * f, dst->rows());
        EXPECT_EQ(f, m->GetMat().at<double>(0, 0));
        EXPECT_EQ(110 * f, area->GetVertex(1).x);
        // Equalized: the full range is used.
        double lo = 0, hi = 0;
        cv::minMaxLoc(dst->GetMat(), &lo, &hi);
        EXPECT_LE(lo, 5);
        EXPECT_GE(hi, 250);
    }
}

// A straightened linear zone may come enlarged already while the ratio
// still says 1: the work area's module says by how much, and the equalized
// image is enlarged only up to the same module as an unscaled one.
TEST(AttemptImages, EqualizationCountsAnEnlargementTheStraighteningMade)
{
    struct Case {
        float workModule;  // module of the work area in the image handed in
        // The factor is 6 divided by the work module and never less than 1: a module of 4 gives
        // 1.5, a module of 9 gives 1.
        double factor;     // expected enlargement of that image
    } const cases[] = {{1, 6}, {2, 3}, {4, 1.5}, {6, 1}, {9, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.workModule);
        VTRef<KJQ_CodeArea> located = BoxZone(LBF_ONED, 10, 10, 100, 30);
        // The located module of 1 alone would ask for six times; the work area's own module, set
        // below, takes off what was already gained. With 2 the remaining factor is 3, and the
        // ratio ends at 3, not at 6.
        located->moduleSize = 1;
        VTRef<KJQ_CodeArea> area = located->Clone();
        area->moduleSize = c.workModule;
        VTRef<VTMatrix> src = NoiseImage(120, 50), dst;
        VTRef<VTMatrix> m = VTTransform::GetIdentityMatrix();
        float ratio = 1;
        KJQBarcodeDecoder::CalEqualizedGrayImg(area.get(), located, src, dst, ratio, m);
        ASSERT_TRUE(dst);
        EXPECT_FLOAT_EQ(static_cast<float>(c.factor), ratio);
        EXPECT_EQ(static_cast<int>(120 * c.factor), dst->cols());
        EXPECT_EQ(static_cast<int>(50 * c.factor), dst->rows());
        EXPECT_DOUBLE_EQ(c.factor, m->GetMat().at<double>(0, 0));
        // The work module follows the image up to the target and no further.
        EXPECT_FLOAT_EQ(std::max(c.workModule, 6.0f), area->moduleSize);
    }
}

TEST(AttemptImages, SmoothingGateOnModulesAlongTheLongestBorder)
{
    // The border of 400 pixels holds 200 modules of 2 pixels, too many for a QR code unless
    // forced, and 160 of 2.5, which pass. A module size of -1 also stops a QR code, but not a
    // linear zone.
    struct Case {
        int type;
        float module;
        bool force;
        bool made;
    } const cases[] = {{LBF_QR_CODE, 2, false, false},  {LBF_QR_CODE, 2.5f, false, true},
                       {LBF_QR_CODE, 2, true, true},    {LBF_QR_CODE, -1, false, false},
                       {LBF_ONED, 0.5f, false, true},   {LBF_ONED, -1, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.module));
        VTRef<KJQ_CodeArea> area = BoxZone(c.type, 0, 0, 400, 400);
        area->moduleSize = c.module;
        // The destination starts filled, so a refused case passes only if the call clears it.
        VTRef<VTMatrix> src = NoiseImage(64, 64), dst = NoiseImage(2, 2);
        KJQBarcodeDecoder::CalSmoothedImg(area.get(), src, dst, c.force);
        EXPECT_EQ(c.made, static_cast<bool>(dst));
        if (dst) {
            cv::Mat expected;
            cv::GaussianBlur(src->GetMat(), expected, cv::Size(3, 3), 0, 0, cv::BORDER_REPLICATE);
            EXPECT_EQ(0, cv::norm(expected, dst->GetMat(), cv::NORM_INF));
        }
    }
    VTRef<KJQ_CodeArea> area = BoxZone(LBF_ONED, 0, 0, 40, 40);
    VTRef<VTMatrix> empty, dst = NoiseImage(2, 2);
    KJQBarcodeDecoder::CalSmoothedImg(area.get(), empty, dst, true);
    EXPECT_FALSE(dst);
}

// One dark pixel grows into the element: dark (255) grows.
TEST(AttemptImages, MorphologyGrowsDarkByHalfTheModule)
{
    // The element's side is half the module cut to a whole number, but at least 3: 9.7 gives 4, 12
    // gives 6, and 5 would give 2 and is raised to 3.
    struct Case {
        float module;
        int side;
    } const cases[] = {{9.7f, 4}, {5, 3}, {1, 3}, {12, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        VTRef<KJQ_CodeArea> area = BoxZone(LBF_QR_CODE, 0, 0, 40, 40);
        area->moduleSize = c.module;
        cv::Mat bin = cv::Mat::zeros(40, 40, CV_8UC1);
        bin.at<unsigned char>(20, 20) = 255;
        VTRef<VTMatrix> src = MakeRef<VTMatrix>(bin), dst;
        src->SetBinaryImage(true);
        KJQBarcodeDecoder::CalMorphImg(area.get(), src, dst);
        ASSERT_TRUE(dst);
        EXPECT_TRUE(dst->IsBinaryImage());
        // The count alone would also fit a long thin shape of equal area; the width below rules
        // that out.
        EXPECT_EQ(c.side * c.side, cv::countNonZero(dst->GetMat()));
        const cv::Rect box = cv::boundingRect(dst->GetMat());
        EXPECT_EQ(c.side, box.width);
    }
    VTRef<KJQ_CodeArea> area = BoxZone(LBF_QR_CODE, 0, 0, 40, 40);
    VTRef<VTMatrix> grey = NoiseImage(10, 10), dst = NoiseImage(2, 2);
    KJQBarcodeDecoder::CalMorphImg(area.get(), grey, dst);
    EXPECT_FALSE(dst);
}

TEST(AttemptImages, SharpenThenSmooth)
{
    VTRef<KJQ_CodeArea> area = BoxZone(LBF_QR_CODE, 0, 0, 40, 40);
    VTRef<VTMatrix> src = NoiseImage(50, 40), sharp, both, enhanced;
    KJQBarcodeDecoder::CalSharppenGrayImg(area.get(), src, sharp);
    KJQBarcodeDecoder::CalSharppenSmoothGrayImg(area.get(), src, both);
    KJQBarcodeDecoder::CalEnhanceImg(area.get(), src, enhanced);
    ASSERT_TRUE(sharp && both && enhanced);
    // Eight times -1 plus 9 is 1, so flat areas keep their grey while differences from the
    // neighbours are amplified.
    cv::Mat kernel(3, 3, CV_32F, cv::Scalar(-1));
    kernel.at<float>(1, 1) = 9;
    cv::Mat expected, smoothed;
    // Depth -1 keeps the source's pixel type, so overshoot is clipped here, before the blur;
    // blurring unclipped values could give other results.
    cv::filter2D(src->GetMat(), expected, -1, kernel);
    EXPECT_EQ(0, cv::norm(expected, sharp->GetMat(), cv::NORM_INF));
    cv::GaussianBlur(expected, smoothed, cv::Size(3, 3), 0, 0, cv::BORDER_REPLICATE);
    EXPECT_EQ(0, cv::norm(smoothed, both->GetMat(), cv::NORM_INF));
    EXPECT_EQ(0, cv::norm(smoothed, enhanced->GetMat(), cv::NORM_INF));
}

TEST(AttemptImages, DeblurImageSquaresNearSquareDataMatrix)
{
    // A Data Matrix of 100 x 105 is taken as square and both sides become 105; at 100 x 120 it
    // keeps its shape. A QR code is squared to its longer side even then, and a DotCode keeps even
    // the small difference.
    struct Case {
        int type;
        int w, h;
        int outW, outH;
    } const cases[] = {{LBF_DATAMATRIX, 100, 105, 105, 105}, {LBF_DATAMATRIX, 100, 120, 100, 120},
                       {LBF_QR_CODE, 100, 120, 120, 120},   {LBF_DOTCODE, 100, 105, 100, 105}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.h));
        VTRef<KJQ_CodeArea> area = BoxZone(c.type, 50, 40, c.w, c.h);
        VTRef<VTMatrix> src = NoiseImage(300, 300), dst;
        VTRef<VTMatrix> m = VTTransform::GetIdentityMatrix();
        KJQBarcodeDecoder::PrepareDeblurGrayImg(area.get(), src, dst, m);
        ASSERT_TRUE(dst);
        const VTPoint_<int>* v = area->GetVertices();
        EXPECT_NEAR(c.outW, v[1].x - v[0].x, 1);
        EXPECT_NEAR(c.outH, v[3].y - v[0].y, 1);
        // The operate matrix carries the zone's corner onto the new one.
        VTPoint_<float> p;
        VTTransform::CalOperatePt(VTPoint_<float>(50, 40), p, m.get());
        EXPECT_NEAR(v[0].x, p.x, 1);
        EXPECT_NEAR(v[0].y, p.y, 1);
    }
    VTRef<KJQ_CodeArea> oned = BoxZone(LBF_ONED, 5, 5, 50, 20);
    VTRef<VTMatrix> src = NoiseImage(80, 40), dst;
    VTRef<VTMatrix> m = VTTransform::GetIdentityMatrix();
    KJQBarcodeDecoder::PrepareDeblurGrayImg(oned.get(), src, dst, m);
    // A linear zone gets the source object itself, not a copy, so writing to the result would
    // change the source too.
    EXPECT_EQ(src.get(), dst.get());
    EXPECT_EQ(VTPoint_<int>(5, 5), oned->GetVertex(0));
}

TEST(AttemptImages, GreyMeanOfARectangle)
{
    cv::Mat m(4, 5, CV_8UC1);
    // Each pixel spells its place as ten times the column plus the row, so a mean shows which
    // pixels went in.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            m.at<unsigned char>(y, x) = static_cast<unsigned char>(10 * x + y);
    VTMatrix image(m);
    EXPECT_FLOAT_EQ(static_cast<float>(cv::mean(m)[0]), KJQBarcodeDecoder::CalcGrayImgMean(&image, -1, -1, -1, -1));
    // The bounds run left, right, top, bottom and include both ends: columns 2 to 3 and rows 1 to
    // 2 have the mean 26.5. Four times -1, as above, stands for the whole image.
    EXPECT_FLOAT_EQ((21 + 31 + 22 + 32) / 4.0f, KJQBarcodeDecoder::CalcGrayImgMean(&image, 2, 3, 1, 2));
}

// Points whose segment angles are given, built from a base and offsets.
TEST(AttemptImages, DominantAngleOfPoints)
{
    bool reliable = true;
    // Six angles near 0/180: 1, 2, 2, 178, 179, 179 -> median 178 from the run.
    {
        std::vector<VTPoint_<int>> p = {{0, 0}, {100, 2}, {200, 6}, {300, 1}};
        std::vector<int> angles;
        const int a = KJQBarcodeDecoder::CalcAngleByPoints(p.data(), 4, reliable, false);
        EXPECT_NE(-1, a);
        // Angles wrap at 180, so a nearly level line may come out just above 0 or just below 180.
        EXPECT_TRUE(a <= 5 || a >= 175) << a;
        EXPECT_FALSE(reliable);
    }
    // Two clusters 90 degrees apart: no dominant angle.
    {
        // The corners of a square give two segments at 0, two at 90 and the diagonals at 45 and
        // 135 degrees.
        std::vector<VTPoint_<int>> p = {{0, 0}, {100, 0}, {0, 100}, {100, 100}};
        reliable = true;
        EXPECT_EQ(-1, KJQBarcodeDecoder::CalcAngleByPoints(p.data(), 4, reliable, false));
        EXPECT_FALSE(reliable);
    }
    // Collinear points: five give ten equal angles, reliable; four give six.
    for (int n : {5, 4}) {
        std::vector<VTPoint_<int>> p;
        for (int k = 0; k < n; ++k)
            p.emplace_back(10 + 30 * k, 20 + 30 * k);
        // Starts as the opposite of what is expected, so a call that leaves it alone fails for
        // both counts.
        reliable = n == 4;
        const int a = KJQBarcodeDecoder::CalcAngleByPoints(p.data(), n, reliable, false);
        // Both 45 and 135 pass, which leaves open whether the angle is measured with y pointing up
        // or down.
        EXPECT_EQ(45, a % 180 == 45 ? 45 : 180 - a) << a;
        EXPECT_EQ(n == 5, reliable);
    }
    // Fewer than two valid points: -1, reliable untouched.
    {
        // The negative x marks the second point as absent, leaving one point and no segment to
        // measure.
        std::vector<VTPoint_<int>> p = {{5, 5}, {-1, 7}};
        reliable = true;
        EXPECT_EQ(-1, KJQBarcodeDecoder::CalcAngleByPoints(p.data(), 2, reliable, false));
        EXPECT_TRUE(reliable);
    }
    // Pruning marks the points off the line, wherever they lie in the list.
    const struct {
        std::vector<VTPoint_<int>> points;
        // True for a point the call must mark by setting its x to -1, the same mark that made a
        // point count as absent above; the others must keep their x.
        std::vector<bool> off;
    } pruned[] = {
        {{{0, 0}, {50, 0}, {100, 0}, {150, 0}, {200, 0}, {75, 90}}, {false, false, false, false, false, true}},
        {{{75, 90}, {0, 0}, {50, 0}, {100, 0}, {150, 0}, {200, 0}}, {true, false, false, false, false, false}},
        {{{0, 0}, {60, -80}, {50, 0}, {100, 0}, {150, 0}, {200, 0}, {250, 0}, {300, 0}, {140, 95}},
         {false, true, false, false, false, false, false, false, true}},
    };
    for (const auto& c : pruned) {
        std::vector<VTPoint_<int>> p = c.points;
        KJQBarcodeDecoder::CalcAngleByPoints(p.data(), static_cast<int>(p.size()), reliable, true);
        for (std::size_t k = 0; k < p.size(); ++k)
            EXPECT_EQ(c.off[k] ? -1 : c.points[k].x, p[k].x) << k;
    }
}

TEST(AttemptImages, LocalBlockBinaryImage)
{
    cv::Mat grey(64, 64, CV_8UC1, cv::Scalar(220));
    cv::rectangle(grey, cv::Rect(16, 16, 32, 32), cv::Scalar(30), cv::FILLED);
    VTRef<VTMatrix> src = MakeRef<VTMatrix>(grey), dst;
    KJQBarcodeDecoder::GenerateLocalBlockBinaryImage(src, dst, 8);
    ASSERT_TRUE(dst);
    EXPECT_TRUE(dst->IsBinaryImage());
    // In the binary image dark is 255 and light is 0; both pixels lie well away from the square's
    // edges.
    EXPECT_EQ(255, dst->GetMat().at<unsigned char>(30, 30));
    EXPECT_EQ(0, dst->GetMat().at<unsigned char>(4, 4));
    // A binary source passes through.
    cv::Mat bin = cv::Mat::zeros(64, 64, CV_8UC1);
    bin(cv::Rect(0, 0, 10, 64)).setTo(255);
    VTRef<VTMatrix> b = MakeRef<VTMatrix>(bin), out;
    b->SetBinaryImage(true);
    KJQBarcodeDecoder::GenerateLocalBlockBinaryImage(b, out, 8);
    ASSERT_TRUE(out);
    EXPECT_EQ(0, cv::norm(bin, out->GetMat(), cv::NORM_INF));
}

class UnevenLight : public symboltools::ScratchDirTest {};

// A zint symbol under a gradient: the background's grey spread shrinks by
// at least 80 %.
TEST_F(UnevenLight, CompensationFlattensTheBackground)
{
    const std::string symbol = m_dir + "/sym.png", page = m_dir + "/page.png";
    ASSERT_EQ(0, std::system(("zint -b 20 --notext --scale=2 -o " + symbol + " -d UNIT58 >/dev/null 2>&1").c_str()));
    // The gradient is drawn top to bottom on 300 x 800 and then turned, so on the 800 x 300 page
    // the light changes from side to side. Multiplying lets it show through the symbol's white
    // parts.
    const std::string command = "convert -size 300x800 gradient:gray95-gray25 -rotate 90 " +
                                symbol + " -gravity center -compose Multiply -composite -colorspace Gray " + page;
    ASSERT_EQ(0, std::system(command.c_str())) << command;
    const cv::Mat grey = cv::imread(page, cv::IMREAD_GRAYSCALE);
    ASSERT_FALSE(grey.empty());
    VTMatrix image(grey);
    VTRef<VTMatrix> out = KJQBarcodeDecoder::UnEvenLightCompensate(&image, 32);
    ASSERT_TRUE(out);
    ASSERT_EQ(grey.size(), out->GetMat().size());
    // The background: the page's left and right bands, away from the symbol.
    auto spread = [](const cv::Mat& m) {
        cv::Mat band;
        // The two bands hold the lightest and the darkest end of the page, so joined they cover
        // nearly the whole gradient.
        cv::hconcat(m(cv::Rect(0, 0, 100, m.rows)), m(cv::Rect(m.cols - 100, 0, 100, m.rows)), band);
        double lo = 0, hi = 0;
        cv::minMaxLoc(band, &lo, &hi);
        return hi - lo;
    };
    const double before = spread(grey), after = spread(out->GetMat());
    // Makes sure the page is uneven to begin with; otherwise the relative limit below would prove
    // little. A spread of 150 may leave at most 30.
    EXPECT_GT(before, 100);
    EXPECT_LE(after, 0.2 * before) << before << " -> " << after;

    cv::Mat colour(20, 20, CV_8UC3, cv::Scalar(1, 2, 3));
    VTMatrix colourImage(colour);
    EXPECT_FALSE(KJQBarcodeDecoder::UnEvenLightCompensate(&colourImage, 8));
}

}  // namespace

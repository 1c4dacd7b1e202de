/*
 * Tests the HSV contrast mode of predetection on synthetic pages whose coloured shapes stand on
 * neutral gray, so the expected boxes are known to the pixel. The first test fixes the hue scale
 * used for single pixels. The others run the full search and check one result group per requested
 * colour, the fitting of sides with findAccurateBoundary, and the splitting of a large region.
 */
#include "KJQStatisticLocatorBasedOnPixelValue.h"
#include "PredetectionTestSupport.h"
#include "falvex/VTLX_RegionPredetectionModeStruct.h"

namespace predetect_test {
namespace {

TEST(HsvPredetection, HueOfPixels)
{
    using L = KJQStatisticLocatorBasedOnPixelValue;
    // Hues run on a 0 to 255 scale rather than in degrees: 120 * 255 / 360 is 85 and 240 * 255 /
    // 360 is 170. The value -1 marks a pixel without a usable hue.
    EXPECT_EQ(L::CalcHueValue(1.0f, 0.0f, 0.0f), 0);
    EXPECT_EQ(L::CalcHueValue(0.0f, 1.0f, 0.0f), 85);
    EXPECT_EQ(L::CalcHueValue(0.0f, 0.0f, 1.0f), 170);
    EXPECT_EQ(L::CalcHueValue(10 / 255.0f, 10 / 255.0f, 10 / 255.0f), -1);  // too dark
    EXPECT_EQ(L::CalcHueValue(0.5f, 0.5f, 0.5f), -1);  // no saturation
}

// Red, green and blue patches on a neutral gray page; each colour of the
// mode (hues in degrees) finds its own patch in its own vector.
TEST(HsvPredetection, PurePatchesAreFoundPerColour)
{
    // Equal channels have no saturation, so the page has no hue and cannot match a requested
    // colour.
    cv::Mat page(600, 800, CV_8UC3, cv::Scalar(128, 128, 128));
    const cv::Rect red(70, 75, 181, 150), green(330, 341, 214, 181), blue(583, 100, 150, 161);
    // Channels are in BGR order, so (0, 0, 255) is red.
    page(red).setTo(cv::Scalar(0, 0, 255));
    page(green).setTo(cv::Scalar(0, 255, 0));
    page(blue).setTo(cv::Scalar(255, 0, 0));
    VTMatrix img = Matrix(page);

    for (bool accurate : {false, true}) {
        SCOPED_TRACE(accurate ? "accurate boundary" : "block boundary");
        VTLX_RegionPredetectionModeStruct mode;
        mode.mode = RPM_GENERAL_HSV_CONTRAST;
        mode.foreAndBackgroundColours = {{0, -1, 20}, {120, -1, 20}, {240, -1, 20}};
        mode.findAccurateBoundary = accurate ? 1 : 0;
        RegionOfInterestGroups out;
        RegionOutParameterStruct param{1, 0};
        ASSERT_TRUE(KJQ_PredetectRegionsOfInterest(&img, out, param, mode));
        // Groups follow the order of the colours in the mode, which lets the patches be matched to
        // them by index.
        ASSERT_EQ(out.size(), 3u);
        const cv::Rect patches[3] = {red, green, blue};
        for (int c = 0; c < 3; ++c) {
            ASSERT_FALSE(out[static_cast<size_t>(c)].empty()) << "colour " << c;
            bool found = false;
            for (const auto& r : out[static_cast<size_t>(c)]) {
                // Fitted sides may fall up to two pixels inside the patch, while block boxes have
                // to enclose it completely.
                found = found || QuadContains(*r, patches[c], accurate ? 2 : 0);
                // No region of one colour reaches into another patch.
                for (int other = 0; other < 3; ++other)
                    if (other != c) {
                        const cv::Rect box(cv::Point(r->GetVertex(0).x, r->GetVertex(0).y),
                                           cv::Point(r->GetVertex(2).x, r->GetVertex(2).y));
                        // A slight overlap from box rounding is tolerated up to a quarter of the
                        // patch: for red, 181 * 150 / 4 is 6787 pixels.
                        EXPECT_LT((box & patches[other]).area(), patches[other].area() / 4);
                    }
            }
            EXPECT_TRUE(found) << "colour " << c;
        }
        if (accurate) {
            // Sides land on the patch edges, not on block edges.
            for (int c = 0; c < 3; ++c) {
                const auto& r = out[static_cast<size_t>(c)].front();
                const cv::Rect& p = patches[c];
                EXPECT_NEAR(r->GetVertex(0).x, p.x, 2) << c;
                EXPECT_NEAR(r->GetVertex(0).y, p.y, 2) << c;
                // Vertices name the last pixel inside the box, hence the - 1: the red patch ends
                // at 70 + 181 - 1 = 250.
                EXPECT_NEAR(r->GetVertex(2).x, p.x + p.width - 1, 2) << c;
                EXPECT_NEAR(r->GetVertex(2).y, p.y + p.height - 1, 2) << c;
            }
        }
    }
}

// A round patch leaves the inner edge probes near its corners nearly empty,
// so its sides are fitted to the colour edge; the box still hugs the patch.
TEST(HsvPredetection, RoundPatchSidesAreFittedToTheColourEdge)
{
    cv::Mat page(600, 800, CV_8UC3, cv::Scalar(128, 128, 128));
    const cv::Point centre(403, 297);
    const cv::Size axes(150, 100);
    cv::ellipse(page, centre, axes, 0, 0, 360, cv::Scalar(255, 0, 0), -1);
    VTMatrix img = Matrix(page);
    VTLX_RegionPredetectionModeStruct mode;
    mode.mode = RPM_GENERAL_HSV_CONTRAST;
    mode.foreAndBackgroundColours = {{240, -1, 20}};
    mode.findAccurateBoundary = 1;
    RegionOutParameterStruct param{1, 0};
    RegionOfInterestGroups out;
    ASSERT_TRUE(KJQ_PredetectRegionsOfInterest(&img, out, param, mode));
    ASSERT_EQ(out.size(), 1u);
    ASSERT_FALSE(out[0].empty());
    const VT_RegionOfInterest& r = *out[0].front();
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(img.isValidPoint(r.GetVertex(k).x, r.GetVertex(k).y)) << r.toString();
    // This rectangle lies within the ellipse, as its corners give (90 / 150)^2 + (60 / 100)^2 =
    // 0.72, so a box around the patch must hold it.
    const cv::Rect inner(centre.x - 90, centre.y - 60, 180, 120);
    EXPECT_TRUE(QuadContains(r, inner, 0)) << r.toString();
    // Allows 12 pixels beyond the ellipse on each side; the extra 1 in the size is needed because
    // contains leaves out the right and bottom edge. Across, x may run from 241 to 565.
    const cv::Rect outer(centre.x - axes.width - 12, centre.y - axes.height - 12, 2 * axes.width + 25,
                         2 * axes.height + 25);
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(outer.contains(cv::Point(r.GetVertex(k).x, r.GetVertex(k).y))) << r.toString();
}

// A large hue region with a thin background band at half its width comes
// out as its two halves once it nears the size limits.
TEST(HsvPredetection, LargeRegionIsSplitAtABackgroundBand)
{
    cv::Mat page(600, 800, CV_8UC3, cv::Scalar(128, 128, 128));
    const cv::Rect patch(110, 150, 420, 210);
    page(patch).setTo(cv::Scalar(0, 255, 0));
    // Centres the band: 110 + 210 - 6 is 314, so it covers columns 314 to 325.
    const int bandX = patch.x + patch.width / 2 - 6;
    page(cv::Rect(bandX, patch.y, 12, patch.height)).setTo(cv::Scalar(128, 128, 128));
    VTMatrix img = Matrix(page);

    VTLX_RegionPredetectionModeStruct mode;
    mode.mode = RPM_GENERAL_HSV_CONTRAST;
    mode.foreAndBackgroundColours = {{120, -1, 20}};
    mode.findAccurateBoundary = 1;
    RegionOutParameterStruct param{1, 0};
    RegionOfInterestGroups whole, split;
    // Without size ranges the band does not divide the patch, which shows that the later split
    // comes from the ranges alone.
    ASSERT_TRUE(KJQ_PredetectRegionsOfInterest(&img, whole, param, mode));
    ASSERT_EQ(whole.size(), 1u);
    ASSERT_EQ(whole[0].size(), 1u);
    EXPECT_TRUE(QuadContains(*whole[0][0], patch, 2));

    // The patch, 420 x 210, still fits these limits; being close to them is enough to bring on the
    // split.
    mode.widthRanges = {{1, 450}};
    mode.heightRanges = {{1, 250}};
    ASSERT_TRUE(KJQ_PredetectRegionsOfInterest(&img, split, param, mode));
    ASSERT_EQ(split.size(), 1u);
    ASSERT_EQ(split[0].size(), 2u);
    for (const auto& r : split[0]) {
        const int left = r->GetVertex(0).x, right = r->GetVertex(2).x;
        // Each half must stay on its side of the band, with two pixels of tolerance: it ends by
        // 316 or starts at 324 or later.
        EXPECT_TRUE(right <= bandX + 2 || left >= bandX + 10) << r->toString();
        EXPECT_NEAR(r->GetVertex(0).y, patch.y, 2);
        EXPECT_NEAR(r->GetVertex(2).y, patch.y + patch.height - 1, 2);
    }
}

}  // namespace
}  // namespace predetect_test

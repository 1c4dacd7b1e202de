/*
 * Feeds synthetic pages to KJQ_PredetectRegionsOfInterest and checks its return value together
 * with the groups it fills. False alone is ambiguous: it comes with one whole-image region when no
 * analysis was done, and with an empty output when the input was refused. The tests of refusal
 * therefore check the output as well. Regions are compared by inclusive pixel corners, vertex 0
 * being opposite vertex 2.
 */
#include <algorithm>
#include <climits>

#include "PredetectionTestSupport.h"
#include "falvex/VTLX_RegionPredetectionModeStruct.h"

namespace predetect_test {
namespace {

// Gray image with two dark squares on a light, slightly noisy page.
cv::Mat TwoSquares(int rows, int cols)
{
    // The second square ends at column 549 and row 369, so a picture smaller than 550 by 370 would
    // cut it off.
    cv::Mat img = TexturedBackground(rows, cols, 7);
    cv::rectangle(img, cv::Rect(60, 60, 160, 160), cv::Scalar(30), -1);
    cv::rectangle(img, cv::Rect(400, 250, 150, 120), cv::Scalar(40), -1);
    return img;
}

TEST(PredetectEntryPoint, SmallImagesAreTakenWholeWithoutAnalysis)
{
    // One side beyond 128 is enough for analysis, as 129 columns show. The 480 by 640 image is
    // large enough too, yet a thread count of -1 has it taken whole.
    struct Case {
        int rows, cols, threads;
        bool analysed;
    } cases[] = {{128, 128, 1, false}, {128, 129, 1, true}, {480, 640, -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows));
        VTMatrix img = Matrix(TexturedBackground(c.rows, c.cols, 3));
        RegionOfInterestGroups out;
        RegionOutParameterStruct param{c.threads, 0};
        const bool result = KJQ_PredetectRegionsOfInterest(&img, out, param, Mode(RPM_GENERAL_GRAY_CONTRAST));
        EXPECT_EQ(result, c.analysed);
        if (!c.analysed) {
            ASSERT_EQ(out.size(), 1u);
            ASSERT_EQ(out[0].size(), 1u);
            EXPECT_TRUE(IsWholeImage(*out[0][0], c.cols, c.rows));
            EXPECT_EQ(out[0][0]->thresholdHint, -1);
        }
    }
}

// The block size sets how small an image is taken whole: 2^(e + 2) pixels a
// side, at least 128. Block exponents outside 3..10 fall back to 5.
TEST(PredetectEntryPoint, BlockSizeDecidesWhatIsSmall)
{
    VTMatrix img = Matrix(TexturedBackground(480, 640, 3));
    RegionOutParameterStruct param{1, 0};
    // For this 640 by 480 image, exponent 8 gives 2^10 = 1024, which holds both sides, while 7
    // gives 512, less than the width. 11 and 2 act as 5, which gives 128; 3 gives 32, raised to
    // 128.
    struct Case {
        int blockSize;
        bool analysed;
    } cases[] = {{10, false}, {8, false}, {7, true}, {11, true}, {2, true}, {3, true}};
    for (const Case& c : cases) {
        VTLX_RegionPredetectionModeStruct mode = Mode(RPM_GENERAL_GRAY_CONTRAST);
        mode.spatialIndexBlockSize = c.blockSize;
        RegionOfInterestGroups out;
        EXPECT_EQ(KJQ_PredetectRegionsOfInterest(&img, out, param, mode), c.analysed) << c.blockSize;
    }
}

TEST(PredetectEntryPoint, RejectedInputsLeaveTheOutputUntouched)
{
    VTMatrix gray = Matrix(TwoSquares(480, 640));
    RegionOutParameterStruct param{1, 0};
    // One output serves every call, so a region added by any of them shows in the last check.
    RegionOfInterestGroups out;
    EXPECT_FALSE(KJQ_PredetectRegionsOfInterest(nullptr, out, param, Mode(RPM_AUTO)));
    // Colour criteria need three channels.
    EXPECT_FALSE(KJQ_PredetectRegionsOfInterest(&gray, out, param, Mode(RPM_GENERAL_RGB_CONTRAST)));
    for (RegionPredetectionMode m : {RPM_SKIP, RPM_GENERAL, RPM_MANUAL_SPECIFICATION, RPM_GENERAL_HSV_CONTRAST})
        EXPECT_FALSE(KJQ_PredetectRegionsOfInterest(&gray, out, param, Mode(m))) << m;
    EXPECT_TRUE(out.empty());
}

TEST(PredetectEntryPoint, MissingOrUnsafeExtensionLibraryIsAFailure)
{
    VTMatrix gray = Matrix(TwoSquares(480, 640));
    RegionOutParameterStruct param{1, 0};
    // The same picture and mode succeed in the tests below with the default library name, so the
    // name alone causes the failure here.
    for (const char* name : {"NoSuchPredetectionLibrary", "../../tmp/evil", "/usr/lib/libc", "a b"}) {
        VTLX_RegionPredetectionModeStruct mode = Mode(RPM_GENERAL_GRAY_CONTRAST);
        mode.GetLibFileName() = name;
        RegionOfInterestGroups out;
        EXPECT_FALSE(KJQ_PredetectRegionsOfInterest(&gray, out, param, mode)) << name;
        EXPECT_TRUE(out.empty()) << name;
    }
}

TEST(PredetectEntryPoint, AutoModeChoosesGrayForOneChannelAndColourForThree)
{
    const cv::Mat g = TwoSquares(480, 640);
    cv::Mat bgr;
    cv::cvtColor(g, bgr, cv::COLOR_GRAY2BGR);
    // A colour cast the gray copy cannot see.
    bgr.setTo(cv::Scalar(30, 30, 200), g < 100);
    VTMatrix gray = Matrix(g), colour = Matrix(bgr);
    RegionOutParameterStruct param{1, 0};

    // Vectors compare element by element, so two runs are equal only if they give the same
    // regions, with the same threshold hints, in the same order.
    auto run = [&](VTMatrix& img, RegionPredetectionMode m) {
        RegionOfInterestGroups out;
        EXPECT_TRUE(KJQ_PredetectRegionsOfInterest(&img, out, param, Mode(m)));
        std::vector<std::vector<int>> boxes;
        for (const auto& group : out)
            for (const auto& r : group)
                boxes.push_back({r->GetVertex(0).x, r->GetVertex(0).y, r->GetVertex(2).x, r->GetVertex(2).y,
                                 r->thresholdHint});
        return boxes;
    };
    const auto autoGray = run(gray, RPM_AUTO);
    EXPECT_EQ(autoGray, run(gray, RPM_GENERAL_GRAY_CONTRAST));
    // Two empty lists would also compare equal, so the match above needs at least one region to
    // mean anything.
    EXPECT_FALSE(autoGray.empty());
    const auto autoColour = run(colour, RPM_AUTO);
    EXPECT_EQ(autoColour, run(colour, RPM_GENERAL_RGB_CONTRAST));
    // If both criteria agreed on this picture, the match above would not tell which one the auto
    // mode chose.
    EXPECT_NE(autoColour, run(colour, RPM_GENERAL_GRAY_CONTRAST));
}

TEST(PredetectEntryPoint, GrayRegionsCoverTheDarkAreas)
{
    VTMatrix gray = Matrix(TwoSquares(480, 640));
    RegionOfInterestGroups out;
    RegionOutParameterStruct param{1, 0};
    ASSERT_TRUE(KJQ_PredetectRegionsOfInterest(&gray, out, param, Mode(RPM_GENERAL_GRAY_CONTRAST)));
    for (const cv::Rect& square : {cv::Rect(60, 60, 160, 160), cv::Rect(400, 250, 150, 120)}) {
        // One region from whichever group is enough. With a tolerance of 32, the first square,
        // columns 60 to 219, counts as covered by a region that starts at column 92 or before and
        // ends at 187 or after.
        bool found = false;
        for (const auto& group : out)
            for (const auto& r : group)
                found = found || QuadContains(*r, square, 32);
        EXPECT_TRUE(found) << square;
    }
}

TEST(PredetectEntryPoint, SizeRangesDropRegionsOutsideThem)
{
    VTMatrix gray = Matrix(TwoSquares(480, 640));
    RegionOutParameterStruct param{1, 0};
    RegionOfInterestGroups all, none;
    ASSERT_TRUE(KJQ_PredetectRegionsOfInterest(&gray, all, param, Mode(RPM_GENERAL_GRAY_CONTRAST)));
    ASSERT_GT(CountRegions(all), 0u);
    VTLX_RegionPredetectionModeStruct mode = Mode(RPM_GENERAL_GRAY_CONTRAST);
    // No region of a 640-pixel-wide image is 1000 wide, so all are dropped. The call still returns
    // true: an empty result after filtering is not a failure.
    mode.widthRanges = {{1000, 2000}};
    ASSERT_TRUE(KJQ_PredetectRegionsOfInterest(&gray, none, param, mode));
    EXPECT_EQ(CountRegions(none), 0u);

    // Sizes are source-image sizes: with the image a quarter-size copy of
    // its source, every region is four times as wide there.
    int widest = 0;
    for (const auto& group : all)
        for (const auto& r : group)
            widest = std::max(widest, r->GetVertex(2).x - r->GetVertex(0).x + 1);
    // If the widest region is 200, the range is 600 to 800. Unscaled, nothing reaches 600; scaled
    // by 4, the widest becomes 800 and just fits.
    mode.widthRanges = {{widest * 3, widest * 4}};
    RegionOfInterestGroups plain, scaled;
    ASSERT_TRUE(KJQ_PredetectRegionsOfInterest(&gray, plain, param, mode));
    EXPECT_EQ(CountRegions(plain), 0u);
    VTMatrix toSource(cv::Mat((cv::Mat_<double>(3, 3) << 4, 0, 0, 0, 4, 0, 0, 0, 1)));
    RegionOutParameterStruct mapped{1, 0, &toSource};
    ASSERT_TRUE(KJQ_PredetectRegionsOfInterest(&gray, scaled, mapped, mode));
    EXPECT_GE(CountRegions(scaled), 1u);
}

}  // namespace
}  // namespace predetect_test

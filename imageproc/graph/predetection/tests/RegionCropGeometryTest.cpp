/*
 * Checks how a quadrilateral in a source image becomes an upright crop: cut out directly when it
 * is an upright box, rotated when it is a turned rectangle, rectified by a perspective transform
 * otherwise. The fixture holds the source, and its helpers go through the region object either to
 * the transform and size or to the actual pixels. Separate tests cover the shape predicates that
 * tell these cases apart and quadrilaterals given as percentages of another one. Corners are
 * inclusive and run clockwise from the top left of the shape itself, except where a test breaks
 * that order on purpose.
 */
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "falvex/DP_ColourImage.h"
#include "falvex/RegionCropGeometry.h"
#include "falvex/TargetRoiObject.h"
#include "falvex/VTTransform.h"

namespace veltrosan {
namespace {

// Exactly four points are expected: VT_Quad receives a bare pointer without a count.
VT_Quad Quad(std::initializer_list<VTPoint_<int>> points)
{
    std::vector<VTPoint_<int>> v(points);
    return VT_Quad(v.data());
}

// Right and bottom are inside the box: Box(100, 50, 299, 149) is 200 by 100.
VT_Quad Box(int left, int top, int right, int bottom)
{
    return Quad({{left, top}, {right, top}, {right, bottom}, {left, bottom}});
}

// Reorders OpenCV's corners to start at the top left and run clockwise. Rounding moves each
// coordinate by up to half a pixel, so sizes derived from the result are only approximate.
VT_Quad Turned(cv::Point2f centre, cv::Size2f size, float degrees)
{
    cv::Point2f p[4];
    cv::RotatedRect(centre, size, degrees).points(p);  // bottom-left, top-left, top-right, bottom-right
    return Quad({{cvRound(p[1].x), cvRound(p[1].y)},
                 {cvRound(p[2].x), cvRound(p[2].y)},
                 {cvRound(p[3].x), cvRound(p[3].y)},
                 {cvRound(p[0].x), cvRound(p[0].y)}});
}

// A 400x300 source image of noise, so that every crop has its own pixels.
class RegionCrop : public testing::Test {
protected:
    void SetUp() override
    {
        cv::Mat noise(300, 400, CV_8UC3);
        // The upper bound is exclusive, so values run from 0 to 255.
        cv::randu(noise, cv::Scalar::all(0), cv::Scalar::all(256));
        picture = noise;
        VTRef<VTMatrix> image(new VTMatrix(picture));
        source = VTRef<VTSourceImageObject>(new VTSourceImageObject(image.get(), 1, 0, 1000));
    }
    // Uses the source held at the time of the call; a test that replaces it has to do so before
    // calling this or Crop.
    VTRef<TargetRoiObject> Region(const VT_Quad& quad)
    {
        return VTRef<TargetRoiObject>(new TargetRoiObject(source, quad));
    }
    // The colour image process's crop of the region.
    VTRef<VTMatrix> Crop(const VT_Quad& quad)
    {
        VTRef<TargetRoiObject> region = Region(quad);
        VTRef<DP_ColourImage> process(new DP_ColourImage(region.get()));
        return process->GetEntityData(true);
    }

    cv::Mat picture;
    VTRef<VTSourceImageObject> source;
};

TEST_F(RegionCrop, UprightBoxesAreCutAtTheImageBorder)
{
    // Clipping keeps the inclusive corners: columns -20 to 80 become 0 to 80, which is 81 wide,
    // and rows 120 to 180 make 61.
    struct Case {
        VT_Quad quad;
        cv::Rect expected;
        const char* name;
    } cases[] = {
        {Box(100, 50, 299, 149), cv::Rect(100, 50, 200, 100), "inside"},
        {Box(-50, -30, 149, 99), cv::Rect(0, 0, 150, 100), "starts left of and above the image"},
        {Box(-20, 120, 80, 180), cv::Rect(0, 120, 81, 61), "starts left of the image"},
        {Box(300, 200, 449, 349), cv::Rect(300, 200, 100, 100), "ends past the right and bottom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VTRef<VTMatrix> transform = VTTransform::GetIdentityMatrix();
        int width = 0, height = 0;
        ASSERT_TRUE(Region(c.quad)->GetCropROITransMat(transform.get(), width, height));
        EXPECT_EQ(width, c.expected.width);
        EXPECT_EQ(height, c.expected.height);
        VTRef<VTMatrix> crop = Crop(c.quad);
        ASSERT_TRUE(crop);
        // The sizes are asserted first because cv::norm needs two matrices of equal size.
        ASSERT_EQ(crop->cols(), c.expected.width);
        ASSERT_EQ(crop->rows(), c.expected.height);
        // A zero maximum difference means that each pixel is copied exactly, without shift or
        // interpolation.
        EXPECT_EQ(cv::norm(crop->GetMat(), picture(c.expected), cv::NORM_INF), 0.0);
    }
}

TEST_F(RegionCrop, RegionsThatAreTheImageNeedNoCrop)
{
    // A box that misses the image or is a single column wide is treated like one that covers
    // everything: there is no crop and the whole source is used.
    struct Case {
        VT_Quad quad;
        const char* name;
    } cases[] = {
        {Box(0, 0, 399, 299), "the image border"},
        {Box(-10, -10, 409, 309), "beyond every corner"},
        {Box(-80, -80, -10, -10), "wholly off the image"},
        {Box(10, 10, 10, 200), "one column"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VTRef<VTMatrix> transform = VTTransform::GetIdentityMatrix();
        // Starting from 0 shows that the size is written even when the call returns false.
        int width = 0, height = 0;
        EXPECT_FALSE(Region(c.quad)->GetCropROITransMat(transform.get(), width, height));
        EXPECT_EQ(width, 400);  // the source's size
        EXPECT_EQ(height, 300);
        EXPECT_EQ(cv::norm(transform->GetMat(), cv::Mat::eye(3, 3, CV_64F), cv::NORM_INF), 0.0);
        // Comparing pointers proves that no copy was made.
        EXPECT_EQ(Crop(c.quad).get(), source->GetImage());  // the source image itself
    }
}

TEST_F(RegionCrop, ExpansionAndSourceLimits)
{
    VTRef<TargetRoiObject> region = Region(Box(100, 50, 299, 149));
    // If the cast failed, src would be null and the first call below would be refused, so the
    // assertion there covers this too.
    VTRef<VTMatrix> src = VTRef<VTMatrix>(dynamic_cast<VTMatrix*>(source->GetImage()));
    VTRef<VTMatrix> transform = VTTransform::GetIdentityMatrix();
    int width = 0, height = 0;
    // The margins count on both sides: 200 + 2 * 10 = 220 and 100 + 2 * 5 = 110. The crop's origin
    // moves with them, from (100, 50) to (90, 45).
    ASSERT_TRUE(CalcColorImgNodeTransMat(src, *region, 10, 5, transform.get(), width, height));
    EXPECT_EQ(width, 220);
    EXPECT_EQ(height, 110);
    VTPoint_<int> corner;
    VTTransform::CalOperatePt(VTPoint_<int>(90, 45), corner, transform.get());
    EXPECT_EQ(corner, VTPoint_<int>(0, 0));

    // A margin of 401 exceeds the source's width of 400 and is refused, although the box itself
    // lies inside.
    EXPECT_FALSE(CalcColorImgNodeTransMat(src, *region, 401, 0, transform.get(), width, height));
    EXPECT_FALSE(CalcColorImgNodeTransMat(VTRef<VTMatrix>(), *region, 0, 0, transform.get(), width, height));
}

TEST_F(RegionCrop, TurnedRectanglesAreRotatedUpright)
{
    cv::Mat page(300, 400, CV_8UC3, cv::Scalar(230, 230, 230));
    const cv::RotatedRect box(cv::Point2f(200, 150), cv::Size2f(200, 100), 10);
    cv::Point2f p[4];
    box.points(p);
    std::vector<cv::Point> polygon(p, p + 4);
    cv::fillConvexPoly(page, polygon, cv::Scalar(20, 20, 20));
    VTRef<VTMatrix> image(new VTMatrix(page));
    // Replaces the fixture's noise before Crop builds its region from the source.
    source = VTRef<VTSourceImageObject>(new VTSourceImageObject(image.get(), 2, 0, 1000));

    const VT_Quad quad = Turned(box.center, box.size, 10);
    EXPECT_TRUE(QuadNeedRotate(quad));
    EXPECT_FALSE(QuadNeedPerspective(quad));
    VTRef<VTMatrix> crop = Crop(quad);
    ASSERT_TRUE(crop);
    // The tolerance allows for corners rounded to whole pixels.
    EXPECT_NEAR(crop->cols(), 200, 4);
    EXPECT_NEAR(crop->rows(), 100, 4);
    cv::Mat gray;
    // An unrotated bounding box would be about 214 by 133 pixels with only some 70 percent of it
    // dark, so the 90 percent limit below fails if the turn is not undone.
    cv::cvtColor(crop->GetMat(), gray, cv::COLOR_BGR2GRAY);
    // Upright now: nearly all of it is the dark rectangle.
    EXPECT_GT(cv::countNonZero(gray < 100), static_cast<int>(gray.total() * 0.9));
}

TEST_F(RegionCrop, OtherQuadrilateralsAreRectified)
{
    // The slanted sides run 50 across and 200 down, so each is sqrt(2500 + 40000), about 206 long.
    const VT_Quad trapezoid = Quad({{100, 50}, {300, 50}, {350, 250}, {50, 250}});
    EXPECT_TRUE(QuadNeedPerspective(trapezoid));
    VTRef<VTMatrix> transform = VTTransform::GetIdentityMatrix();
    int width = 0, height = 0;
    ASSERT_TRUE(Region(trapezoid)->GetCropROITransMat(transform.get(), width, height));
    // Half the sums of opposite sides: (200 + 300) / 2 by (206 + 206) / 2.
    EXPECT_EQ(width, 250);
    EXPECT_EQ(height, 206);
    VTPoint_<int> first, third;
    // Opposite corners must land on opposite ends of the crop, (0, 0) and (249, 205), the last
    // pixel being one less than the size.
    VTTransform::CalOperatePt(VTPoint_<int>(100, 50), first, transform.get());
    VTTransform::CalOperatePt(VTPoint_<int>(350, 250), third, transform.get());
    EXPECT_EQ(first, VTPoint_<int>(0, 0));
    EXPECT_NEAR(third.x, 249, 1);
    EXPECT_NEAR(third.y, 205, 1);
}

TEST_F(RegionCrop, RectifiedCropsTakeOnlyImagePixels)
{
    cv::Mat small(100, 200, CV_8UC3, cv::Scalar(40, 40, 40));
    VTRef<VTMatrix> image(new VTMatrix(small));
    source = VTRef<VTSourceImageObject>(new VTSourceImageObject(image.get(), 3, 0, 1000));
    // The first two quadrilaterals reach beyond the 200 by 100 image, so their crops must shrink
    // to what the image holds; the third shows that the check also passes without any such cut.
    const struct {
        VT_Quad quad;
        const char* name;
    } cases[] = {
        {Quad({{-40, 10}, {150, 0}, {170, 95}, {-20, 85}}), "past the left border"},
        {Quad({{20, -30}, {230, 10}, {190, 130}, {10, 90}}), "past three borders"},
        {Quad({{30, 10}, {150, 20}, {170, 95}, {20, 85}}), "inside"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QuadNeedPerspective(c.quad));
        VTRef<VTMatrix> transform = VTTransform::GetIdentityMatrix();
        int width = 0, height = 0;
        ASSERT_TRUE(Region(c.quad)->GetCropROITransMat(transform.get(), width, height));
        // With an empty crop the loops below would find nothing outside and prove nothing.
        ASSERT_GT(width, 1);
        ASSERT_GT(height, 1);
        // Every crop pixel, mapped back, falls on the image (half a pixel
        // of rounding allowed).
        const cv::Mat back = transform->GetMat().inv();
        int outside = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const cv::Mat p = back * (cv::Mat_<double>(3, 1) << x, y, 1);
                // Under a perspective transform the third component varies from pixel to pixel, so
                // it has to be divided out to get image coordinates.
                const double sx = p.at<double>(0) / p.at<double>(2);
                const double sy = p.at<double>(1) / p.at<double>(2);
                // Pixel centres span 0 to 199 and 0 to 99; half a pixel more on each side gives
                // these limits. Counting instead of asserting per pixel yields a single message
                // for each case.
                outside += sx < -0.5 || sy < -0.5 || sx > 199.5 || sy > 99.5;
            }
        }
        EXPECT_EQ(0, outside) << "of " << width * height;
    }
}

TEST(QuadShape, RotationAndPerspectiveTests)
{
    EXPECT_FALSE(QuadNeedRotate(Box(10, 10, 200, 80)));
    EXPECT_FALSE(QuadNeedPerspective(Box(10, 10, 200, 80)));
    EXPECT_TRUE(QuadNeedRotate(Turned(cv::Point2f(200, 200), cv::Size2f(200, 100), 10)));
    // Two degrees shift the far end of a 200-pixel side by about 7 pixels, which still counts as
    // upright; the ten degrees above do not.
    EXPECT_FALSE(QuadNeedRotate(Turned(cv::Point2f(200, 200), cv::Size2f(200, 100), 2)));
    // Orientation runs from the middle of edge 3 to the middle of edge 1.
    EXPECT_EQ(Box(10, 10, 200, 80).GetOrientationAngle(), 0);
    // Edge 3 has its middle at (150, 10) and edge 1 at (150, 210), so the direction points
    // straight down, which is 90 degrees.
    EXPECT_EQ(Quad({{200, 10}, {200, 210}, {100, 210}, {100, 10}}).GetOrientationAngle(), 90);
    // Counter-clockwise corners turn the wrong way: never an upright box.
    EXPECT_TRUE(QuadNeedPerspective(Quad({{10, 10}, {10, 80}, {200, 80}, {200, 10}})));
}

TEST(RelativeQuad, PercentagesOfTheBaseAlongItsOrientation)
{
    // Only the 400 by 300 size matters here, as the limit for clamping.
    VTRef<VTMatrix> image(new VTMatrix(cv::Mat(300, 400, CV_8UC1, cv::Scalar(0))));
    struct Case {
        // The relative corners are percentages, not pixels, and may exceed 100. In the third case
        // 300 percent of the width would end near column 700 and is held at 399.
        VT_Quad base;
        VT_Quad relative;
        VT_Quad expected;
        const char* name;
    } cases[] = {
        {Box(100, 100, 299, 199), Box(0, 0, 100, 100), Box(100, 100, 299, 199), "the whole base"},
        {Box(100, 100, 299, 199), Box(50, 0, 100, 100), Box(199, 100, 299, 199), "its right half"},
        {Box(100, 100, 299, 199), Box(0, 0, 300, 100), Box(100, 100, 399, 199), "clamped to the image"},
        // Edge 0 runs downward: "left to right" of the base is top to bottom of the image.
        {Quad({{300, 100}, {300, 299}, {200, 299}, {200, 100}}), Box(0, 0, 50, 100),
         Quad({{300, 100}, {300, 199}, {200, 199}, {200, 100}}), "a base turned by 90 degrees"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VT_Quad result = GetRelativeQuad(image, c.relative, c.base);
        for (int i = 0; i < 4; ++i) {
            // Half of the span from 100 to 299 ends at 199.5, so either neighbouring pixel is
            // accepted.
            EXPECT_NEAR(result.GetVertex(i).x, c.expected.GetVertex(i).x, 1) << i;
            EXPECT_NEAR(result.GetVertex(i).y, c.expected.GetVertex(i).y, 1) << i;
        }
    }
}

}  // namespace
}  // namespace veltrosan

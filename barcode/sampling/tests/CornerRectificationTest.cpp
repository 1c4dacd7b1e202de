#include <cmath>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "sampling/PDF417_StandardLization.h"
#include "falvex/VTTransform.h"
#include "sampling/QR_StandardLization.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

// The protected steps, for the cases that pin them down.
class Rectifier : public QR_StandardLization {
public:
    using All_StandardLization::GetPerspectImgFromPts;
};

// A grey ramp, so that any resampling or shift shows in the pixels.
VTMatrix Ramp(int cols, int rows)
{
    cv::Mat m(rows, cols, CV_8UC1);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            m.at<unsigned char>(y, x) = static_cast<unsigned char>((x * 7 + y * 3) % 251);
    VTMatrix out;
    out.SetMat(m);
    return out;
}

KJQ_CodeArea Zone(int cols, int rows, const VTPoint_<int> (&v)[4], int type, int angle)
{
    KJQ_CodeArea area(cols, rows);
    area.SetVertices(v);
    area.formatContainer = BarcodeFormatContainer(type);
    area.angle = angle;
    return area;
}

std::vector<VTPoint_<float>> Corners(std::initializer_list<VTPoint_<float>> p)
{
    return std::vector<VTPoint_<float>>(p);
}

}  // namespace

// Axis-aligned zones at 0 to 3 degrees are only cropped: same pixels, a
// plain shift as transform, finder centres shifted with them.
TEST(CornerRectification, LevelAxisAlignedZoneIsOnlyCropped)
{
    VTMatrix image = Ramp(300, 240);
    const VTPoint_<int> v[4] = {{80, 60}, {200, 60}, {200, 180}, {80, 180}};
    for (int angle : {0, 3}) {
        KJQ_CodeArea area = Zone(300, 240, v, LBF_QR_CODE, angle);
        area.qrFinderPatterns[0].score = 80;
        area.qrFinderPatterns[0].centerX = 100.0f;
        area.qrFinderPatterns[0].centerY = 90.0f;
        VTMatrix out;
        VTMatrix transform;
        VTPoint_<float> corners[4];
        ASSERT_TRUE(QR_StandardLization().QRStandardlizedImage(&image, area, 1, &out, corners, &transform));
        // First crop at 16 pixels around the vertices, then again at 16
        // around the points: the same rectangle.
        ASSERT_EQ(out.cols(), 120 + 1 + 32);
        ASSERT_EQ(out.rows(), 120 + 1 + 32);
        const cv::Mat expected = image.GetMat()(cv::Rect(64, 44, 153, 153));
        EXPECT_EQ(0, cv::countNonZero(out.GetMat() != expected));
        EXPECT_FLOAT_EQ(16.0f, corners[0].x);
        EXPECT_FLOAT_EQ(16.0f, corners[0].y);
        EXPECT_FLOAT_EQ(136.0f, corners[2].x);
        const cv::Mat& t = transform.GetMat();
        EXPECT_DOUBLE_EQ(-64.0, t.at<double>(0, 2));
        EXPECT_DOUBLE_EQ(-44.0, t.at<double>(1, 2));
        EXPECT_DOUBLE_EQ(1.0, t.at<double>(0, 0));
        EXPECT_FLOAT_EQ(36.0f, area.qrFinderPatterns[0].centerX);
        EXPECT_FLOAT_EQ(46.0f, area.qrFinderPatterns[0].centerY);
        // Unused records are left alone.
        EXPECT_FLOAT_EQ(0.0f, area.qrFinderPatterns[1].centerX);
    }
}

// A zone at exactly 90 degrees is turned without resampling, found
// axis-aligned and cropped; points and centres refer to the crop.
TEST(CornerRectification, QuarterTurnedZoneIsTurnedThenCropped)
{
    VTMatrix image = Ramp(300, 240);
    const VTPoint_<int> v[4] = {{180, 60}, {180, 160}, {80, 160}, {80, 60}};
    KJQ_CodeArea area = Zone(300, 240, v, LBF_QR_CODE, 90);
    area.qrFinderPatterns[2].score = 70;
    area.qrFinderPatterns[2].centerX = 170.0f;
    area.qrFinderPatterns[2].centerY = 70.0f;
    VTMatrix out;
    VTMatrix transform;
    VTPoint_<float> corners[4];
    ASSERT_TRUE(QR_StandardLization().QRStandardlizedImage(&image, area, 1, &out, corners, &transform));
    for (int k = 0; k < 4; ++k) {
        VTPoint_<float> mapped;
        VTTransform::CalOperatePt(VTPoint_<float>(static_cast<float>(v[k].x), static_cast<float>(v[k].y)), mapped,
                                  &transform);
        EXPECT_NEAR(mapped.x, corners[k].x, 1e-3) << k;
        EXPECT_NEAR(mapped.y, corners[k].y, 1e-3) << k;
        EXPECT_GE(corners[k].x, 0.0f);
        EXPECT_LT(corners[k].x, static_cast<float>(out.cols()));
    }
    // Level or plumb edges after the turn, and the crop's pixels are the
    // source's.
    for (int k = 0; k < 4; ++k) {
        const VTPoint_<float>& a = corners[k];
        const VTPoint_<float>& b = corners[(k + 1) % 4];
        EXPECT_TRUE(std::fabs(a.x - b.x) < 1e-3f || std::fabs(a.y - b.y) < 1e-3f) << k;
    }
    const VTPoint_<float> c(area.qrFinderPatterns[2].centerX, area.qrFinderPatterns[2].centerY);
    VTPoint_<float> expected;
    VTTransform::CalOperatePt(VTPoint_<float>(170.0f, 70.0f), expected, &transform);
    EXPECT_NEAR(expected.x, c.x, 1e-3);
    EXPECT_NEAR(expected.y, c.y, 1e-3);
    const int x = static_cast<int>(c.x);
    const int y = static_cast<int>(c.y);
    EXPECT_EQ(image.GetMat().at<unsigned char>(70, 170), out.GetMat().at<unsigned char>(y, x));
}

// The layouts of one 40 x 60 quadrilateral (margin 0): DataMatrix and QR go
// onto a 60 x 60 square, PDF417 keeps 40 x 60.
TEST(CornerRectification, LayoutsPlaceTheCornersOfEachFormat)
{
    struct Row {
        int type;
        std::vector<VTPoint_<float>> points;
        int first;  // the corner that lands at (0, 0)
        int opposite;
        float width;
    };
    const Row rows[] = {
        {LBF_DATAMATRIX, Corners({{0, 60}, {0, 0}, {40, 0}, {40, 60}}), 1, 3, 60},
        {LBF_QR_CODE, Corners({{40, 0}, {0, 0}, {0, 60}, {40, 60}}), 1, 3, 60},
        {LBF_PDF417, Corners({{0, 0}, {40, 0}, {40, 60}, {0, 60}}), 0, 2, 40},
    };
    for (const Row& r : rows) {
        VTMatrix image = Ramp(40, 60);
        std::vector<VTPoint_<float>> points = r.points;
        VTMatrix out;
        VTPoint_<float> corners[4];
        ASSERT_TRUE(Rectifier().GetPerspectImgFromPts(&image, points.data(), 0, BarcodeFormatContainer(r.type), &out,
                                                      corners, nullptr, nullptr, nullptr))
            << r.type;
        EXPECT_NEAR(0.0f, corners[r.first].x, 1e-3) << r.type;
        EXPECT_NEAR(0.0f, corners[r.first].y, 1e-3) << r.type;
        EXPECT_NEAR(r.width, corners[r.opposite].x, 1e-3) << r.type;
        EXPECT_NEAR(60.0f, corners[r.opposite].y, 1e-3) << r.type;
        EXPECT_EQ(static_cast<int>(r.width), out.cols()) << r.type;
        EXPECT_EQ(60, out.rows()) << r.type;
    }
}

// Refusals: no layout, a source mapped beyond four times its larger side,
// a direct warp above the area limit. out stays as it was.
TEST(CornerRectification, WarpsWithoutLayoutOrTooLargeAreRefused)
{
    VTMatrix image = Ramp(200, 200);
    VTMatrix out = Ramp(3, 3);
    VTPoint_<float> corners[4];
    std::vector<VTPoint_<float>> quad = Corners({{20, 20}, {160, 30}, {150, 170}, {30, 150}});
    for (int type : {0, int(LBF_AZTEC), LBF_QR_CODE | LBF_DATAMATRIX})
        EXPECT_FALSE(Rectifier().GetPerspectImgFromPts(&image, quad.data(), 8, BarcodeFormatContainer(type), &out,
                                                       corners, nullptr, nullptr, nullptr))
            << type;
    std::vector<VTPoint_<float>> sliver = Corners({{20, 20}, {180, 20}, {180, 22}, {20, 180}});
    EXPECT_FALSE(Rectifier().GetPerspectImgFromPts(&image, sliver.data(), 8, BarcodeFormatContainer(LBF_PDF417),
                                                   &out, corners, nullptr, nullptr, nullptr));
    // Stretched 1.9 times across: within twice the image, above the area.
    VTMatrix large(5200, 5200, CV_8UC1, 0, true);
    std::vector<VTPoint_<float>> narrow = Corners({{0, 5200}, {0, 0}, {2730, 0}, {2730, 5200}});
    EXPECT_FALSE(Rectifier().GetPerspectImgFromPts(&large, narrow.data(), 8, BarcodeFormatContainer(LBF_DATAMATRIX),
                                                   &out, corners, nullptr, nullptr, nullptr));
    EXPECT_EQ(3, out.cols());
}

// When the warp is refused the QR caller keeps the turned crop: its points,
// its finder centres and its transform all stay in that crop.
TEST(CornerRectification, RefusedWarpLeavesEverythingInTheCrop)
{
    VTMatrix image = Ramp(200, 200);
    const VTPoint_<int> v[4] = {{50, 50}, {150, 50}, {150, 51}, {50, 150}};
    KJQ_CodeArea area = Zone(200, 200, v, LBF_QR_CODE, 0);
    area.qrFinderPatterns[0].score = 60;
    area.qrFinderPatterns[0].centerX = 60.0f;
    area.qrFinderPatterns[0].centerY = 60.0f;
    VTMatrix out;
    VTMatrix transform;
    VTPoint_<float> corners[4];
    ASSERT_TRUE(QR_StandardLization().QRStandardlizedImage(&image, area, 1, &out, corners, &transform));
    EXPECT_EQ(100 + 1 + 32, out.cols());
    EXPECT_FLOAT_EQ(26.0f, area.qrFinderPatterns[0].centerX);
    EXPECT_FLOAT_EQ(16.0f, corners[0].x);
    EXPECT_FLOAT_EQ(17.0f, corners[2].y);
    EXPECT_DOUBLE_EQ(-34.0, transform.GetMat().at<double>(0, 2));
    EXPECT_DOUBLE_EQ(1.0, transform.GetMat().at<double>(0, 0));
}

// A source over twice the image size goes through the normaliser, keeping
// each layout's orientation (the PDF417 corners in their own order).
TEST(CornerRectification, NormalisingWarpKeepsTheOrientation)
{
    struct Row {
        int type;
        int order[4];  // the points' order as top-left, top-right, bottom-right, bottom-left
    };
    const Row rows[] = {
        {LBF_QR_CODE, {1, 0, 3, 2}}, {LBF_DATAMATRIX, {1, 2, 3, 0}}, {LBF_PDF417, {0, 1, 2, 3}}};
    // A strongly foreshortened square: its far side maps the image's far
    // corners well beyond twice its size.
    const VTPoint_<float> shape[4] = {{20, 20}, {180, 70}, {180, 130}, {20, 180}};
    for (const Row& r : rows) {
        VTMatrix image = Ramp(200, 200);
        std::vector<VTPoint_<float>> points(4);
        for (int k = 0; k < 4; ++k)
            points[static_cast<std::size_t>(r.order[k])] = shape[k];
        VTMatrix out;
        VTPoint_<float> corners[4];
        ASSERT_TRUE(Rectifier().GetPerspectImgFromPts(&image, points.data(), 8, BarcodeFormatContainer(r.type), &out,
                                                      corners, nullptr, nullptr, nullptr))
            << r.type;
        const VTPoint_<float>& tl = corners[r.order[0]];
        const VTPoint_<float>& tr = corners[r.order[1]];
        const VTPoint_<float>& br = corners[r.order[2]];
        const VTPoint_<float>& bl = corners[r.order[3]];
        EXPECT_NEAR(8.0f, tl.x, 0.01) << r.type;
        EXPECT_NEAR(8.0f, tl.y, 0.01) << r.type;
        // The normaliser's rectangle ends one pixel short of a direct warp's.
        EXPECT_NEAR(8.0f + 159.0f, tr.x, 0.01) << r.type;
        EXPECT_NEAR(tl.y, tr.y, 0.01) << r.type;
        EXPECT_NEAR(tr.x, br.x, 0.01) << r.type;
        EXPECT_NEAR(tl.x, bl.x, 0.01) << r.type;
        EXPECT_GT(bl.y, tl.y + 100.0f) << r.type;
    }
}

// A zone in strong perspective: the horizon crosses the working image, so
// its far corners map to no useful point, but it stays clear of the zone and
// its margin, and the zone is straightened.
TEST(CornerRectification, HorizonAcrossTheImageButClearOfTheZoneWarps)
{
    VTMatrix image = Ramp(377, 377);
    // Top right, top left, bottom left, bottom right of a sheared symbol
    // whose bottom right corner is pulled far in.
    std::vector<VTPoint_<float>> points = Corners({{355, 131}, {173, 110}, {22, 245}, {199, 221}});
    VTMatrix out;
    VTPoint_<float> corners[4];
    ASSERT_TRUE(Rectifier().GetPerspectImgFromPts(&image, points.data(), 16, BarcodeFormatContainer(LBF_QR_CODE),
                                                  &out, corners, nullptr, nullptr, nullptr));
    const VTPoint_<float>& tr = corners[0];
    const VTPoint_<float>& tl = corners[1];
    const VTPoint_<float>& bl = corners[2];
    const VTPoint_<float>& br = corners[3];
    EXPECT_NEAR(333.0f, tr.x - tl.x, 1.0f);
    EXPECT_NEAR(333.0f, bl.y - tl.y, 1.0f);
    EXPECT_NEAR(tl.y, tr.y, 0.5f);
    EXPECT_NEAR(tl.x, bl.x, 0.5f);
    EXPECT_NEAR(tr.x, br.x, 0.5f);
    EXPECT_NEAR(bl.y, br.y, 0.5f);
    EXPECT_GE(tl.x, 0.0f);
    EXPECT_LE(br.x, static_cast<float>(out.cols()));
    EXPECT_LE(br.y, static_cast<float>(out.rows()));
}

/*
 * Checks the drawing, fitting and histogram helpers against hand-computed pixels and coefficients,
 * and against OpenCV where it offers the same operation. Drawing tests start from a black canvas,
 * so counting non-zero pixels shows exactly what was painted. Fitting tests use points with a
 * known line, parabola or rectangle and also cover input that has no solution.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "TestImages.h"
#include "falvex/VTDraw.h"
#include "falvex/VTFitLine.h"
#include "falvex/VTHistogram.h"
#include "falvex/VTOpencvRelease.h"
#include "falvex/VTPolyFit.h"
#include "falvex/VTRotatedRect.h"

using namespace veltrosan;

TEST(VTDraw, LinesNeedBothEndsInside)
{
    // The constructor takes rows before columns, so x runs from 0 to 19. An end at x = 20 is one
    // column outside, and the line is then dropped whole instead of clipped.
    VTMatrix gray(10, 20, CV_8UC1, 0, true);
    VTDraw::DrawStrLine(&gray, VTPoint_<int>(0, 0), VTPoint_<int>(20, 0), 0, 0, 255);
    EXPECT_EQ(cv::countNonZero(gray.GetMat()), 0);
    VTDraw::DrawStrLine(&gray, VTPoint_<int>(0, 0), VTPoint_<int>(19, 0), 0, 0, 255);
    EXPECT_EQ(cv::countNonZero(gray.GetMat().row(0)), 20);
    EXPECT_EQ(cv::countNonZero(gray.GetMat()), 20);
    // On one channel the blue argument is the gray drawn.
    VTDraw::DrawStrLine(&gray, VTPoint_<int>(0, 0), VTPoint_<int>(19, 0), 0, 255, 0);
    // Blue is 0 in this call, so the line is painted over in black although green is 255.
    EXPECT_EQ(cv::countNonZero(gray.GetMat()), 0);

    VTMatrix colour(10, 20, CV_8UC3, 0, true);
    VTDraw::DrawStrLine(&colour, VTPoint_<int>(0, 5), VTPoint_<int>(19, 5), 255, 0, 0);
    // Colours are passed as red, green, blue but stored as blue, green, red, so red ends up in the
    // last channel.
    EXPECT_EQ(colour.GetMat().at<cv::Vec3b>(5, 3), cv::Vec3b(0, 0, 255));
}

TEST(VTDraw, PolygonsContoursAndLabels)
{
    VTMatrix canvas(40, 40, CV_8UC3, 0, true);
    const VTPoint_<int> triangle[3] = {{5, 5}, {30, 5}, {5, 30}};
    VTDraw::DrawPolygon(&canvas, triangle, 3, 255, 255, 255, false);
    // The closing edge from point 2 back to point 0 runs down column 5.
    EXPECT_EQ(canvas.GetMat().at<cv::Vec3b>(20, 5), cv::Vec3b(255, 255, 255));
    // The diagonal from point 1 to point 2 passes through (17, 18).
    EXPECT_EQ(canvas.GetMat().at<cv::Vec3b>(18, 17), cv::Vec3b(255, 255, 255));

    VTMatrix numbered(60, 60, CV_8UC3, 0, true);
    const VTPoint_<int> square[3] = {{10, 20}, {50, 20}, {10, 50}};
    VTDraw::DrawPolygon(&numbered, square, 3, 0, 0, 255, true);
    std::vector<cv::Mat> planes;
    cv::split(numbered.GetMat(), planes);
    // The polygon itself is pure blue, so any green can only come from the labels.
    EXPECT_GT(cv::countNonZero(planes[1]), 0);  // green labels

    VTMatrix empty(10, 10, CV_8UC3, 0, true);
    VTDraw::DrawContour(&empty, {});
    VTMatrix labels(10, 10, CV_16UC1, 0, true);
    VTDraw::DrawConnectedLabelMat(&empty, &labels);
    // An empty contour and a label matrix of zeros paint nothing. The reshape to one channel is
    // needed because countNonZero refuses colour matrices.
    EXPECT_EQ(cv::countNonZero(empty.GetMat().reshape(1)), 0);
    labels.GetMat().at<unsigned short>(3, 4) = 7;
    VTDraw::DrawConnectedLabelMat(&empty, &labels);
    EXPECT_EQ(empty.GetMat().at<cv::Vec3b>(3, 4), cv::Vec3b(0, 255, 0));

    VTMatrix rotated(50, 50, CV_8UC1, 0, true);
    VTDraw draw;
    draw.SetColor(0, 0, 255);
    draw.DrawRotatedRect(&rotated, VTRotatedRect(VTPoint_<float>(25, 25), 20, 10, 0));
    // The outline spans x 15 to 35 and y 20 to 30, so row 20 is its top edge, while the centre
    // stays black because the rectangle isn't filled.
    EXPECT_EQ(rotated.GetMat().at<unsigned char>(20, 25), 255);
    EXPECT_EQ(rotated.GetMat().at<unsigned char>(25, 25), 0);
}

TEST(VTFitLine, AgreesWithOpenCv)
{
    std::vector<VTPoint_<int>> points;
    std::vector<cv::Point> cvPoints;
    for (int i = 0; i < 40; ++i) {
        // The points follow y = 2x / 3 with a repeating offset of -2 to 2, so the robust and the
        // plain distance both have something to average out.
        const VTPoint_<int> p(i * 3, static_cast<int>(2 * i + ((i * 7) % 5) - 2));
        points.push_back(p);
        cvPoints.emplace_back(p.x, p.y);
    }
    for (int dist : {cv::DIST_L2, cv::DIST_HUBER}) {
        double line[4] = {0, 0, 0, 0};
        ASSERT_TRUE(VTFitLine::FitLine(points, line, dist, 0, 0.01, 0.01));
        cv::Vec4f peer;
        cv::fitLine(cvPoints, peer, dist, 0, 0.01, 0.01);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(line[i], peer[i], 1e-5);
        EXPECT_NEAR(line[1] / line[0], 2.0 / 3.0, 0.05);
    }
    double untouched[4] = {9, 9, 9, 9};
    EXPECT_FALSE(VTFitLine::FitLine({VTPoint_<int>(1, 1)}, untouched, cv::DIST_L2, 0, 0.01, 0.01));
    // A single point has no direction; the call fails and keeps the caller's values.
    EXPECT_EQ(untouched[0], 9);
}

TEST(VTPolyFit, LeastSquares)
{
    std::vector<double> k;
    ASSERT_TRUE(VTPolyFit::PolyFit({{0, 1}, {1, 3}, {2, 5}}, 1, k));
    ASSERT_EQ(k.size(), 2u);
    // Coefficients are ordered from the constant term upward: 1, 3, 5 at x = 0, 1, 2 is 1 + 2x.
    EXPECT_NEAR(k[0], 1.0, 1e-9);
    EXPECT_NEAR(k[1], 2.0, 1e-9);

    ASSERT_TRUE(VTPolyFit::PolyFit({{-2, 4}, {-1, 1}, {0, 0}, {1, 1}, {2, 4}, {3, 9}}, 2, k));
    EXPECT_NEAR(k[2], 1.0, 1e-9);
    EXPECT_NEAR(k[0], 0.0, 1e-9);

    // Points on a vertical line have no unique fit as a function of x. That counts as success with
    // zero coefficients, whereas too few points or degree 0 returns false.
    ASSERT_TRUE(VTPolyFit::PolyFit({{4, 1}, {4, 2}, {4, 3}}, 1, k));
    EXPECT_EQ(k, (std::vector<double>{0.0, 0.0}));
    EXPECT_FALSE(VTPolyFit::PolyFit({{1, 1}}, 1, k));
    EXPECT_TRUE(k.empty());
    EXPECT_FALSE(VTPolyFit::PolyFit({{1, 1}, {2, 2}}, 0, k));
}

TEST(VTRotatedRect, FromCornersAndPoints)
{
    const VTPoint_<int> corners[4] = {{0, 0}, {10, 0}, {10, 4}, {0, 4}};
    VTRotatedRect r(corners, 0);
    EXPECT_EQ(r.centerX, 5.0f);
    EXPECT_EQ(r.centerY, 2.0f);
    EXPECT_EQ(r.width, 10.0f);
    EXPECT_EQ(r.height, 4.0f);

    std::vector<VTPoint_<int>> points{{0, 0}, {10, 10}, {20, 0}, {10, -10}};
    VTRotatedRect m(points);
    // The points form a square standing on a corner with side 10 * sqrt(2), hence area 200. An
    // upright box would have 400, so this proves the rectangle was turned.
    EXPECT_NEAR(m.width * m.height, 200.0f, 1e-3);
    const VTRect_<int> box = m.boundingRect();
    EXPECT_LE(box.x, 0);
    EXPECT_GE(box.x + box.width, 20);
    for (const auto& c : m.points)
        EXPECT_NEAR(std::fabs(c.x - 10) + std::fabs(c.y), 10.0f, 1e-3);
}

TEST(VTHistogram, EqualizeMatchesOpenCv)
{
    cv::Mat photo = imaging_test::MakeQrPhoto("equalise");
    // The picture depends on external tools, so their absence skips the test instead of failing
    // it.
    if (photo.empty())
        GTEST_SKIP() << "qrencode or convert not available";
    VTMatrix src(photo);
    VTMatrix dst;
    dst.SetBinaryImage(true);
    VTHistogram::EqualizeHist(&src, &dst, 0, 0);
    cv::Mat peer;
    cv::equalizeHist(photo, peer);
    // Sizes must match before the pixel comparison below, since comparing matrices of different
    // sizes throws.
    ASSERT_EQ(dst.GetMat().size(), peer.size());
    EXPECT_EQ(cv::countNonZero(dst.GetMat() != peer), 0);
    EXPECT_TRUE(dst.IsBinaryImage());

    // A colour source is refused by OpenCV and leaves dst alone.
    VTMatrix colour(4, 4, CV_8UC3, 1, true);
    EXPECT_NO_THROW(VTHistogram::EqualizeHist(&colour, &dst, 0, 0));
    EXPECT_EQ(dst.GetMat().size(), peer.size());
    cv::VT_ReleaseOpencvSysData();
}

#include <atomic>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "QrTestImages.h"
#include "twod/detector/WhiteRectangleDetector.h"

using zxing::ResultPoint;
using zxing::WhiteRectangleDetector;

namespace {

veltrosan::VTRef<veltrosan::VTMatrix> ImageWithBox(int width, int height, cv::Rect box)
{
    auto image = qrtest::BlankImage(width, height);
    cv::rectangle(image->GetMat(), box, cv::Scalar(255), cv::FILLED);
    return image;
}

}  // namespace

TEST(WhiteRectangleDetector, StartSquareValidity)
{
    EXPECT_FALSE(WhiteRectangleDetector::create(qrtest::BlankImage(19, 50)));
    EXPECT_FALSE(WhiteRectangleDetector::create(veltrosan::VTRef<veltrosan::VTMatrix>()));
    EXPECT_TRUE(WhiteRectangleDetector::create(qrtest::BlankImage(21, 50)));

    auto image = qrtest::BlankImage(60, 60);
    WhiteRectangleDetector atLeftEdge(image, 20, 10, 30);
    EXPECT_TRUE(atLeftEdge.Valid());
    EXPECT_FALSE(WhiteRectangleDetector::create(image, 20, 10, 30));  // left start 0 is refused
    EXPECT_TRUE(WhiteRectangleDetector::create(image, 20, 11, 30));
    EXPECT_FALSE(WhiteRectangleDetector::create(image, 20, 50, 30));  // right start 60
}

TEST(WhiteRectangleDetector, GrowsAroundASymbol)
{
    auto image = ImageWithBox(120, 100, cv::Rect(30, 25, 50, 40));  // columns 30..79, rows 25..64
    auto detector = WhiteRectangleDetector::create(image);
    ASSERT_TRUE(detector);
    int left, right, up, down;
    ASSERT_TRUE(detector->detectRectBound(left, right, up, down, nullptr, 0, false));
    EXPECT_EQ(29, left);
    EXPECT_EQ(80, right);
    EXPECT_EQ(24, up);
    EXPECT_EQ(65, down);

    auto corners = detector->detect(nullptr, 0, 0, 0, 0, true);
    ASSERT_EQ(4u, corners.size());
    const float expected[4][2] = {{30, 25}, {30, 64}, {79, 25}, {79, 64}};  // TL, BL, TR, BR
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(expected[k][0], corners[static_cast<size_t>(k)]->getX()) << k;
        EXPECT_EQ(expected[k][1], corners[static_cast<size_t>(k)]->getY()) << k;
    }
    // Given bounds are used as they are.
    auto given = detector->detect(nullptr, 29, 80, 24, 65, false);
    ASSERT_EQ(4u, given.size());
    EXPECT_EQ(79.0f, given[3]->getX());
    EXPECT_TRUE(detector->detect(nullptr, 80, 29, 24, 65, false).empty());
}

TEST(WhiteRectangleDetector, WhiteAreaAndBorders)
{
    auto white = qrtest::BlankImage(100, 100);
    auto detector = WhiteRectangleDetector::create(white);
    int left, right, up, down;
    EXPECT_FALSE(detector->detectRectBound(left, right, up, down, nullptr, 10, false));
    EXPECT_EQ(40, left);
    EXPECT_EQ(60, right);
    EXPECT_EQ(40, up);
    EXPECT_EQ(60, down);
    EXPECT_TRUE(detector->detect(nullptr, 0, 0, 0, 0, true).empty());

    // A symbol touching the right edge cannot be enclosed.
    auto touching = ImageWithBox(100, 100, cv::Rect(40, 30, 60, 40));
    EXPECT_FALSE(WhiteRectangleDetector::create(touching)->detectRectBound(left, right, up, down, nullptr, 0, false));

    // Growth to a minimum size that crosses the border is accepted on request.
    auto small = ImageWithBox(30, 30, cv::Rect(8, 8, 14, 14));
    auto smallDetector = WhiteRectangleDetector::create(small, 10, 15, 15);
    ASSERT_TRUE(smallDetector);
    EXPECT_FALSE(smallDetector->detectRectBound(left, right, up, down, nullptr, 40, false));
    EXPECT_TRUE(smallDetector->detectRectBound(left, right, up, down, nullptr, 40, true));
}

TEST(WhiteRectangleDetector, StopFlagEndsTheGrowth)
{
    auto image = ImageWithBox(120, 100, cv::Rect(30, 25, 50, 40));
    auto detector = WhiteRectangleDetector::create(image);
    zxing::DecodeUnitSettings settings;
    settings.needToStop = true;
    int left, right, up, down;
    EXPECT_FALSE(detector->detectRectBound(left, right, up, down, &settings, 0, false));
    EXPECT_EQ(50, left);  // the start square, untouched
    EXPECT_EQ(70, right);
}

TEST(WhiteRectangleDetector, SideScansFindASingleDarkPixel)
{
    // Sides of every length up to forty, with one dark pixel at each place
    // along them and just past either end: the scans test several pixels at
    // a time before the last few one by one.
    auto image = qrtest::BlankImage(64, 64);
    WhiteRectangleDetector detector(image);
    cv::Mat& pixels = image->GetMat();
    const int fixed = 7;
    const int first = 10;
    for (bool horizontal : {true, false}) {
        for (int length = 1; length <= 40; ++length) {
            const int last = first + length - 1;
            for (int at = first - 1; at <= last + 1; ++at) {
                unsigned char& dark =
                    horizontal ? pixels.at<unsigned char>(fixed, at) : pixels.at<unsigned char>(at, fixed);
                dark = 255;
                EXPECT_EQ(at >= first && at <= last, detector.containsBlackPoint(first, last, fixed, horizontal))
                    << horizontal << " " << length << " " << at;
                dark = 0;
            }
        }
        // Sides beyond the image are scanned as far as it reaches.
        unsigned char& corner = horizontal ? pixels.at<unsigned char>(fixed, 63) : pixels.at<unsigned char>(63, fixed);
        corner = 255;
        EXPECT_TRUE(detector.containsBlackPoint(-5, 70, fixed, horizontal)) << horizontal;
        corner = 0;
        EXPECT_FALSE(detector.containsBlackPoint(-5, 70, fixed, horizontal)) << horizontal;
    }
}

TEST(WhiteRectangleDetector, PointsOnSegmentsAndMovedCorners)
{
    auto image = qrtest::BlankImage(40, 40);
    image->GetMat().at<unsigned char>(5, 5) = 255;
    image->GetMat().at<unsigned char>(20, 30) = 255;
    WhiteRectangleDetector detector(image);
    auto same = detector.getBlackPointOnSegment(5, 5, 5, 5);
    ASSERT_TRUE(same);
    EXPECT_EQ(5.0f, same->getX());
    EXPECT_FALSE(detector.getBlackPointOnSegment(6, 6, 6, 6));
    auto hit = detector.getBlackPointOnSegment(0, 20, 39, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(30.0f, hit->getX());
    EXPECT_FALSE(detector.getBlackPointOnSegment(0, 20, 30, 20)) << "the end point is not tested";

    ResultPoint tl(5, 5), bl(5, 30), tr(30, 5), br(39, 30);
    auto moved = detector.centerEdges(tl, bl, tr, br, 1.0f);
    ASSERT_EQ(4u, moved.size());
    EXPECT_EQ(6.0f, moved[0]->getX());
    EXPECT_EQ(6.0f, moved[0]->getY());
    EXPECT_EQ(38.0f, moved[3]->getX());
    EXPECT_EQ(29.0f, moved[3]->getY());
    // A turned symbol (bottom-right on the left half) moves the other way.
    ResultPoint left(3, 10);
    auto turned = detector.centerEdges(tl, bl, tr, left, 1.0f);
    EXPECT_EQ(4.0f, turned[0]->getX());
    EXPECT_EQ(6.0f, turned[0]->getY());
}

TEST(WhiteRectangleDetector, FindsAQrSymbol)
{
    qrtest::RotatedSymbol symbol = qrtest::MakeSymbol(2, 0);
    ASSERT_TRUE(symbol.image);
    auto detector = WhiteRectangleDetector::create(symbol.image);
    ASSERT_TRUE(detector);
    auto corners = detector->detect(nullptr, 0, 0, 0, 0, true);
    ASSERT_EQ(4u, corners.size());
    // The finder patterns give the top-left, bottom-left and top-right corners exactly.
    const float first = qrtest::kMarginModules * qrtest::kPixelsPerModule;
    const float last = first + symbol.dimension * qrtest::kPixelsPerModule - 1;
    EXPECT_NEAR(first, corners[0]->getX(), 1.0f);
    EXPECT_NEAR(first, corners[0]->getY(), 1.0f);
    EXPECT_NEAR(first, corners[1]->getX(), 1.0f);
    EXPECT_NEAR(last, corners[1]->getY(), 1.0f);
    EXPECT_NEAR(last, corners[2]->getX(), 1.0f);
    EXPECT_NEAR(first, corners[2]->getY(), 1.0f);
}

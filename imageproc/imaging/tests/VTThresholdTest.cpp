#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "TestImages.h"
#include "falvex/VTBlur.h"
#include "falvex/VTColor.h"
#include "falvex/VTThreshold.h"
#include "imaging/VTWindowSumRows.h"

using namespace veltrosan;

namespace {

bool SameMat(const cv::Mat& a, const cv::Mat& b)
{
    return a.size() == b.size() && a.type() == b.type() && cv::countNonZero(a.reshape(1) != b.reshape(1)) == 0;
}

}  // namespace

TEST(VTThreshold, AdaptiveOnUniformImage)
{
    VTMatrix flat(40, 60, CV_8UC1, 128, true);
    VTMatrix inverted;
    VTThreshold::AdaptiveThshold(&flat, &inverted, 255, 0, 1, 15, 15, 0, 0, nullptr, nullptr);
    EXPECT_EQ(cv::countNonZero(inverted.GetMat()), 40 * 60);
    EXPECT_TRUE(inverted.IsBinaryImage());
    EXPECT_EQ(inverted.GetImagePixelFormat(), IPF_BINARY8);
    VTMatrix binary;
    VTThreshold::AdaptiveThshold(&flat, &binary, 255, 0, 0, 15, 15, 0, 0, nullptr, nullptr);
    EXPECT_EQ(cv::countNonZero(binary.GetMat()), 0);
}

TEST(VTThreshold, AdaptiveWindowClampAndRefusals)
{
    cv::Mat src(20, 100, CV_8UC1);
    cv::RNG(1).fill(src, cv::RNG::UNIFORM, 0, 256);
    VTMatrix image(src);
    int used[2] = {0, 0};
    VTMatrix dst;
    // Each side is held to nine tenths of its own side of the image.
    VTThreshold::AdaptiveThshold(&image, &dst, 255, 0, 1, 25, 25, 0, 0, nullptr, used);
    EXPECT_EQ(used[0], 25);
    EXPECT_EQ(used[1], 19);
    cv::Mat direct;
    ASSERT_TRUE(VT_adaptiveThreshold_IntInsteadOfFloat(src, direct, 255, 0, 1, 25, 19, 0, 0, nullptr));
    EXPECT_TRUE(SameMat(dst.GetMat(), direct));
    VTMatrix tall(cv::Mat(src.t()));
    VTThreshold::AdaptiveThshold(&tall, &dst, 255, 0, 1, 101, 101, 0, 0, nullptr, used);
    EXPECT_EQ(used[0], 19);
    EXPECT_EQ(used[1], 91);

    VTThreshold::AdaptiveThshold(&image, &dst, 255, 0, 1, 4, 4, 0, 0, nullptr, used);
    EXPECT_EQ(used[0], 4);
    ASSERT_TRUE(VT_adaptiveThreshold_IntInsteadOfFloat(src, direct, 255, 0, 1, 5, 5, 0, 0, nullptr));
    EXPECT_TRUE(SameMat(dst.GetMat(), direct));

    // Images too thin to hold a window, unserved methods and types, and
    // negative maxima leave dst as it was.
    VTMatrix thin(cv::Mat(1, 50, CV_8UC1, cv::Scalar(3)));
    struct Case {
        VTMatrix* src;
        double maxValue;
        int method;
        int type;
    } refused[] = {{&thin, 255, 0, 1}, {&image, 255, 1, 1}, {&image, 255, 0, 2}, {&image, -1, 0, 0}};
    for (const Case& c : refused) {
        VTMatrix kept(2, 2, CV_8UC1, 7, true);
        VTThreshold::AdaptiveThshold(c.src, &kept, c.maxValue, c.method, c.type, 5, 5, 0, 0, nullptr, nullptr);
        EXPECT_EQ(kept.cols(), 2);
        EXPECT_EQ(kept.GetMat().at<unsigned char>(0, 0), 7);
    }
}

// A sharp zint symbol cut to a strip a few pixels high, as it is and turned
// a quarter: the window may not shrink along the strip to fit inside a
// thick bar, which would leave the bar's middle light.
TEST(VTThreshold, NarrowStripsKeepTheirThickBarsDark)
{
    const struct {
        int barcode;
        const char* data;
        const char* scale;
        int rows;
    } cases[] = {
        {3, "0000091897", "1.5", 8},  // ITF, wide bars 9 pixels
        {20, "STRIP-0042", "2", 6},   // Code 128, four-module bars 8 pixels
        {8, "STRIP39", "2", 8},       // Code 39, wide bars 8 pixels
    };
    const testsupport::TempDir dir("imaging");
    ASSERT_FALSE(dir.path().empty());
    const std::string pgm = dir.File("strip.pgm");
    for (const auto& c : cases) {
        std::ostringstream cmd;
        cmd << "zint -b " << c.barcode << " --scale " << c.scale << " --height 20 --notext -d '" << c.data
            << "' --direct --filetype=png | convert png:- -gravity center -crop x" << c.rows
            << "+0+0 +repage -colorspace gray -depth 8 '" << pgm << "'";
        if (std::system(cmd.str().c_str()) != 0)
            GTEST_SKIP() << "zint or convert not available";
        const cv::Mat flat = imaging_test::ReadPgm(pgm);
        ASSERT_EQ(c.rows, flat.rows) << c.data;
        cv::Mat turned;
        cv::rotate(flat, turned, cv::ROTATE_90_CLOCKWISE);
        for (const cv::Mat& strip : {flat, turned}) {
            VTMatrix image(strip);
            VTMatrix binary;
            VTThreshold::AdaptiveThshold(&image, &binary, 255, 0, 1, 21, 21, 10, 0, nullptr, nullptr);
            cv::Mat expected;
            cv::threshold(strip, expected, 128, 255, cv::THRESH_BINARY_INV);
            EXPECT_TRUE(SameMat(expected, binary.GetMat())) << c.data << " " << strip.cols << "x" << strip.rows;
        }
    }
}

TEST(VTThreshold, ExactMeanComparison)
{
    // The 3 x 3 window around (2, 2) sums to 900 with the centre at 90.
    cv::Mat src(5, 5, CV_8UC1, cv::Scalar(100));
    src.at<unsigned char>(1, 1) = 110;
    src.at<unsigned char>(2, 2) = 90;
    cv::Mat dst;
    cv::Mat sums;
    ASSERT_TRUE(VT_adaptiveThreshold_IntInsteadOfFloat(src, dst, 255, 0, 1, 3, 3, 10.5, 0, &sums));
    EXPECT_EQ(sums.at<int>(2, 2), 900);
    EXPECT_EQ(dst.at<unsigned char>(2, 2), 255);
    src.at<unsigned char>(2, 2) = 91;
    ASSERT_TRUE(VT_adaptiveThreshold_IntInsteadOfFloat(src, dst, 255, 0, 1, 3, 3, 10.5, 0, nullptr));
    EXPECT_EQ(dst.at<unsigned char>(2, 2), 0);

    // Window sums repeat the edge pixels.
    cv::Mat row = (cv::Mat_<unsigned char>(1, 3) << 10, 20, 30);
    ASSERT_EQ(VT_BoxSum(row, sums, 3, 3, 0), 1);
    EXPECT_EQ(sums.at<int>(0, 0), 120);
    EXPECT_EQ(sums.at<int>(0, 1), 180);
    EXPECT_EQ(sums.at<int>(0, 2), 240);
}

namespace {

// Keeps every row of sums it is handed.
class RowCollector : public VTWindowSumRows {
public:
    explicit RowCollector(const cv::Size& size) : sums(size, CV_32SC1, cv::Scalar(-1)) {}
    void Begin(int w, int h) override { window = cv::Size(w, h); }
    void Row(int y, const int* row) override
    {
        order.push_back(y);
        std::copy(row, row + sums.cols, sums.ptr<int>(y));
    }
    cv::Size window;
    std::vector<int> order;
    cv::Mat sums;
};

}  // namespace

TEST(VTThreshold, RowsReceiveTheWindowSums)
{
    cv::Mat src(97, 131, CV_8UC1);
    cv::RNG(7).fill(src, cv::RNG::UNIFORM, 0, 256);
    VTMatrix image(src);
    // A window that fits, and one clamped to 0.9 of the shorter side.
    for (const cv::Size& window : {cv::Size(21, 15), cv::Size(301, 9)}) {
        RowCollector rows(src.size());
        VTMatrix binary;
        int used[2] = {0, 0};
        AdaptiveThresholdToRows(&image, &binary, 255, 0, 1, window.width, window.height, 10, 0, rows, used);
        VTMatrix expected;
        VTMatrix sums;
        int expectedUsed[2] = {0, 0};
        VTThreshold::AdaptiveThshold(&image, &expected, 255, 0, 1, window.width, window.height, 10, 0, &sums,
                                     expectedUsed);
        EXPECT_EQ(rows.window, cv::Size(expectedUsed[0], expectedUsed[1]));
        EXPECT_EQ(used[0], expectedUsed[0]);
        EXPECT_EQ(used[1], expectedUsed[1]);
        ASSERT_EQ(static_cast<int>(rows.order.size()), src.rows);
        for (int y = 0; y < src.rows; ++y)
            ASSERT_EQ(rows.order[static_cast<size_t>(y)], y);
        EXPECT_TRUE(SameMat(rows.sums, sums.GetMat()));
        EXPECT_TRUE(SameMat(binary.GetMat(), expected.GetMat()));
    }
}

// The threshold's sums, made down the columns first, against the box-filter
// engine's, made along the rows first: equal to the unit, on seeded noise of
// shapes narrower than a vector, thinner than the window and ordinary, and on
// black and white blocks whose edges give the largest steps, with windows
// either side of the height whose column sums are kept in 16 bits.
TEST(VTThreshold, WindowSumsEqualTheBoxFilterEngine)
{
    const struct {
        int rows, cols, windowWidth, windowHeight;
        bool blocks;
    } cases[] = {
        {160, 445, 21, 21, false}, {97, 131, 51, 3, false}, {5, 7, 21, 21, false},   {1, 50, 3, 3, false},
        {40, 3, 9, 5, false},      {33, 17, 1, 1, false},   {2, 301, 301, 101, false}, {90, 120, 61, 31, true},
        {90, 120, 61, 33, true},   {64, 200, 15, 31, false},
    };
    cv::RNG rng(11);
    for (const auto& c : cases) {
        cv::Mat src(c.rows, c.cols, CV_8UC1);
        if (c.blocks) {
            for (int y = 0; y < c.rows; ++y)
                for (int x = 0; x < c.cols; ++x)
                    src.at<unsigned char>(y, x) = (y / 40 + x / 40) % 2 == 0 ? 255 : 0;
        } else {
            rng.fill(src, cv::RNG::UNIFORM, 0, 256);
        }
        cv::Mat dst;
        cv::Mat sums;
        ASSERT_TRUE(VT_adaptiveThreshold_IntInsteadOfFloat(src, dst, 255, 0, 1, c.windowWidth, c.windowHeight, 10, 0,
                                                           &sums));
        cv::Mat expected;
        ASSERT_EQ(VT_BoxSum(src, expected, c.windowWidth, c.windowHeight, 0), c.rows);
        EXPECT_TRUE(SameMat(sums, expected)) << c.cols << "x" << c.rows;
        cv::Mat unsummed;
        ASSERT_TRUE(VT_adaptiveThreshold_IntInsteadOfFloat(src, unsummed, 255, 0, 1, c.windowWidth, c.windowHeight,
                                                           10, 0, nullptr));
        EXPECT_TRUE(SameMat(dst, unsummed)) << c.cols << "x" << c.rows;
    }
}

TEST(VTThreshold, RowsBeyondTheBudgetStayClear)
{
    // A flat page marks every pixel it reaches when inverted.
    cv::Mat big(3000, 6600, CV_8UC1, cv::Scalar(1));
    cv::Mat dst;
    ASSERT_TRUE(VT_adaptiveThreshold_IntInsteadOfFloat(big, dst, 255, 0, 1, 31, 31, 0, 1, nullptr));
    int reached = 0;
    while (reached < big.rows && cv::countNonZero(dst.row(reached)) == big.cols)
        ++reached;
    EXPECT_LT(reached, big.rows);
    EXPECT_EQ(cv::countNonZero(dst.rowRange(reached, big.rows)), 0);
}

// Every pixel is set where its window sum lies below area * (p + d), d the
// offset rounded towards the result's side, whichever way sixteen pixels at
// a time take it (whole numbers for areas below 2^15, single precision for
// larger ones, one by one for offsets beyond 16 bits), in rows of a width
// off the multiples of sixteen.
TEST(VTThreshold, AdaptiveMeanComparisonOfEveryPixel)
{
    cv::Mat src(45, 53, CV_8UC1);
    cv::RNG(29).fill(src, cv::RNG::UNIFORM, 0, 256);
    cv::GaussianBlur(src, src, cv::Size(5, 5), 0);
    const int windows[][2] = {{3, 3}, {15, 9}, {1, 31}, {181, 181}, {183, 183}, {301, 301}};
    for (const auto& window : windows)
        for (double offset : {-20.5, 0.0, 7.3, 40000.0})
            for (int type : {0, 1}) {
                cv::Mat dst;
                cv::Mat sums;
                ASSERT_TRUE(VT_adaptiveThreshold_IntInsteadOfFloat(src, dst, 255, 0, type, window[0], window[1],
                                                                   offset, 0, &sums));
                const long long area = static_cast<long long>(window[0] | 1) * (window[1] | 1);
                const long long d = static_cast<long long>(type == 0 ? std::ceil(offset) : std::floor(offset));
                for (int y = 0; y < src.rows; ++y)
                    for (int x = 0; x < src.cols; ++x) {
                        const bool below = sums.at<int>(y, x) < area * (src.at<unsigned char>(y, x) + d);
                        ASSERT_EQ(dst.at<unsigned char>(y, x), below == (type == 0) ? 255 : 0)
                            << window[0] << "x" << window[1] << " offset " << offset << " type " << type << " at "
                            << x << "," << y;
                    }
            }
}

TEST(VTThreshold, AdaptiveAgreesWithOpenCvBeyondRounding)
{
    const cv::Mat photo = imaging_test::MakeQrPhoto("adaptive threshold peer");
    if (photo.empty())
        GTEST_SKIP() << "qrencode or convert not available";
    const int window = 31;
    const int c = 5;
    for (int type : {0, 1}) {
        cv::Mat ours;
        cv::Mat sums;
        ASSERT_TRUE(
            VT_adaptiveThreshold_IntInsteadOfFloat(photo, ours, 255, 0, type, window, window, c, 0, &sums));
        cv::Mat peer;
        cv::adaptiveThreshold(photo, peer, 255, cv::ADAPTIVE_THRESH_MEAN_C,
                              type == 0 ? cv::THRESH_BINARY : cv::THRESH_BINARY_INV, window, c);
        // OpenCV compares with the mean rounded to a gray level; the results
        // may differ only where p + c lies within half a level of the mean.
        const long long n = static_cast<long long>(window) * window;
        int differing = 0;
        for (int y = 0; y < photo.rows; ++y) {
            for (int x = 0; x < photo.cols; ++x) {
                if (ours.at<unsigned char>(y, x) == peer.at<unsigned char>(y, x))
                    continue;
                ++differing;
                const long long margin = n * (photo.at<unsigned char>(y, x) + c) - sums.at<int>(y, x);
                ASSERT_LE(std::llabs(margin) * 2, n) << "at " << x << "," << y;
            }
        }
        EXPECT_LT(differing, photo.rows * photo.cols / 100);
    }
}

TEST(VTThreshold, TimeBudgetStopsOnWallClock)
{
    cv::Mat big(3000, 6600, CV_8UC1, cv::Scalar(1));
    cv::Mat sums;
    const int rows = VT_BoxSum(big, sums, 31, 31, 1);
    EXPECT_LT(rows, big.rows);
    EXPECT_EQ(cv::countNonZero(sums.row(big.rows - 1)), 0);

    cv::Mat small(300, 200, CV_8UC1, cv::Scalar(1));
    EXPECT_EQ(VT_BoxSum(small, sums, 31, 31, 60000), 300);
    EXPECT_EQ(sums.at<int>(299, 199), 31 * 31);
}

TEST(VTThreshold, OtsuMatchesOpenCv)
{
    const cv::Mat photo = imaging_test::MakeQrPhoto("otsu peer");
    if (photo.empty())
        GTEST_SKIP() << "qrencode or convert not available";
    VTMatrix image(photo);
    cv::Mat peer;
    const double expected = cv::threshold(photo, peer, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    VTMatrix out;
    const double got = VTThreshold::Threshold(&image, &out, 0, 255,
                                              static_cast<thresholdType>(VT_THRESH_BINARY | VT_THRESH_OTSU));
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(SameMat(out.GetMat(), peer));
    EXPECT_TRUE(out.IsBinaryImage());
    const int own = VTThreshold::GetBlackWhiteThreshold(&image, VTRect_<int>(0, 0, photo.cols, photo.rows));
    EXPECT_NEAR(own, expected, 1.0);

    out.SetBinaryImage(true);
    EXPECT_EQ(VTThreshold::GetBlackWhiteThreshold(&out, VTRect_<int>(0, 0, 5, 5)), 128);
    EXPECT_EQ(VTThreshold::GetBlackWhiteThreshold(nullptr, VTRect_<int>(0, 0, 5, 5)), -1);
    EXPECT_EQ(VTThreshold::Threshold(&image, nullptr, 10, 255, VT_THRESH_BINARY), 0.0);
}

TEST(VTBlur, ThinningAndNeighbours)
{
    VTMatrix empty(12, 12, CV_8UC1, 0, true);
    EXPECT_EQ(VTBlur::ThinImage(empty, VT_BINARY_WHITE, -1), 1);
    EXPECT_EQ(cv::countNonZero(empty.GetMat()), 0);

    VTMatrix bar(20, 30, CV_8UC1, 0, true);
    bar.GetMat()(cv::Rect(5, 8, 20, 5)).setTo(255);
    VTMatrix limited = bar.Clone();
    EXPECT_EQ(VTBlur::ThinImage(limited, VT_BINARY_WHITE, 0), 1);
    EXPECT_EQ(cv::countNonZero(limited.GetMat()), 100);

    const int passes = VTBlur::ThinImage(bar, VT_BINARY_WHITE, -1);
    EXPECT_GE(passes, 2);
    const int left = cv::countNonZero(bar.GetMat());
    EXPECT_GT(left, 0);
    EXPECT_LT(left, 100);
    for (int x = 8; x < 22; ++x)
        EXPECT_LE(cv::countNonZero(bar.GetMat().col(x)), 2) << "column " << x;

    cv::Mat m = (cv::Mat_<unsigned char>(3, 3) << 1, 2, 3, 4, 5, 6, 7, 8, 9);
    std::vector<unsigned char> n;
    VTBlur::GetPixel8ConnArr(m, n, VTPoint_<int>(1, 1), VT_BINARY_BLACK);
    EXPECT_EQ(n, (std::vector<unsigned char>{1, 2, 3, 6, 9, 8, 7, 4}));
    VTBlur::GetPixel8ConnArr(m, n, VTPoint_<int>(0, 2), VT_BINARY_WHITE);
    EXPECT_EQ(n, (std::vector<unsigned char>{255, 255, 255, 255, 255, 6, 5, 2}));
    VTBlur::GetPixel8ConnArr(m, n, VTPoint_<int>(5, 5), VT_BINARY_WHITE);
    EXPECT_EQ(n, std::vector<unsigned char>(8, 0));
}

TEST(VTBlur, FiltersAndMorphology)
{
    VTMatrix image(cv::Mat(9, 9, CV_8UC1, cv::Scalar(50)));
    EXPECT_EQ(VTBlur::blur(&image, static_cast<eBlurType>(1), 3, 3, 0, 0), nullptr);
    VTRef<VTMatrix> blurred(VTBlur::blur(&image, VT_BLUR_GAUSSIAN, 3, 3, 0, 0));
    ASSERT_TRUE(blurred);
    EXPECT_EQ(blurred->GetMat().at<unsigned char>(4, 4), 50);
    VTRef<VTMatrix> sharp(VTBlur::Sharpen(&image, 0, 0));
    ASSERT_TRUE(sharp);
    EXPECT_EQ(sharp->GetMat().at<unsigned char>(0, 0), 50);

    VTMatrix dot(9, 9, CV_8UC1, 0, true);
    dot.GetMat().at<unsigned char>(4, 4) = 255;
    dot.SetBinaryImage(true);
    VTRef<VTMatrix> grown = VTBlur::Morphology(&dot, VT_MORPH_DILATE, VT_MORPH_RECT, 3, 3);
    ASSERT_TRUE(grown);
    EXPECT_EQ(cv::countNonZero(grown->GetMat()), 9);
    EXPECT_TRUE(grown->IsBinaryImage());
    EXPECT_FALSE(VTBlur::MorphologyEx(&dot, VT_MORPH_DILATE, VTRef<VTMatrix>()));
    // A kernel OpenCV refuses gives no result instead of an exception.
    EXPECT_FALSE(VTBlur::Morphology(&dot, VT_MORPH_DILATE, static_cast<VTEnumMorphShape>(2), -3, 3));
}

// A one-column rectangle takes its own road (row maxima and minima; for
// short kernels on taller images strips of columns walked down the rows,
// the last strip overlapping the one before, wider strips first with
// AVX2): it must give what OpenCV's
// filter gives, at the borders, for even heights and heights beyond the
// image; a matrix over a view into a larger image (whose pixels around it
// OpenCV reads as its border) too.
TEST(VTBlur, ColumnMorphologyMatchesOpenCv)
{
    struct Case {
        int rows, cols, height;
    } cases[] = {{1, 7, 3}, {5, 1, 1}, {9, 33, 2}, {17, 40, 3}, {24, 65, 6}, {31, 70, 9}, {6, 20, 13}, {40, 129, 14},
                 {150, 9, 4}, {90, 17, 1}, {7, 12, 7}, {13, 16, 3}, {52, 95, 3}, {21, 47, 4}, {60, 130, 5},
                 {25, 33, 6}, {12, 64, 3}, {33, 160, 3}, {14, 100, 3}, {19, 64, 4}};
    cv::RNG random(88);
    for (const Case& c : cases) {
        cv::Mat grey(c.rows, c.cols, CV_8UC1);
        random.fill(grey, cv::RNG::UNIFORM, 0, 256);
        cv::Mat binary;
        cv::threshold(grey, binary, 160, 255, cv::THRESH_BINARY);
        cv::Mat larger(c.rows + 4, c.cols + 6, CV_8UC1);
        random.fill(larger, cv::RNG::UNIFORM, 0, 256);
        const VTMatrix whole(larger);
        const VTMatrix greyImage(grey), binaryImage(binary), view(whole, VTRect_<int>(3, 2, c.cols, c.rows), false);
        ASSERT_TRUE(view.GetMat().isSubmatrix());
        for (const VTMatrix* image : {&greyImage, &binaryImage, &view}) {
            const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(1, c.height));
            for (VTEnumMorphOperation op : {VT_MORPH_ERODE, VT_MORPH_DILATE, VT_MORPH_OPEN, VT_MORPH_CLOSE}) {
                cv::Mat expected;
                cv::morphologyEx(image->GetMat(), expected, op, kernel, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
                                 cv::morphologyDefaultBorderValue());
                VTRef<VTMatrix> result = VTBlur::Morphology(image, op, VT_MORPH_RECT, 1, c.height);
                ASSERT_TRUE(result);
                EXPECT_TRUE(SameMat(result->GetMat(), expected))
                    << c.rows << "x" << c.cols << " height " << c.height << " op " << op;
            }
        }
    }
}

TEST(VTColor, GrayWeightsAndConversions)
{
    cv::Mat bgr(4, 5, CV_8UC3, cv::Scalar(10, 100, 200));
    VTMatrix colour(bgr);
    VTMatrix gray;
    VTColor::Gray(&colour, &gray, 1000, 0, 0);
    EXPECT_EQ(gray.GetMat().at<unsigned char>(0, 0), 10);
    VTColor::Gray(&colour, &gray, 1000, 0, 1);
    cv::Mat standard;
    cv::cvtColor(bgr, standard, cv::COLOR_BGR2GRAY);
    EXPECT_TRUE(SameMat(gray.GetMat(), standard));

    VTMatrix red;
    VTColor::GrayByOneChannel(&colour, &red, 2);
    EXPECT_EQ(red.GetMat().at<unsigned char>(3, 4), 200);

    VTMatrix copy;
    VTColor::ConvertColor(&colour, &copy, cv::COLOR_GRAY2BGR);
    EXPECT_TRUE(SameMat(copy.GetMat(), bgr));
    VTMatrix wide(cv::Mat(1, 100000, CV_8UC3, cv::Scalar(1, 2, 3)));
    VTMatrix untouched;
    VTColor::ConvertColor(&wide, &untouched, cv::COLOR_BGR2GRAY);
    EXPECT_TRUE(untouched.empty());

    VTMatrix inverted;
    gray.SetBinaryImage(true);
    VTColor::InvertColor(&gray, &inverted);
    EXPECT_TRUE(inverted.IsBinaryImage());

    // OpenCV refuses a one-channel source here; nothing escapes and dst stays.
    VTMatrix kept(2, 2, CV_8UC1, 4, true);
    EXPECT_NO_THROW(VTColor::Gray(&gray, &kept, 300, 300, 400));
    EXPECT_EQ(kept.cols(), 2);
}

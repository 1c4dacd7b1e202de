/*
 * Checks the box filter and the adaptive threshold against plain arithmetic on small random
 * images. DirectSums adds up each window pixel by pixel and is the reference for boxFilter; the
 * filter engine is then run whole, in slices of rows and on a rectangle, and those results are
 * compared with each other. Further tests cover which types the factories accept, how a scalar is
 * packed into raw pixels, and whether the threshold agrees with an integer form of its comparison.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include <opencv2/core.hpp>

#include "falvex/VTThreshold.h"
#include "falvex/VT_BoxFilter.h"

using namespace veltrosan;

namespace {

// The upper bound 256 is left out, so bytes span 0 to 255, and the same seed gives the same image
// on each run.
cv::Mat Noise(int rows, int cols, int type, int seed)
{
    cv::Mat m(rows, cols, type);
    cv::RNG(seed).fill(m, cv::RNG::UNIFORM, 0, 256);
    return m;
}

// Window sums by their definition, through OpenCV's border rule.
cv::Mat DirectSums(const cv::Mat& src, cv::Size k, cv::Point anchor, int border)
{
    const int cn = src.channels();
    cv::Mat out(src.rows, src.cols, CV_32SC(cn), cv::Scalar::all(0));
    for (int y = 0; y < src.rows; ++y)
        for (int x = 0; x < src.cols; ++x)
            for (int c = 0; c < cn; ++c) {
                int s = 0;
                for (int j = 0; j < k.height; ++j)
                    for (int i = 0; i < k.width; ++i) {
                        // The window starts anchor.y rows above y: with height 7 and anchor 3, row
                        // 10 sums rows 7 to 13. For BORDER_CONSTANT borderInterpolate returns -1
                        // outside the image, and the test below then adds nothing, which equals a
                        // border of zeros.
                        const int yy = cv::borderInterpolate(y - anchor.y + j, src.rows, border);
                        const int xx = cv::borderInterpolate(x - anchor.x + i, src.cols, border);
                        if (yy >= 0 && xx >= 0)
                            s += src.ptr<unsigned char>(yy)[xx * cn + c];
                    }
                out.ptr<int>(y)[x * cn + c] = s;
            }
    return out;
}

bool Same(const cv::Mat& a, const cv::Mat& b)
{
    // Size and type are compared first because cv::norm raises an error on matrices that differ in
    // either.
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

}  // namespace

TEST(BoxFilter, SumsEqualTheirDefinitionForEveryShapeAndBorder)
{
    const struct {
        int rows, cols, type, kw, kh, ax, ay, border;
    } cases[] = {
        {37, 53, CV_8UC1, 5, 7, -1, -1, cv::BORDER_REPLICATE},
        {37, 53, CV_8UC1, 1, 1, -1, -1, cv::BORDER_REPLICATE},
        {9, 70, CV_8UC1, 31, 3, -1, -1, cv::BORDER_REPLICATE},  // windows wider than the image is high
        {1, 3, CV_8UC1, 3, 3, -1, -1, cv::BORDER_REPLICATE},
        {30, 41, CV_8UC1, 4, 6, 0, 5, cv::BORDER_REPLICATE},  // even sizes, anchors at the edges
        {30, 41, CV_8UC1, 7, 5, -1, -1, cv::BORDER_REFLECT_101},
        {30, 41, CV_8UC1, 7, 5, -1, -1, cv::BORDER_REFLECT},
        {30, 41, CV_8UC1, 7, 5, -1, -1, cv::BORDER_CONSTANT},
        {21, 26, CV_8UC3, 5, 3, -1, -1, cv::BORDER_REPLICATE},
        {12, 17, CV_8UC1, 41, 41, -1, -1, cv::BORDER_REPLICATE},  // window larger than the image
    };
    for (const auto& c : cases) {
        const cv::Mat src = Noise(c.rows, c.cols, c.type, c.rows * c.kw);
        // A negative anchor stands for the centre, k / 2: 2 for width 5. DirectSums needs the real
        // position, while boxFilter is given the -1 itself.
        const cv::Point anchor(c.ax < 0 ? c.kw / 2 : c.ax, c.ay < 0 ? c.kh / 2 : c.ay);
        cv::Mat sums;
        // The depth of -1 leaves the choice to the filter. Same also compares types, so 8-bit
        // sources must come out as 32-bit integer sums with the source's channel count.
        boxFilter(src, sums, -1, cv::Size(c.kw, c.kh), cv::Point(c.ax, c.ay), false, c.border, 0);
        EXPECT_TRUE(Same(sums, DirectSums(src, cv::Size(c.kw, c.kh), anchor, c.border)))
            << c.rows << "x" << c.cols << " window " << c.kw << "x" << c.kh << " border " << c.border;
    }
}

TEST(BoxFilter, EngineFedInPiecesMatchesOneRunAndKeepsToItsRoi)
{
    const cv::Mat src = Noise(64, 45, CV_8UC1, 3);
    cv::Ptr<VT_FilterEngine> engine =
        VT_createBoxFilter(CV_8UC1, CV_32SC1, cv::Size(9, 11), cv::Point(-1, -1), false, cv::BORDER_REPLICATE);
    ASSERT_TRUE(engine);
    EXPECT_TRUE(engine->isSeparable());
    cv::Mat whole(src.size(), CV_32SC1, cv::Scalar(0));
    engine->apply(src, whole);
    EXPECT_EQ(engine->remainingOutputRows(), 0);
    EXPECT_EQ(engine->remainingInputRows(), 0);

    cv::Mat pieces(src.size(), CV_32SC1, cv::Scalar(0));
    const int first = engine->start(src, cv::Rect(0, 0, src.cols, src.rows));
    EXPECT_EQ(first, 0);
    int produced = 0;
    // y counts source rows fed and produced counts rows finished, and the two drift apart: with 11
    // rows centred on the fifth, output row 0 needs source rows 0 to 5, so the first slice of 3
    // cannot complete it. Writing at y instead of produced would misplace the rows. The 64 rows go
    // in as 21 slices of 3 and one of 1.
    for (int y = first; engine->remainingInputRows() > 0; y += 3) {
        const int feed = std::min(3, engine->remainingInputRows());
        produced += engine->proceed(src.ptr(y), static_cast<int>(src.step), feed, pieces.ptr(produced),
                                    static_cast<int>(pieces.step));
    }
    EXPECT_EQ(produced, src.rows);
    EXPECT_TRUE(Same(pieces, whole));

    // A view counts as a whole image: its border repeats its own edge.
    const cv::Rect inner(7, 9, 20, 30);
    cv::Mat view = src(inner);
    cv::Mat viewSums;
    boxFilter(view, viewSums, -1, cv::Size(9, 11), cv::Point(-1, -1), false, cv::BORDER_REPLICATE, 0);
    EXPECT_TRUE(Same(viewSums, DirectSums(view.clone(), cv::Size(9, 11), cv::Point(4, 5), cv::BORDER_REPLICATE)));

    // A rectangle of the image, written at an offset of the destination.
    cv::Mat part(40, 30, CV_32SC1, cv::Scalar(-1));
    // Unlike the view above, a rectangle passed to apply still sees the image around it: the
    // result must equal the same cut of whole, whose windows reach past inner's edges. It fills
    // columns 5 to 24 and rows 6 to 35 of part.
    engine->apply(src, part, inner, cv::Point(5, 6));
    EXPECT_TRUE(Same(part(cv::Rect(5, 6, inner.width, inner.height)), whole(inner)));
    // A sum of bytes is never negative, so -1 shows that this pixel outside the target was not
    // written.
    EXPECT_EQ(part.at<int>(0, 0), -1);
}

TEST(BoxFilter, FactoriesServeEightBitSourcesAndIntegerSums)
{
    EXPECT_TRUE(VT_getRowSumFilter(CV_8UC1, CV_32SC1, 5, -1));
    EXPECT_EQ(VT_getRowSumFilter(CV_8UC1, CV_32SC1, 5, -1)->anchor, 2);
    EXPECT_FALSE(VT_getRowSumFilter(CV_16UC1, CV_32SC1, 5, -1));
    EXPECT_FALSE(VT_getRowSumFilter(CV_8UC1, CV_64FC1, 5, -1));
    cv::Ptr<VT_BaseColumnFilter> column = VT_getColumnSumFilter(CV_32SC1, CV_8UC1, 6, -1, 0.5);
    ASSERT_TRUE(column);
    // An anchor of -1 becomes ksize / 2, rounded down: 2 for size 5 above, 3 for size 6 here.
    EXPECT_EQ(column->anchor, 3);
    using ColumnSum = VT_ColumnSum<int, unsigned char>;
    EXPECT_EQ(column.dynamicCast<ColumnSum>()->scale, 0.5);
    EXPECT_FALSE(VT_getColumnSumFilter(CV_64FC1, CV_8UC1, 5, -1, 1.0));
    // Normalised windows beyond 2^23 pixels need sums the engine does not have.
    EXPECT_TRUE(VT_createBoxFilter(CV_8UC1, CV_32SC1, cv::Size(2048, 4096), cv::Point(-1, -1), true,
                                   cv::BORDER_REPLICATE));
    // 2048 * 4096 is exactly 2^23 and is still served; one more column is refused. At 2^23 pixels
    // the largest sum, 2^23 * 255 = 2139095040, fits a 32-bit int.
    EXPECT_FALSE(VT_createBoxFilter(CV_8UC1, CV_32SC1, cv::Size(2049, 4096), cv::Point(-1, -1), true,
                                    cv::BORDER_REPLICATE));
    EXPECT_FALSE(VT_createBoxFilter(CV_32FC1, CV_32SC1, cv::Size(3, 3), cv::Point(-1, -1), false,
                                    cv::BORDER_REPLICATE));

    // A 64-bit float source gets a float sum image, and no sums.
    cv::Mat doubles(4, 4, CV_64FC1, cv::Scalar(1.0));
    cv::Mat sums;
    boxFilter(doubles, sums, -1, cv::Size(3, 3), cv::Point(-1, -1), false, cv::BORDER_REPLICATE, 0);
    EXPECT_EQ(sums.type(), CV_64FC1);
    EXPECT_EQ(cv::countNonZero(sums), 0);
}

TEST(BoxFilter, ScalarToRawDataRoundsAndSaturates)
{
    unsigned char bytes[6] = {};
    // The last argument counts elements, not pixels: 6 elements of a three-channel type hold the
    // converted triple 0, 2, 255 twice, which bytes 3 and 5 confirm.
    VT_scalarToRawData(cv::Scalar(-3, 2.5, 300), bytes, CV_8UC3, 6);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 2);  // half to even, as OpenCV rounds
    EXPECT_EQ(bytes[2], 255);
    EXPECT_EQ(bytes[3], 0);
    EXPECT_EQ(bytes[5], 255);
    short words[2] = {};
    VT_scalarToRawData(cv::Scalar(-40000.0, 7.6), words, CV_16SC2, 2);
    EXPECT_EQ(words[0], SHRT_MIN);
    EXPECT_EQ(words[1], 8);
    double wide[1] = {};
    VT_scalarToRawData(cv::Scalar(0.25), wide, CV_64FC1, 1);
    EXPECT_EQ(wide[0], 0.25);
}

TEST(BoxFilter, ThresholdIsExactOnBothComparisonPaths)
{
    // Widths around the 16-pixel steps and offsets inside and outside the
    // range single precision holds exactly (1e7 and -1e9 take the integer path).
    const cv::Mat src = Noise(33, 83, CV_8UC1, 9);
    const struct {
        int window;
        double offset;
        int type;
    } cases[] = {{3, 0, 1}, {15, 10.5, 1}, {15, -7.25, 0}, {31, 0.5, 0}, {5, 1e7, 1}, {5, -1e9, 0}, {1, 0, 1}};
    for (const auto& c : cases) {
        // 83 is five steps of 16 and 3 over, 16 leaves no remainder, 17 leaves one pixel and 31
        // leaves fifteen.
        for (int width : {83, 16, 17, 31}) {
            const cv::Mat view = src.colRange(0, width);
            cv::Mat dst;
            cv::Mat sums;
            ASSERT_TRUE(VT_adaptiveThreshold_IntInsteadOfFloat(view, dst, 200, 0, c.type, c.window, c.window,
                                                               c.offset, 0, &sums));
            cv::Mat strip;
            // Without a matrix for the sums the call must still give the same image as the one
            // that hands them back.
            ASSERT_TRUE(VT_adaptiveThreshold_IntInsteadOfFloat(view, strip, 200, 0, c.type, c.window, c.window,
                                                               c.offset, 0, nullptr));
            EXPECT_TRUE(Same(dst, strip));
            const long long n = static_cast<long long>(c.window) * c.window;
            // Pixels and d are whole numbers, so the offset is rounded once, by type: -7.25 with
            // type 0 becomes -7, and 10.5 with type 1 becomes 10.
            const long long d = static_cast<long long>(c.type == 0 ? std::ceil(c.offset) : std::floor(c.offset));
            int wrong = 0;
            for (int y = 0; y < view.rows; ++y)
                for (int x = 0; x < width; ++x) {
                    // Multiplying by the window area n avoids dividing the sum: margin >= 1 means
                    // pixel + d is above the mean. With window 1, offset 0 and type 1 the sum is
                    // the pixel itself, margin is 0 and the output is 200. The 64-bit type is
                    // needed, as 25 * -1e9 overflows an int. The sums come from the call under
                    // test, so this checks the comparison and not the summing.
                    const long long margin = n * (view.at<unsigned char>(y, x) + d) - sums.at<int>(y, x);
                    const bool set = c.type == 0 ? margin >= 1 : margin < 1;
                    wrong += dst.at<unsigned char>(y, x) != (set ? 200 : 0);
                }
            EXPECT_EQ(wrong, 0) << "window " << c.window << " offset " << c.offset << " width " << width;
        }
    }
}

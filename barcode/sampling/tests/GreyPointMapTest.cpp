/*
 * Compares GreyPointMap with VTTransform::CalOperatePt, pixel by pixel, over affine, perspective
 * and unusable matrices in both float depths.
 */
#include <vector>

#include <gtest/gtest.h>

#include "falvex/VTTransform.h"
#include "sampling/GreyPointMap.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

VTRef<VTMatrix> MatrixOf(int rows, int cols, int type, const std::vector<double>& values)
{
    cv::Mat m(rows, cols, CV_64FC1);
    // Values are listed row by row, so entry k belongs to row k / cols and column k % cols.
    for (int k = 0; k < rows * cols; ++k)
        m.at<double>(k / cols, k % cols) = values[static_cast<std::size_t>(k)];
    // Built as doubles and converted last, so a CV_32FC1 matrix holds the rounded floats that both
    // sides must read alike.
    cv::Mat typed;
    m.convertTo(typed, type);
    return MakeRef<VTMatrix>(typed);
}

// The sampler maps every module's pixel into the grey image; the cached
// matrix must give the library transform's pixel exactly, truncation included.
TEST(GreyPointMap, GivesTheLibraryTransformsPixels)
{
    const std::vector<VTRef<VTMatrix>> matrices = {
        MatrixOf(2, 3, CV_64FC1, {0.5, 0.0, 3.0, 0.0, 0.5, -2.0}),
        MatrixOf(2, 3, CV_64FC1, {0.7071, -0.7071, 40.3, 0.7071, 0.7071, -7.9}),
        MatrixOf(2, 3, CV_32FC1, {0.5, 0.0, 3.0, 0.0, 0.5, -2.0}),
        MatrixOf(3, 3, CV_64FC1, {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0}),
        MatrixOf(3, 3, CV_64FC1, {0.93, 0.12, -5.5, -0.08, 1.07, 11.25, 0.0004, -0.0003, 1.0}),
        MatrixOf(3, 3, CV_32FC1, {1.31, -0.2, 7.1, 0.17, 0.88, -3.3, -0.0011, 0.0007, 0.97}),
        MatrixOf(3, 3, CV_64FC1, {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.01, 0.0, -1.0}),  // w passes 0
        MatrixOf(3, 2, CV_64FC1, {1.0, 0.0, 0.0, 1.0, 0.0, 0.0}),                  // not a transform
    };
    for (std::size_t k = 0; k < matrices.size(); ++k) {
        const GreyPointMap map(matrices[k].get());
        // Starting below 0 and using shifts such as -2 gives negative results, where truncating
        // and flooring differ: with the first matrix y = 1 maps to 0.5 - 2 = -1.5, which truncates
        // to -1.
        for (int y = -3; y < 160; y += 1) {
            // The range has to pass x = 100, where the seventh matrix gives w = 0.01 * 100 - 1 =
            // 0.
            for (int x = -3; x < 160; x += 1) {
                VTPoint_<int> expected(x, y);
                VTTransform::CalOperatePt(expected, expected, matrices[k].get());
                VTPoint_<int> got(x, y);
                map.apply(got);
                ASSERT_EQ(got.x, expected.x) << "matrix " << k << " at " << x << "," << y;
                ASSERT_EQ(got.y, expected.y) << "matrix " << k << " at " << x << "," << y;
            }
        }
    }
    VTPoint_<int> p(5, 6);
    // Without a matrix the point stays where it is.
    GreyPointMap(nullptr).apply(p);
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 6);
}

}  // namespace

/*
 * Checks HalfTurnRows against an image turned in full by VTTransform::Rotate at 180 degrees. For
 * each shape, noise() builds a random image, which is read once without a turn and once with it.
 * The turned rows are compared first one at a time in a shuffled, incomplete order, and then as a
 * whole image, so rows already handed out must not spoil the rest. The source image is compared
 * with an earlier copy at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "falvex/VTTransform.h"
#include "twod/pdf417/HalfTurnRows.h"

using veltrosan::MakeRef;
using veltrosan::VTMatrix;
using veltrosan::VTRef;
using zxing::pdf417::HalfTurnRows;

namespace {

struct Shape {
    int rows;
    int cols;
    int type;
    bool crop;  // a view into a larger image, whose rows are not packed
};

// About a third of the bytes are random and the rest are evenly 0 or 255. A crop starts at column
// 7 and row 3 of a larger image, so it has foreign pixels on all four sides, and reading past a
// row's end picks up noise instead of failing cleanly.
VTRef<VTMatrix> noise(const Shape& s, std::mt19937& random)
{
    cv::Mat whole(s.rows + (s.crop ? 5 : 0), s.cols + (s.crop ? 11 : 0), s.type);
    for (int y = 0; y < whole.rows; ++y) {
        std::uint8_t* p = whole.ptr<std::uint8_t>(y);
        for (std::size_t x = 0; x < whole.cols * whole.elemSize(); ++x)
            p[x] = random() % 3 == 0 ? static_cast<std::uint8_t>(random()) : (random() % 2 ? 255 : 0);
    }
    auto image = MakeRef<VTMatrix>();
    image->SetMat(s.crop ? whole(cv::Rect(7, 3, s.cols, s.rows)) : whole);
    image->SetBinaryImage(s.type == CV_8UC1);
    return image;
}

// The explicit length keeps zero bytes, so EXPECT_EQ compares the whole row by content and not by
// address.
std::string bytes(const std::uint8_t* p, std::size_t n)
{
    return std::string(reinterpret_cast<const char*>(p), n);
}

TEST(HalfTurnRows, ReadsRowsInAnyOrderAsTheImageTurnedByRotate)
{
    std::mt19937 random(11);
    const std::vector<Shape> shapes = {{1, 1, CV_8UC1, false},  {1, 17, CV_8UC1, false}, {13, 1, CV_8UC1, false},
                                       {7, 9, CV_8UC1, true},   {40, 33, CV_8UC1, false}, {40, 33, CV_8UC1, true},
                                       {6, 5, CV_8UC3, false},  {6, 5, CV_8UC3, true},    {4, 4, CV_16UC1, false}};
    for (const Shape& s : shapes) {
        SCOPED_TRACE(std::to_string(s.rows) + "x" + std::to_string(s.cols) + " type " + std::to_string(s.type) +
                     (s.crop ? " crop" : ""));
        const VTRef<VTMatrix> image = noise(s, random);
        // A clone owns its pixels and is packed, so it stays a true record of the input even if
        // the image is written to.
        const cv::Mat before = image->GetMat().clone();
        VTMatrix expected;
        veltrosan::VTTransform::Rotate(image.get(), &expected, 180, 1, nullptr, 0, 0, nullptr);
        expected.SetBinaryImage(image->IsBinaryImage());

        const HalfTurnRows upright(*image, false);
        ASSERT_EQ(image->rows(), upright.rows());
        ASSERT_EQ(image->cols(), upright.cols());
        // These are pointer comparisons: without a turn, row() must return the image's own memory,
        // not an equal copy.
        for (int y = 0; y < upright.rows(); ++y)
            EXPECT_EQ(image->GetMat().ptr<std::uint8_t>(y), upright.row(y));

        // Rows are read in a random order, some twice, some not at all,
        // before the whole turned image is asked for.
        const HalfTurnRows turned(*image, true);
        ASSERT_EQ(expected.empty(), turned.empty());
        // Nothing is left to compare, and the resize below would grow an empty order to one
        // invalid row.
        if (expected.empty())
            continue;
        ASSERT_EQ(expected.rows(), turned.rows());
        ASSERT_EQ(expected.cols(), turned.cols());
        std::vector<int> order(static_cast<std::size_t>(turned.rows()));
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = static_cast<int>(i);
        std::shuffle(order.begin(), order.end(), random);
        // Keeps half the rows plus one, then repeats the first. With 13 rows, 7 different rows are
        // read in 8 calls and 6 are left unread; with a single row the size stays 1.
        order.resize(order.size() / 2 + 1);
        order.push_back(order.front());
        // Only the pixels of a row are compared, because the two images may differ in row stride.
        const std::size_t rowBytes = static_cast<std::size_t>(turned.cols()) * expected.GetMat().elemSize();
        for (int y : order)
            EXPECT_EQ(bytes(expected.GetMat().ptr<std::uint8_t>(y), rowBytes), bytes(turned.row(y), rowBytes)) << y;

        const VTRef<VTMatrix> whole = turned.TurnedImage();
        ASSERT_TRUE(whole);
        ASSERT_EQ(expected.GetMat().type(), whole->GetMat().type());
        ASSERT_EQ(expected.GetMat().size(), whole->GetMat().size());
        EXPECT_EQ(expected.IsBinaryImage(), whole->IsBinaryImage());
        for (int y = 0; y < whole->rows(); ++y)
            EXPECT_EQ(bytes(expected.GetMat().ptr<std::uint8_t>(y), rowBytes),
                      bytes(whole->GetMat().ptr<std::uint8_t>(y), rowBytes))
                << y;
        // The image is only read.
        EXPECT_EQ(bytes(before.data, before.total() * before.elemSize()),
                  bytes(image->GetMat().clone().data, before.total() * before.elemSize()));
    }
}

}  // namespace

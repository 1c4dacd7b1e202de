#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include <opencv2/core.hpp>

#include "falvex/VTMatrix.h"
#include "falvex/VTTransform.h"
#include "imaging/TransformMatAllocator.h"

using namespace veltrosan;

// A kept-block transform is an ordinary counted matrix: copies share its
// values and keep them after the first holder lets go, clones and OpenCV's
// arithmetic read it, and a matrix let go on another thread than the one
// that made it is freed there.
TEST(TransformMatAllocator, KeptTransformsShareCopyAndFreeLikeOpenCvs)
{
    cv::Mat made;
    CreateTransformMat(made);
    ASSERT_EQ(3, made.rows);
    ASSERT_EQ(3, made.cols);
    ASSERT_EQ(CV_64FC1, made.type());
    ASSERT_TRUE(made.isContinuous());
    EXPECT_EQ(TransformMatAllocator(), made.u->currAllocator);
    for (int k = 0; k < 9; ++k)
        made.ptr<double>()[k] = k + 0.5;

    cv::Mat shared = made;
    made.release();
    ASSERT_EQ(1, shared.u->refcount);
    EXPECT_EQ(8.5, shared.at<double>(2, 2));
    const cv::Mat product = shared * cv::Mat::eye(3, 3, CV_64FC1);
    EXPECT_EQ(0, cv::norm(product, shared, cv::NORM_INF));

    cv::Mat fromThread;
    std::thread maker([&fromThread] {
        CreateTransformMat(fromThread);
        fromThread.setTo(2.0);
    });
    maker.join();
    EXPECT_EQ(2.0, fromThread.at<double>(1, 1));
    fromThread.release();
    std::thread releaser([&shared] { shared.release(); });
    releaser.join();
    EXPECT_TRUE(shared.empty());
}

// Other shapes and types, and a matrix given its values, are OpenCV's own.
TEST(TransformMatAllocator, OtherMatricesStayOpenCvs)
{
    double values[9] = {1, 2, 3, 4, 5, 6, 7, 8, 10};
    for (const cv::Size& size : {cv::Size(3, 2), cv::Size(2, 3), cv::Size(4, 4)}) {
        cv::Mat m;
        m.allocator = TransformMatAllocator();
        m.create(size, CV_64FC1);
        ASSERT_FALSE(m.empty());
        EXPECT_EQ(cv::Mat::getStdAllocator(), m.u->currAllocator);
    }
    cv::Mat floats;
    floats.allocator = TransformMatAllocator();
    floats.create(3, 3, CV_32FC1);
    EXPECT_EQ(cv::Mat::getStdAllocator(), floats.u->currAllocator);

    // The inverse lands in a kept block and is OpenCV's to the bit.
    VTMatrix m(cv::Mat(3, 3, CV_64FC1, values));
    m.Invert();
    cv::Mat expected;
    cv::invert(cv::Mat(3, 3, CV_64FC1, values), expected, cv::DECOMP_LU);
    EXPECT_EQ(TransformMatAllocator(), m.GetMat().u->currAllocator);
    EXPECT_EQ(0, std::memcmp(expected.data, m.GetMat().data, sizeof(values)));
    EXPECT_EQ(TransformMatAllocator(), VTTransform::GetIdentityMatrix()->GetMat().u->currAllocator);
}

// A transform made into an empty header, one that held another matrix and
// one that already holds a 3x3 carries the header cv::Mat::create gives the
// same matrix; the last keeps its values.
TEST(TransformMatAllocator, NewTransformsHaveTheHeaderCreateGives)
{
    auto expectSameHeader = [](const cv::Mat& made, const cv::Mat& created) {
        EXPECT_EQ(created.flags, made.flags);
        EXPECT_EQ(created.dims, made.dims);
        EXPECT_EQ(created.size, made.size);
        EXPECT_EQ(created.step[0], made.step[0]);
        EXPECT_EQ(created.step[1], made.step[1]);
        EXPECT_EQ(created.datastart, created.data);
        EXPECT_EQ(made.datastart, made.data);
        EXPECT_EQ(created.dataend - created.datastart, made.dataend - made.datastart);
        EXPECT_EQ(created.datalimit - created.datastart, made.datalimit - made.datastart);
        EXPECT_EQ(created.allocator, made.allocator);
        ASSERT_NE(nullptr, made.u);
        EXPECT_EQ(created.u->refcount, made.u->refcount);
        EXPECT_EQ(created.u->size, made.u->size);
        EXPECT_EQ(created.u->currAllocator, made.u->currAllocator);
        EXPECT_EQ(made.data, made.u->data);
    };
    cv::Mat created;
    created.allocator = TransformMatAllocator();
    created.create(3, 3, CV_64FC1);

    cv::Mat fresh;
    CreateTransformMat(fresh);
    expectSameHeader(fresh, created);

    cv::Mat reused(5, 7, CV_8UC3, cv::Scalar(1, 2, 3));
    reused.release();
    CreateTransformMat(reused);
    expectSameHeader(reused, created);

    const int sizes[3] = {2, 2, 2};
    cv::Mat cube(3, sizes, CV_32FC1, cv::Scalar(0));
    CreateTransformMat(cube);
    expectSameHeader(cube, created);

    fresh.ptr<double>()[4] = 7.5;
    const uchar* values = fresh.data;
    CreateTransformMat(fresh);
    EXPECT_EQ(values, fresh.data);
    EXPECT_EQ(7.5, fresh.at<double>(1, 1));

    const cv::Mat copy = VTMatrix(fresh).Clone().GetMat();
    expectSameHeader(copy, created);
    EXPECT_EQ(0, std::memcmp(fresh.data, copy.data, 9 * sizeof(double)));
}

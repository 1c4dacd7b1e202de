/*
 * These tests run the static calls of VTTransform and compare their results with OpenCV's own
 * functions or with small results worked out by hand. They follow images through rotations, warps,
 * remaps, scaling, borders and tone changes, and follow points through 2 x 3 and 3 x 3 matrices
 * that are built up step by step. Random input comes from fixed seeds, so a failing case comes
 * back the same on the next run. Images are compared value by value, while matrix products and
 * some mapped points are compared by their bytes, which also tells the two signed zeros apart. The
 * tests share only the two helpers at the top and no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "falvex/VTTransform.h"

using namespace veltrosan;

namespace {

// The upper bound of a uniform fill is exclusive, so 256 lets 8-bit pixels take every value from 0
// to 255. The generator is made anew from the seed on each call, so equal arguments give equal
// pixels.
cv::Mat RandomImage(int rows, int cols, int type, unsigned seed)
{
    cv::Mat m(rows, cols, type);
    cv::RNG rng(seed);
    rng.fill(m, cv::RNG::UNIFORM, 0, 256);
    return m;
}

// Size and type are tested first because the elementwise comparison throws on matrices that do not
// match. The reshape to one channel is needed since countNonZero takes single-channel input only.
// Values are compared as numbers, so 0.0 equals -0.0 and a NaN differs even from itself; tests
// that care about bits use memcmp instead.
bool SameMat(const cv::Mat& a, const cv::Mat& b)
{
    return a.size() == b.size() && a.type() == b.type() && cv::countNonZero(a.reshape(1) != b.reshape(1)) == 0;
}

}  // namespace

// Each kind is checked in three ways: against cv::rotate for the pixels, through the returned
// transform for the geometry, and once more with the source as its own result.
TEST(VTTransform, RotateFastMatchesOpenCvAndItsTransform)
{
    // The index is the kind, which counts quarter turns counter-clockwise: 1 is 90 degrees, 2 is
    // 180 and 3 is 270, the same as 90 clockwise. Entry 0 is a placeholder that is never handed to
    // cv::rotate, because kind 0 expects a plain copy.
    const int codes[4] = {-1, cv::ROTATE_90_COUNTERCLOCKWISE, cv::ROTATE_180, cv::ROTATE_90_CLOCKWISE};
    for (int type : {CV_8UC1, CV_8UC3, CV_8UC1 + 1000}) {
        // The last round takes a size spanning several of the rotation's tiles.
        const bool large = type >= 1000;
        // The 1000 added in the list is only a mark for the large round and not an OpenCV type, so
        // it has to be taken off before any matrix is made. The loop variable is a copy, so
        // writing to it leaves the list alone.
        type = large ? CV_8UC1 : type;
        const cv::Mat src = large ? RandomImage(130, 70, type, 12) : RandomImage(7, 12, type, 11);
        VTMatrix source(src);
        source.SetBinaryImage(type == CV_8UC1);
        source.UpdateMatInfo();
        for (int kind = 0; kind < 4; ++kind) {
            VTMatrix result;
            VTMatrix transform;
            // An odd kind swaps the sides: the 12 wide, 7 high source becomes 7 wide and 12 high.
            // The same call must also carry over the binary flag and pixel format that are checked
            // below.
            VTTransform::RotateFast(&source, &result, kind, &transform);
            cv::Mat expected = src.clone();
            if (kind > 0)
                cv::rotate(src, expected, codes[kind]);
            ASSERT_TRUE(SameMat(result.GetMat(), expected)) << "kind " << kind << " type " << type;
            EXPECT_EQ(result.IsBinaryImage(), type == CV_8UC1);
            EXPECT_EQ(result.GetImagePixelFormat(), type == CV_8UC1 ? IPF_BINARY8 : IPF_BGR24);
            // The transform carries every source pixel to where it landed.
            for (int y = 0; y < src.rows; ++y) {
                for (int x = 0; x < src.cols; ++x) {
                    VTPoint_<int> mapped;
                    VTTransform::CalRotatePt(VTPoint_<int>(x, y), mapped, &transform);
                    // The point is checked before it is used as an index, because at() on a
                    // position outside the matrix is undefined in a release build. The assertion
                    // ends the test at the first bad point.
                    ASSERT_TRUE(result.isValidPoint(mapped.x, mapped.y));
                    if (type == CV_8UC1) {
                        ASSERT_EQ(result.GetMat().at<unsigned char>(mapped.y, mapped.x), src.at<unsigned char>(y, x));
                    }
                }
            }
            // In place gives the same pixels.
            VTMatrix inPlace(src);
            // Source and result are one object here, so the rotation may not read a pixel it has
            // already overwritten, and for odd kinds the matrix must also change its shape. The
            // null transform shows that a caller may leave it out.
            VTTransform::RotateFast(&inPlace, &inPlace, kind, nullptr);
            EXPECT_TRUE(SameMat(inPlace.GetMat(), expected)) << "in place kind " << kind;
        }
    }
}

// A case small enough to check by hand fixes the direction of the turn and the exact entries of
// the transform. The second half shows what a kind outside 0 to 3 changes and what it leaves.
TEST(VTTransform, RotateFastSmallCaseAndUnknownKind)
{
    cv::Mat src = (cv::Mat_<unsigned char>(2, 3) << 1, 2, 3, 4, 5, 6);
    VTMatrix source(src);
    VTMatrix result;
    VTMatrix transform;
    // One turn counter-clockwise makes the rows 1 2 3 and 4 5 6 into 3 6, 2 5 and 1 4. The last
    // source column becomes the first result row.
    VTTransform::RotateFast(&source, &result, 1, &transform);
    ASSERT_EQ(result.cols(), 2);
    ASSERT_EQ(result.rows(), 3);
    EXPECT_EQ(result.GetMat().at<unsigned char>(0, 0), 3);  // source (2, 0)
    EXPECT_EQ(result.GetMat().at<unsigned char>(2, 1), 4);  // source (0, 1)
    // The transform reads x' = y and y' = 2 - x, where 2 is the last source column. Source (2, 0)
    // goes to (0, 0) and source (0, 1) goes to (1, 2), which are the two pixels checked above. The
    // comparison is exact, so the entries must be whole numbers without rounding residue.
    cv::Mat expectedT = (cv::Mat_<double>(2, 3) << 0, 1, 0, -1, 0, 2);
    EXPECT_TRUE(SameMat(transform.GetMat(), expectedT));

    source.SetBinaryImage(true);
    VTMatrix untouched(src);
    VTMatrix keep(2, 3, CV_64FC1, 5, true);
    // Kind 4 is no quarter turn the call knows: the result keeps its pixels and the transform
    // keeps its fives. The binary flag is still copied from the source, so the result does not
    // come back entirely unchanged.
    VTTransform::RotateFast(&source, &untouched, 4, &keep);
    EXPECT_TRUE(SameMat(untouched.GetMat(), src));
    EXPECT_EQ(keep.GetMat().at<double>(1, 2), 5.0);
    EXPECT_TRUE(untouched.IsBinaryImage());
}

// The canvas of a rotation must hold the whole turned image, so its size depends on the angle. The
// test pins that size at 90 and 0 degrees, then checks which angles are snapped to an exact
// quarter turn.
TEST(VTTransform, RotationCanvas)
{
    int w = 0;
    int h = 0;
    VTRef<VTMatrix> t = VTTransform::CalRotateTransformMat(100, 50, 90, &w, &h);
    ASSERT_TRUE(t);
    EXPECT_EQ(w, 50);
    EXPECT_EQ(h, 100);
    t = VTTransform::CalRotateTransformMat(100, 50, 0, &w, &h);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 50);
    cv::Mat identity = (cv::Mat_<double>(2, 3) << 1, 0, 0, 0, 1, 0);
    // The tolerance allows for the sine and cosine arithmetic behind the matrix. At angle 0
    // nothing may turn and the image may not be shifted within its canvas either.
    EXPECT_LT(cv::norm(t->GetMat(), identity, cv::NORM_INF), 1e-12);
    // An image without width has no canvas, and the call answers with an empty reference, so
    // callers must test the result before they use it.
    EXPECT_FALSE(VTTransform::CalRotateTransformMat(0, 50, 30, &w, &h));

    // Near-quarter angles take the exact path; others warp into the canvas.
    VTMatrix src(RandomImage(50, 100, CV_8UC1, 3));
    VTMatrix exact;
    VTMatrix fast;
    // 89.95 is 0.05 degrees from a quarter turn and must give the very pixels of RotateFast kind
    // 1, with no resampling. This also ties the two calls together in direction: a positive angle
    // turns counter-clockwise.
    VTTransform::Rotate(&src, &exact, 89.95, 1, nullptr, 0, 0, nullptr);
    VTTransform::RotateFast(&src, &fast, 1, nullptr);
    EXPECT_TRUE(SameMat(exact.GetMat(), fast.GetMat()));
    VTMatrix warped;
    VTMatrix transform;
    // 89.8 is 0.2 degrees off and is no longer snapped. The turned width is 100 * cos + 50 * sin,
    // about 50.35, and the height 100 * sin + 50 * cos, about 100.17, so the tolerance of one
    // pixel covers either way of rounding them.
    VTTransform::Rotate(&src, &warped, 89.8, 1, &transform, 0, 0, nullptr);
    EXPECT_NEAR(warped.cols(), 50, 1);
    EXPECT_NEAR(warped.rows(), 100, 1);
    EXPECT_EQ(transform.rows(), 2);
}

// The mask tells pixels that came from the source from those that are only fill, which the image
// alone cannot tell since a source pixel may have the fill's value. It has the size of the turned
// image, with 255 for source and 0 for fill.
TEST(VTTransform, RotationMaskMarksTheSourcePixels)
{
    VTMatrix src(RandomImage(50, 100, CV_8UC1, 5));
    VTMatrix turned;
    VTMatrix transform;
    VTRef<VTMatrix> mask;
    VTTransform::Rotate(&src, &turned, 30, 1, &transform, 0, 0, &mask);
    ASSERT_TRUE(mask);
    ASSERT_EQ(turned.rows(), mask->rows());
    ASSERT_EQ(turned.cols(), mask->cols());
    EXPECT_TRUE(mask->IsBinaryImage());
    // The canvas corners are border fill; the centre and every mapped source
    // corner show the source.
    const cv::Mat& m = mask->GetMat();
    // At 30 degrees the canvas is about 112 by 93 for a 100 by 50 source, so the turned image
    // leaves an empty triangle in each corner of the canvas.
    EXPECT_EQ(0, m.at<unsigned char>(0, 0));
    EXPECT_EQ(0, m.at<unsigned char>(m.rows - 1, m.cols - 1));
    EXPECT_EQ(255, m.at<unsigned char>(m.rows / 2, m.cols / 2));
    // These points lie one pixel in from the true corners (0, 0) to (99, 49). A corner on the very
    // edge could round to a fill pixel after the mapping; one pixel of margin keeps the rounded
    // point on the source.
    for (const VTPoint_<float>& corner : {VTPoint_<float>(1, 1), VTPoint_<float>(98, 1), VTPoint_<float>(98, 48),
                                          VTPoint_<float>(1, 48)}) {
        VTPoint_<float> p;
        VTTransform::CalRotatePt(corner, p, &transform);
        EXPECT_EQ(255, m.at<unsigned char>(cvRound(p.y), cvRound(p.x))) << corner.x << "," << corner.y;
    }
    const int covered = cv::countNonZero(m);
    // A rotation keeps area, so about 5000 pixels must be marked. The 2 percent, 100 pixels here,
    // leaves room for edge pixels that fall on one side or the other.
    EXPECT_NEAR(50 * 100, covered, 0.02 * 50 * 100);

    // A quarter turn keeps every pixel.
    VTTransform::Rotate(&src, &turned, 90, 0, nullptr, 0, 0, &mask);
    ASSERT_TRUE(mask);
    EXPECT_EQ(100, mask->rows());
    EXPECT_EQ(50 * 100, cv::countNonZero(mask->GetMat()));
}

// A part of a rotation made alone is the whole rotation's cut, pixels,
// binary flag, transform and mask, for turns between the quarters and on
// them, parts inside, past the canvas and wholly outside it, and both
// resamplings; the part is asked with the canvas and its transform.
TEST(VTTransform, RotatedPartIsTheWholeRotationCut)
{
    VTMatrix grey(RandomImage(47, 90, CV_8UC1, 9));
    // The comparison yields only 0 and 255, which makes this a real two-level image and not just
    // one with the flag set.
    VTMatrix binary(cv::Mat(RandomImage(47, 90, CV_8UC1, 10) > 128));
    binary.SetBinaryImage(true);
    for (const VTMatrix* src : {&grey, &binary}) {
        // Nearest sampling takes existing pixels and so keeps the binary image at its two values,
        // where bilinear sampling would mix them into greys.
        const int interpolation = src->IsBinaryImage() ? cv::INTER_NEAREST : cv::INTER_LINEAR;
        // The angles cover a positive and a negative turn between quarters, two exact quarters,
        // and 181, which is one degree past a half turn and too far off to be snapped to it.
        for (const double angle : {30.0, -47.0, 90.0, 181.0, 270.0}) {
            VTMatrix whole;
            VTMatrix wholeTransform;
            VTRef<VTMatrix> wholeMask;
            VTTransform::Rotate(src, &whole, angle, interpolation, &wholeTransform, 0, 77, &wholeMask);
            ASSERT_TRUE(wholeMask);
            for (int kind = 0; kind < 4; ++kind) {
                SCOPED_TRACE("angle " + std::to_string(angle) + " part " + std::to_string(kind));
                VTMatrix part;
                VTMatrix transform;
                VTRef<VTMatrix> mask;
                VTRect_<int> asked;
                // The caller cannot know the canvas size beforehand, so the part is chosen in a
                // callback that receives the size and the transform. The rectangle is also stored
                // in asked, because the same one must be cut from the whole rotation afterwards.
                ASSERT_TRUE(VTTransform::RotatePart(
                    src, &part, angle, interpolation, &transform, 77, &mask,
                    [&](int w, int h, const VTMatrix& turn) {
                        EXPECT_EQ(w, whole.cols());
                        EXPECT_EQ(h, whole.rows());
                        EXPECT_TRUE(SameMat(turn.GetMat(), wholeTransform.GetMat()));
                        // The parts lie inside, past the right and bottom edges, past the left and
                        // top edges, and wholly to the right of the canvas. With the 90 degree
                        // canvas of 47 by 90 the first is x 9, y 22, width 23, height 30.
                        const VTRect_<int> parts[4] = {{w / 5, h / 4, w / 2, h / 3},
                                                       {w / 3, h / 2, w, h},
                                                       {-5, -3, w / 2, h / 2},
                                                       {w + 2, 0, 9, h}};
                        asked = parts[kind];
                        return asked;
                    }));
                // The expected part is made by cutting the finished rotation with the same
                // rectangle. However a cut treats a rectangle that leaves the canvas, the part
                // made alone must treat it the same way.
                const VTMatrix expected(whole, asked, true);
                const VTMatrix expectedMask(*wholeMask, asked, true);
                ASSERT_TRUE(mask);
                EXPECT_EQ(part.IsBinaryImage(), expected.IsBinaryImage());
                EXPECT_EQ(mask->IsBinaryImage(), expectedMask.IsBinaryImage());
                EXPECT_TRUE(SameMat(transform.GetMat(), wholeTransform.GetMat()));
                ASSERT_EQ(part.empty(), expected.empty());
                ASSERT_EQ(mask->empty(), expectedMask.empty());
                // The last part has no pixels, so only the flags, the transform and the emptiness
                // can be compared. Both emptiness checks above are assertions, so the code below
                // works with matrices that agree on this.
                if (expected.empty())
                    continue;
                EXPECT_TRUE(SameMat(part.GetMat(), expected.GetMat()));
                EXPECT_TRUE(SameMat(mask->GetMat(), expectedMask.GetMat()));
            }
        }
    }
}

// An operate matrix collects steps, and each new one acts on the result of those before it. The
// order of the calls is therefore the order in which a point meets the steps.
TEST(VTTransform, OperateMatrixCarriesPoints)
{
    VTRef<VTMatrix> m = VTTransform::GetIdentityMatrix();
    // The shift is subtracted: (15, 25) less (10, 20) is (5, 5), and the scale of 2 then gives
    // (10, 10). With the two calls swapped the same point would land on (20, 30).
    VTTransform::AddShiftToOperateMat(m.get(), 10, 20);
    VTTransform::AddScaleTimeToOperateMat(m.get(), 2, 2);
    VTPoint_<int> out;
    VTTransform::CalOperatePt(VTPoint_<int>(15, 25), out, m.get());
    EXPECT_EQ(out.x, 10);
    EXPECT_EQ(out.y, 10);

    // A rotation added and then undone by its inverse.
    VTRef<VTMatrix> r = VTTransform::GetRotationMatrix(VTPoint_<float>(5, 5), 30, 1.0);
    VTTransform::AddRotateMatToOperateMat(m.get(), r.get());
    VTRef<VTMatrix> back = VTTransform::GetRotateInvertedMatrix(r.get());
    // The inverse is added after the rotation, so the product of the two is the identity and the
    // point must come back to (10, 10). The tolerance is there because the sines and cosines leave
    // small errors that do not cancel exactly.
    VTTransform::AddPrespectiveMatToOperateMat(m.get(), back.get());
    VTPoint_<float> f;
    VTTransform::CalOperatePt(VTPoint_<float>(15, 25), f, m.get());
    EXPECT_NEAR(f.x, 10.0f, 1e-4);
    EXPECT_NEAR(f.y, 10.0f, 1e-4);

    VTPoint_<int> untouched(-7, -7);
    // With a null matrix the call does not write the output point, so a caller keeps whatever
    // value it held before.
    VTTransform::CalOperatePt(VTPoint_<int>(1, 1), untouched, nullptr);
    EXPECT_EQ(untouched.x, -7);
}

// Each step is multiplied on the left to the bit as OpenCV multiplies, and
// the operate matrix takes a new product: a matrix sharing its old pixels
// keeps them.
TEST(VTTransform, OperateMatrixStepsMultiplyAsOpenCvDoes)
{
    cv::RNG rng(29);
    for (int k = 0; k < 50; ++k) {
        cv::Mat start(3, 3, CV_64FC1);
        rng.fill(start, cv::RNG::UNIFORM, -500.0, 500.0);
        // Odd rounds start from an affine matrix with the bottom row 0 0 1, even rounds from a
        // full perspective one, so both kinds of operand go through every step.
        if (k % 2)
            start.row(2) = (cv::Mat_<double>(1, 3) << 0.0, 0.0, 1.0);
        const int dx = rng.uniform(-700, 700), dy = rng.uniform(-700, 700);
        const double sx = rng.uniform(0.1, 8.0), sy = rng.uniform(0.1, 8.0);
        VTRef<VTMatrix> rotation =
            VTTransform::GetRotationMatrix(VTPoint_<float>(rng.uniform(0.f, 640.f), 40.5f), rng.uniform(0.0, 360.0), 1.0);
        cv::Mat perspective(3, 3, CV_64FC1);
        rng.fill(perspective, cv::RNG::UNIFORM, -2.0, 2.0);
        VTMatrix perspectiveStep(perspective);

        cv::Mat shiftStep = cv::Mat::eye(3, 3, CV_64FC1), scaleStep = cv::Mat::eye(3, 3, CV_64FC1);
        cv::Mat rotateStep = cv::Mat::eye(3, 3, CV_64FC1);
        // The shift step holds the negated distances: a shift of 10 puts -10 in the last column.
        shiftStep.at<double>(0, 2) = -dx;
        shiftStep.at<double>(1, 2) = -dy;
        scaleStep.at<double>(0, 0) = sx;
        scaleStep.at<double>(1, 1) = sy;
        // A rotation matrix has only two rows. Copied over the top of an identity it gets the
        // bottom row 0 0 1, which makes it a 3 x 3 factor.
        rotation->GetMat().copyTo(rotateStep(cv::Rect(0, 0, 3, 2)));
        cv::Mat expected = start.clone();
        // The steps stand in the order of the calls below, and each is multiplied on the left.
        // Matrix products do not commute, so another order would give other values.
        for (const cv::Mat* step : {&shiftStep, &scaleStep, &rotateStep, &perspective})
            expected = *step * expected;

        VTMatrix m(start);
        const VTMatrix sharer(m);
        VTTransform::AddShiftToOperateMat(&m, dx, dy);
        VTTransform::AddScaleTimeToOperateMat(&m, sx, sy);
        VTTransform::AddRotateMatToOperateMat(&m, rotation.get());
        VTTransform::AddPrespectiveMatToOperateMat(&m, &perspectiveStep);
        // The type is asserted before the memory is read as nine doubles; on a matrix of floats
        // that read would run past the end.
        ASSERT_EQ(m.GetMat().type(), CV_64FC1);
        EXPECT_EQ(0, std::memcmp(expected.ptr<double>(), m.GetMat().ptr<double>(), 9 * sizeof(double))) << k;
        EXPECT_EQ(0, std::memcmp(start.ptr<double>(), sharer.GetMat().ptr<double>(), 9 * sizeof(double))) << k;
    }
}

// A matrix given as its own step is squared, whether it holds its values
// alone or shares them with another matrix.
TEST(VTTransform, OperateMatrixTimesItself)
{
    cv::RNG rng(31);
    for (const bool shared : {false, true}) {
        cv::Mat start(3, 3, CV_64FC1);
        rng.fill(start, cv::RNG::UNIFORM, -3.0, 3.0);
        // The square is worked out before the call and kept in a matrix of its own, so nothing the
        // call writes can reach the expected value.
        const cv::Mat expected = start * start;
        VTMatrix m(start);
        VTRef<VTMatrix> sharer = shared ? MakeRef<VTMatrix>(m) : VTRef<VTMatrix>();
        // Target and step are one object, so all nine sums must be finished before the first is
        // stored; otherwise later entries would be built from new values.
        VTTransform::AddPrespectiveMatToOperateMat(&m, &m);
        EXPECT_EQ(0, std::memcmp(expected.ptr<double>(), m.GetMat().ptr<double>(), 9 * sizeof(double))) << shared;
        if (sharer) {
            EXPECT_EQ(0, std::memcmp(start.ptr<double>(), sharer->GetMat().ptr<double>(), 9 * sizeof(double)));
        }
    }
}

// A matrix kept by an identity comes back to the bit from a product with an
// identity (negative zeros in it or not), on either side; the ones refused
// are those some such product changes.
TEST(VTTransform, KeptByIdentityComesBackFromIdentityProducts)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double values[9];
        bool kept;
    };
    // A negative zero is refused because its sign can be lost: -0.0 + 0.0 is +0.0. An infinity or
    // a NaN is refused because 0 times either is NaN, which then spreads to other entries of the
    // product. A finite entry other than zero keeps its bits when signed zeros are added to it,
    // and a positive zero stays positive.
    const Case cases[] = {
        {"shift", {1, 0, -37, 0, 1, -12, 0, 0, 1}, true},
        {"no shift", {1, 0, 0, 0, 1, 0, 0, 0, 1}, true},
        {"turn and scale", {0.8660254037844387, -0.5, 101.25, 0.5, 0.8660254037844387, -3.75, 0, 0, 1}, true},
        {"perspective", {1.5, 0.25, -7, -0.125, 2, 3.5, 1e-4, -2e-4, 1}, true},
        {"negative zero", {1, -0.0, -37, 0, 1, -12, 0, 0, 1}, false},
        {"negative zero shift", {1, 0, -0.0, 0, 1, 5, 0, 0, 1}, false},
        {"infinite", {1, 0, inf, 0, 1, -12, 0, 0, 1}, false},
        {"not a number", {1, 0, -37, 0, nan, -12, 0, 0, 1}, false},
        {"infinite below", {1, 0, -37, -inf, 1, -12, 0, 0, 1}, false},
        {"negative zero weight", {1, 0, -37, 0, 1, -12, 0, 0, -0.0}, false},
    };
    // The second identity carries negative zeros off its diagonal. They turn the sign of the zero
    // products around, so an entry that survives one identity by luck is caught by the other.
    const cv::Mat identities[] = {cv::Mat::eye(3, 3, CV_64FC1),
                                  (cv::Mat_<double>(3, 3) << 1, -0.0, -0.0, -0.0, 1, -0.0, -0.0, -0.0, 1)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This matrix is only a header over the array of the case and owns nothing. The clones
        // below give every product its own memory, so the values stay intact for the comparison.
        const cv::Mat values(3, 3, CV_64FC1, const_cast<double*>(c.values));
        VTMatrix m(values.clone());
        EXPECT_EQ(VTTransform::IsKeptByIdentity(&m), c.kept);
        bool allBack = true;
        for (const cv::Mat& identity : identities) {
            VTMatrix after(identity.clone());
            // Since a step goes on the left, this forms the case matrix times the identity. The
            // call with the operands swapped, further down, forms the identity times the case
            // matrix.
            VTTransform::AddPrespectiveMatToOperateMat(&after, &m);
            VTMatrix before(values.clone());
            VTMatrix step(identity.clone());
            VTTransform::AddPrespectiveMatToOperateMat(&before, &step);
            for (const VTMatrix* product : {&after, &before}) {
                const bool back = std::memcmp(c.values, product->GetMat().ptr<double>(), sizeof(c.values)) == 0;
                if (c.kept) {
                    EXPECT_TRUE(back);
                }
                allBack = allBack && back;
            }
        }
        // This holds the answer to both sides: a kept matrix must survive all four products, and a
        // refused one must be changed by at least one of them. A check that refused too much would
        // fail here too.
        EXPECT_EQ(allBack, c.kept);
    }
    const cv::Mat single = cv::Mat::eye(3, 3, CV_32FC1);
    VTMatrix notDouble(single);
    EXPECT_FALSE(VTTransform::IsKeptByIdentity(&notDouble));
    EXPECT_FALSE(VTTransform::IsKeptByIdentity(nullptr));
}

// The identity test uses no tolerance, and it demands a 3 x 3 matrix of doubles. A matrix that
// maps points almost or exactly like an identity is still refused if its values, size or type
// differ.
TEST(VTTransform, IdentityIsExact)
{
    VTRef<VTMatrix> identity = VTTransform::GetIdentityMatrix();
    ASSERT_EQ(identity->GetMat().type(), CV_64FC1);
    EXPECT_TRUE(SameMat(identity->GetMat(), cv::Mat::eye(3, 3, CV_64FC1)));
    EXPECT_TRUE(VTTransform::IsIdentityMatrix(identity.get()));

    cv::Mat nearly = cv::Mat::eye(3, 3, CV_64FC1);
    // So small a perspective entry has no visible effect on a mapped point, yet it is not zero and
    // must be enough for a refusal.
    nearly.at<double>(2, 0) = 1e-300;
    cv::Mat shifted = cv::Mat::eye(3, 3, CV_64FC1);
    shifted.at<double>(1, 2) = -1;
    cv::Mat single;
    cv::Mat(cv::Mat::eye(3, 3, CV_64FC1)).convertTo(single, CV_32FC1);
    const cv::Mat others[] = {nearly, shifted, single, cv::Mat::eye(2, 3, CV_64FC1), cv::Mat()};
    for (const cv::Mat& other : others) {
        VTMatrix m(other);
        EXPECT_FALSE(VTTransform::IsIdentityMatrix(&m)) << other;
    }
    EXPECT_FALSE(VTTransform::IsIdentityMatrix(nullptr));
}

// Points are mapped as OpenCV maps them, to the bit, for double and float
// matrices, and to (0, 0) where the weight vanishes.
TEST(VTTransform, PointsMapAsOpenCvMapsThem)
{
    cv::RNG rng(11);
    std::vector<cv::Mat> matrices;
    for (int k = 0; k < 20; ++k) {
        cv::Mat m(3, 3, CV_64FC1);
        rng.fill(m, cv::RNG::UNIFORM, -2.0, 2.0);
        // Half of the matrices get a weight entry of exactly 1 and half one between 0.5 and 3, so
        // both unit and other values are tried.
        m.at<double>(2, 2) = k % 2 ? 1.0 : rng.uniform(0.5, 3.0);
        matrices.push_back(m);
    }
    const double vanishing[9] = {1, 0, 0, 0, 1, 0, 0.01, 0, -0.3};  // weight 0 at x = 30
    matrices.push_back(cv::Mat(3, 3, CV_64FC1, const_cast<double*>(vanishing)).clone());
    // The count is taken before the loop because the loop appends to the same vector; with size()
    // as its bound it would never end. The result is 21 matrices of doubles followed by the same
    // 21 as floats.
    const std::size_t doubles = matrices.size();
    for (std::size_t k = 0; k < doubles; ++k) {
        cv::Mat f;
        matrices[k].convertTo(f, CV_32FC1);
        matrices.push_back(f);
    }
    const cv::Point2f points[] = {{0, 0}, {30, 7}, {15.5f, -3.25f}, {639, 479}, {-100, 250}};
    for (std::size_t k = 0; k < matrices.size(); ++k) {
        VTMatrix m(matrices[k]);
        // The point (30, 7) meets the last matrix's vanishing weight, 0.01 * 30 - 0.3. Dividing by
        // it would give no usable point, so both sides answer (0, 0).
        for (const cv::Point2f& p : points) {
            std::vector<cv::Point2f> expected;
            cv::perspectiveTransform(std::vector<cv::Point2f>{p}, expected, matrices[k]);
            VTPoint_<float> out;
            VTTransform::CalOperatePt(VTPoint_<float>(p.x, p.y), out, &m);
            EXPECT_EQ(expected[0].x, out.x) << k << " " << p;
            EXPECT_EQ(expected[0].y, out.y) << k << " " << p;
        }
    }
}

// A row of points mapped at once, in place, comes out as each point mapped
// alone, and as OpenCV maps it (to the bit through perspective matrices of
// doubles): perspective matrices of doubles and floats, one whose weight
// vanishes on the row, and affine ones; integer points truncate.
TEST(VTTransform, PointRowsMapAsOpenCvMapsEachPoint)
{
    cv::RNG rng(23);
    std::vector<cv::Mat> matrices;
    for (int k = 0; k < 6; ++k) {
        cv::Mat m(3, 3, CV_64FC1);
        rng.fill(m, cv::RNG::UNIFORM, -2.0, 2.0);
        m.at<double>(2, 2) = rng.uniform(0.5, 3.0);
        matrices.push_back(m);
        cv::Mat f;
        m.convertTo(f, CV_32FC1);
        matrices.push_back(f);
    }
    const double vanishing[9] = {1, 0, 0, 0, 1, 0, 0.01, 0, -0.3};  // weight 0 at x = 30
    matrices.push_back(cv::Mat(3, 3, CV_64FC1, const_cast<double*>(vanishing)).clone());
    for (int k = 0; k < 3; ++k) {
        cv::Mat a(2, 3, CV_64FC1);
        rng.fill(a, cv::RNG::UNIFORM, -3.0, 3.0);
        matrices.push_back(a);
    }
    for (const cv::Mat& matrix : matrices) {
        VTMatrix m(matrix);
        std::vector<cv::Point2f> row;
        // The row has points at half pixels, while the integer row made from it has x from 0 to
        // 63. Only the integer point at x = 30 meets the vanishing weight exactly; its float
        // neighbours at 29.5 and 30.5 have weights of -0.005 and 0.005.
        for (int x = 0; x < 64; ++x)
            row.emplace_back(static_cast<float>(x) + 0.5f, 17.5f);
        std::vector<cv::Point2f> expected;
        // OpenCV has separate functions for the two shapes: perspectiveTransform divides by the
        // weight and needs three rows here, while transform applies a 2 x 3 matrix without a
        // division.
        if (matrix.rows == 3)
            cv::perspectiveTransform(row, expected, matrix);
        else
            cv::transform(row, expected, matrix);
        std::vector<VTPoint_<float>> points;
        std::vector<VTPoint_<int>> whole;
        for (const cv::Point2f& p : row) {
            points.emplace_back(p.x, p.y);
            whole.emplace_back(static_cast<int>(p.x), 17);
        }
        // Input and output are the same array, so x and y of a point must both be read before
        // either is written.
        VTTransform::CalOperatePts(points.data(), points.data(), static_cast<int>(points.size()), &m);
        std::vector<VTPoint_<int>> wholeOut(whole.size());
        VTTransform::CalOperatePts(whole.data(), wholeOut.data(), static_cast<int>(whole.size()), &m);
        for (std::size_t i = 0; i < row.size(); ++i) {
            // Only a matrix of doubles is compared to the bit, so only its weight is read.
            const bool flat = matrix.rows == 3 && matrix.depth() == CV_64F &&
                              std::fabs(matrix.at<double>(2, 0) * row[i].x + matrix.at<double>(2, 1) * row[i].y +
                                        matrix.at<double>(2, 2)) <= FLT_EPSILON;
            // Perspective matrices of floats match neither branch and are not held against OpenCV
            // here. For them the agreement with the single-point call below is what counts.
            if (matrix.rows == 2) {
                // OpenCV works an affine map out in single precision.
                EXPECT_NEAR(expected[i].x, points[i].x, 1e-3) << matrix << " " << i;
                EXPECT_NEAR(expected[i].y, points[i].y, 1e-3) << matrix << " " << i;
            } else if (matrix.depth() == CV_64F && !flat) {
                EXPECT_EQ(expected[i].x, points[i].x) << matrix << " " << i;
                EXPECT_EQ(expected[i].y, points[i].y) << matrix << " " << i;
            }
            VTPoint_<float> one;
            // The row call and the single-point call must agree exactly for every kind of matrix,
            // so a change to the arithmetic of one has to be made in the other as well.
            VTTransform::CalOperatePt(VTPoint_<float>(row[i].x, row[i].y), one, &m);
            EXPECT_EQ(one.x, points[i].x) << matrix << " " << i;
            EXPECT_EQ(one.y, points[i].y) << matrix << " " << i;
            VTPoint_<int> oneWhole;
            VTTransform::CalOperatePt(whole[i], oneWhole, &m);
            EXPECT_EQ(oneWhole.x, wholeOut[i].x) << matrix << " " << i;
            EXPECT_EQ(oneWhole.y, wholeOut[i].y) << matrix << " " << i;
        }
    }
}

// A matrix without perspective maps points, to the bit, as the same matrix
// doubled, which weighs them by two and divides: integer points, and float
// ones with signed zeros, extremes and non-finite coordinates, in place and
// one by one.
TEST(VTTransform, UnitWeightMapsAsTheDoubledMatrix)
{
    cv::RNG rng(41);
    // The fixed matrices are the identity, a whole shift, a shift with negative zeros and a
    // halving with negative zero shifts. With the whole shift the point (37, -12) lands exactly on
    // (0, 0), where the sign of the zero matters.
    std::vector<cv::Mat> matrices = {cv::Mat::eye(3, 3, CV_64FC1),
                                     (cv::Mat_<double>(3, 3) << 1, 0, -37, 0, 1, 12, 0, 0, 1),
                                     (cv::Mat_<double>(3, 3) << 1, -0.0, 0.25, -0.0, 1, -5.5, -0.0, -0.0, 1),
                                     (cv::Mat_<double>(3, 3) << 0.5, 0, -0.0, 0, 0.5, -0.0, 0, 0, 1)};
    for (int k = 0; k < 4; ++k) {
        cv::Mat m(3, 3, CV_64FC1);
        rng.fill(m, cv::RNG::UNIFORM, -3.0, 3.0);
        // The bottom row 0 0 1 is what makes the weight 1 for finite points. The random fill has
        // to be overwritten here, before the float copy is made from it.
        m.at<double>(2, 0) = m.at<double>(2, 1) = 0.0;
        m.at<double>(2, 2) = 1.0;
        matrices.push_back(m);
        cv::Mat f;
        m.convertTo(f, CV_32FC1);
        matrices.push_back(f);
    }
    const float inf = std::numeric_limits<float>::infinity();
    // These include both zeros, subnormal values, numbers above 2^24 and non-finite ones. For an
    // infinite or NaN coordinate the weight is not 1 but NaN, since 0 times it is NaN, so even
    // this matrix cannot be treated as having unit weight for such a point.
    std::vector<VTPoint_<float>> floats = {{0.0f, -0.0f}, {-0.0f, -0.0f}, {-0.0f, 3.0f}, {37.0f, -12.0f},
                                           {1e-40f, -1e-40f}, {3e7f, -3e7f}, {inf, 1.0f}, {1.0f, -inf},
                                           {std::nanf(""), 2.0f}};
    // 16777217 is 2^24 + 1, which a float cannot hold. It shows whether an integer point loses its
    // last digit on the way through the mapping.
    std::vector<VTPoint_<int>> ints = {{0, 0}, {37, -12}, {-1, 1}, {16777217, -16777217}, {1 << 20, 5}};
    for (int k = 0; k < 40; ++k) {
        floats.emplace_back(rng.uniform(-2000.0f, 2000.0f), rng.uniform(-2000.0f, 2000.0f));
        ints.emplace_back(rng.uniform(-5000, 5000), rng.uniform(-5000, 5000));
    }
    // Comparing the bytes separates 0.0 from -0.0 and lets two NaNs with the same bits count as
    // equal, neither of which == would do.
    const auto sameFloat = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (const cv::Mat& matrix : matrices) {
        const VTMatrix m(matrix);
        // Doubled entry by entry: OpenCV's scaling adds a zero, which drops the signs of zeros.
        cv::Mat twice = matrix.clone();
        // Doubling is exact in binary arithmetic for these values. It doubles x, y and weight
        // alike, so the division must give back the same bits. Entry k sits in row k / 3 and
        // column k % 3, so 5 is row 1, column 2.
        for (int k = 0; k < 9; ++k) {
            if (twice.depth() == CV_64F)
                twice.at<double>(k / 3, k % 3) *= 2.0;
            else
                twice.at<float>(k / 3, k % 3) *= 2.0f;
        }
        const VTMatrix doubled(twice);
        std::vector<VTPoint_<float>> expected(floats.size());
        VTTransform::CalOperatePts(floats.data(), expected.data(), static_cast<int>(floats.size()), &doubled);
        // The copy is mapped in place, so the original list is still there as input for the
        // doubled matrix and for the calls with single points.
        std::vector<VTPoint_<float>> mapped = floats;
        VTTransform::CalOperatePts(mapped.data(), mapped.data(), static_cast<int>(mapped.size()), &m);
        for (std::size_t i = 0; i < floats.size(); ++i) {
            VTPoint_<float> one;
            VTTransform::CalOperatePt(floats[i], one, &m);
            for (const VTPoint_<float>& got : {mapped[i], one}) {
                EXPECT_TRUE(sameFloat(got.x, expected[i].x)) << matrix << " " << i << " " << got.x;
                EXPECT_TRUE(sameFloat(got.y, expected[i].y)) << matrix << " " << i << " " << got.y;
            }
        }
        std::vector<VTPoint_<int>> wholeExpected(ints.size());
        VTTransform::CalOperatePts(ints.data(), wholeExpected.data(), static_cast<int>(ints.size()), &doubled);
        std::vector<VTPoint_<int>> whole = ints;
        VTTransform::CalOperatePts(whole.data(), whole.data(), static_cast<int>(whole.size()), &m);
        for (std::size_t i = 0; i < ints.size(); ++i) {
            VTPoint_<int> one;
            VTTransform::CalOperatePt(ints[i], one, &m);
            for (const VTPoint_<int>& got : {whole[i], one}) {
                EXPECT_EQ(got.x, wholeExpected[i].x) << matrix << " " << i;
                EXPECT_EQ(got.y, wholeExpected[i].y) << matrix << " " << i;
            }
        }
    }
}

// A list of points is mapped onto the end of the output, which keeps what
// it held, to the bit as OpenCV maps the list; a list mapped onto itself
// gets its images after it, and a matrix OpenCV refuses leaves the output
// as it was.
TEST(VTTransform, PointListsMapOntoTheEndOfTheOutput)
{
    cv::RNG rng(23);
    cv::Mat doubles(3, 3, CV_64FC1);
    rng.fill(doubles, cv::RNG::UNIFORM, -2.0, 2.0);
    doubles.at<double>(2, 2) = 2.5;
    cv::Mat floats;
    doubles.convertTo(floats, CV_32FC1);
    const cv::Mat refused = cv::Mat::eye(2, 3, CV_64FC1);
    struct Case {
        const char* name;
        cv::Mat matrix;
        int points;
        int held;     // points in the output before the call
        bool itself;  // the list is its own output
        bool maps;
    } const cases[] = {
        {"one point, empty output", doubles, 1, 0, false, true},
        {"list after held points", doubles, 1000, 3, false, true},
        {"float matrix", floats, 257, 1, false, true},
        {"onto itself", doubles, 64, 0, true, true},
        {"refused matrix", refused, 9, 2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<VTPoint_<float>> in;
        std::vector<cv::Point2f> plain;
        for (int i = 0; i < c.points; ++i) {
            const float x = rng.uniform(-50.0f, 700.0f), y = rng.uniform(-50.0f, 500.0f);
            in.emplace_back(x, y);
            plain.emplace_back(x, y);
        }
        std::vector<VTPoint_<float>> held;
        for (int i = 0; i < c.held; ++i)
            held.emplace_back(static_cast<float>(i), -static_cast<float>(i));
        // For the case onto itself the output starts as the input list, and its images follow it:
        // 64 points become 128. In the other cases the output starts with the held points, so 3
        // held and 1000 mapped make 1003.
        std::vector<VTPoint_<float>> out = c.itself ? in : held;
        // This copy is the only record of the old contents, which must be unchanged whether the
        // mapping succeeds or is refused.
        const std::vector<VTPoint_<float>> before = out;
        const VTMatrix m(c.matrix);
        // In the case onto itself both arguments are the same vector. Growing it can move its
        // storage, so the call cannot rely on pointers into the input taken before the output was
        // enlarged.
        VTTransform::VTPerspectiveTransform(c.itself ? out : in, out, &m);
        if (!c.maps) {
            ASSERT_EQ(out.size(), before.size());
            for (std::size_t i = 0; i < out.size(); ++i)
                EXPECT_TRUE(out[i].x == before[i].x && out[i].y == before[i].y) << i;
            // OpenCV would throw on the refused matrix, so the loop goes on before the reference
            // result is worked out.
            continue;
        }
        std::vector<cv::Point2f> expected;
        cv::perspectiveTransform(plain, expected, c.matrix);
        ASSERT_EQ(out.size(), before.size() + expected.size());
        for (std::size_t i = 0; i < before.size(); ++i)
            EXPECT_TRUE(out[i].x == before[i].x && out[i].y == before[i].y) << i;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const VTPoint_<float>& p = out[before.size() + i];
            EXPECT_EQ(p.x, expected[i].x) << i;
            EXPECT_EQ(p.y, expected[i].y) << i;
        }
    }
}

// The two quads differ by a scale of 2 and an offset of 10: (100, 50) goes to (210, 110). The
// matrix solved from them must map the four corners accordingly and then serve as input for a
// warp.
TEST(VTTransform, PerspectiveFromFourPoints)
{
    const VTPoint_<int> from[4] = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};
    const VTPoint_<int> to[4] = {{10, 10}, {210, 10}, {210, 110}, {10, 110}};
    VTRef<VTMatrix> p = VTTransform::GetPerspectiveTransform(from, to, 4);
    ASSERT_TRUE(p);
    VTPoint_<int> out[4];
    VTTransform::CalOperatePts(from, out, 4, p.get());
    for (int i = 0; i < 4; ++i) {
        // Integer output is truncated, so a corner that comes out as 209.9999 is stored as 209.
        // The tolerance of 1 accepts that.
        EXPECT_NEAR(out[i].x, to[i].x, 1);
        EXPECT_NEAR(out[i].y, to[i].y, 1);
    }
    // Four pairs are needed for the eight unknowns of a perspective matrix, so three are answered
    // with an empty reference.
    EXPECT_FALSE(VTTransform::GetPerspectiveTransform(from, to, 3));

    VTMatrix src(RandomImage(50, 100, CV_8UC1, 5));
    VTMatrix dst;
    VTTransform::VTWarpPerspective(&src, &dst, p.get(), 220, 120, 0, 0);
    EXPECT_EQ(dst.cols(), 220);
    EXPECT_EQ(dst.rows(), 120);
}

// Sizes are checked for a scale and a border, along with two requests that cannot be met. Both
// refusals leave the output matrix as it was.
TEST(VTTransform, ScaleBorderAndRefusedInput)
{
    VTMatrix src(RandomImage(10, 200, CV_8UC1, 9));
    VTMatrix dst(3, 3, CV_8UC1, 1, true);
    // 200 columns times 0.004 is 0.8, less than one column, so there is no image to make and the
    // output stays 3 wide.
    VTTransform::Scale(&src, &dst, 0.004, 1.0, 1);
    EXPECT_EQ(dst.cols(), 3);
    VTTransform::Scale(&src, &dst, 0.5, 0.5, 0);
    EXPECT_EQ(dst.cols(), 100);
    EXPECT_EQ(dst.rows(), 5);

    VTMatrix bordered;
    // The first two widths add to the rows, 10 + 1 + 2 = 13, and the next two to the columns, 200
    // + 3 + 4 = 207. The last argument is the value of the added pixels.
    VTTransform::MakeBorder(&src, &bordered, 1, 2, 3, 4, 0, 77);
    EXPECT_EQ(bordered.cols(), 207);
    EXPECT_EQ(bordered.rows(), 13);
    EXPECT_EQ(bordered.GetMat().at<unsigned char>(0, 0), 77);

    // A transform of the wrong size is refused without an exception.
    VTMatrix wrong(4, 4, CV_64FC1, 0, true);
    VTMatrix kept(2, 2, CV_8UC1, 9, true);
    EXPECT_NO_THROW(VTTransform::VTWarpAffine(&src, &kept, &wrong, 10, 10, 1));
    EXPECT_EQ(kept.cols(), 2);
}

// The expected values pin down the limits and the formula of both adjustments. Each call returns a
// new matrix, or an empty reference when it has nothing to do or the image is binary.
TEST(VTTransform, BrightnessAndContrast)
{
    cv::Mat pixels = (cv::Mat_<unsigned char>(1, 4) << 200, 60, 80, 100);
    VTMatrix src(pixels);
    VTRef<VTMatrix> up = VTTransform::GetAdjustBrightnessMat(&src, 150);
    ASSERT_TRUE(up);
    EXPECT_EQ(up->GetMat().at<unsigned char>(0, 0), 255);
    // The pixel 200 ends at 100 and not at 50, so a request of -150 takes off only 100. The pixel
    // 60 would fall below zero and is held at 0, just as 200 is held at 255 when brightened.
    VTRef<VTMatrix> down = VTTransform::GetAdjustBrightnessMat(&src, -150);
    EXPECT_EQ(down->GetMat().at<unsigned char>(0, 1), 0);
    EXPECT_EQ(down->GetMat().at<unsigned char>(0, 0), 100);

    // The values fit a stretch around 80: at +100 the distance from 80 doubles, so 80 stays and
    // 100 goes to 120. At -100 the distance is halved, and a black pixel, 80 below, ends 40 below,
    // at 40.
    VTRef<VTMatrix> more = VTTransform::GetAdjustConstrastMat(&src, 100);
    EXPECT_EQ(more->GetMat().at<unsigned char>(0, 2), 80);
    EXPECT_EQ(more->GetMat().at<unsigned char>(0, 3), 120);
    cv::Mat black = (cv::Mat_<unsigned char>(1, 1) << 0);
    VTMatrix dark(black);
    VTRef<VTMatrix> less = VTTransform::GetAdjustConstrastMat(&dark, -100);
    EXPECT_EQ(less->GetMat().at<unsigned char>(0, 0), 40);

    src.SetBinaryImage(true);
    EXPECT_FALSE(VTTransform::GetAdjustBrightnessMat(&src, 10));
    EXPECT_FALSE(VTTransform::GetAdjustConstrastMat(&src, 10));
    VTMatrix gray(pixels);
    // An amount of 0 also gives an empty reference and not a copy, so a caller must go on with the
    // source image in that case.
    EXPECT_FALSE(VTTransform::GetAdjustBrightnessMat(&gray, 0));
}

// The whole warp, rows warped on their own and remaps through the whole
// maps, bilinear or nearest, must be OpenCV's warp to the bit: over the block widths the warp picks by output
// size (narrow, low, exact multiples), a scale-up, a shrink, the border and
// a map whose horizon crosses the output.
TEST(VTTransform, WarpRowsAndMapsAreTheWholeWarps)
{
    struct Case {
        cv::Point2f quad[4];
        int width;
        int height;
        int border;
    };
    const VTMatrix src(RandomImage(80, 180, CV_8UC1, 11));
    const auto check = [&](const cv::Mat& forward, int width, int height, int border) {
        const VTMatrix m(forward);
        for (const int interpolation : {cv::INTER_LINEAR, cv::INTER_NEAREST}) {
            SCOPED_TRACE("interpolation " + std::to_string(interpolation));
            cv::Mat opencv;
            cv::warpPerspective(src.GetMat(), opencv, forward, cv::Size(width, height), interpolation,
                                cv::BORDER_CONSTANT, cv::Scalar(border));
            VTMatrix whole;
            VTTransform::VTWarpPerspective(&src, &whole, &m, width, height, interpolation, border);
            ASSERT_TRUE(SameMat(whole.GetMat(), opencv));
            // The rows are out of order, with the last one ahead of those from 9 up, and contain
            // no duplicates. The lowest output here is 10 rows high, so row 7 always exists.
            std::vector<int> rows = {0, 1, 7, height - 1};
            for (int y = 9; y < height - 1; y += 5)
                rows.push_back(y);
            // The output must already have its full size, since only the asked rows are written.
            // The 77 marks the others, and the loop below checks that they still hold it.
            VTMatrix some(cv::Mat(height, width, CV_8UC1, cv::Scalar(77)));
            ASSERT_TRUE(VTTransform::VTWarpPerspectiveRows(&src, &some, &m, rows, border,
                                                           interpolation == cv::INTER_NEAREST));
            std::vector<bool> asked(static_cast<size_t>(height), false);
            for (const int y : rows)
                asked[static_cast<size_t>(y)] = true;
            for (int y = 0; y < height; ++y) {
                const cv::Mat expected = asked[static_cast<size_t>(y)] ? opencv.row(y)
                                                                       : cv::Mat(1, width, CV_8UC1, cv::Scalar(77));
                ASSERT_TRUE(SameMat(some.GetMat().row(y), expected)) << "row " << y;
            }
            // The whole maps are OpenCV's remap's, and the kit's remap through
            // them is the warp, binary flag and all.
            const bool nearest = interpolation == cv::INTER_NEAREST;
            cv::Mat xy;
            // The second map starts with contents on purpose: nearest sampling needs no fractions,
            // so the call must empty it and not just leave it alone.
            cv::Mat alpha(3, 3, CV_16UC1);
            ASSERT_TRUE(VTTransform::VTWarpPerspectiveMaps(&m, width, height, nearest, xy, alpha));
            ASSERT_EQ(alpha.empty(), nearest);
            cv::Mat remapped;
            cv::remap(src.GetMat(), remapped, xy, alpha, interpolation, cv::BORDER_CONSTANT, cv::Scalar(border));
            ASSERT_TRUE(SameMat(remapped, opencv));
            VTMatrix flagged(src.GetMat());
            flagged.SetBinaryImage(true);
            VTMatrix viaMaps;
            // No interpolation is passed to this call; an empty second map is what selects nearest
            // sampling. The binary flag survives only in that case, because bilinear sampling
            // produces values between the two levels.
            ASSERT_TRUE(VTTransform::VTRemapByWarpMaps(&flagged, &viaMaps, xy, alpha, border));
            ASSERT_TRUE(SameMat(viaMaps.GetMat(), opencv));
            EXPECT_EQ(viaMaps.IsBinaryImage(), nearest);
        }
    };
    // Scale-ups by 3 and 5 whose source points fall about the resampler's
    // half steps, where the rounding of the sums shows in the pixels.
    for (const double scale : {3.0, 5.0}) {
        SCOPED_TRACE("half steps at scale " + std::to_string(scale));
        // Inverted, this matrix takes output x to x / scale + 7/64. OpenCV's fixed-point resampler
        // works in steps of 1/32, and 7/64 is 3.5 of them, halfway between two; the 3/64 for y is
        // 1.5 steps.
        const cv::Mat forward = (cv::Mat_<double>(3, 3) << scale, 0.0, -scale * 7 / 64, 0.0, scale,
                                 -scale * 3 / 64, 0.0, 0.0, 1.0);
        check(forward, 500, 200, 0);
    }
    const Case kCases[] = {
        {{{12.5f, 20.0f}, {160.0f, 31.0f}, {158.0f, 52.0f}, {10.0f, 44.0f}}, 613, 45, 0},
        {{{30.0f, 30.0f}, {150.0f, 22.0f}, {151.0f, 29.0f}, {31.0f, 38.0f}}, 250, 10, 0},
        {{{5.0f, 5.0f}, {170.0f, 9.0f}, {168.0f, 60.0f}, {4.0f, 57.0f}}, 192, 16, 0},
        {{{40.0f, 3.0f}, {52.0f, 4.0f}, {50.0f, 70.0f}, {38.0f, 69.0f}}, 13, 40, 0},
        {{{-20.0f, -10.0f}, {190.0f, -4.0f}, {196.0f, 80.0f}, {-25.0f, 75.0f}}, 300, 70, 255},
        {{{60.0f, 10.0f}, {120.0f, 10.0f}, {175.0f, 79.0f}, {5.0f, 79.0f}}, 257, 130, 0},
        {{{0.0f, 0.0f}, {179.0f, 2.0f}, {178.0f, 79.0f}, {1.0f, 77.0f}}, 90, 40, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // The corners run in the same order as in each quad, and the far ones lie at width - 1 and
        // height - 1, so the quad's corners land on the centres of the output's corner pixels.
        const cv::Point2f upright[4] = {{0.0f, 0.0f},
                                        {static_cast<float>(c.width - 1), 0.0f},
                                        {static_cast<float>(c.width - 1), static_cast<float>(c.height - 1)},
                                        {0.0f, static_cast<float>(c.height - 1)}};
        cv::Mat forward = cv::getPerspectiveTransform(c.quad, upright);
        // The case is picked by its place in the array, so adding or moving cases above it would
        // change which one is altered. Its top and bottom edges are level, which leaves no x term
        // in the weight 1 - 0.02 * y, so that weight reaches zero at source row 50, inside the 80
        // rows.
        if (&c == &kCases[5])
            // The far edge beyond the horizon: points behind the eye.
            forward.at<double>(2, 1) = -0.02;
        check(forward, c.width, c.height, c.border);
    }
    // Colour, or a row outside the output, is refused.
    VTMatrix colour(RandomImage(20, 20, CV_8UC3, 3));
    VTMatrix out(cv::Mat(10, 10, CV_8UC1, cv::Scalar(0)));
    const VTMatrix identity(cv::Mat::eye(3, 3, CV_64F));
    EXPECT_FALSE(VTTransform::VTWarpPerspectiveRows(&colour, &out, &identity, {0}, 0));
    // The output has rows 0 to 9, so 10 is the first row outside it.
    EXPECT_FALSE(VTTransform::VTWarpPerspectiveRows(&src, &out, &identity, {10}, 0));
    // So are maps of a matrix not 3 x 3 or of an empty output, and a remap of
    // colour or through maps of another kind.
    const VTMatrix affine(cv::Mat::eye(2, 3, CV_64F));
    cv::Mat xy;
    cv::Mat alpha;
    EXPECT_FALSE(VTTransform::VTWarpPerspectiveMaps(&affine, 10, 10, false, xy, alpha));
    EXPECT_FALSE(VTTransform::VTWarpPerspectiveMaps(&identity, 0, 10, false, xy, alpha));
    // These maps must be valid, so that the refusals that follow come from the colour image and
    // from the second map cut to 5 columns.
    ASSERT_TRUE(VTTransform::VTWarpPerspectiveMaps(&identity, 10, 10, false, xy, alpha));
    EXPECT_FALSE(VTTransform::VTRemapByWarpMaps(&colour, &out, xy, alpha, 0));
    EXPECT_FALSE(VTTransform::VTRemapByWarpMaps(&src, &out, cv::Mat(10, 10, CV_32FC2), cv::Mat(), 0));
    EXPECT_FALSE(VTTransform::VTRemapByWarpMaps(&src, &out, xy, alpha.colRange(0, 5), 0));
}

// A remapped row must be OpenCV's remap of the float points to the bit:
// points inside, on the last row and column, outside where the edge pixels
// repeat, and on the half steps of the fixed-point fractions, where the
// rounding shows, in images from one pixel up and a part of a wider image.
TEST(VTTransform, RemappedRowIsOpenCvsRemap)
{
    cv::RNG rng(17);
    const cv::Size sizes[] = {{1, 1}, {1, 6}, {7, 1}, {2, 2}, {40, 30}, {257, 64}};
    for (const cv::Size& size : sizes) {
        const cv::Mat wide = RandomImage(size.height + 3, size.width + 5, CV_8UC1, 23);
        // The part starts at column 2, row 1 of a larger image, so its rows are not contiguous in
        // memory: the next one is size.width + 5 bytes on, and the remap has to go by the stride,
        // not the width.
        const cv::Mat src = wide(cv::Rect(2, 1, size.width, size.height));
        for (int trial = 0; trial < 30; ++trial) {
            const int n = rng.uniform(1, 70);
            cv::Mat mapX(1, n, CV_32FC1);
            cv::Mat mapY(1, n, CV_32FC1);
            for (int i = 0; i < n; ++i) {
                const bool halfStep = rng.uniform(0, 3) == 0;
                const auto coordinate = [&](int side) {
                    const float at = static_cast<float>(rng.uniform(-3.0, side + 3.0));
                    // An odd number of 64ths lies midway between two steps of 1/32. For example,
                    // 4.3 with a draw of 3 becomes 4 + 7/64, which is 3.5 steps past 4. The sum is
                    // exact in a float at these sizes, so the tie is a true one.
                    return halfStep ? std::floor(at) + static_cast<float>(rng.uniform(0, 32) * 2 + 1) / 64.0f : at;
                };
                // Coordinates reach up to three pixels beyond either side, so some points have all
                // their neighbours outside the image and take only repeated edge pixels.
                mapX.at<float>(0, i) = coordinate(size.width);
                mapY.at<float>(0, i) = coordinate(size.height);
            }
            cv::Mat expected;
            cv::remap(src, expected, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
            cv::Mat out(1, n, CV_8UC1, cv::Scalar(0));
            ASSERT_TRUE(VTTransform::RemapRowReplicated(src, mapX.ptr<float>(0), mapY.ptr<float>(0), n,
                                                        out.ptr<unsigned char>(0)));
            ASSERT_TRUE(SameMat(out, expected)) << size.width << " x " << size.height << " trial " << trial;
        }
    }
    unsigned char pixel = 0;
    const float at = 0.0f;
    // Only single-channel rows are handled, and a colour image is turned down by the return value.
    // One point and one output byte are enough for the call.
    EXPECT_FALSE(VTTransform::RemapRowReplicated(cv::Mat(3, 3, CV_8UC3), &at, &at, 1, &pixel));
}

/*
 * Checks how VTMatrix wraps a cv::Mat: which operations share pixels and which copy them, and
 * whether width, stride, length and format keep describing the pixels afterwards. Most tests fill
 * a matrix with values that reveal their position, derive a second matrix from it, then write to
 * one and look at the other, or compare data pointers. Others cover the hash id, orientation,
 * matrix algebra, and the way in and out through raw buffers, public image objects, files and
 * DIBs. Error codes are set to a different value before many calls, so that success and failure
 * must both be written.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <typeinfo>
#include <vector>

#include "TestImages.h"
#include "falvex/VTMatrix.h"
#include "ostrune/ErrorCode.h"

using namespace veltrosan;

namespace {

// A pixel's value tells where it came from: in a 10 x 10 ramp, row 8 and column 7 hold 87. Beyond
// 255 the values start over, as in the 90 x 90 case.
cv::Mat Ramp(int rows, int cols)
{
    cv::Mat m(rows, cols, CV_8UC1);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            m.at<unsigned char>(y, x) = static_cast<unsigned char>(y * cols + x);
    return m;
}

// Kinds of image the matrix view must tell apart from a plain matrix.
class MarkedMatrix : public VTMatrix {
public:
    int mark = 7;
};

// Image data that is not a VTMatrix, for the case in which the checked cast must give null.
class PlainPixels : public VTImageData {
public:
    PlainPixels() : VTImageData(4, std::vector<unsigned char>(4, 9).data(), 2, 2, 2, IPF_GRAYSCALE) {}
    void CalcHashID() override {}
};

bool SameMat(const cv::Mat& a, const cv::Mat& b)
{
    // Size and type are tested first because the pixel comparison throws on a mismatch; the
    // reshape to one channel is there for countNonZero, which takes no colour matrices.
    return a.size() == b.size() && a.type() == b.type() && cv::countNonZero(a.reshape(1) != b.reshape(1)) == 0;
}

// The same header: the same pixels, shape, steps, flags and owner.
bool SameHeader(const cv::Mat& a, const cv::Mat& b)
{
    // The flags word includes the mark for rows without gaps, so a header with the right pointer
    // but a stale mark is caught too. Two steps are enough because the matrices here have two
    // dimensions.
    return a.flags == b.flags && a.dims == b.dims && a.rows == b.rows && a.cols == b.cols && a.data == b.data &&
           a.datastart == b.datastart && a.dataend == b.dataend && a.datalimit == b.datalimit && a.u == b.u &&
           a.allocator == b.allocator && a.step[0] == b.step[0] && a.step[1] == b.step[1];
}

}  // namespace

TEST(VTMatrix, FieldsDescribeThePixels)
{
    VTMatrix m;
    m.CreateMat(3, 5, CV_8UC1);
    EXPECT_EQ(m.GetWidth(), 5);
    EXPECT_EQ(m.GetHeight(), 3);
    EXPECT_EQ(m.GetStride(), 5);
    EXPECT_EQ(m.GetImagePixelFormat(), IPF_GRAYSCALE);
    EXPECT_EQ(m.GetBytesLength(), 15);
    EXPECT_EQ(m.GetBytes(), m.data());
    EXPECT_EQ(cv::countNonZero(m.GetMat()), 0);
    m.SetBinaryImage(true);
    // Setting the binary mark is followed by a refresh of the derived fields, after which the
    // format reads as binary instead of gray.
    m.UpdateMatInfo();
    EXPECT_EQ(m.GetImagePixelFormat(), IPF_BINARY8);

    VTMatrix colour(2, 4, CV_8UC3, 7, true);
    EXPECT_EQ(colour.GetImagePixelFormat(), IPF_BGR24);
    // The fill value goes to the first channel only, so a colour matrix filled with 7 is blue, not
    // gray.
    EXPECT_EQ(colour.GetMat().at<cv::Vec3b>(1, 3), cv::Vec3b(7, 0, 0));

    VTMatrix transform(2, 3, CV_64FC1, 0, true);
    EXPECT_EQ(transform.GetBytesLength(), 48);
    // One channel of doubles also reports gray, so the format alone doesn't tell the element type;
    // the length does, with 2 * 3 * 8 = 48 bytes.
    EXPECT_EQ(transform.GetImagePixelFormat(), IPF_GRAYSCALE);
}

TEST(VTMatrix, AFilledByteImageHoldsTheValueSetToWrites)
{
    // Values beyond a byte saturate as setTo saturates them, in small
    // images and in large ones.
    for (const cv::Size size : {cv::Size(7, 5), cv::Size(64, 40)})
        for (int value : {0, 9, 255, 300, -4}) {
            // OpenCV's own setTo provides the expected pixels, so 300 must come out as 255 and -4
            // as 0, not wrapped to 44 and 252.
            const VTMatrix filled(size.height, size.width, CV_8UC1, value, true);
            cv::Mat expected(size, CV_8UC1);
            expected.setTo(cv::Scalar(value, 0, 0, 0));
            EXPECT_EQ(cv::countNonZero(filled.GetMat() != expected), 0) << size << " " << value;
        }
    // Zero rows give an empty matrix rather than an exception.
    EXPECT_TRUE(VTMatrix(0, 4, CV_8UC1, 1, true).empty());
}

TEST(VTMatrix, OfFindsTheMatrixTheGeneralCastFinds)
{
    VTMatrix plain;
    plain.CreateMat(2, 3, CV_8UC1);
    MarkedMatrix derived;
    PlainPixels pixels;
    VTImageData* images[] = {&plain, &derived, &pixels};
    for (VTImageData* image : images) {
        SCOPED_TRACE(typeid(*image).name());
        // dynamic_cast is the reference: a class derived from VTMatrix must be found as well,
        // which a comparison of exact types alone would miss.
        EXPECT_EQ(VTMatrix::Of(image), dynamic_cast<VTMatrix*>(image));
    }
    EXPECT_EQ(VTMatrix::Of(&plain), &plain);
    EXPECT_EQ(VTMatrix::Of(&derived), static_cast<VTMatrix*>(&derived));
    EXPECT_EQ(VTMatrix::Of(&pixels), nullptr);
    EXPECT_EQ(VTMatrix::Of(nullptr), nullptr);
}

TEST(VTMatrix, SubRectanglesClipShareOrCopy)
{
    VTMatrix parent(Ramp(10, 10));
    struct Case {
        VTRect_<int> rect;
        int x, y, w, h;
    } cases[] = {
        {{-2, -2, 5, 5}, 0, 0, 3, 3},
        {{8, 8, 5, 5}, 8, 8, 2, 2},
        {{1, 0, 3, 10}, 1, 0, 3, 10},
    };
    // The first rectangle covers -2 to 2 in both directions and keeps 0 to 2, so 3 x 3 remains.
    // The second starts at 8 and keeps two rows and two columns. The first pixel, y * 10 + x,
    // proves that the origin moved along with the clipping.
    for (const Case& c : cases) {
        VTMatrix view(parent, c.rect, false);
        ASSERT_EQ(view.cols(), c.w);
        ASSERT_EQ(view.rows(), c.h);
        EXPECT_EQ(view.GetMat().at<unsigned char>(0, 0), c.y * 10 + c.x);
    }
    VTMatrix view(parent, VTRect_<int>(1, 0, 3, 10), false);
    EXPECT_EQ(view.GetStride(), 10);
    // A view keeps its parent's stride of 10, yet its length counts only 4 bytes for a row of 3
    // pixels. Length is therefore not stride times height, and neither may be derived from the
    // other.
    EXPECT_EQ(view.GetBytesLength(), 10 * 4);
    VTMatrix copy(parent, VTRect_<int>(1, 0, 3, 10), true);
    // Column 1 of the parent is column 0 of both parts: the view must show the new value and the
    // deep copy must keep the old 1.
    parent.GetMat().at<unsigned char>(0, 1) = 200;
    EXPECT_EQ(view.GetMat().at<unsigned char>(0, 0), 200);
    EXPECT_EQ(copy.GetMat().at<unsigned char>(0, 0), 1);

    // A shared part is the header OpenCV makes for the clipped rectangle,
    // flags included: of a whole matrix, of a view and of the matrix itself.
    cv::Mat colour(6, 9, CV_8UC3, cv::Scalar(1, 2, 3));
    // The table mixes full-width parts, whose rows stay in one run, with narrower ones and parts
    // of views, because the continuity flag and the data limits come out differently for them.
    const struct {
        cv::Mat whole;
        cv::Rect roi;
    } parts[] = {
        {parent.GetMat(), {0, 0, 10, 10}},
        {parent.GetMat(), {0, 3, 10, 4}},
        {parent.GetMat(), {2, 0, 5, 10}},
        {parent.GetMat(), {9, 9, 1, 1}},
        {parent.GetMat(), {0, 9, 10, 1}},
        {parent.GetMat()(cv::Rect(1, 1, 8, 8)), {0, 2, 8, 3}},
        {colour, {0, 0, 9, 6}},
        {colour, {4, 1, 5, 5}},
        {colour(cv::Rect(0, 2, 9, 4)), {0, 0, 9, 4}},
    };
    for (const auto& p : parts) {
        const cv::Mat expected(p.whole, p.roi);
        const VTRect_<int> rect(p.roi.x, p.roi.y, p.roi.width, p.roi.height);
        VTMatrix target(2, 3, CV_8UC1, 5, true);
        VTMatrix whole;
        whole.GetMat() = p.whole;
        // The header was assigned through GetMat, which bypasses the derived fields, so they are
        // refreshed before the matrix serves as a source.
        whole.UpdateMatInfo();
        target.SetToPart(whole, rect, false);
        EXPECT_TRUE(SameHeader(target.GetMat(), expected));
        // Made a part of itself, a matrix gets the same header.
        whole.SetToPart(whole, rect, false);
        // Source and target are the same object here, so the call must not lose the old header
        // before it has read what it needs from it.
        EXPECT_TRUE(SameHeader(whole.GetMat(), expected));
        EXPECT_EQ(whole.GetStride(), target.GetStride());
        EXPECT_EQ(whole.GetBytesLength(), target.GetBytesLength());
    }

    // Rectangles that miss the image give an empty matrix, not an error.
    for (const VTRect_<int>& miss : {VTRect_<int>(20, 20, 5, 5), VTRect_<int>(-10, 0, 5, 5),
                                     VTRect_<int>(0, 10, 3, 3), VTRect_<int>(3, 3, 0, 4)}) {
        // The misses include a rectangle that starts exactly one row below the image and one with
        // zero width.
        VTMatrix empty(parent, miss, false);
        EXPECT_TRUE(empty.empty());
        EXPECT_EQ(empty.GetWidth(), 0);
        EXPECT_EQ(empty.GetBytesLength(), 0);
    }

    // A matrix set to a part, whatever it held, is what the part would be.
    VTMatrix binaryParent(Ramp(10, 10));
    binaryParent.SetBinaryImage(true);
    binaryParent.UpdateMatInfo();
    for (const Case& c : cases) {
        for (const bool deep : {false, true}) {
            for (const VTMatrix* source : {&parent, &binaryParent}) {
                const VTMatrix made(*source, c.rect, deep);
                // The target starts with another size, type and channel count, so anything it
                // failed to replace would show up in the comparisons below.
                VTMatrix target(2, 3, CV_8UC3, 5, true);
                target.SetToPart(*source, c.rect, deep);
                ASSERT_TRUE(SameMat(target.GetMat(), made.GetMat()));
                // A shared part must point at its first pixel inside the source, for instance 88
                // bytes in for the rectangle at (8, 8). A deep one must point elsewhere.
                EXPECT_EQ(target.GetMat().data == source->GetMat().data + c.y * 10 + c.x, !deep);
                EXPECT_EQ(target.IsBinaryImage(), made.IsBinaryImage());
                EXPECT_EQ(target.GetImagePixelFormat(), made.GetImagePixelFormat());
                EXPECT_EQ(target.GetStride(), made.GetStride());
                EXPECT_EQ(target.GetBytesLength(), made.GetBytesLength());
                EXPECT_EQ(target.GetBytes(), target.data());
            }
        }
    }
    VTMatrix emptied(Ramp(4, 4));
    emptied.SetToPart(parent, VTRect_<int>(20, 20, 5, 5), false);
    // A part that misses the source also discards the pixels the target held before; the old 4 x 4
    // image must not remain.
    EXPECT_TRUE(emptied.empty());
    EXPECT_EQ(emptied.GetWidth(), 0);
    EXPECT_EQ(emptied.GetBytesLength(), 0);
}

TEST(VTMatrix, CopiesShareClonesDoNot)
{
    VTMatrix a(Ramp(4, 4));
    a.SetOrientation(6);
    a.SetHashID("BKDR_1");
    VTMatrix shared(a);
    VTMatrix cloned = a.Clone();
    VTMatrix target;
    a.CopyTo(&target);
    // The write comes after the three copies are made, so it reaches only those that share pixels.
    // The copy constructor shares them, while Clone and CopyTo do not.
    a.GetMat().at<unsigned char>(0, 0) = 99;
    EXPECT_EQ(shared.GetMat().at<unsigned char>(0, 0), 99);
    EXPECT_EQ(cloned.GetMat().at<unsigned char>(0, 0), 0);
    EXPECT_EQ(target.GetMat().at<unsigned char>(0, 0), 0);
    // Sharing pixels doesn't carry over the orientation or the hash id; the copy starts without
    // them, although the original was set to Exif code 6.
    EXPECT_EQ(shared.GetOrientation(), 0);
    EXPECT_FALSE(shared.HasHashId());
}

// Small matrices are copied by a short path, large ones and views into
// other matrices by OpenCV: every kind keeps its size, type and pixels and
// owns its storage, as a value and as a held clone alike.
TEST(VTMatrix, ClonesOfEveryShapeOwnTheirPixels)
{
    cv::Mat transform = (cv::Mat_<double>(3, 3) << 1, 0, -37.5, 0, 1, 12, 0, 0, 1);
    cv::Mat colour(5, 7, CV_8UC3);
    cv::randu(colour, cv::Scalar::all(0), cv::Scalar::all(255));
    const cv::Mat large = Ramp(90, 90);
    const cv::Mat view = large(cv::Rect(3, 4, 20, 10));
    // A transform's shape whose rows are not one run of values.
    cv::Mat doubles(5, 6, CV_64FC1);
    cv::randu(doubles, cv::Scalar::all(-100), cv::Scalar::all(100));
    const cv::Mat transformView = doubles(cv::Rect(2, 1, 3, 3));
    for (const cv::Mat& source : {transform, colour, large, view, transformView}) {
        VTMatrix original;
        original.SetMat(source);
        const VTMatrix copy = original.Clone();
        ASSERT_TRUE(SameMat(copy.GetMat(), source));
        // A clone closes the gaps between rows even when its source is a view into a wider matrix,
        // so code may walk it as one run of bytes.
        EXPECT_TRUE(copy.GetMat().isContinuous());
        EXPECT_NE(copy.GetMat().data, source.data);
        EXPECT_EQ(copy.rows(), source.rows);
        EXPECT_EQ(copy.cols(), source.cols);
        for (const bool binary : {false, true}) {
            original.SetBinaryImage(binary);
            original.UpdateMatInfo();
            const VTMatrix value = original.Clone();
            // The held clone must match the one returned by value in pixels and in derived fields,
            // for gray and binary marks alike.
            const VTRef<VTMatrix> held = original.CloneRef();
            ASSERT_TRUE(held);
            ASSERT_TRUE(SameMat(held->GetMat(), source));
            EXPECT_TRUE(held->GetMat().isContinuous());
            EXPECT_NE(held->GetMat().data, source.data);
            EXPECT_EQ(held->IsBinaryImage(), binary);
            EXPECT_EQ(held->GetImagePixelFormat(), value.GetImagePixelFormat());
            EXPECT_EQ(held->GetStride(), value.GetStride());
            EXPECT_EQ(held->GetBytesLength(), value.GetBytesLength());
            EXPECT_EQ(held->GetBytes(), held->data());
        }
    }
    VTMatrix shift(transform);
    VTMatrix copy = shift.Clone();
    // The writes now go to the clones, opposite to the test above, and the original transform must
    // keep its -37.5 and 12.
    copy.GetMat().at<double>(0, 2) = 4.0;
    EXPECT_EQ(shift.GetMat().at<double>(0, 2), -37.5);
    const VTRef<VTMatrix> held = shift.CloneRef();
    held->GetMat().at<double>(1, 2) = 4.0;
    EXPECT_EQ(shift.GetMat().at<double>(1, 2), 12.0);
}

TEST(VTMatrix, OrientationFromExif)
{
    VTMatrix m;
    // Pairs are the Exif code passed in and the angle in degrees read back. Code 5, which also
    // involves mirroring, is treated like 1 and gives 0.
    const int cases[][2] = {{3, 180}, {6, 90}, {8, 270}, {1, 0}, {5, 0}};
    for (const auto& c : cases) {
        m.SetOrientation(c[0]);
        EXPECT_EQ(m.GetOrientation(), c[1]) << c[0];
    }
}

TEST(VTMatrix, HashIdIsSetOnce)
{
    VTMatrix zeros(37, 53, CV_8UC1, 0, true);
    zeros.CalcHashID();
    EXPECT_EQ(zeros.GetHashIdText(), "BKDR_0");

    // (1 * 31 + 2) * 31 + 3, and a byte above 127 counts as negative.
    cv::Mat bytes = (cv::Mat_<unsigned char>(1, 3) << 1, 2, 3);
    VTMatrix small(bytes);
    small.CalcHashID();
    EXPECT_EQ(small.GetHashIdText(), "BKDR_1026");
    cv::Mat high = (cv::Mat_<unsigned char>(1, 2) << 1, 200);
    VTMatrix signedBytes(high);
    signedBytes.CalcHashID();
    // 31 - 56 wraps to 2^32 - 25; the top bit is cleared.
    EXPECT_EQ(signedBytes.GetHashIdText(), "BKDR_2147483623");

    small.SetHashID("BKDR_7");
    small.CalcHashID();
    // An id that is already present is not replaced, so the later SetHashID has no effect and the
    // computed value stays. It works the other way round too: a text set first survives
    // CalcHashID.
    EXPECT_EQ(small.GetHashIdText(), "BKDR_1026");
    VTMatrix fresh(bytes);
    fresh.SetHashID("");
    EXPECT_FALSE(fresh.HasHashId());
    fresh.SetHashID("BKDR_7");
    fresh.CalcHashID();
    EXPECT_EQ(fresh.GetHashIdText(), "BKDR_7");

    // A view ending at its parent's last byte hashes no further than that.
    VTMatrix parent(Ramp(10, 10));
    // The rectangle covers the last three bytes of the parent. A row rounded up to 4 bytes would
    // reach one byte past the allocation.
    VTMatrix corner(parent, VTRect_<int>(7, 9, 3, 1), false);
    corner.CalcHashID();
    EXPECT_TRUE(corner.HasHashId());
}

TEST(VTMatrix, ProductAndInverse)
{
    cv::Mat t = (cv::Mat_<double>(3, 3) << 2, 1, 5, 0, 3, -4, 1, 0, 1);
    VTMatrix m(t);
    // Invert works in place, so it runs on a clone and m stays available as the other factor. The
    // matrix has determinant -13 and is therefore invertible.
    VTMatrix inv = m.Clone();
    inv.Invert();
    VTMatrix product = m * inv;
    EXPECT_LT(cv::norm(product.GetMat(), cv::Mat::eye(3, 3, CV_64FC1), cv::NORM_INF), 1e-12);

    VTMatrix singular(3, 3, CV_64FC1, 0, true);
    // A matrix without an inverse raises nothing and ends up as zeros, so a caller who must know
    // has to check the result.
    singular.Invert();
    EXPECT_EQ(cv::countNonZero(singular.GetMat()), 0);
}

TEST(VTMatrix, GetMatrixByBufferCopiesAndValidates)
{
    std::vector<unsigned char> gray(6 * 4);
    for (size_t i = 0; i < gray.size(); ++i)
        gray[i] = static_cast<unsigned char>(i * 7);
    // Starting from 1 shows that the call writes 0 on success.
    int error = 1;
    VTMatrix m;
    VTMatrix::GetMatrixByBuffer(gray.data(), 6, 4, 6, IPF_GRAYSCALE, error, 2, &m, CCUT_FULL_CHANNEL);
    ASSERT_EQ(error, 0);
    ASSERT_EQ(m.cols(), 6);
    ASSERT_EQ(m.rows(), 4);
    EXPECT_EQ(std::memcmp(m.data(), gray.data(), gray.size()), 0);
    // The buffer is changed after the call; the matrix must keep the first pixel at 0, which shows
    // that it owns a copy.
    gray[0] = 255;
    EXPECT_EQ(m.GetMat().at<unsigned char>(0, 0), 0);

    // Padded rows go through the core's conversion and come out packed.
    std::vector<unsigned char> padded(8 * 4, 0xEE);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            padded[static_cast<size_t>(y * 8 + x)] = static_cast<unsigned char>(y * 6 + x);
    VTMatrix p;
    VTMatrix::GetMatrixByBuffer(padded.data(), 6, 4, 8, IPF_GRAYSCALE, error, 2, &p, CCUT_FULL_CHANNEL);
    ASSERT_EQ(error, 0);
    // The two padding bytes in each row are 0xEE, so a conversion that took the stride for the
    // width would show them in the result.
    EXPECT_TRUE(SameMat(p.GetMat(), Ramp(4, 6)));

    std::vector<unsigned char> bgr(3 * 5 * 2, 9);
    VTMatrix c;
    VTMatrix::GetMatrixByBuffer(bgr.data(), 5, 2, 15, IPF_BGR24, error, 2, &c, CCUT_FULL_CHANNEL);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(c.channels(), 3);
    EXPECT_EQ(c.GetImagePixelFormat(), IPF_BGR24);

    struct Bad {
        int width, height, stride;
        ImagePixelFormat format;
        int length;
    } bad[] = {
        {0, 4, 6, IPF_GRAYSCALE, -1},   {6, 0, 6, IPF_GRAYSCALE, -1},  {6, -3, 6, IPF_GRAYSCALE, -1},
        {6, 4, 5, IPF_GRAYSCALE, -1},   {6, 4, 17, IPF_BGR24, -1},     {6, 4, 6, IPF_GRAYSCALE, 23},
        {6, 4, 6, IPF_NV21, 24},
    };
    // The rows fail for different reasons: no width or height, a stride of 5 for 6 gray pixels or
    // 17 for 6 colour pixels that need 18, 23 bytes where 24 are needed, and NV21, which needs 6 *
    // 4 * 3 / 2 = 36 bytes but gets 24. The output must stay empty in these cases.
    for (const Bad& b : bad) {
        VTMatrix untouched;
        error = 0;
        VTMatrix::GetMatrixByBuffer(gray.data(), b.width, b.height, b.stride, b.format, error, 2, &untouched,
                                    CCUT_FULL_CHANNEL, b.length);
        EXPECT_EQ(error, EC_IMAGE_DATA_INVALID) << b.width << "x" << b.height << " stride " << b.stride;
        EXPECT_TRUE(untouched.empty());
    }
    error = 0;
    VTMatrix::GetMatrixByBuffer(nullptr, 6, 4, 6, IPF_GRAYSCALE, error, 2, &m, CCUT_FULL_CHANNEL);
    EXPECT_EQ(error, EC_NULL_POINTER);
}

TEST(VTMatrix, ExportsPackedAndOneBitBuffers)
{
    VTMatrix bits(1, 3, CV_8UC1, 0, true);
    bits.GetMat().at<unsigned char>(0, 0) = 255;
    bits.GetMat().at<unsigned char>(0, 2) = 255;
    // Choosing the one-bit format makes the export pack eight pixels into a byte, though the
    // matrix itself still stores one byte per pixel.
    bits.SetImagePixelFormat(IPF_BINARY);
    unsigned char* buffer = nullptr;
    int length = 0, width = 0, height = 0, stride = 0;
    ImagePixelFormat format = IPF_GRAYSCALE;
    bits.ConvertToBuffer(buffer, length, width, height, stride, format, true);
    // The exported buffer belongs to the caller. The same pointer variable is reused for the next
    // export, so the first buffer needs an owner before that.
    std::unique_ptr<unsigned char[]> owned(buffer);
    ASSERT_EQ(length, 4);
    EXPECT_EQ(stride, 4);
    EXPECT_EQ(format, IPF_BINARY);
    // The first pixel takes the highest bit: 255, 0, 255 becomes 101 followed by five zeros, which
    // is 0xA0. The row is then filled up to 4 bytes.
    EXPECT_EQ(buffer[0], 0xA0);

    // A 3-column view on the parent's last row: 3 bytes copied, one zero pad,
    // nothing read past the parent.
    VTMatrix parent(Ramp(10, 10));
    VTMatrix corner(parent, VTRect_<int>(7, 8, 3, 2), false);
    corner.ConvertToBuffer(buffer, length, width, height, stride, format, true);
    std::unique_ptr<unsigned char[]> view(buffer);
    ASSERT_EQ(stride, 4);
    ASSERT_EQ(length, 8);
    // Rows 8 and 9 of the ramp, columns 7 to 9, with one zero byte after each row to bring it to a
    // multiple of 4.
    const unsigned char expected[8] = {87, 88, 89, 0, 97, 98, 99, 0};
    EXPECT_EQ(std::memcmp(buffer, expected, 8), 0);

    basic_structures::CImageData* image = nullptr;
    ASSERT_EQ(corner.ConvertToCImageData(&image), 0);
    std::unique_ptr<basic_structures::CImageData> ownedImage(image);
    EXPECT_EQ(image->GetWidth(), 3);
    EXPECT_EQ(image->GetStride(), 4);
    EXPECT_EQ(std::memcmp(image->GetBytes(), expected, 8), 0);
}

TEST(VTMatrix, WrapsPublicImageWithoutCopy)
{
    const std::vector<unsigned char> pixels(4 * 3, 13);
    auto* image = new basic_structures::CImageData(12, pixels.data(), 4, 3, 4, IPF_BINARY8, 90, nullptr);
    VTRef<CImageDataWrapper> wrapper(new CImageDataWrapper(image));
    VTMatrix m(wrapper);
    // Equal pointers show that the matrix looks straight at the image's bytes, so the wrapper has
    // to stay alive as long as they are used.
    EXPECT_EQ(m.data(), image->GetBytes());
    EXPECT_TRUE(m.IsBinaryImage());
    EXPECT_EQ(m.GetImagePixelFormat(), IPF_BINARY8);
    EXPECT_EQ(m.GetOrientation(), 90);

    // An image that does not hold the rows it claims is refused.
    auto* shortImage = new basic_structures::CImageData(5, pixels.data(), 4, 3, 4, IPF_GRAYSCALE, 0, nullptr);
    VTMatrix refused{VTRef<CImageDataWrapper>(new CImageDataWrapper(shortImage))};
    // Four columns by three rows at stride 4 need 12 bytes and the image holds 5, so wrapping it
    // would let reads run past its end.
    EXPECT_TRUE(refused.empty());
}

TEST(VTMatrix, FileAndDibMembersReadWhatWasWritten)
{
    const testsupport::TempDir dir("imaging");
    ASSERT_FALSE(dir.path().empty());
    cv::Mat colour(23, 37, CV_8UC3);
    cv::randu(colour, 0, 256);
    const VTMatrix written(colour);
    const std::string path = dir.File("members.png");
    ASSERT_EQ(written.WriteToFile(path.c_str()), 0);

    int error = -1;
    std::unique_ptr<VTMatrix> read(VTMatrix::ReadVTMatrixFromFile(path.c_str(), error, 1));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(error, 0);
    // PNG is lossless, so the pixels must come back exactly; a lossy format would need a tolerance
    // here.
    EXPECT_TRUE(SameMat(read->GetMat(), colour));

    std::unique_ptr<VTMatrix> missing(VTMatrix::ReadVTMatrixFromFile(dir.File("none.png").c_str(), error, 2));
    // A missing file still yields an object, empty and owned by the caller; the error code, not a
    // null pointer, carries the failure.
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->empty());
    EXPECT_EQ(error, EC_FILE_NOT_FOUND);
    EXPECT_NE(written.WriteToFile(dir.File("x.gif").c_str()), 0);

    // A 2 x 1 8-bit DIB with a two-entry palette (black, white): gray in the
    // automatic mode, the raw indexes in colour mode.
    std::vector<unsigned char> dib(40 + 8 + 4, 0);
    const int32_t header[] = {40, 2, 1};
    std::memcpy(dib.data(), header, sizeof header);
    // Planes at offset 12, bits per pixel at 14 and the number of palette entries at 32 follow the
    // standard 40-byte header. The palette starts at 40 with 4 bytes per entry, so white is at 44,
    // and the pixel row of indexes 1 and 0 begins at 48, padded to 4 bytes.
    dib[12] = 1;
    dib[14] = 8;
    dib[32] = 2;
    std::memset(dib.data() + 44, 255, 3);
    dib[48] = 1;
    dib[49] = 0;
    VTMatrix gray;
    VTMatrix::GetMatrixByDIB(dib.data(), static_cast<int>(dib.size()), error, 2, &gray);
    ASSERT_EQ(error, 0);
    ASSERT_EQ(gray.channels(), 1);
    // Index 1 is looked up as white and index 0 as black.
    EXPECT_EQ(gray.GetMat().at<unsigned char>(0, 0), 255);
    EXPECT_EQ(gray.GetMat().at<unsigned char>(0, 1), 0);
    VTMatrix raw;
    VTMatrix::GetMatrixByDIB(dib.data(), static_cast<int>(dib.size()), error, 1, &raw);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(raw.GetMat().at<cv::Vec3b>(0, 0), cv::Vec3b(1, 1, 1));
    // One byte short of the header, the buffer is refused, and the matrix keeps the three channels
    // from the previous call.
    VTMatrix::GetMatrixByDIB(dib.data(), 39, error, 2, &raw);
    EXPECT_EQ(error, EC_DIB_BUFFER_INVALID);
    EXPECT_EQ(raw.channels(), 3);
}

/*
 * Checks whether ExsitTexture reports background texture on pages drawn in memory. A page is light
 * gray with dark shapes, is packed into a device-independent bitmap by PackedDib and goes through
 * Detect to the call under test.
 */
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "ModesTestSupport.h"
#include "falvex/VT_ImageProcess.h"

using namespace veltrosan;
using namespace modes_test;

namespace {

// Writes the low byte first, as DIB headers need: 400 becomes 0x90, 0x01, 0, 0. The buffer must
// already hold four bytes from the given position.
void Put32(std::vector<unsigned char>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// A packed 24-bit bottom-up DIB of a gray picture.
std::vector<unsigned char> PackedDib(const cv::Mat& gray)
{
    // Rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and a stride of 16.
    const int stride = (gray.cols * 3 + 3) / 4 * 4;
    std::vector<unsigned char> dib(40 + static_cast<size_t>(stride) * gray.rows, 0);
    Put32(dib, 0, 40);
    Put32(dib, 4, static_cast<uint32_t>(gray.cols));
    Put32(dib, 8, static_cast<uint32_t>(gray.rows));
    dib[12] = 1;
    dib[14] = 24;
    Put32(dib, 20, static_cast<uint32_t>(stride * gray.rows));
    for (int y = 0; y < gray.rows; ++y) {
        // A positive height means the bottom row is stored first, so picture row 0 goes last.
        unsigned char* row = dib.data() + 40 + static_cast<size_t>(gray.rows - 1 - y) * stride;
        for (int x = 0; x < gray.cols; ++x)
            row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = gray.at<unsigned char>(y, x);
    }
    return dib;
}

bool Detect(const cv::Mat& page, int largeSize, int smallSize)
{
    std::vector<unsigned char> dib = PackedDib(page);
    return VT_ImageProcess::ExsitTexture(dib.data(), static_cast<int>(dib.size()), largeSize, smallSize);
}

cv::Mat Page() { return cv::Mat(300, 400, CV_8UC1, cv::Scalar(230)); }

}  // namespace

TEST(ExsitTexture, SpeckleIsTextureBlankPageIsNot)
{
    cv::Mat speckle = Page();
    // Every second row of dots is shifted by 3, and the loop bounds keep the 2 x 2 squares inside
    // the page, since an outlying rectangle would throw.
    for (int y = 0; y + 2 <= speckle.rows; y += 5)
        for (int x = (y / 5) % 2 * 3; x + 2 <= speckle.cols; x += 6)
            speckle(cv::Rect(x, y, 2, 2)).setTo(20);
    EXPECT_TRUE(Detect(speckle, 20, 10));
    EXPECT_FALSE(Detect(Page(), 20, 10));
}

TEST(ExsitTexture, ThinLinesAreErasedBeforeTheBlobTest)
{
    cv::Mat page = Page();
    // This line is 5 high, a height the next test lists as counting, so height alone would not
    // rule it out.
    page(cv::Rect(100, 150, 200, 5)).setTo(20);
    page(cv::Rect(50, 40, 5, 200)).setTo(20);
    EXPECT_FALSE(Detect(page, 20, 10));
}

TEST(ExsitTexture, CompactBlobsCountByHeight)
{
    struct Case {
        int width;
        int height;
        bool expected;
    };
    // smallSize 10, largeSize 20: heights 5 to 80 count.
    const Case cases[] = {{30, 30, true}, {4, 4, false}, {25, 81, false}, {25, 79, true}};
    // A single blob is enough for a positive result.
    for (const Case& c : cases) {
        cv::Mat page = Page();
        page(cv::Rect(200 - c.width / 2, 150 - c.height / 2, c.width, c.height)).setTo(20);
        EXPECT_EQ(Detect(page, 20, 10), c.expected) << c.width << "x" << c.height;
    }
}

TEST(ExsitTexture, InvalidBufferIsNoTexture)
{
    // The 64 bytes exceed a 40-byte header, so length alone does not make this buffer invalid.
    std::vector<unsigned char> garbage(64, 7);
    EXPECT_FALSE(VT_ImageProcess::ExsitTexture(garbage.data(), static_cast<int>(garbage.size()), 20, 10));
    EXPECT_FALSE(VT_ImageProcess::ExsitTexture(nullptr, 0, 20, 10));
}

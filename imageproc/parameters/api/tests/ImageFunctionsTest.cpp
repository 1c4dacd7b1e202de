/*
 * Tests the exported image functions on real PNG files and on pixels in memory: reading a file
 * into a pixel buffer or a DIB, checking a DIB, and converting an image to a matrix. The fixture
 * owns a temporary directory where ImageMagick's convert writes the files, so that program has to
 * be installed. Buffers are returned through FKW_FreeBuffer, and matrices are held by VTRef.
 */
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "falvex/FKW_Functions.h"
#include "falvex/VTMatrix.h"
#include "ostrune/ErrorCode.h"
#include "testsupport/TempDir.h"

namespace {

using namespace veltrosan;
using veltrosan::basic_structures::CImageData;

class ImageFiles : public testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no file is written without a
    // directory.
    void SetUp() override { ASSERT_FALSE(m_dir.path().empty()); }
    // A real PNG written by ImageMagick.
    std::string MakePng(const std::string& name, const std::string& size, const std::string& type,
                        const std::string& colour = "xc:gray50")
    {
        const std::string path = m_dir.File(name);
        const std::string command = "convert -size " + size + " " + colour + " -type " + type + " " + path;
        // An empty path stands for a failed command; the tests assert on it before they read the
        // file.
        return std::system(command.c_str()) == 0 ? path : std::string();
    }

    testsupport::TempDir m_dir{"fkw_img"};
};

TEST_F(ImageFiles, ReadFileToBufferGivesGrayUpTo8BitsAndColourAbove)
{
    const std::string gray = MakePng("gray.png", "13x7", "Grayscale");
    ASSERT_FALSE(gray.empty());
    unsigned char* buffer = nullptr;
    int width = 0, height = 0, stride = 0;
    // Preset to a format the test does not expect, so a match proves that the call wrote it.
    ImagePixelFormat format = IPF_BINARY;
    ASSERT_EQ(0, FKW_ReadFileToBuffer(gray.c_str(), &buffer, &width, &height, &stride, &format));
    ASSERT_NE(nullptr, buffer);
    EXPECT_EQ(13, width);
    EXPECT_EQ(7, height);
    EXPECT_GE(stride, 13);
    EXPECT_EQ(IPF_GRAYSCALE, format);
    // Row 3, column 5, addressed by stride because rows may be padded beyond their 13 pixels. Half
    // gray is about 128, and 126 to 130 pass.
    EXPECT_NEAR(128, buffer[stride * 3 + 5], 2);
    FKW_FreeBuffer(reinterpret_cast<void**>(&buffer));

    const std::string colour = MakePng("colour.png", "5x3", "TrueColor", "gradient:red-blue");
    ASSERT_FALSE(colour.empty());
    ASSERT_EQ(0, FKW_ReadFileToBuffer(colour.c_str(), &buffer, &width, &height, &stride, &format));
    EXPECT_EQ(5, width);
    // Five pixels of three bytes need at least 15 bytes a row.
    EXPECT_GE(stride, 15);
    EXPECT_EQ(IPF_BGR24, format);
    // Rows run from red at the top to blue at the bottom, bytes B, G, R.
    EXPECT_EQ(255, buffer[2]);
    EXPECT_EQ(0, buffer[0]);
    // Row 2 is the last of three: its first byte is blue, and the red one follows two bytes later.
    EXPECT_EQ(255, buffer[2 * stride]);
    EXPECT_EQ(0, buffer[2 * stride + 2]);
    FKW_FreeBuffer(reinterpret_cast<void**>(&buffer));
}

TEST_F(ImageFiles, FailedReadsReportTheirCodeAndWriteNothing)
{
    unsigned char preset = 0;
    // Points at a local byte, so an unchanged pointer shows that nothing was stored. It must not
    // be freed.
    unsigned char* buffer = &preset;
    int width = -1, height = -1, stride = -1;
    ImagePixelFormat format = IPF_BINARY;
    const std::string missing = m_dir.File("missing.png");
    EXPECT_EQ(EC_FILE_NOT_FOUND, FKW_ReadFileToBuffer(missing.c_str(), &buffer, &width, &height, &stride, &format));
    EXPECT_EQ(&preset, buffer);
    EXPECT_EQ(-1, width);
    // The file is missing here too, so this code shows that the null buffer is reported in
    // preference to the file.
    EXPECT_EQ(EC_NULL_POINTER, FKW_ReadFileToBuffer(missing.c_str(), nullptr, &width, &height, &stride, &format));

    int length = -1;
    int code = 0;
    EXPECT_EQ(nullptr, FKW_DIBReadFromFile(missing.c_str(), &length, &code));
    EXPECT_EQ(EC_FILE_NOT_FOUND, code);
}

TEST_F(ImageFiles, DibFromFileReadsBackThroughReadDIB)
{
    const std::string gray = MakePng("dib.png", "9x4", "Grayscale");
    ASSERT_FALSE(gray.empty());
    int length = 0;
    int code = -1;
    unsigned char* dib = FKW_DIBReadFromFile(gray.c_str(), &length, &code);
    ASSERT_NE(nullptr, dib);
    EXPECT_EQ(0, code);
    EXPECT_GT(length, 40);
    // Modes 0 to 2 accept the full DIB. Mode 3 is refused, and so is a length of 10 in mode 2,
    // which is otherwise accepted.
    const struct {
        int length;
        int mode;
        int code;
    } cases[] = {{length, 0, 0}, {length, 1, 0}, {length, 2, 0}, {length, 3, -10018}, {10, 2, -10018}};
    for (const auto& c : cases) {
        // No case expects 1, so a stale value cannot pass.
        code = 1;
        FKW_ReadDIB(dib, c.length, &code, c.mode);
        EXPECT_EQ(c.code, code) << c.length << " " << c.mode;
    }
    code = 1;
    FKW_ReadDIB(nullptr, 0, &code, 0);
    EXPECT_EQ(-10018, code);
    FKW_FreeBuffer(reinterpret_cast<void**>(&dib));
}

TEST(ConvertCImageData, MatrixComesBackAndOtherImagesAreTakenOver)
{
    EXPECT_EQ(nullptr, FKW_ConvertCImageData(nullptr, CCUT_FULL_CHANNEL));

    VTMatrix* matrix = new VTMatrix(4, 6, CV_8UC1, 9, true);
    VTRef<VTMatrix> held(matrix);
    // The result is the object that held already owns, so it is not wrapped in a second VTRef.
    EXPECT_EQ(matrix, FKW_ConvertCImageData(matrix, CCUT_FULL_CHANNEL));

    // A caller's gray image: the matrix uses its bytes in place.
    const int width = 6, height = 3, stride = 8;
    // Declared before the matrix and therefore destroyed after it, as the matrix keeps pointing at
    // these bytes. The stride of 8 leaves two padding bytes after each 6 pixels.
    std::vector<unsigned char> pixels(stride * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[y * stride + x] = static_cast<unsigned char>(10 * y + x);
    CImageData* image = new CImageData(static_cast<int>(pixels.size()), pixels.data(), width, height, stride,
                                       IPF_GRAYSCALE, 0, nullptr);
    VTRef<VTMatrix> converted(FKW_ConvertCImageData(image, CCUT_FULL_CHANNEL));
    ASSERT_TRUE(converted);
    ASSERT_EQ(height, converted->rows());
    ASSERT_EQ(width, converted->cols());
    // Row 2, column 5 was filled with 10 * 2 + 5 = 25 at byte 2 * 8 + 5 = 21. Taking the width for
    // the stride would read byte 17, which holds 21.
    EXPECT_EQ(25, converted->GetMat().at<unsigned char>(2, 5));
}

}  // namespace

/*
 * Writes matrices and pictures to image files and reads them back to check pixels, return codes,
 * file permissions and what a failed save leaves on disk. The MatrixFromDib tests cover the other
 * direction: they build DIB buffers byte by byte and check how GetMatrixByDIB reads or refuses
 * them. Written files are decoded by ReadBack and in some tests also by ImageMagick, so that a
 * mistake shared by the writer and the reader would still show. Each writing test works in a
 * temporary directory of its own.
 */
#include <climits>
#include <cstring>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include "IoTestSupport.h"
#include "falvex/VTImage.h"
#include "falvex/VTImageDecode.h"
#include "falvex/VTImageNode.h"
#include "falvex/VTMatrixDIB.h"
#include "ostrune/ErrorCode.h"
#include "ostrune/VTLog.h"

using namespace veltrosan;

namespace {

// The factors keep each channel below 256, with 220, 240 and 222 as the largest values, so nothing
// wraps round and JPEG meets smooth slopes. The three channels differ, which exposes a swapped
// channel order.
cv::Mat Pattern()
{
    cv::Mat m(31, 45, CV_8UC3);
    for (int y = 0; y < m.rows; ++y)
        for (int x = 0; x < m.cols; ++x)
            m.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(x * 5), uchar(y * 8), uchar((x + y) * 3));
    return m;
}

// A different size or type gives 1000, above the 255 that 8-bit pixels can reach, so it fails any
// tolerance used here. It also keeps cv::norm from being called on matrices it would reject.
int MaxDiff(const cv::Mat& a, const cv::Mat& b)
{
    if (a.size() != b.size() || a.type() != b.type())
        return 1000;
    return static_cast<int>(cv::norm(a, b, cv::NORM_INF));
}

std::unique_ptr<VTMatrix> ReadBack(const std::string& path, int mode, int& error)
{
    return std::unique_ptr<VTMatrix>(ReadVTMatrixFromFile(path.c_str(), error, mode));
}

}  // namespace

TEST(ImageWrite, BmpPngJpegRoundTrip)
{
    const iotest::TempDir temp;
    const std::string dir = temp.Prefix();
    const cv::Mat colour = Pattern();
    cv::Mat gray(17, 23, CV_8UC1);
    for (int y = 0; y < gray.rows; ++y)
        for (int x = 0; x < gray.cols; ++x)
            gray.at<uchar>(y, x) = static_cast<uchar>(x * 6 + y * 4);
    // BMP and PNG must return the exact pixels. JPEG is lossy, and the colour case gets the wider
    // margin of 24 against 12 for gray.
    struct Case {
        const char* name;
        bool colourInput;
        int tolerance;
    } cases[] = {{"c.bmp", true, 0}, {"c.png", true, 0}, {"c.jpg", true, 24},
                 {"g.bmp", false, 0}, {"g.png", false, 0}, {"g.jpeg", false, 12}};
    for (const Case& c : cases) {
        const cv::Mat& src = c.colourInput ? colour : gray;
        const std::string path = dir + c.name;
        // The second argument has to suit the channels of the matrix: these tests pass 6 with
        // three channels and 2 with one.
        ASSERT_EQ(CVMatWriteToFile(src, c.colourInput ? 6 : 2, path.c_str()), 0) << c.name;
        int error = -1;
        auto back = ReadBack(path, c.colourInput ? VTCM_COLOUR : VTCM_GRAY, error);
        ASSERT_EQ(error, 0) << c.name;
        EXPECT_LE(MaxDiff(back->GetMat(), src), c.tolerance) << c.name;
        // An independent decoder agrees on what was written.
        const auto ref = iotest::MagickPixels(path, c.colourInput ? "rgb" : "gray", dir);
        // The third character tells JPEG from the rest: it is j in c.jpg and g.jpeg. Two decoders
        // may round a JPEG differently by a little, so 2 is allowed there and 0 elsewhere.
        EXPECT_LE(iotest::MaxDifference(*back, ref), c.name[2] == 'j' ? 2 : 0) << c.name;
    }

    // Binary output: 255 becomes set pixels of a 1-bit file.
    cv::Mat bin(9, 13, CV_8UC1, cv::Scalar(0));
    bin(cv::Rect(2, 2, 5, 4)).setTo(255);
    // The same one-channel type as the gray case; the 0 asks for the 1-bit file.
    ASSERT_EQ(CVMatWriteToFile(bin, 0, (dir + "b.png").c_str()), 0);
    int error = -1;
    auto back = ReadBack(dir + "b.png", VTCM_GRAY, error);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(MaxDiff(back->GetMat(), bin), 0);
}

TEST(ImageWrite, PathsExtensionsAndFolders)
{
    const iotest::TempDir temp;
    const std::string dir = temp.Prefix();
    const cv::Mat src = Pattern();
    // The folder out does not exist yet, and the extension is in capitals; both must be accepted.
    const std::string nested = dir + "out/result.PNG";
    ASSERT_EQ(CVMatWriteToFile(src, 6, nested.c_str()), 0);
    struct stat st;
    ASSERT_EQ(::stat((dir + "out").c_str(), &st), 0);
    // A folder made by the writer is open to its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(CVMatWriteToFile(src, 6, (dir + "x.gif").c_str()), EC_FILE_TYPE_NOT_SUPPORTED);
    EXPECT_EQ(CVMatWriteToFile(src, 6, "nodotnoslash"), EC_CREATE_FILE_FAILED);
    EXPECT_EQ(CVMatWriteToFile(src, 6, nullptr), EC_CREATE_FILE_FAILED);
    // One missing folder is created, as above, but here both a and b are missing and the save
    // fails.
    EXPECT_EQ(CVMatWriteToFile(src, 6, (dir + "a/b/c.png").c_str()), EC_FILE_SAVE_FAILED);
    // Null data with a length of 3 is refused before the valid write to the same name.
    EXPECT_EQ(WriteToLocalFile((dir + "n.bin").c_str(), nullptr, 3), EC_IMAGE_DATA_INVALID);
    ASSERT_EQ(WriteToLocalFile((dir + "n.bin").c_str(), "abc", 3), 0);
    EXPECT_EQ(iotest::ReadBytes(dir + "n.bin").size(), 3u);
}

TEST(ImageWrite, FailedSaveKeepsTheOldFile)
{
    const iotest::TempDir temp;
    const std::string dir = temp.Prefix();
    const std::string path = dir + "keep.png";
    ASSERT_EQ(CVMatWriteToFile(Pattern(), 6, path.c_str()), 0);
    // The bytes are compared, not just the presence of the file, so a partly overwritten file
    // would be noticed.
    const std::vector<unsigned char> before = iotest::ReadBytes(path);
    // A two-channel matrix cannot be encoded: the save fails and the old
    // file stays whole, with no temporary file left beside it.
    EXPECT_NE(CVMatWriteToFile(cv::Mat(4, 4, CV_8UC2, cv::Scalar(1, 2)), 6, path.c_str()), 0);
    EXPECT_EQ(iotest::ReadBytes(path), before);
    // A 32-bit picture cannot be written as JPEG.
    const std::string jpg = dir + "keep.jpg";
    ASSERT_EQ(CVMatWriteToFile(Pattern(), 6, jpg.c_str()), 0);
    const std::vector<unsigned char> jpgBefore = iotest::ReadBytes(jpg);
    cv::Mat bgra(5, 5, CV_8UC4, cv::Scalar(1, 2, 3, 4));
    EXPECT_EQ(CVMatWriteToFile(bgra, 7, jpg.c_str()), EC_IMAGE_DATA_INVALID);
    EXPECT_EQ(iotest::ReadBytes(jpg), jpgBefore);
    // The two files are keep.png and keep.jpg. The -A option lists names that begin with a dot
    // too, so a hidden temporary file would raise the count.
    EXPECT_TRUE(iotest::Run("test $(ls -A '" + dir + "' | wc -l) -eq 2"));
}

TEST(ImageWrite, MatrixWriterReportsTheRealResult)
{
    const iotest::TempDir temp;
    const std::string dir = temp.Prefix();
    VTMatrix m(Pattern());
    // The writer returns true on success, while VTMatrixWriteToFile returns 0 for it.
    EXPECT_TRUE(VTMatrixWrite(&m, (dir + "ok.bmp").c_str()));
    EXPECT_FALSE(VTMatrixWrite(&m, (dir + "bad.gif").c_str()));
    EXPECT_FALSE(VTMatrixWrite(nullptr, (dir + "null.bmp").c_str()));
    EXPECT_EQ(VTMatrixWriteToFile(m, (dir + "ok2.png").c_str()), 0);
}

// The image log hands its file to the kit's own saver, which renames a
// finished temporary file over it: the logged image must still be private.
TEST(ImageWrite, LoggedImagesStayPrivate)
{
    const iotest::TempDir temp;
    const std::string dir = temp.Prefix();
    const std::string config = dir + "log.ini";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before InitLog reads it.
    std::ofstream(config) << "[BARCODECONFIG]\nPath=" << dir << "\nLevel=9\nMode=3\nOutputMode=0\n";
    // Under this mask an ordinary new file would get mode 0644, so the 0600 expected below cannot
    // come from the mask.
    const mode_t previous = umask(022);
    VTLog log;
    log.InitLog(config.c_str());
    log.AddDirLayer("stage");
    VTMatrix m(Pattern());
    const std::string saved = log.WriteImgLog(VTMatrixWrite, &m, "img.png", 1);
    // The mask belongs to the whole process. It is put back before the first ASSERT, which could
    // leave the test early.
    umask(previous);
    ASSERT_EQ(saved, dir + "stage/img.png");
    struct stat status;
    ASSERT_EQ(stat(saved.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    int error = -1;
    auto back = ReadBack(saved, VTCM_COLOUR, error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(MaxDiff(back->GetMat(), Pattern()), 0);
}

namespace {

// Builds a 40-byte header, then the palette or masks at four bytes each, then zeroed pixel bytes.
// Nothing is checked for consistency, so callers can declare one thing and supply another. The
// pixels begin at 40 + 4 * entries: byte 48 after two palette entries, byte 52 after three masks.
std::vector<unsigned char> Dib(int width, int height, int bpp, uint32_t compression, uint32_t used,
                               const std::vector<uint32_t>& palette, size_t pixelBytes)
{
    std::vector<unsigned char> d(40, 0);
    auto put32 = [&d](size_t at, uint32_t v) { std::memcpy(&d[at], &v, 4); };
    put32(0, 40);
    put32(4, static_cast<uint32_t>(width));
    put32(8, static_cast<uint32_t>(height));
    d[12] = 1;
    // Just the low byte of the bit count is written, which is enough for the values up to 32 used
    // here.
    d[14] = static_cast<unsigned char>(bpp);
    put32(16, compression);
    put32(32, used);
    for (uint32_t q : palette) {
        d.resize(d.size() + 4);
        std::memcpy(&d[d.size() - 4], &q, 4);
    }
    d.resize(d.size() + pixelBytes, 0);
    return d;
}

}  // namespace

TEST(MatrixFromDib, RefusesInvalidAndInconsistentBuffers)
{
    // The target of each refused call. Its 9s must survive, which shows that a refusal leaves the
    // caller's matrix alone.
    VTMatrix keep(cv::Mat(3, 3, CV_8UC1, cv::Scalar(9)));
    const std::vector<uint32_t> bw = {0x000000, 0xFFFFFF};
    struct Case {
        const char* what;
        std::vector<unsigned char> dib;
        int size;
    };
    // A size of -1 stands for the full length of the buffer. The 39-byte case cuts the header one
    // byte short. An 8 x 8 image at 8 bits needs 64 bytes and gets 56; the 4 x 4 one needs 16 and
    // gets 15. In the last case the rows come to about 4 * 2^62 bytes, more than a signed 64-bit
    // number holds, so an unchecked product could pass as a small size.
    std::vector<Case> cases = {
        {"39 bytes", Dib(1, 1, 24, 0, 0, {}, 4), 39},
        {"compression 1", Dib(1, 1, 24, 1, 0, {}, 4), -1},
        {"top-down", Dib(1, -1, 24, 0, 0, {}, 4), -1},
        {"bit count 2", Dib(1, 1, 2, 0, 0, {}, 4), -1},
        {"rows missing", Dib(8, 8, 8, 0, 0, std::vector<uint32_t>(256, 0), 8 * 7), -1},
        // Two palette entries declared but the 8-bit rows would start after 256.
        {"colours used above 2^bpp", Dib(1, 1, 1, 0, 3, {0, 0xFFFFFF, 0}, 4), -1},
        {"short palette, short buffer", Dib(4, 4, 8, 0, 2, bw, 15), -1},
        {"rows beyond 64 bits", Dib(INT_MAX, INT_MAX, 32, 0, 0, {}, 64), -1},
    };
    for (Case& c : cases) {
        int error = 0;
        GetMatrixByDIB(c.dib.data(), c.size < 0 ? static_cast<int>(c.dib.size()) : c.size, error, VTCM_AUTO, &keep);
        EXPECT_EQ(error, EC_DIB_BUFFER_INVALID) << c.what;
        EXPECT_EQ(keep.GetMat().at<uchar>(1, 1), 9) << c.what;
    }
    int error = 0;
    GetMatrixByDIB(nullptr, 100, error, VTCM_AUTO, &keep);
    EXPECT_EQ(error, EC_DIB_BUFFER_INVALID);
}

TEST(MatrixFromDib, PalettesAndMasks)
{
    // A short palette (2 of 256 entries) is read as exactly what it holds.
    std::vector<unsigned char> shortPal = Dib(4, 1, 8, 0, 2, {0x000000, 0x808080}, 4);
    shortPal[48] = 1;  // first pixel uses entry 1
    VTMatrix m;
    int error = -1;
    GetMatrixByDIB(shortPal.data(), static_cast<int>(shortPal.size()), error, VTCM_AUTO, &m);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(m.GetMat().at<uchar>(0, 0), 128);
    EXPECT_EQ(m.GetMat().at<uchar>(0, 1), 0);

    // 1-bit: white/black palette maps bit 1 to 0; black/white the opposite.
    for (bool whiteFirst : {true, false}) {
        std::vector<unsigned char> d =
            Dib(8, 1, 1, 0, 0, whiteFirst ? std::vector<uint32_t>{0xFFFFFF, 0} : std::vector<uint32_t>{0, 0xFFFFFF}, 4);
        // The top bit is the leftmost pixel, so pixel 0 uses palette entry 1 and the other seven
        // use entry 0.
        d[48] = 0x80;
        GetMatrixByDIB(d.data(), static_cast<int>(d.size()), error, VTCM_AUTO, &m);
        ASSERT_EQ(error, 0);
        EXPECT_EQ(m.GetImagePixelFormat(), IPF_BINARY8);
        EXPECT_EQ(m.GetMat().at<uchar>(0, 0), whiteFirst ? 0 : 255);
        EXPECT_EQ(m.GetMat().at<uchar>(0, 1), whiteFirst ? 255 : 0);
    }

    // 16 bits: 5-6-5 only with compression 3 and the exact masks.
    std::vector<unsigned char> d565 = Dib(2, 1, 16, 3, 0, {0xF800, 0x07E0, 0x001F}, 4);
    // In 5-6-5 these bits are green 63 and red 0, so green comes out near 255 and red stays near
    // 0. Channels are in BGR order: index 1 is green, index 2 red.
    const uint16_t green6 = 0x07E0;
    std::memcpy(&d565[52], &green6, 2);
    GetMatrixByDIB(d565.data(), static_cast<int>(d565.size()), error, VTCM_COLOUR, &m);
    ASSERT_EQ(error, 0);
    EXPECT_GE(m.GetMat().at<cv::Vec3b>(0, 0)[1], 248);
    EXPECT_LE(m.GetMat().at<cv::Vec3b>(0, 0)[2], 7);
    std::vector<unsigned char> d555 = Dib(2, 1, 16, 0, 0, {}, 4);
    // Without masks the pixels follow the header directly, at byte 40. The red bit widens to 8 or
    // more, which tells this reading from the 5-6-5 one above.
    std::memcpy(&d555[40], &green6, 2);  // in 5-5-5 this is green 31 and red 1
    GetMatrixByDIB(d555.data(), static_cast<int>(d555.size()), error, VTCM_COLOUR, &m);
    ASSERT_EQ(error, 0);
    EXPECT_GE(m.GetMat().at<cv::Vec3b>(0, 0)[1], 248);
    EXPECT_GE(m.GetMat().at<cv::Vec3b>(0, 0)[2], 8);
}

// Masked 16-bit pictures are written as 8-bit RGB rows; the writer must widen
// each row first instead of reading three bytes per two-byte pixel.
TEST(ImageWrite, SixteenBitBmpPicturesSaveAsPng)
{
    const iotest::TempDir temp;
    const std::string dir = temp.Prefix();
    ASSERT_TRUE(iotest::MakeSource(dir + "source.png"));
    for (const char* subtype : {"RGB565", "RGB555"}) {
        SCOPED_TRACE(subtype);
        const std::string bmp = dir + subtype + ".bmp", png = dir + subtype + ".png";
        ASSERT_TRUE(iotest::Run("convert '" + dir + "source.png' -define bmp:subtype=" + subtype + " '" + bmp + "'"));
        VTRef<VTImageNode> node;
        ASSERT_EQ(VTImage_GetImgNode(bmp.c_str(), node), 0);
        std::unique_ptr<VTImage, void (*)(VTImage*)> picture(node->GetNextPage(), VTImage_Free);
        ASSERT_TRUE(picture);
        // Makes sure that the fixture really is a 16-bit picture; any other depth would not
        // exercise the widening of rows.
        ASSERT_EQ(VTImage_GetBpp(picture.get()), 16);
        ASSERT_EQ(VTImageWriteToFile(picture.get(), png.c_str()), 0);
        int error = -1;
        auto back = ReadBack(png, VTCM_COLOUR, error);
        ASSERT_EQ(error, 0);
        // The reference is decoded from the BMP and not from the PNG, so it covers the whole way
        // through the writer. Widening 5 or 6 bits to 8 can round differently, hence the 1.
        EXPECT_LE(iotest::MaxDifference(*back, iotest::MagickPixels(bmp, "rgb", dir)), 1);
    }
}

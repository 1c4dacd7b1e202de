/*
 * Decodes BMP, PNG, JPEG and GIF files made at run time and compares the pixels with those that
 * ImageMagick or djpeg give for the same file. The fixture makes one source picture for the suite,
 * and Make converts it into the variant a test needs. Variants are read through two routes: Read
 * yields a matrix and an error code, while LoadWithNode yields the VTImage, which also tells bit
 * depth, type, orientation and density. GrayOf turns ImageMagick's RGB into the values expected of
 * gray reads. Damaged or unusual inputs are patched byte by byte or assembled from scratch, then
 * written to the suite's shared directory.
 */
#include <cstdint>
#include <cstring>
#include <memory>
#include <gtest/gtest.h>
#include "IoTestSupport.h"
#include "falvex/VTImage.h"
#include "falvex/VTImageNode.h"
#include "falvex/VTMatrixDIB.h"
#include "ostrune/ErrorCode.h"

using namespace veltrosan;
using iotest::MagickPixels;
using iotest::MaxDifference;


namespace {

// Takes ownership of the matrix the reader returns and leaves the result code in error, where 0
// means success. Callers dereference the result after a failed read too, since a failure is
// expected to give an empty matrix rather than null.
std::unique_ptr<VTMatrix> Read(const std::string& path, int mode, int& error)
{
    return std::unique_ptr<VTMatrix>(ReadVTMatrixFromFile(path.c_str(), error, mode));
}

// Gray values with the library's own weights, from reference RGB pixels.
std::vector<unsigned char> GrayOf(const std::vector<unsigned char>& rgb)
{
    std::vector<unsigned char> g(rgb.size() / 3);
    // The three weights add up to 65536, so the shift by 16 brings the sum back to 0..255 and
    // white stays 255. The result is cut, not rounded: pure red gives 255 * 19562 >> 16 = 76.
    // Tests with tolerance 0 depend on these exact weights and on the cut.
    for (size_t i = 0; i < g.size(); ++i)
        g[i] = static_cast<unsigned char>((rgb[3 * i + 1] * 38550 + rgb[3 * i] * 19562 + rgb[3 * i + 2] * 7424) >> 16);
    return g;
}

// Returns null both when no node can be had for the file and when the node yields no first page,
// so a test that expects null does not tell the two apart. The caller owns the picture.
VTImage* LoadWithNode(const std::string& path)
{
    VTRef<VTImageNode> node;
    if (VTImage_GetImgNode(path.c_str(), node) != 0)
        return nullptr;
    return node->GetNextPage();
}

// The directory and source picture are static because they are made once and shared by the tests
// of the suite. Files made by one test stay until the suite ends, so names have to differ unless
// overwriting is meant.
class CodecDecode : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        temp = std::make_unique<iotest::TempDir>();
        dir = temp->Prefix();
        source = dir + "source.png";
        ASSERT_TRUE(iotest::MakeSource(source));
    }
    static void TearDownTestSuite() { temp.reset(); }
    std::string Make(const std::string& name, const std::string& options)
    {
        // The options are put straight before the quoted path, so the shell joins BMP3: and the
        // path into one argument that forces the coder. Without the final space, "-quality 90"
        // would swallow the path in the same way. A failed conversion is only recorded here; the
        // path is returned all the same and the caller goes on.
        const std::string path = dir + name;
        // Options end in a coder prefix ("BMP3:") or a space.
        EXPECT_TRUE(iotest::Run("convert '" + source + "' " + options + "'" + path + "'")) << name;
        return path;
    }
    static std::unique_ptr<iotest::TempDir> temp;
    static std::string dir;
    static std::string source;
};
std::unique_ptr<iotest::TempDir> CodecDecode::temp;
std::string CodecDecode::dir;
std::string CodecDecode::source;

}  // namespace

TEST_F(CodecDecode, BmpDepthsMatchImageMagick)
{
    // The palette flag picks the gray read and the GrayOf reference; the other files are compared
    // as colour. The bpp value is the depth the decoded picture must report, so a 1-bit file has
    // to stay at 1 bit and not be widened on loading.
    struct Case {
        const char* name;
        const char* options;
        bool palette;
        int bpp;
    } cases[] = {
        {"b1.bmp", "-monochrome -type bilevel BMP3:", true, 1},
        {"b4.bmp", "-colors 12 -type palette -compress none BMP3:", true, 4},
        {"b8.bmp", "-colors 200 -type palette -compress none BMP3:", true, 8},
        {"b16.bmp", "-define bmp:subtype=RGB565 BMP:", false, 16},
        {"b555.bmp", "-define bmp:subtype=RGB555 BMP:", false, 16},
        {"b24.bmp", "-type truecolor BMP3:", false, 24},
        {"b32.bmp", "-alpha set -channel A -fx 0.5 +channel -type truecolormatte BMP:", false, 32},
    };
    for (const Case& c : cases) {
        const std::string path = Make(c.name, c.options);
        std::unique_ptr<VTImage> picture(LoadWithNode(path));
        ASSERT_TRUE(picture) << c.name;
        EXPECT_EQ(VTImage_GetBpp(picture.get()), c.bpp) << c.name;
        // The reference comes from the converted file, not from the source picture, so colours
        // lost by reducing to 12 or 200 entries do not count as decoder differences.
        const std::vector<unsigned char> ref = MagickPixels(path, "rgb", dir);
        int error = -1;
        auto m = Read(path, c.palette ? VTCM_GRAY : VTCM_COLOUR, error);
        ASSERT_EQ(error, 0) << c.name;
        const int tolerance = c.bpp == 16 ? 8 : 0;  // 5/6-bit channels are widened differently
        EXPECT_LE(MaxDifference(*m, c.palette ? GrayOf(ref) : ref), tolerance) << c.name;
    }
}

// Rewrites a bottom-up BMP as a top-down one with the same content, and expects both to decode to
// identical stored rows. Cut and run-length encoded files follow as inputs that must be refused.
TEST_F(CodecDecode, TopDownBmpStoresSameRowsAndTruncationFails)
{
    const std::string path = Make("up.bmp", "-type truecolor BMP3:");
    std::vector<unsigned char> bytes = iotest::ReadBytes(path);
    int32_t height, offset;
    // A BMP header holds the offset of the pixel data at byte 10 and the height at byte 22. A
    // negative height marks rows stored from the top down.
    std::memcpy(&offset, &bytes[10], 4);
    std::memcpy(&height, &bytes[22], 4);
    // Rows are padded to a multiple of 4 bytes: 37 pixels take 111 bytes, and (111 + 3) / 4 * 4
    // gives 112. The same pitch is used below to compare the decoded bits, padding included.
    const size_t pitch = (37 * 3 + 3) / 4 * 4;
    std::vector<unsigned char> flipped = bytes;
    const int32_t negative = -height;
    std::memcpy(&flipped[22], &negative, 4);
    // Negating the height alone would turn the picture upside down, so the rows are reversed as
    // well: row 0 of the new file is the last row of the old one. Reading from the untouched copy
    // keeps rows from being overwritten before they are moved.
    for (int r = 0; r < height; ++r)
        std::memcpy(&flipped[offset + r * pitch], &bytes[offset + (height - 1 - r) * pitch], pitch);
    const std::string down = dir + "down.bmp";
    iotest::WriteBytes(down, std::string(flipped.begin(), flipped.end()));
    std::unique_ptr<VTImage> a(LoadWithNode(path)), b(LoadWithNode(down));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(std::memcmp(VTImage_GetBits(a.get()), VTImage_GetBits(b.get()), pitch * height), 0);

    // A 24-bit file cut short is a failed read, not a picture with blank rows.
    const std::string cut = dir + "cut.bmp";
    // Forty bytes are less than one 112-byte row, so even a slightly short file has to fail.
    iotest::WriteBytes(cut, std::string(bytes.begin(), bytes.end() - 40));
    EXPECT_EQ(LoadWithNode(cut), nullptr);
    int error = 0;
    auto m = Read(cut, VTCM_COLOUR, error);
    EXPECT_EQ(error, EC_IMAGE_READ_FAILED);
    EXPECT_TRUE(m->empty());

    // Run-length encoded palette files are not read.
    const std::string rle = Make("rle.bmp", "-colors 200 -type palette -compress RLE BMP3:");
    EXPECT_EQ(LoadWithNode(rle), nullptr);
}

TEST_F(CodecDecode, PngLayoutsMatchImageMagick)
{
    // The 16-bit files are expected to keep image types of their own, 9 for colour and 2 for gray,
    // and may be off by 1 once reduced to 8 bits. The other rows report type 1, the 2-bit gray
    // file among them, and must match exactly.
    struct Case {
        const char* name;
        const char* options;
        bool gray;  // palette files: gray through the palette
        int imageType;
        int tolerance;
    } cases[] = {
        {"p8.png", "-colors 60 PNG8:", true, 1, 0},
        {"g8.png", "-colorspace gray -depth 8 PNG:", true, 1, 0},
        {"g2.png", "-colorspace gray -depth 2 PNG:", true, 1, 0},
        {"rgb16.png", "-depth 16 PNG48:", false, 9, 1},
        {"g16.png", "-colorspace gray -depth 16 PNG:", true, 2, 1},
        {"rgba.png", "-alpha set -channel A -fx 0.5 +channel PNG32:", false, 1, 0},
        {"trns.png", "-colors 60 -transparent white PNG8:", true, 1, 0},
    };
    for (const Case& c : cases) {
        const std::string path = Make(c.name, c.options);
        std::unique_ptr<VTImage> picture(LoadWithNode(path));
        ASSERT_TRUE(picture) << c.name;
        EXPECT_EQ(VTImage_GetImageType(picture.get()), c.imageType) << c.name;
        int error = -1;
        auto m = Read(path, c.gray ? VTCM_GRAY : VTCM_COLOUR, error);
        ASSERT_EQ(error, 0) << c.name;
        const auto ref = MagickPixels(path, "rgb", dir);
        EXPECT_LE(MaxDifference(*m, c.gray ? GrayOf(ref) : ref), c.tolerance) << c.name;
    }
    // Reopens the file that the last table row left in the directory, so that row must keep its
    // name.
    std::unique_ptr<VTImage> trns(LoadWithNode(dir + "trns.png"));
    EXPECT_GT(VTImage_GetTransparencyCount(trns.get()), 0);
    EXPECT_TRUE(VTImage_IsTransparent(trns.get()));
}

namespace {

// Inserts an EXIF block with the given orientation right after SOI; its
// header names the entries' offset, which lies right behind it (8).
std::string WithExifOrientation(const std::vector<unsigned char>& jpeg, int orientation, bool bigEndian,
                                uint32_t entriesAt = 8)
{
    auto u16 = [bigEndian](int v) {
        return bigEndian ? std::string{char(v >> 8), char(v & 255)} : std::string{char(v & 255), char(v >> 8)};
    };
    // The strings are given explicit lengths because they contain zero bytes, which would
    // otherwise end them early. The 32-bit offset is built from two halves, high half first for MM
    // and low half first for II.
    std::string tiff = bigEndian ? std::string("MM\0*", 4) + u16(int(entriesAt >> 16)) + u16(int(entriesAt & 0xFFFF))
                                 : std::string("II*\0", 4) + u16(int(entriesAt & 0xFFFF)) + u16(int(entriesAt >> 16));
    // One directory entry: tag 274 (orientation), type 3 (16-bit), count 1. The value sits in the
    // first two bytes of its four-byte field in either byte order, hence the zero half after it.
    // The last four zeros say that no further directory follows.
    tiff += u16(1) + u16(274) + u16(3) + (bigEndian ? std::string("\0\0\0\1", 4) : std::string("\1\0\0\0", 4)) +
            u16(orientation) + u16(0) + std::string(4, '\0');
    const std::string body = std::string("Exif\0\0", 6) + tiff;
    // The segment length counts its own two bytes but not the marker: 6 + 26 bytes of body give
    // 34. It is written high byte first whatever byte order the block inside uses.
    const int len = static_cast<int>(body.size()) + 2;
    std::string out(jpeg.begin(), jpeg.begin() + 2);
    out += "\xFF\xE1";
    out += char(len >> 8);
    out += char(len & 255);
    out += body;
    out.append(jpeg.begin() + 2, jpeg.end());
    return out;
}

// Decodes with the djpeg tool and strips the header from its output, leaving one byte per gray
// pixel or three per colour pixel. The output file is overwritten by each call, and a failed run
// gives an empty vector.
std::vector<unsigned char> DjpegPixels(const std::string& path, const std::string& dir)
{
    const std::string out = dir + "djpeg.pnm";
    if (!iotest::Run("djpeg -pnm -outfile '" + out + "' '" + path + "'"))
        return {};
    std::vector<unsigned char> pnm = iotest::ReadBytes(out);
    // P5/P6 header: magic, width, height, maxval, each followed by whitespace.
    size_t pos = 0;
    // Steps over exactly one whitespace byte after each field. Skipping a whole run of whitespace
    // after maxval could eat first pixels whose values happen to be 10 or 32.
    for (int fields = 0; fields < 4 && pos < pnm.size(); ++fields) {
        while (pos < pnm.size() && !std::isspace(pnm[pos]))
            ++pos;
        ++pos;
    }
    return std::vector<unsigned char>(pnm.begin() + static_cast<long>(pos), pnm.end());
}

}  // namespace

TEST_F(CodecDecode, JpegMatchesDjpegAndCmykMatchesImageMagick)
{
    const std::string rgb = Make("c.jpg", "-quality 90 ");
    const std::string gray = Make("g.jpg", "-colorspace gray -quality 90 ");
    const std::string cmyk = Make("k.jpg", "-colorspace CMYK -quality 95 ");
    int error = -1;
    auto m = Read(rgb, VTCM_COLOUR, error);
    ASSERT_EQ(error, 0);
    // RGB and gray must equal djpeg's output exactly; the CMYK file below is allowed 3 levels for
    // its conversion to RGB.
    EXPECT_EQ(MaxDifference(*m, DjpegPixels(rgb, dir)), 0);
    m = Read(gray, VTCM_GRAY, error);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(MaxDifference(*m, DjpegPixels(gray, dir)), 0);
    m = Read(cmyk, VTCM_COLOUR, error);
    ASSERT_EQ(error, 0);
    EXPECT_LE(MaxDifference(*m, MagickPixels(cmyk, "rgb", dir)), 3);

    std::unique_ptr<VTImage> picture(LoadWithNode(rgb));
    EXPECT_EQ(VTImage_GetOrientation(picture.get()), -1);  // no EXIF block
}

TEST_F(CodecDecode, JpegExifOrientationAndDensity)
{
    const std::string plain = Make("d.jpg", "-density 300 -units PixelsPerInch ");
    const std::vector<unsigned char> bytes = iotest::ReadBytes(plain);
    // Both byte orders are tried with each orientation. The density has to survive the inserted
    // block: 300 dots per inch are 300 / 0.0254 = 11811 per metre.
    for (bool big : {false, true})
        for (int orientation : {3, 6, 8}) {
            const std::string path = dir + "exif.jpg";
            iotest::WriteBytes(path, WithExifOrientation(bytes, orientation, big));
            std::unique_ptr<VTImage> picture(LoadWithNode(path));
            ASSERT_TRUE(picture);
            EXPECT_EQ(VTImage_GetOrientation(picture.get()), orientation) << big;
            EXPECT_EQ(VTImage_GetDotsPerMeterX(picture.get()), 11811);
        }
    // Entry offsets past the block, near 2^32 too, name no orientation.
    for (bool big : {false, true})
        for (uint32_t entriesAt : {0xFFFFFFFFu, 0xFFFFFFFEu, 0xFFFFFFF8u, 4096u}) {
            const std::string path = dir + "exif.jpg";
            iotest::WriteBytes(path, WithExifOrientation(bytes, 6, big, entriesAt));
            std::unique_ptr<VTImage> picture(LoadWithNode(path));
            ASSERT_TRUE(picture) << entriesAt;
            EXPECT_EQ(VTImage_GetOrientation(picture.get()), -1) << entriesAt;
        }
    const std::string none = Make("u.jpg", "-density 72 -units Undefined ");
    std::unique_ptr<VTImage> picture(LoadWithNode(none));
    ASSERT_TRUE(picture);
    // 72 / 0.0254 is 2834.6, so the expected value is rounded, not cut.
    EXPECT_EQ(VTImage_GetDotsPerMeterX(picture.get()), 2835);
}

namespace {

// A 64 by 64 grey progressive JPEG of `scans` identical scans, each of
// which ends all 64 blocks with one end-of-band run.
std::string RepeatedScansJpeg(int scans)
{
    auto segment = [](int marker, const std::string& body) {
        const size_t n = body.size() + 2;
        return std::string{char(0xFF), char(marker), char(n >> 8), char(n & 255)} + body;
    };
    std::string out("\xFF\xD8", 2);
    out += segment(0xDB, std::string(1, '\0') + std::string(64, '\1'));
    out += segment(0xC2, std::string("\x08\x00\x40\x00\x40\x01\x01\x11\x00", 9));
    // One code each: the DC table's category 0, the AC table's run of 2^14 and more.
    out += segment(0xC4, std::string("\x00\x01", 2) + std::string(15, '\0') + std::string(1, '\0'));
    out += segment(0xC4, std::string("\x10\x01", 2) + std::string(15, '\0') + "\xE0");
    // The scan covers coefficients 1 to 63 of the one component. Its data is the one-bit code 0
    // followed by 14 set bits, a run of 16384 + 16383 = 32767 blocks, far more than the 64
    // present. A scan thus takes 12 bytes, and 5000 of them make a file of only about 60 kB.
    const std::string scan = segment(0xDA, std::string("\x01\x01\x00\x01\x3F\x00", 6)) + "\x7F\xFE";
    for (int i = 0; i < scans; ++i)
        out += scan;
    return out + "\xFF\xD9";
}

}  // namespace

// Each scan passes over the whole picture, so a file of more scans than any
// encoder writes is refused instead of read for minutes.
TEST_F(CodecDecode, JpegOfTooManyScansIsRefused)
{
    // 100 and 101 pin both sides of the limit, and both read routes must agree on it.
    for (const int scans : {10, 100, 101, 5000}) {
        const std::string path = dir + "scans.jpg";
        iotest::WriteBytes(path, RepeatedScansJpeg(scans));
        int error = -1;
        auto m = Read(path, VTCM_GRAY, error);
        EXPECT_EQ(error, scans <= 100 ? 0 : EC_IMAGE_READ_FAILED) << scans;
        std::unique_ptr<VTImage> picture(LoadWithNode(path));
        EXPECT_EQ(picture != nullptr, scans <= 100) << scans;
    }
}

TEST_F(CodecDecode, AnimatedGifGivesFirstFrame)
{
    const std::string path = dir + "anim.gif";
    // The later frames are plain blue and green, so returning the wrong frame could not pass the
    // pixel comparison.
    ASSERT_TRUE(iotest::Run("convert -delay 10 '" + source + "' -resize 30x20! \\( -size 30x20 xc:blue \\) \\( -size 30x20 xc:green \\) '" + path + "'"));
    int error = -1;
    auto m = Read(path, VTCM_GRAY, error);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(m->cols(), 30);
    EXPECT_EQ(MaxDifference(*m, GrayOf(MagickPixels(path + "[0]", "rgb", dir))), 0);

    // Later frames are never read, so a break in the last one leaves the
    // first frame as it is.
    std::vector<unsigned char> bytes = iotest::ReadBytes(path);
    bytes.resize(bytes.size() - 8);
    const std::string cut = dir + "anim-cut.gif";
    iotest::WriteBytes(cut, std::string(bytes.begin(), bytes.end()));
    m = Read(cut, VTCM_GRAY, error);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(MaxDifference(*m, GrayOf(MagickPixels(path + "[0]", "rgb", dir))), 0);
}

TEST(ImageFileRead, ErrorsOfTheFileReader)
{
    const iotest::TempDir temp;
    const std::string dir = temp.Prefix();
    int error = 0;
    std::unique_ptr<VTMatrix> m(ReadVTMatrixFromFile((dir + "missing.png").c_str(), error, VTCM_AUTO));
    EXPECT_EQ(error, EC_FILE_NOT_FOUND);
    EXPECT_TRUE(m->empty());
    // The name ends in .png but the content is plain text, so the expected code shows that the
    // extension alone does not make a file readable.
    iotest::WriteBytes(dir + "text.png", "just some words, not an image");
    m.reset(ReadVTMatrixFromFile((dir + "text.png").c_str(), error, VTCM_AUTO));
    EXPECT_EQ(error, EC_FILE_TYPE_NOT_SUPPORTED);
    // The signature is complete but the file stops right after the IHDR name. It is recognised as
    // PNG, so the error must be a failed read and not an unsupported type.
    iotest::WriteBytes(dir + "broken.png", std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16));
    m.reset(ReadVTMatrixFromFile((dir + "broken.png").c_str(), error, VTCM_AUTO));
    EXPECT_EQ(error, EC_IMAGE_READ_FAILED);
}

// ReadVTMatrixFromFile skips the packed DIB (and, for plain JPEGs, the
// picture too); what it returns must be what the packed path gives: the file
// decoded into a DIB and the DIB into a matrix.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "IoTestSupport.h"
#include "falvex/VTImageDecode.h"
#include "falvex/VTImage.h"
#include "falvex/VTMatrixDIB.h"
#include "ostrune/ErrorCode.h"

using namespace veltrosan;

namespace {

// Result of one read in a form two paths can be compared by. The defaults stand for a read that
// left no matrix; -1 is no valid OpenCV type.
struct Outcome {
    int error = 0;
    int type = -1;
    int format = -1;
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;  // packed rows, top first
};

Outcome Describe(const VTMatrix& m, int error)
{
    Outcome o;
    o.error = error;
    // An empty matrix keeps the defaults, so two failed reads are told apart by their error code
    // alone.
    if (m.empty())
        return o;
    o.type = m.type();
    o.format = m.GetImagePixelFormat();
    o.width = m.cols();
    o.height = m.rows();
    // Bytes of real pixels in a row, without the matrix's own row padding: 5 pixels of 3 bytes
    // give 15 even where the rows lie 16 apart. Copying row by row with this length keeps a
    // different step from counting as a difference.
    const size_t line = static_cast<size_t>(m.cols()) * m.GetMat().elemSize();
    for (int y = 0; y < m.rows(); ++y)
        o.pixels.insert(o.pixels.end(), m.GetMat().ptr(y), m.GetMat().ptr(y) + line);
    return o;
}

// The reference path: file to DIB, then DIB to matrix. An error from either step ends up in the
// outcome.
Outcome ThroughDib(const std::string& path, int mode)
{
    int size = 0, error = 0;
    VTMatrix m;
    unsigned char* dib = DIBReadFromFile(path.c_str(), size, error);
    // A null DIB without an error code is turned into a read failure, so it cannot pass for a
    // successful read.
    if (error == 0 && dib)
        GetMatrixByDIB(dib, size, error, mode, &m);
    else if (error == 0)
        error = EC_IMAGE_READ_FAILED;
    DeleteDIB(dib);
    return Describe(m, error);
}

Outcome Direct(const std::string& path, int mode)
{
    int error = 0;
    // The caller owns the returned matrix; the pointer frees it once Describe has copied the
    // pixels out.
    std::unique_ptr<VTMatrix> m(ReadVTMatrixFromFile(path.c_str(), error, mode));
    return Describe(*m, error);
}

void ExpectSame(const Outcome& want, const Outcome& got)
{
    EXPECT_EQ(want.error, got.error);
    EXPECT_EQ(want.type, got.type);
    EXPECT_EQ(want.format, got.format);
    EXPECT_EQ(want.width, got.width);
    EXPECT_EQ(want.height, got.height);
    // Compared as a bool so that a mismatch prints one short message and not both pixel buffers.
    EXPECT_TRUE(want.pixels == got.pixels) << "pixels differ";
}

// Files of every format and layout the readers take, from one odd-sized
// source so that row padding differs between the picture and the matrix.
TEST(MatrixReadPath, EveryFormatAndModeMatchesThePackedPath)
{
    const iotest::TempDir temp;
    const std::string dir = temp.Prefix();
    const std::string src = dir + "source.png";
    ASSERT_TRUE(iotest::MakeSource(src));
    // The extension in the name picks the output format unless the options end in a format prefix
    // such as PNG24:, which overrides it.
    const struct {
        const char* name;
        const char* options;
    } files[] = {
        {"colour.jpg", "-quality 90"},
        {"colour444.jpg", "-sampling-factor 1x1 -quality 95"},
        {"progressive.jpg", "-interlace JPEG"},
        {"grey.jpg", "-colorspace gray"},
        {"cmyk.jpg", "-colorspace cmyk"},
        {"exif6.jpg", "-orient RightTop"},
        {"colour.png", "PNG24:"},
        {"gamma.png", "-gamma 0.7 -define png:include-chunk=gAMA PNG24:"},
        {"interlaced.png", "-interlace PNG PNG24:"},
        {"grey.png", "-colorspace gray"},
        {"grey2.png", "-colorspace gray -depth 2"},
        {"grey-trns.png", "-colorspace gray -depth 8 -transparent white PNG8:"},
        {"deep.png", "-depth 16"},
        {"palette.png", "-colors 7 PNG8:"},
        {"alpha.png", "-alpha set -channel A -evaluate set 50% +channel"},
        {"alpha-gamma.png", "-alpha set -channel A -fx 'u.r' +channel -gamma 0.6 -define png:include-chunk=gAMA PNG32:"},
        {"grey-alpha.png", "-colorspace gray -alpha set -channel A -fx 'u.g' +channel -define png:color-type=4 "
                           "-depth 8"},
        {"colour-trns.png", "-gamma 0.7 -transparent white PNG24:"},
        {"colour.bmp", "BMP3:"},
        {"palette.bmp", "-colors 12 -type palette BMP3:"},
        {"colour.tif", "-depth 8 -compress lzw"},
        {"grey.tif", "-colorspace gray -depth 8"},
        {"anim.gif", "-colors 9"},
    };
    std::vector<std::string> paths;
    for (const auto& f : files) {
        const std::string path = dir + f.name;
        const std::string options = f.options;
        // ImageMagick's format prefix must touch the file name, so no space follows it: "PNG24:"
        // gives PNG24:'colour.png', while "-quality 90" needs the space before the path.
        const bool prefix = !options.empty() && options.back() == ':';
        ASSERT_TRUE(iotest::Run("convert '" + src + "' " + options + (prefix ? "" : " ") + "'" + path + "'")) << f.name;
        paths.push_back(path);
    }
    // A JPEG cut short decodes with libjpeg's filler rows in both paths.
    const std::vector<unsigned char> whole = iotest::ReadBytes(dir + "colour.jpg");
    paths.push_back(dir + "cut.jpg");
    iotest::WriteBytes(paths.back(), std::string(whole.begin(), whole.begin() + whole.size() / 2));
    const std::vector<unsigned char> png = iotest::ReadBytes(dir + "colour.png");
    paths.push_back(dir + "cut.png");
    iotest::WriteBytes(paths.back(), std::string(png.begin(), png.begin() + png.size() / 2));
    // 24-bit rows are padded to 4 bytes: a file one byte short loses only
    // the padding of its last row. A negative height stores rows top first.
    const std::vector<unsigned char> bmp = iotest::ReadBytes(dir + "colour.bmp");
    // A BMP with a 40-byte info header has 54 bytes before its pixels; the fixed offsets 10 and 22
    // read below lie within them.
    ASSERT_GT(bmp.size(), 54u);
    paths.push_back(dir + "short.bmp");
    iotest::WriteBytes(paths.back(), std::string(bmp.begin(), bmp.end() - 1));
    std::string topDown(bmp.begin(), bmp.end());
    int32_t height = 0, offset = 0;
    std::memcpy(&offset, topDown.data() + 10, 4);
    std::memcpy(&height, topDown.data() + 22, 4);
    // Row length with its padding, taken from the file itself: 3 rows in 48 bytes give 16. The
    // height must still be positive here.
    const size_t pitch = (topDown.size() - offset) / height;
    // Rows are copied from the untouched bmp, not within topDown, where the second half would read
    // rows already overwritten.
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(&topDown[offset + y * pitch], &bmp[offset + (height - 1 - y) * pitch], pitch);
    // Negated only now, as the pitch and the loop above need the positive row count.
    height = -height;
    std::memcpy(&topDown[22], &height, 4);
    paths.push_back(dir + "topdown.bmp");
    iotest::WriteBytes(paths.back(), topDown);
    // Never written, so both paths must report the same error for a file that does not exist.
    paths.push_back(dir + "missing.jpg");

    // Mode 7 is passed as a bare number beside the named modes, and both paths must treat it
    // alike. The int braces give the list one element type, which the loop needs to deduce it.
    for (const std::string& path : paths)
        for (int mode : {int{VTCM_GRAY}, int{VTCM_COLOUR}, int{VTCM_AUTO}, 7}) {
            SCOPED_TRACE(path + " mode " + std::to_string(mode));
            ExpectSame(ThroughDib(path, mode), Direct(path, mode));
        }
}

// Large enough for several scanline batches and a full-size matrix.
TEST(MatrixReadPath, FullSizeFilesMatchThePackedPath)
{
    const iotest::TempDir temp;
    const std::string dir = temp.Prefix();
    // The fixed seed repeats the same picture on each run. Later commands read colour.jpg and
    // grey.jpg, so their order matters, and && makes any failure fail the assertion. The odd width
    // makes 24-bit rows 3849 bytes, padded to 3852 in a DIB.
    ASSERT_TRUE(iotest::Run("cd '" + dir + "' && convert -seed 3 -size 1283x517 plasma:fractal colour.jpg && "
                            "convert colour.jpg -colorspace gray grey.jpg && convert colour.jpg PNG24:colour.png && "
                            "convert grey.jpg grey.png && convert colour.jpg BMP3:colour.bmp && "
                            "convert colour.jpg -alpha set -channel A -fx 'u.b' +channel PNG32:alpha.png"));
    for (const char* name : {"colour.jpg", "grey.jpg", "colour.png", "grey.png", "colour.bmp", "alpha.png"})
        for (int mode : {VTCM_GRAY, VTCM_COLOUR, VTCM_AUTO}) {
            SCOPED_TRACE(std::string(name) + " mode " + std::to_string(mode));
            const Outcome want = ThroughDib(dir + name, mode);
            // Two equal failures would satisfy ExpectSame, so the reference read has to succeed
            // first. The test above leaves this out because some of its files are damaged or
            // missing.
            ASSERT_EQ(0, want.error);
            ExpectSame(want, Direct(dir + name, mode));
        }
}

}  // namespace

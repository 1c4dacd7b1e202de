#include <memory>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include "IoTestSupport.h"
#include "falvex/VTImage.h"
#include "falvex/VTImageNode.h"
#include "falvex/VTMatrixDIB.h"

using namespace veltrosan;

namespace {

struct Decoded {
    cv::Mat pixels;
    int orientation = 0;
};

// The first page through the exported node API, as the matrix a caller gets.
Decoded DecodeFirstPage(const std::string& path, int colourMode)
{
    Decoded out;
    VTRef<VTImageNode> node;
    if (VTImage_GetImgNode(path.c_str(), node) != 0)
        return out;
    std::unique_ptr<VTImage, void (*)(VTImage*)> picture(node->GetNextPage(), VTImage_Free);
    if (!picture)
        return out;
    out.orientation = VTImage_GetOrientation(picture.get());
    const int bpp = VTImage_GetBpp(picture.get());
    if (colourMode == VTCM_COLOUR && (bpp == 4 || bpp == 8)) {
        // Palette pictures are compared by their colours.
        const int w = VTImage_GetWidth(picture.get()), h = VTImage_GetHeight(picture.get());
        out.pixels.create(h, w, CV_8UC3);
        std::vector<unsigned char> indices(w);
        for (int y = 0; y < h; ++y) {
            const unsigned char* row = VTImage_GetLineBits(picture.get(), h - 1 - y);
            for (int x = 0; x < w; ++x)
                indices[x] = bpp == 8 ? row[x] : (row[x / 2] >> (x % 2 ? 0 : 4) & 15);
            VTImage_ConvertLine8To24(out.pixels.ptr(y), indices.data(), w, VTImage_GetPalette(picture.get()));
        }
        return out;
    }
    int size = 0;
    std::unique_ptr<unsigned char[]> dib(VTImage_GetDIB(picture.get(), &size));
    VTMatrix m;
    int error = -1;
    GetMatrixByDIB(dib.get(), size, error, colourMode, &m);
    if (error == 0)
        out.pixels = m.GetMat().clone();
    return out;
}

// ImageMagick's pixels of a file after `operations`, read back through PNG.
cv::Mat MagickReference(const std::string& path, const std::string& operations, int colourMode, const std::string& dir)
{
    // Plain 8-bit RGB or grey PNG, never a palette one.
    const std::string png = dir + "reference.png";
    const std::string kind = colourMode == VTCM_COLOUR ? "PNG24:" : "";
    const std::string layout = colourMode == VTCM_COLOUR ? "" : " -colorspace gray -define png:color-type=0";
    if (!iotest::Run("convert '" + path + "' " + operations + layout + " -depth 8 " + kind + "'" + png + "'"))
        return cv::Mat();
    int error = -1;
    std::unique_ptr<VTMatrix> m(ReadVTMatrixFromFile(png.c_str(), error, colourMode));
    return error == 0 ? m->GetMat().clone() : cv::Mat();
}

int MaxDiff(const cv::Mat& a, const cv::Mat& b)
{
    if (a.empty() || a.size() != b.size() || a.type() != b.type())
        return 1000;
    return static_cast<int>(cv::norm(a, b, cv::NORM_INF));
}

class TiffLayout : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        temp = std::make_unique<iotest::TempDir>();
        dir = temp->Prefix();
        ASSERT_TRUE(iotest::MakeSource(dir + "source.png"));
    }
    static void TearDownTestSuite() { temp.reset(); }
    static std::string Make(const std::string& name, const std::string& options)
    {
        const std::string path = dir + name;
        EXPECT_TRUE(iotest::Run("convert '" + dir + "source.png' " + options + " '" + path + "'")) << name;
        return path;
    }
    static std::unique_ptr<iotest::TempDir> temp;
    static std::string dir;
};
std::unique_ptr<iotest::TempDir> TiffLayout::temp;
std::string TiffLayout::dir;

}  // namespace

// Orientation tags 1-8 on a colour page (libtiff's RGBA path) and a grey page
// (the sample path): the mirroring of both, plus the quarter turn the
// recorded code asks of a later stage, gives ImageMagick's upright picture.
TEST_F(TiffLayout, EveryOrientationOfColourAndGreyPagesComesUpright)
{
    const char* names[] = {"TopLeft", "TopRight", "BottomRight", "BottomLeft",
                           "LeftTop", "RightTop", "RightBottom", "LeftBottom"};
    const int recorded[] = {1, 1, 1, 1, 8, 6, 6, 8};
    for (int o = 1; o <= 8; ++o)
        for (const bool colour : {true, false}) {
            SCOPED_TRACE(std::string(names[o - 1]) + (colour ? " colour" : " grey"));
            const std::string path = Make("o" + std::to_string(o) + (colour ? "c" : "g") + ".tif",
                                          std::string(colour ? "" : "-colorspace gray ") + "-depth 8 -orient " +
                                              names[o - 1]);
            const int mode = colour ? VTCM_COLOUR : VTCM_GRAY;
            Decoded got = DecodeFirstPage(path, mode);
            ASSERT_FALSE(got.pixels.empty());
            EXPECT_EQ(got.orientation, recorded[o - 1]);
            if (got.orientation == 6)
                cv::rotate(got.pixels, got.pixels, cv::ROTATE_90_CLOCKWISE);
            else if (got.orientation == 8)
                cv::rotate(got.pixels, got.pixels, cv::ROTATE_90_COUNTERCLOCKWISE);
            EXPECT_EQ(MaxDiff(got.pixels, MagickReference(path, "-auto-orient", mode, dir)), 0);
        }
}

// Sample depths a picture cannot hold as they are, and pages stored in
// tiles, decode to the pixels ImageMagick sees in the same file.
TEST_F(TiffLayout, PackedDepthsAndTiledPagesMatchImageMagick)
{
    struct Case {
        const char* name;
        const char* options;
        bool tiled;
        bool colour;
    } cases[] = {
        {"grey2.tif", "-colorspace gray -depth 2", false, false},
        {"grey12.tif", "-colorspace gray -depth 12", false, false},
        // The gamma gives 16- and 32-bit samples whose bytes differ.
        {"grey16.tif", "-colorspace gray -gamma 1.3 -depth 16", false, false},
        {"grey32.tif", "-colorspace gray -gamma 1.3 -depth 32", false, false},
        {"grey16t.tif", "-colorspace gray -gamma 1.3 -depth 16", true, false},
        {"white2.tif", "-colorspace gray -depth 2 -define tiff:photometric=min-is-white", false, false},
        {"palette2.tif", "-colors 4 -type palette -depth 2", false, true},
        {"grey8t.tif", "-colorspace gray -depth 8", true, false},
        {"grey2t.tif", "-colorspace gray -depth 2", true, false},
        {"bilevelt.tif", "-monochrome -depth 1", true, false},
        {"palette8t.tif", "-colors 40 -type palette -depth 8", true, true},
        {"rgbt.tif", "-depth 8", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = Make(c.name, c.options);
        if (c.tiled) {
            const std::string tiled = dir + "tiled-" + c.name;
            ASSERT_TRUE(iotest::Run("tiffcp -t -w 16 -l 16 '" + path + "' '" + tiled + "'"));
            path = tiled;
        }
        const int mode = c.colour ? VTCM_COLOUR : VTCM_GRAY;
        const Decoded got = DecodeFirstPage(path, mode);
        ASSERT_FALSE(got.pixels.empty());
        EXPECT_LE(MaxDiff(got.pixels, MagickReference(path, "", mode, dir)), 1);
    }
}

// A tile is decoded whole, so one with more pixels than a picture may hold
// is refused even when the page itself is small.
TEST_F(TiffLayout, TilesBeyondThePixelLimitAreRefused)
{
    const std::string path = Make("small.tif", "-resize 40x30! -colorspace gray -depth 8");
    const std::string tiled = dir + "tiled-small.tif";
    ASSERT_TRUE(iotest::Run("tiffcp -t -w 256 -l 256 '" + path + "' '" + tiled + "'"));
    EXPECT_FALSE(DecodeFirstPage(tiled, VTCM_GRAY).pixels.empty());
    VTImage_SetMaxPixelCount(40 * 30 * 2);
    EXPECT_FALSE(DecodeFirstPage(path, VTCM_GRAY).pixels.empty());
    EXPECT_TRUE(DecodeFirstPage(tiled, VTCM_GRAY).pixels.empty());
    VTImage_SetMaxPixelCount(0);
}

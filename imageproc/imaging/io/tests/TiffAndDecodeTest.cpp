/*
 * Builds a multi-page TIFF with ImageMagick and tiffcp, then checks that the node API, the matrix
 * reader and the callback-driven decoder agree with the files. The fixture makes the source
 * picture and the joined file once, and its tests read them from the shared directory. Pixels are
 * compared with ImageMagick's own reading, grey pages after the same weighting of its RGB output.
 * Callback runs gather what they receive in a context struct, which the tests inspect after the
 * decoder returns.
 */
#include <memory>
#include <vector>
#include <gtest/gtest.h>
#include "IoTestSupport.h"
#include "falvex/VTImageDecode.h"
#include "falvex/VTImageNode.h"
#include "falvex/VTMatrixDIB.h"
#include "imaging/io/de_Tiff.h"
#include "ostrune/ErrorCode.h"

using namespace veltrosan;

namespace {

// The weights add up to 65536, so equal channels come back unchanged, and the shift drops the
// fraction: pure green 255 gives 255 * 38550 >> 16 = 149, not 150. The page comparison allows no
// difference, so rounding here would break it.
std::vector<unsigned char> GrayOf(const std::vector<unsigned char>& rgb)
{
    std::vector<unsigned char> g(rgb.size() / 3);
    for (size_t i = 0; i < g.size(); ++i)
        g[i] = static_cast<unsigned char>((rgb[3 * i + 1] * 38550 + rgb[3 * i] * 19562 + rgb[3 * i + 2] * 7424) >> 16);
    return g;
}

// A failed conversion is recorded as a test failure but does not stop the caller, which still gets
// the matrix.
VTMatrix MatrixOf(const unsigned char* dib, int size, int mode)
{
    VTMatrix m;
    int error = -1;
    GetMatrixByDIB(dib, size, error, mode, &m);
    EXPECT_EQ(error, 0);
    return m;
}

// The callbacks get this through their void pointer. A count of -1 shows that OnCount never ran,
// storeError is what OnPage reports for each page, and accept set to ~0u lets every index through.
struct Collected {
    int count = -1;
    std::vector<unsigned> pages;
    std::vector<std::vector<unsigned char>> dibs;
    int ends = 0;
    int storeError = 0;
    unsigned accept = ~0u;
};

int OnCount(void* c, int n)
{
    static_cast<Collected*>(c)->count = n;
    return 0;
}
// Copies the page's bytes, so they can be compared after the walk whatever becomes of the buffer.
// The page is recorded even when storeError is set; that error travels through the out parameter
// while the return value stays 0.
int OnPage(void* c, const unsigned char* dib, unsigned size, unsigned index, int* error, int, int)
{
    auto* s = static_cast<Collected*>(c);
    s->pages.push_back(index);
    s->dibs.emplace_back(dib, dib + size);
    *error = s->storeError;
    return 0;
}
int OnEnd(void* c)
{
    ++static_cast<Collected*>(c)->ends;
    return 0;
}
// Nonzero keeps the page: with accept 1, index 0 gives 0 and index 1 gives 1.
int OnlyAccepted(void* c, unsigned index)
{
    const unsigned accept = static_cast<Collected*>(c)->accept;
    return accept == ~0u || accept == index;
}

class TiffPages : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        temp = std::make_unique<iotest::TempDir>();
        dir = temp->Prefix();
        const std::string src = dir + "source.png";
        ASSERT_TRUE(iotest::MakeSource(src));
        // Three pages with different codecs and layouts, joined by tiffcp.
        ASSERT_TRUE(iotest::Run("convert '" + src + "' -depth 8 -compress lzw '" + dir + "p0.tif'"));
        ASSERT_TRUE(iotest::Run("convert '" + src + "' -colorspace gray -depth 8 -compress zip '" + dir + "p1.tif'"));
        ASSERT_TRUE(iotest::Run("convert '" + src + "' -monochrome -compress group4 '" + dir + "p2.tif'"));
        // The argument order fixes the page indices the tests rely on: 0 colour, 1 grey, 2
        // bilevel.
        ASSERT_TRUE(iotest::Run("tiffcp '" + dir + "p0.tif' '" + dir + "p1.tif' '" + dir + "p2.tif' '" + dir + "multi.tif'"));
    }
    static void TearDownTestSuite() { temp.reset(); }
    // Static, because the suite-level set-up and tear-down have no fixture object to work on.
    static std::unique_ptr<iotest::TempDir> temp;
    static std::string dir;
};
std::unique_ptr<iotest::TempDir> TiffPages::temp;
std::string TiffPages::dir;

}  // namespace

TEST_F(TiffPages, PagesMatchImageMagickPageByPage)
{
    const std::string multi = dir + "multi.tif";
    VTRef<VTImageNode> node;
    ASSERT_EQ(VTImage_GetImgNode(multi.c_str(), node), 0);
    EXPECT_EQ(node->GetPageCount(true), 3);
    for (int page = 0; page < 3; ++page) {
        std::unique_ptr<VTImage> picture(node->GetNextPage());
        ASSERT_TRUE(picture) << page;
        int size = 0;
        unsigned char* dib = VTImage_GetDIB(picture.get(), &size);
        // The bracketed suffix makes ImageMagick read that one page, counted from 0 like the loop.
        const auto ref = iotest::MagickPixels(multi + "[" + std::to_string(page) + "]", "rgb", dir);
        VTMatrix m = MatrixOf(dib, size, page == 0 ? VTCM_COLOUR : VTCM_GRAY);
        EXPECT_EQ(iotest::MaxDifference(m, page == 0 ? ref : GrayOf(ref)), 0) << page;
        DeleteDIB(dib);
    }
    EXPECT_EQ(node->GetNextPage(), nullptr);

    // Random access goes back to the start when asked for an earlier page.
    VT_TiffNode* tiff = static_cast<VT_TiffNode*>(node.get());
    unsigned char* dib = nullptr;
    int size = 0;
    tiff->GetPageDIB(2, dib, size);
    ASSERT_NE(dib, nullptr);
    // Byte 14 of a DIB header is the low byte of its bit count, so it tells the pages apart: 1 bit
    // for the bilevel page, 32 for the colour page.
    EXPECT_EQ(dib[14], 1);
    DeleteDIB(dib);
    tiff->GetPageDIB(0, dib, size);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(dib[14], 32);
    DeleteDIB(dib);
    // The last index is 2, so this request yields a null DIB, and the page count must still be 3
    // afterwards.
    tiff->GetPageDIB(5, dib, size);
    EXPECT_EQ(dib, nullptr);
    EXPECT_EQ(tiff->GetPageCount(false), 3);
}

TEST_F(TiffPages, SixteenBitRgbPagesAndResolution)
{
    const std::string path = dir + "rgb16.tif";
    ASSERT_TRUE(iotest::Run("convert '" + dir + "source.png' -depth 16 -density 200 -units PixelsPerInch -compress zip '" + path + "'"));
    int error = -1;
    std::unique_ptr<VTMatrix> m(ReadVTMatrixFromFile(path.c_str(), error, VTCM_COLOUR));
    ASSERT_EQ(error, 0);
    // One level of tolerance leaves room for different rounding when 16-bit samples are reduced to
    // 8.
    EXPECT_LE(iotest::MaxDifference(*m, iotest::MagickPixels(path, "rgb", dir)), 1);
    VTRef<VTImageNode> node;
    ASSERT_EQ(VTImage_GetImgNode(path.c_str(), node), 0);
    std::unique_ptr<VTImage> picture(node->GetNextPage());
    ASSERT_TRUE(picture);
    // 200 dots per inch / 0.0254 metres per inch = 7874.02, held as 7874.
    EXPECT_EQ(VTImage_GetDotsPerMeterX(picture.get()), 7874);
    EXPECT_EQ(VTImage_GetDotsPerMeterY(picture.get()), 7874);
}

TEST_F(TiffPages, DecodeFuncWalksFilteredPagesAndPassesErrors)
{
    const std::string multi = dir + "multi.tif";
    Collected all;
    int pageCount = 0;
    EXPECT_EQ(VTImage_DecodeFunc(multi.c_str(), &all, OnCount, OnPage, OnEnd, &pageCount, nullptr, 0), 0);
    EXPECT_EQ(all.count, 3);
    EXPECT_EQ(pageCount, 3);
    EXPECT_EQ(all.pages, (std::vector<unsigned>{0, 1, 2}));
    EXPECT_EQ(all.ends, 1);

    Collected one;
    one.accept = 1;
    EXPECT_EQ(VTImage_DecodeFunc(multi.c_str(), &one, OnCount, OnPage, OnEnd, &pageCount, OnlyAccepted, 0), 0);
    // The accepted page keeps its index in the file; it is not renumbered from 0.
    EXPECT_EQ(one.pages, (std::vector<unsigned>{1}));
    EXPECT_EQ(one.ends, 1);

    // The same file from memory gives the same pages.
    const std::vector<unsigned char> bytes = iotest::ReadBytes(multi);
    Collected mem;
    EXPECT_EQ(VTImage_DecodeFuncStream(bytes.data(), static_cast<unsigned>(bytes.size()), &mem, OnCount, OnPage, OnEnd,
                                       &pageCount, nullptr, 0),
              0);
    EXPECT_EQ(mem.dibs, all.dibs);

    const std::string png = dir + "one.png";
    ASSERT_TRUE(iotest::Run("convert '" + dir + "source.png' '" + png + "'"));
    Collected single;
    // An error set by the page callback becomes the decoder's result, and the end callback still
    // runs, unlike in the damaged-strip case below.
    single.storeError = -7;
    EXPECT_EQ(VTImage_DecodeFunc(png.c_str(), &single, OnCount, OnPage, OnEnd, &pageCount, nullptr, 0), -7);
    EXPECT_EQ(single.count, 1);
    EXPECT_EQ(single.pages, (std::vector<unsigned>{0}));
    EXPECT_EQ(single.ends, 1);

    EXPECT_EQ(VTImage_DecodeFunc((dir + "none.png").c_str(), &single, OnCount, OnPage, OnEnd, &pageCount, nullptr, 0),
              EC_FILE_NOT_FOUND);
    // The extension says TIFF but the content does not, so the name alone must not get the file
    // accepted.
    iotest::WriteBytes(dir + "text.tif", "plain text, definitely not an image file");
    EXPECT_EQ(VTImage_DecodeFunc((dir + "text.tif").c_str(), &single, OnCount, OnPage, OnEnd, &pageCount, nullptr, 0),
              EC_FILE_TYPE_NOT_SUPPORTED);
    // Starts with the BMP signature but holds just 7 bytes, too few for even the 14-byte BMP file
    // header.
    const unsigned char shortBuffer[7] = {'B', 'M', 0, 0, 0, 0, 0};
    EXPECT_EQ(VTImage_DecodeFuncStream(shortBuffer, 7, &single, OnCount, OnPage, OnEnd, &pageCount, nullptr, 0),
              EC_FILE_TYPE_NOT_SUPPORTED);
    EXPECT_EQ(VTImage_DecodeFuncStream(nullptr, 8, &single, OnCount, OnPage, OnEnd, &pageCount, nullptr, 0),
              EC_NULL_POINTER);

    // A one-page TIFF whose strip is damaged fails without the end callback,
    // grey (the sample path) and colour (libtiff's RGBA path) alike.
    for (const char* page : {"p1.tif", "p0.tif"}) {
        SCOPED_TRACE(page);
        std::vector<unsigned char> damaged = iotest::ReadBytes(dir + page);
        // Starts after the 8-byte TIFF header, so the file is still recognised as TIFF, and stops
        // at half the length: a 1000-byte file has bytes 8 to 499 overwritten.
        for (size_t i = 8; i < damaged.size() / 2; ++i)
            damaged[i] = 0xA5;
        iotest::WriteBytes(dir + "damaged.tif", std::string(damaged.begin(), damaged.end()));
        Collected broken;
        const int r =
            VTImage_DecodeFunc((dir + "damaged.tif").c_str(), &broken, OnCount, OnPage, OnEnd, &pageCount, nullptr, 0);
        EXPECT_EQ(r, EC_TIFF_READ_FAILED);
        // The failure must come before any page is handed over, so no partly decoded picture
        // reaches OnPage.
        EXPECT_TRUE(broken.pages.empty());
        EXPECT_EQ(broken.ends, 0);
    }
}

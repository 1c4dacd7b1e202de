/*
 * Tests saving through the files it leaves behind and drawing through the pixels of the returned
 * copy. Saved pictures are decoded by ImageMagick, so the encoders are checked by an independent
 * reader. Drawings are compared byte for byte with the source picture or with another drawing,
 * which is how the compound shapes are shown to equal their plain segments. The pictures are
 * generated in memory, either patterned or of one flat value.
 */
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "IoTestSupport.h"
#include "falvex/VTMatrix.h"
#include "falvex/VTMatrixDIB.h"
#include "grellow/ImageManager.h"
#include "grellow/UtilityModule.h"
#include "ostrune/ErrorCode.h"

using namespace veltrosan::basic_structures;
using veltrosan::utility::CImageManager;

namespace {

// A colour (BGR) or grey picture whose pixels all differ from their neighbours.
struct Picture {
    // A fill of 0 or more paints every byte with that value; the default -1 selects the pattern,
    // which starts 0, 37, 74 and reaches 9 at i = 7 (260 % 251). Rows are packed without padding,
    // so the stride is width * channels.
    Picture(int width, int height, bool colour, int fill = -1, int orientation = 0)
        : channels(colour ? 3 : 1), pixels(static_cast<size_t>(width) * height * channels)
    {
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<unsigned char>(fill >= 0 ? fill : (i * 37 + i / 7) % 251);
        image.reset(new CImageData(static_cast<int>(pixels.size()), pixels.data(), width, height, width * channels,
                                   colour ? IPF_BGR24 : IPF_GRAYSCALE, orientation, nullptr));
    }
    // The pixels as ImageMagick writes "rgb" or "gray" raw data.
    std::vector<unsigned char> Raw() const
    {
        // Works on a copy, because the tests compare pixels itself with drawn results. Swapping
        // bytes 0 and 2 of a pixel turns BGR into RGB; grey needs no change.
        std::vector<unsigned char> raw(pixels);
        if (channels == 3)
            for (size_t i = 0; i < raw.size(); i += 3)
                std::swap(raw[i], raw[i + 2]);
        return raw;
    }
    // Has to stay ahead of pixels: members are initialised in declaration order, and the size of
    // pixels is computed from channels.
    int channels;
    std::vector<unsigned char> pixels;
    std::unique_ptr<CImageData> image;
};

std::vector<unsigned char> Bytes(const CImageData* image)
{
    // Takes the whole buffer, so equality with Picture::pixels also requires rows without padding.
    return std::vector<unsigned char>(image->GetBytes(), image->GetBytes() + image->GetBytesLength());
}

// Gives each test its own temporary directory and manager. temp must be declared before dir, which
// is initialised from it, and file names are appended to dir directly, with no separator added.
class Saving : public testing::Test {
protected:
    const iotest::TempDir temp;
    const std::string dir = temp.Prefix();
    CImageManager manager;
};

TEST_F(Saving, PngAndBmpReadBackExactly)
{
    // The widths give rows of 111 and 19 bytes, neither a multiple of 4, the unit BMP pads its
    // rows to. A mistake in stride or padding would shift the pixels read back.
    const Picture colour(37, 23, true);
    const Picture grey(19, 11, false);
    for (const char* name : {"c.png", "c.bmp"}) {
        ASSERT_EQ(manager.SaveToFile(colour.image.get(), (dir + name).c_str(), false), 0) << name;
        EXPECT_EQ(iotest::MagickPixels(dir + name, "rgb", dir), colour.Raw()) << name;
    }
    for (const char* name : {"g.png", "g.bmp"}) {
        ASSERT_EQ(manager.SaveToFile(grey.image.get(), (dir + name).c_str(), false), 0) << name;
        EXPECT_EQ(iotest::MagickPixels(dir + name, "gray", dir), grey.Raw()) << name;
    }
}

// Covers three kinds of taken name: an ordinary file, one without any permissions and a link to
// nothing. The refusal is checked first through the manager and then at the writer itself.
TEST_F(Saving, ExistingEntriesAreNeverReplaced)
{
    const Picture colour(8, 6, true);
    const std::string existing = dir + "existing.png";
    iotest::WriteBytes(existing, "keep me");
    const std::string locked = dir + "locked.png";
    iotest::WriteBytes(locked, "keep me too");
    // With no permissions left the file cannot be opened by an ordinary user, yet its directory
    // entry can still be seen, and that is what counts.
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    const std::string dangling = dir + "dangling.png";
    ASSERT_EQ(symlink((dir + "nowhere.png").c_str(), dangling.c_str()), 0);

    for (const std::string& path : {existing, locked, dangling}) {
        EXPECT_EQ(manager.SaveToFile(colour.image.get(), path.c_str(), false), EC_FILE_ALREADY_EXISTS) << path;
        // With a null image the taken name still decides the result, since the path is looked at
        // first.
        EXPECT_EQ(manager.SaveToFile(nullptr, path.c_str(), false), EC_FILE_ALREADY_EXISTS) << path;
    }
    EXPECT_EQ(iotest::ReadBytes(existing), std::vector<unsigned char>({'k', 'e', 'e', 'p', ' ', 'm', 'e'}));
    // Read permission has to come back before the content can be checked; "keep me too" is 11
    // bytes long.
    chmod(locked.c_str(), 0600);
    EXPECT_EQ(iotest::ReadBytes(locked).size(), 11u);
    struct stat entry;
    EXPECT_NE(stat((dir + "nowhere.png").c_str(), &entry), 0);  // the link's target was not made

    // A file that appears between the look and the write stays as well: the
    // writer's own rename refuses to replace it.
    veltrosan::VTMatrix matrix(6, 8, 0, 9, true);
    EXPECT_EQ(veltrosan::VTMatrixWriteToFile(matrix, existing.c_str(), true), EC_FILE_ALREADY_EXISTS);
    EXPECT_EQ(iotest::ReadBytes(existing).size(), 7u);
    // The same refusing flag lets the write through when the name is free.
    EXPECT_EQ(veltrosan::VTMatrixWriteToFile(matrix, (dir + "fresh.png").c_str(), true), 0);

    // With overwrite the file is replaced.
    ASSERT_EQ(manager.SaveToFile(colour.image.get(), existing.c_str(), true), 0);
    EXPECT_EQ(iotest::MagickPixels(existing, "rgb", dir), colour.Raw());
}

TEST_F(Saving, PathsAndFailures)
{
    const Picture colour(8, 6, true);
    EXPECT_EQ(manager.SaveToFile(nullptr, (dir + "n.png").c_str(), true), EC_NULL_POINTER);
    // The name is free, so the existence check passes and the null image is what gets reported.
    EXPECT_EQ(manager.SaveToFile(nullptr, (dir + "n.png").c_str(), false), EC_NULL_POINTER);

    // Nothing in this test creates out/, so success means that saving made the folder. The capital
    // extension shows that its case does not matter.
    ASSERT_EQ(manager.SaveToFile(colour.image.get(), (dir + "out/x.PNG").c_str(), false), 0);
    EXPECT_EQ(iotest::MagickPixels(dir + "out/x.PNG", "rgb", dir), colour.Raw());

    // An unsupported type must be refused without leaving a file behind.
    EXPECT_EQ(manager.SaveToFile(colour.image.get(), (dir + "x.tif").c_str(), false), EC_FILE_TYPE_NOT_SUPPORTED);
    struct stat entry;
    EXPECT_NE(stat((dir + "x.tif").c_str(), &entry), 0);

    // Without the PDF writer library a PDF cannot be made.
    Dl_info info;
    // Asks the loader which file holds GetVersion, so that the PDF writer can be looked for in the
    // directory of the loaded library.
    ASSERT_TRUE(dladdr(reinterpret_cast<void*>(&veltrosan::utility::CUtilityModule::GetVersion), &info));
    const std::string library(info.dli_fname);
    // Keeps everything up to the last slash. Without a slash rfind gives npos, adding 1 wraps to
    // 0, and the prefix is empty.
    const std::string writer = library.substr(0, library.rfind('/') + 1) + "libSolvaneCore.so";
    // The PDF expectation applies just where the writer is absent; where it is present, no PDF is
    // attempted.
    if (access(writer.c_str(), F_OK) != 0) {
        EXPECT_EQ(manager.SaveToFile(colour.image.get(), (dir + "x.pdf").c_str(), false), EC_PDF_DLL_MISSING);
    }
}

class Drawing : public testing::Test {
protected:
    // Takes the segments by value because DrawOnImage wants a pointer to non-const. The returned
    // image is owned by the caller, so it goes straight into a unique_ptr, which may be empty.
    std::unique_ptr<CImageData> Draw(const CImageData* image, std::vector<CLineSegment> segments, int colour,
                                     int thickness = 1)
    {
        return std::unique_ptr<CImageData>(
            manager.DrawOnImage(image, segments.data(), static_cast<int>(segments.size()), colour, thickness));
    }
    CImageManager manager;
};

unsigned char At(const CImageData* image, int x, int y, int channel)
{
    // Any format other than grey is read as three bytes a pixel. With a stride of 60, x = 5, y = 5
    // and channel 2 give offset 300 + 15 + 2 = 317.
    const int channels = image->GetImagePixelFormat() == IPF_GRAYSCALE ? 1 : 3;
    return image->GetBytes()[y * image->GetStride() + x * channels + channel];
}

TEST_F(Drawing, SegmentsInsideOnlyAndChannelOrder)
{
    const Picture colour(20, 10, true, 0);
    const Picture grey(20, 10, false, 128);
    // Starts one pixel left of the image. The whole segment is expected to be dropped, not clipped
    // to its visible part.
    const CLineSegment outside(CPoint(-1, 5), CPoint(10, 5));
    const CLineSegment inside(CPoint(0, 5), CPoint(10, 5));

    // Dropping the segment is no failure: the result is an unchanged copy, not null.
    std::unique_ptr<CImageData> none = Draw(colour.image.get(), {outside}, 0xFF0000);
    ASSERT_TRUE(none);
    EXPECT_EQ(Bytes(none.get()), colour.pixels);

    std::unique_ptr<CImageData> red = Draw(colour.image.get(), {inside}, 0xFF0000);
    ASSERT_TRUE(red);
    // Both end points belong to the line. Pixels are BGR, so pure red shows up in channel 2.
    for (int x : {0, 5, 10}) {
        EXPECT_EQ(At(red.get(), x, 5, 0), 0);
        EXPECT_EQ(At(red.get(), x, 5, 1), 0);
        EXPECT_EQ(At(red.get(), x, 5, 2), 255);
    }
    // One pixel past the end and two rows below, both still black: the line neither overshoots nor
    // spreads.
    EXPECT_EQ(At(red.get(), 11, 5, 2), 0);
    EXPECT_EQ(At(red.get(), 5, 7, 2), 0);

    // The low byte of the colour is blue, which is channel 0.
    std::unique_ptr<CImageData> low = Draw(colour.image.get(), {inside}, 0x00002A);
    EXPECT_EQ(At(low.get(), 5, 5, 0), 0x2A);
    EXPECT_EQ(At(low.get(), 5, 5, 2), 0);

    // A grey copy draws the low byte: 0 for pure red.
    std::unique_ptr<CImageData> greyRed = Draw(grey.image.get(), {inside}, 0xFF0000);
    ASSERT_TRUE(greyRed);
    EXPECT_EQ(At(greyRed.get(), 5, 5, 0), 0);
    EXPECT_EQ(At(greyRed.get(), 5, 7, 0), 128);

    // The caller's image is never touched.
    EXPECT_EQ(Bytes(colour.image.get()), colour.pixels);
}

// Draws one four-sided outline as a quadrilateral, as segments, as two corners and as an edge, and
// expects identical bytes each time.
TEST_F(Drawing, ShapesAreTheirSegments)
{
    const Picture blank(30, 20, false, 0);
    const CPoint p[4] = {CPoint(3, 2), CPoint(25, 4), CPoint(22, 16), CPoint(5, 14)};
    CQuadrilateral quad;
    for (int i = 0; i < 4; ++i)
        quad.points[i] = p[i];
    std::unique_ptr<CImageData> asQuad(manager.DrawOnImage(blank.image.get(), &quad, 1, 0xFF, 1));
    std::unique_ptr<CImageData> asSegments = Draw(
        blank.image.get(), {CLineSegment(p[0], p[1]), CLineSegment(p[1], p[2]), CLineSegment(p[2], p[3]),
                            CLineSegment(p[3], p[0])},
        0xFF);
    // A control with the last side missing; without it, an open quadrilateral could not be told
    // from a closed one.
    std::unique_ptr<CImageData> threeSides =
        Draw(blank.image.get(), {CLineSegment(p[0], p[1]), CLineSegment(p[1], p[2]), CLineSegment(p[2], p[3])}, 0xFF);
    ASSERT_TRUE(asQuad && asSegments && threeSides);
    EXPECT_EQ(Bytes(asQuad.get()), Bytes(asSegments.get()));
    EXPECT_NE(Bytes(asQuad.get()), Bytes(threeSides.get()));  // closed: the fourth side is there

    // A corner is its two segments, with no mark at its intersection point.
    CCorner corners[2];
    // The point lies inside the outline, clear of its sides, so a mark drawn there would show as a
    // lit pixel in the check below.
    corners[0].intersection = CPoint(15, 9);
    corners[0].line1 = CLineSegment(p[0], p[1]);
    corners[0].line2 = CLineSegment(p[1], p[2]);
    corners[1].intersection = CPoint(15, 10);
    corners[1].line1 = CLineSegment(p[2], p[3]);
    corners[1].line2 = CLineSegment(p[3], p[0]);
    std::unique_ptr<CImageData> asCorners(manager.DrawOnImage(blank.image.get(), corners, 2, 0xFF, 1));
    ASSERT_TRUE(asCorners);
    EXPECT_EQ(Bytes(asCorners.get()), Bytes(asSegments.get()));
    EXPECT_EQ(At(asCorners.get(), 15, 9, 0), 0);

    // An edge is the four segments of its two corners.
    CEdge edge;
    edge.startCorner = corners[0];
    edge.endCorner = corners[1];
    std::unique_ptr<CImageData> asEdge(manager.DrawOnImage(blank.image.get(), &edge, 1, 0xFF, 1));
    ASSERT_TRUE(asEdge);
    EXPECT_EQ(Bytes(asEdge.get()), Bytes(asSegments.get()));
}

TEST_F(Drawing, ContoursCloseAndFill)
{
    const Picture blank(20, 20, false, 0);
    CContour square;
    square.pointsCount = 4;
    square.points = new CPoint[4]{CPoint(4, 4), CPoint(15, 4), CPoint(15, 15), CPoint(4, 15)};
    std::unique_ptr<CImageData> outline(manager.DrawOnImage(blank.image.get(), &square, 1, 0xFF, 1));
    ASSERT_TRUE(outline);
    // (4, 10) lies between the last point (4, 15) and the first (4, 4), a side the point list
    // merely implies.
    EXPECT_EQ(At(outline.get(), 4, 10, 0), 255);  // the closing side
    EXPECT_EQ(At(outline.get(), 10, 10, 0), 0);
    // Unlike with lines, a negative thickness reaches the pen unchanged, so the centre, black in
    // the outline, is now lit.
    std::unique_ptr<CImageData> filled(manager.DrawOnImage(blank.image.get(), &square, 1, 0xFF, -1));
    ASSERT_TRUE(filled);
    EXPECT_EQ(At(filled.get(), 10, 10, 0), 255);
}

TEST_F(Drawing, EdgeCases)
{
    const Picture colour(12, 8, true, -1, 90);
    // With nothing to draw the result is still a new image, with the same bytes and the source's
    // orientation of 90.
    std::unique_ptr<CImageData> copy = Draw(colour.image.get(), {}, 0xFF0000);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), colour.image.get());
    EXPECT_EQ(Bytes(copy.get()), colour.pixels);
    EXPECT_EQ(copy->GetOrientation(), 90);

    EXPECT_FALSE(Draw(nullptr, {CLineSegment(CPoint(0, 0), CPoint(3, 3))}, 0xFF));
    // The casts pick the overload, as a bare nullptr would be ambiguous. A null array with a
    // positive count has to give null for each shape.
    EXPECT_EQ(manager.DrawOnImage(colour.image.get(), static_cast<CLineSegment*>(nullptr), 2, 0xFF, 1), nullptr);
    EXPECT_EQ(manager.DrawOnImage(colour.image.get(), static_cast<CContour*>(nullptr), 1, 0xFF, 1), nullptr);
    EXPECT_EQ(manager.DrawOnImage(colour.image.get(), static_cast<CQuadrilateral*>(nullptr), 1, 0xFF, 1), nullptr);
    EXPECT_EQ(manager.DrawOnImage(colour.image.get(), static_cast<CCorner*>(nullptr), 1, 0xFF, 1), nullptr);
    EXPECT_EQ(manager.DrawOnImage(colour.image.get(), static_cast<CEdge*>(nullptr), 1, 0xFF, 1), nullptr);

    // Thickness below 1 draws as 1.
    const CLineSegment line(CPoint(1, 3), CPoint(10, 3));
    // The temporary images live until the end of the statement, so the raw pointers stay valid
    // while Bytes copies from them.
    EXPECT_EQ(Bytes(Draw(colour.image.get(), {line}, 0xFF, 0).get()), Bytes(Draw(colour.image.get(), {line}, 0xFF, 1).get()));
    EXPECT_EQ(Bytes(Draw(colour.image.get(), {line}, 0xFF, -3).get()), Bytes(Draw(colour.image.get(), {line}, 0xFF, 1).get()));
}

}  // namespace

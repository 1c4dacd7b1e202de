/*
 * Checks the public image, tag and geometry structures and several exported helpers through the
 * values they return. The tests share no state, so each can be read and run alone. Ownership is
 * checked by comparing addresses as well as contents, because a shallow copy would have equal
 * contents too. The geometry expectations include the effects of integer rounding, so they differ
 * from the exact mathematical values in places.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "ostrune/BasicStructures.h"
#include "ostrune/QVLParameterBase.h"

using namespace veltrosan;
using namespace veltrosan::basic_structures;

namespace {

TEST(CImageData, OwnsACopyOfPixelsAndTag)
{
    std::vector<unsigned char> pixels = {1, 2, 3, 4, 5, 6};
    CFileImageTag tag("/scans/a.png", 0, 1);
    CImageData image(6, pixels.data(), 3, 2, 3, IPF_GRAYSCALE, 180, &tag);
    // Changing the caller's buffer after construction exposes any aliasing: byte 0 of the image
    // must still be 1.
    pixels[0] = 99;
    ASSERT_NE(image.GetBytes(), nullptr);
    EXPECT_NE(image.GetBytes(), pixels.data());
    EXPECT_EQ(image.GetBytes()[0], 1);
    EXPECT_EQ(image.GetBytesLength(), 6);
    EXPECT_EQ(image.GetWidth(), 3);
    EXPECT_EQ(image.GetHeight(), 2);
    EXPECT_EQ(image.GetStride(), 3);
    EXPECT_EQ(image.GetImagePixelFormat(), IPF_GRAYSCALE);
    EXPECT_EQ(image.GetOrientation(), 180);
    ASSERT_NE(image.GetImageTag(), nullptr);
    EXPECT_NE(image.GetImageTag(), &tag);
    EXPECT_EQ(image.GetImageTag()->GetType(), ITT_FILE_IMAGE);

    // Null pixels are accepted together with a length: 40 is stride 8 times 5 rows, although no
    // buffer exists. Code that reads pixels must therefore test the pointer, not the length.
    CImageData empty(40, nullptr, 4, 5, 8, IPF_BGR24);
    EXPECT_EQ(empty.GetBytes(), nullptr);
    EXPECT_EQ(empty.GetBytesLength(), 40);
    EXPECT_EQ(empty.GetStride(), 8);
}

TEST(CImageData, SetImageTagClonesKeepsOrClears)
{
    CImageData image;
    EXPECT_EQ(image.GetImageTag(), nullptr);
    CVideoFrameTag frame(VFQ_LOW, false, nullptr, 640, 480);
    image.SetImageTag(&frame);
    const CImageTag* held = image.GetImageTag();
    ASSERT_NE(held, nullptr);
    EXPECT_NE(held, &frame);
    // Freeing the old tag before cloning the new one would read freed memory here, so the same
    // address has to survive.
    image.SetImageTag(held);  // the tag it already holds
    EXPECT_EQ(image.GetImageTag(), held);
    EXPECT_EQ(image.GetImageTag()->GetType(), ITT_VIDEO_FRAME);
    image.SetImageTag(nullptr);
    EXPECT_EQ(image.GetImageTag(), nullptr);
}

TEST(ImageTags, ClonesCopyIdButNotDistanceMode)
{
    CFileImageTag file("/in/doc.tif", 3, 7);
    file.SetImageId(12);
    file.SetImageCaptureDistanceMode(ICDM_FAR);
    // Clone hands over a raw owning pointer; the smart pointer deletes it through the base class.
    std::unique_ptr<CImageTag> copy(file.Clone());
    auto* fileCopy = static_cast<CFileImageTag*>(copy.get());
    EXPECT_STREQ(fileCopy->GetFilePath(), "/in/doc.tif");
    // Equal text at a different address shows that the path was copied deeply.
    EXPECT_NE(fileCopy->GetFilePath(), file.GetFilePath());
    EXPECT_EQ(fileCopy->GetPageNumber(), 3);
    EXPECT_EQ(fileCopy->GetTotalPages(), 7);
    EXPECT_EQ(fileCopy->GetImageId(), 12);
    // The original was set to far, so near here is the default of a freshly built tag.
    EXPECT_EQ(fileCopy->GetImageCaptureDistanceMode(), ICDM_NEAR);

    // A missing path stays null through construction and cloning instead of turning into an empty
    // string, and an id that was not set reads -1.
    CFileImageTag noPath(nullptr, 0, 0);
    EXPECT_EQ(noPath.GetFilePath(), nullptr);
    EXPECT_EQ(noPath.GetImageId(), -1);
    std::unique_ptr<CImageTag> noPathCopy(noPath.Clone());
    EXPECT_EQ(static_cast<CFileImageTag*>(noPathCopy.get())->GetFilePath(), nullptr);

    const CRect crop(10, 20, 30, 40);
    CVideoFrameTag video(VFQ_HIGH, true, &crop, 1920, 1080);
    video.SetImageId(5);
    std::unique_ptr<CImageTag> videoCopy(video.Clone());
    auto* v = static_cast<CVideoFrameTag*>(videoCopy.get());
    EXPECT_EQ(v->GetVideoFrameQuality(), VFQ_HIGH);
    EXPECT_TRUE(v->IsCropped());
    ASSERT_NE(v->GetCropRegion(), nullptr);
    EXPECT_NE(v->GetCropRegion(), video.GetCropRegion());
    EXPECT_EQ(v->GetCropRegion()->x, 10);
    EXPECT_EQ(v->GetCropRegion()->height, 40);
    EXPECT_EQ(v->GetOriginalWidth(), 1920);
    EXPECT_EQ(v->GetOriginalHeight(), 1080);
    EXPECT_EQ(v->GetImageId(), 5);
    CVideoFrameTag uncropped(VFQ_UNKNOWN, false, nullptr, 1, 1);
    EXPECT_EQ(uncropped.GetCropRegion(), nullptr);
}

// Applications exchange these structures by memory layout: one-byte packing.
TEST(BasicStructures, PackedLayout)
{
    // The sums count members without padding. With 8-byte pointers the image takes 8 + 4 + 8 + 20
    // + 8 = 48 bytes, where natural alignment in that order would give 56. Adding, removing or
    // widening a field breaks applications that were built against this layout.
    EXPECT_EQ(sizeof(CImageData), sizeof(void*) + 4 + sizeof(void*) + 5 * 4 + sizeof(void*));
    EXPECT_EQ(sizeof(CContour), 4 + sizeof(void*));
    // With 8-byte pointers this is 37 bytes, an odd size that is possible only without padding
    // after the bool.
    EXPECT_EQ(sizeof(CVideoFrameTag), sizeof(void*) + 4 + 4 + 4 + 1 + sizeof(void*) + 4 + 4);
    EXPECT_EQ(sizeof(CQuadrilateral), 4 * sizeof(CPoint));
    EXPECT_EQ(sizeof(CPoint), 8u);
    EXPECT_EQ(sizeof(CVector4), 16u);
}

TEST(Geometry, DistanceAndSide)
{
    // Distances are whole numbers: 1.41 gives 1 and 2.24 gives 2. These cases pass with truncation
    // as well as with rounding to nearest; the dart's area further down fits only rounding.
    const struct {
        CPoint a, b;
        int distance;
    } distances[] = {{{0, 0}, {1, 1}, 1}, {{0, 0}, {3, 4}, 5}, {{7, 7}, {7, 7}, 0}, {{0, 0}, {1, 2}, 2}, {{-3, 0}, {0, 4}, 5}};
    for (const auto& d : distances)
        EXPECT_EQ(CalcDistanceOfPoints(d.a, d.b), d.distance) << d.b.x << "," << d.b.y;

    const CPoint a(0, 0), b(10, 0);
    EXPECT_TRUE(IsPointAtRightOfLine(a, b, CPoint(5, 5)));  // below the line on the image
    EXPECT_FALSE(IsPointAtRightOfLine(a, b, CPoint(5, -5)));
    // A point on the line's extension is not to its right: the test is strict.
    EXPECT_FALSE(IsPointAtRightOfLine(a, b, CPoint(20, 0)));

    EXPECT_TRUE(CPoint(3, 4) == CPoint(3, 4));
    EXPECT_FALSE(CPoint(3, 4) == CPoint(3, 5));
    EXPECT_FALSE(CPoint(2, 4) == CPoint(3, 4));
}

TEST(Geometry, QuadrilateralContainsAndArea)
{
    CQuadrilateral square;
    const CPoint corners[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    std::copy(corners, corners + 4, square.points);
    const CPoint inside(5, 5), onEdge(0, 5), outside(15, 5);
    EXPECT_TRUE(square.Contains(&inside));
    // Points on the boundary count as outside.
    EXPECT_FALSE(square.Contains(&onEdge));
    EXPECT_FALSE(square.Contains(&outside));
    // Diagonal 14, half-perimeters 17: each triangle's sqrt(2499) truncates to 49.
    EXPECT_EQ(square.GetArea(), 98);

    // A dart whose reflex vertex 3 lies on the same side of the 0-2 diagonal as vertex 1.
    CQuadrilateral dart;
    const CPoint dartPoints[4] = {{0, 0}, {20, 0}, {20, 20}, {15, 5}};
    std::copy(dartPoints, dartPoints + 4, dart.points);
    // Triangles 199 (0,1,2) and 108 (2,3,0): the dart is their difference (exact area 100).
    EXPECT_EQ(dart.GetArea(), 91);
}

TEST(Geometry, LargeQuadrilateralAreaSaturates)
{
    const auto area = [](int side) {
        CQuadrilateral square;
        const CPoint corners[4] = {{0, 0}, {side, 0}, {side, side}, {0, side}};
        std::copy(corners, corners + 4, square.points);
        return square.GetArea();
    };
    // The tolerance absorbs the rounded diagonal; the result still fits in an int.
    EXPECT_NEAR(area(40000), 1.6e9, 1.6e9 * 1e-4);
    // The true area, 3.6e9, exceeds the int maximum and must clamp, not wrap to a negative number.
    EXPECT_EQ(area(60000), 2147483647);
    // Here even the product under the square root, about 2.5e23 per triangle, is beyond a 64-bit
    // integer, so the intermediate steps must cope as well.
    EXPECT_EQ(area(1000000), 2147483647);
}

TEST(Vector4, IndexAndSet)
{
    CVector4 v(1, 2, 3, 4);
    EXPECT_EQ(v[2], 3);
    // Indexing yields a reference, so this writes into the vector itself.
    v[2] = 30;
    CVector4 copy = v;
    EXPECT_EQ(copy[2], 30);
    copy.Set(5, 6, 7, 8);
    EXPECT_EQ(copy[0], 5);
    EXPECT_EQ(copy[3], 8);
    EXPECT_EQ(v[0], 1);
}

TEST(Rect, BoundingBoxOfPoints)
{
    const std::vector<CPoint> points = {{5, 7}, {2, 9}};
    const CRect box(points);
    // Box sizes count both end points: x runs from 2 to 5, so the width is 5 - 2 + 1 = 4, and the
    // bottom-right corner comes back as x + width - 1 = 5.
    EXPECT_EQ(box.x, 2);
    EXPECT_EQ(box.y, 7);
    EXPECT_EQ(box.width, 4);
    EXPECT_EQ(box.height, 3);
    EXPECT_EQ(box.GetBRPoint(), CPoint(5, 9));
    // An empty list gives -1 fields, which tells "no box" apart from a box at the origin.
    const CRect none{std::vector<CPoint>()};
    EXPECT_EQ(none.x, -1);
    EXPECT_EQ(none.width, -1);
    // A single point is an exception to the inclusive rule: its width is 0, not 1.
    const CRect one(points.data(), 1);
    EXPECT_EQ(one.width, 0);
}

TEST(LineSegment, SettersCallInit)
{
    // Counts calls of the virtual hook, which each setter must trigger once so that derived values
    // can follow the end points.
    struct Counting : CLineSegment {
        void Init() override { ++inits; }
        int inits = 0;
    } segment;
    segment.SetStartPoint(CPoint(1, 2));
    segment.SetEndPoint(CPoint(3, 4));
    EXPECT_EQ(segment.inits, 2);
    EXPECT_EQ(segment.GetStartPoint(), CPoint(1, 2));
    EXPECT_EQ(segment.GetEndPoint(), CPoint(3, 4));
}

TEST(CoreExports, StringsVersionAndSquareRoot)
{
    char buffer[10];
    // Prefilled with a non-zero character so that the zero padding behind the text can be seen.
    std::memset(buffer, 'x', sizeof(buffer));
    QVLParameterBase::CopyStringToBuffer("abc", buffer, 10);
    EXPECT_STREQ(buffer, "abc");
    for (int i = 3; i < 10; ++i)
        EXPECT_EQ(buffer[i], 0);
    char tiny[2] = {'x', 'x'};
    // With room for two characters the text is cut to one, leaving space for the terminator.
    QVLParameterBase::CopyStringToBuffer("abc", tiny, 2);
    EXPECT_EQ(tiny[0], 'a');
    EXPECT_EQ(tiny[1], 0);
    QVLParameterBase::CopyStringToBuffer("abc", nullptr, 10);  // nothing to write into

    // Must start as null, because the helper frees whatever the target already points to.
    char* target = nullptr;
    VT_CopyCharArray("first", &target);
    EXPECT_STREQ(target, "first");
    VT_CopyCharArray("second text", &target);  // replaces (and frees) the first copy
    EXPECT_STREQ(target, "second text");
    // A null source leaves the earlier copy in place.
    VT_CopyCharArray(nullptr, &target);
    EXPECT_STREQ(target, "second text");
    VT_CopyCharArray("x", nullptr);
    // The last copy belongs to the caller and is an array allocation.
    delete[] target;

    EXPECT_DOUBLE_EQ(OQ_Sqrt(2.25), 1.5);
    EXPECT_STREQ(VT_GetLibVersion(), "3.0.31.5142");
    EXPECT_STREQ(CCoreModule::GetVersion(), VT_GetLibVersion());
}

TEST(CoreExports, GetAllFilesListsADirectory)
{
    // mkdtemp overwrites the six X characters in place, so the string has to be writable.
    std::string pattern = testing::TempDir() + "allfiles-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string dir = pattern;
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "/sub' && touch '" + dir + "/a.png' '" + dir + "/sub/b.jpg'").c_str()), 0);
    std::vector<std::string> flat, deep;
    VT_GetAllFiles(dir, flat, false, nullptr);
    VT_GetAllFiles(dir, deep, true, nullptr);
    // The directory can go before the checks, since they only look at the collected names.
    std::system(("rm -rf '" + dir + "'").c_str());
    // Matches by substring, so the test does not depend on how the directory part of a path is
    // written.
    auto named = [](const std::vector<std::string>& files, const char* name) {
        return std::any_of(files.begin(), files.end(),
                           [name](const std::string& f) { return f.find(name) != std::string::npos; });
    };
    EXPECT_TRUE(named(flat, "a.png"));
    EXPECT_FALSE(named(flat, "b.jpg"));
    EXPECT_TRUE(named(deep, "b.jpg"));
}

}  // namespace

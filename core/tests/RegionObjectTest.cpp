/*
 * Exercises region geometry, ids made by hashing, the time-out and error records of a source
 * image, and the lookup of regions by type, all on small grey images of one fill value. Ids build
 * on each other: the pixels are hashed into the image id, and a region covering only part of the
 * image hashes that id joined with the id of its quad. The tests compute the expected ids
 * themselves with the same hash function and compare. Objects are reference counted, and several
 * tests check the counts to see who still holds what. The tests share no objects with each other.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "ostrune/VTHashAlgorithm.h"
#include "ostrune/VTRegionObject.h"
#include "ostrune/VTRegionObjectManager.h"
#include "ostrune/VTSourceImageObject.h"

using namespace veltrosan;

namespace {

using Pt = VTPoint_<int>;

// The image matrix of the imaging layer hashes its pixels the same way.
class PixelImage : public VTImageData {
public:
    // The vector is a temporary that is gone once the base initialiser has finished, so its
    // pointer is good only during that call. Width is passed twice because rows have no padding:
    // 100 x 50 pixels are 5000 bytes.
    PixelImage(int width, int height, unsigned char fill)
        : VTImageData(width * height, std::vector<unsigned char>(static_cast<size_t>(width * height), fill).data(),
                      width, height, width, IPF_GRAYSCALE)
    {
    }
    // Counts each call, also one that finds an id already set, so a test can see whether the image
    // was asked again at all. The id itself is set once and does not follow later changes of the
    // pixels.
    void CalcHashID() override
    {
        ++hashings;
        if (!HasHashId())
            SetHashIdText(VTHashAlgorithm::Generate_BKDRHash(GetBytes(), static_cast<unsigned>(GetBytesLength())));
    }
    int hashings = 0;
};

// Passes the length explicitly, so the terminating zero is not part of the hashed text.
std::string Hash(const std::string& text)
{
    return VTHashAlgorithm::Generate_BKDRHash(text.data(), static_cast<unsigned>(text.size()));
}

// The corners keep the order of the arguments, which decides below whether a quad counts as the
// image border.
VT_Quad Quad(Pt a, Pt b, Pt c, Pt d)
{
    const Pt points[4] = {a, b, c, d};
    return VT_Quad(points);
}

// A region built from a source image without a quad covers the whole image and takes over the
// image id unchanged, with no quad part hashed in.
TEST(RegionObject, WholeImageRegionCarriesTheImageId)
{
    VTRef<PixelImage> image(new PixelImage(100, 50, 3));
    VTRef<VTSourceImageObject> source(new VTSourceImageObject(image.get(), 4, 1, 10));
    VTRef<VTRegionObject> region(new VTRegionObject(source, ROET_SOURCE_IMAGE));
    EXPECT_TRUE(region->RegionIsWholeImage());
    // The corners are pixel coordinates that lie inside the image, so a 100 x 50 image ends at
    // (99,49), not at (100,50).
    const Pt border[4] = {{0, 0}, {99, 0}, {99, 49}, {0, 49}};
    EXPECT_TRUE(region->IsTotSamePoints(border));
    EXPECT_EQ(region->GetRegionType(), ROET_SOURCE_IMAGE);
    EXPECT_EQ(region->GetSourceImageObject().get(), source.get());
    EXPECT_EQ(region->GetImage().get(), image.get());
    EXPECT_EQ(region->GetRegionHashId(), source->GetHashID());
    EXPECT_EQ(source->GetHashID(), VTHashAlgorithm::Generate_BKDRHash(image->GetBytes(), 5000));
}

TEST(RegionObject, PartRegionIdJoinsImageAndQuadIds)
{
    VTRef<PixelImage> image(new PixelImage(100, 50, 3));
    VTRef<VTSourceImageObject> source(new VTSourceImageObject(image.get(), 0, 0, 10));
    const VT_Quad quad = Quad({10, 10}, {40, 10}, {40, 30}, {10, 30});
    VTRef<VTRegionObject> region(new VTRegionObject(ROET_LOCALIZED_BARCODE, image.get(), quad));
    EXPECT_FALSE(region->RegionIsWholeImage());
    EXPECT_EQ(region->GetArea(), quad.GetArea());
    // The region was built from the bare image; the source is attached afterwards, and the image
    // id expected below is taken from it.
    region->SetSourceImageObject(source);

    const std::string imageId = source->GetHashID();
    // The id of a quad is the hash of its vertices written as text, in vertex order and parted by
    // single blanks. Any change to this format changes the ids of all part regions.
    const std::string quadId = Hash("(10,10) (40,10) (40,30) (10,30)");
    // The two ids are joined as strings, image first, and the result is hashed again.
    EXPECT_EQ(region->GetRegionHashId(), Hash(imageId + quadId));

    // Equal regions of equal images get equal ids; another image does not.
    VTRef<PixelImage> twin(new PixelImage(100, 50, 3));
    // This region gets no source image object, yet its id must come out the same: pixels and quad
    // decide, not the object they hang on.
    VTRef<VTRegionObject> twinRegion(new VTRegionObject(ROET_LOCALIZED_BARCODE, twin.get(), quad));
    EXPECT_EQ(twinRegion->GetRegionHashId(), region->GetRegionHashId());
    VTRef<PixelImage> other(new PixelImage(100, 50, 4));
    VTRef<VTRegionObject> otherRegion(new VTRegionObject(ROET_LOCALIZED_BARCODE, other.get(), quad));
    EXPECT_NE(otherRegion->GetRegionHashId(), region->GetRegionHashId());

    // A copy keeps the computed id and recomputes nothing.
    const int before = image->hashings;
    // The count was taken after the id of the first region had been computed, so a copy that
    // hashed the image again would raise it.
    VTRef<VTRegionObject> copy(new VTRegionObject(*region));
    EXPECT_EQ(copy->GetRegionHashId(), region->GetRegionHashId());
    EXPECT_EQ(image->hashings, before);
    EXPECT_EQ(copy->GetCRegionObjectElementPtr(), nullptr);
}

// The four vertices must match the border one by one, starting at (0,0). The second quad is the
// same rectangle starting at (99,0); it counts as a part, so its id differs from the plain image
// id.
TEST(RegionObject, BorderQuadCountsAsWholeImageOnlyInOrder)
{
    VTRef<PixelImage> image(new PixelImage(100, 50, 1));
    const VT_Quad border = Quad({0, 0}, {99, 0}, {99, 49}, {0, 49});
    VTRegionObject same(ROET_TARGET_ROI, image.get(), border);
    EXPECT_TRUE(same.RegionIsWholeImage());
    EXPECT_EQ(same.GetRegionHashId(), image->GetHashIdText());

    const VT_Quad rotated = Quad({99, 0}, {99, 49}, {0, 49}, {0, 0});
    VTRegionObject reordered(ROET_TARGET_ROI, image.get(), rotated);
    EXPECT_FALSE(reordered.RegionIsWholeImage());
    EXPECT_NE(reordered.GetRegionHashId(), image->GetHashIdText());
    // Without an image there is no border to compare with, and the answer is false.
    EXPECT_FALSE(IsImageBorder(nullptr, rotated.GetVertices()));
}

// Vertices set in place leave the region as a quad of the same vertices
// does, also over a region that had other geometry and an id before.
TEST(RegionObject, InitFromVerticesMatchesInitFromQuad)
{
    VTRef<PixelImage> image(new PixelImage(100, 50, 5));
    VTRef<VTSourceImageObject> source(new VTSourceImageObject(image.get(), 0, 0, 10));
    const Pt cases[][4] = {
        {{0, 0}, {99, 0}, {99, 49}, {0, 49}},     // the image border
        {{12, 7}, {61, 11}, {58, 40}, {9, 33}},   // clockwise, slanted
        {{9, 33}, {58, 40}, {61, 11}, {12, 7}},   // the same, counter-clockwise
        {{20, 20}, {80, 5}, {30, 25}, {70, 45}},  // self-crossing
    };
    for (const auto& four : cases) {
        VTRegionObject byQuad(ROET_LOCALIZED_BARCODE, image.get(), Quad({1, 2}, {30, 2}, {30, 20}, {1, 20}));
        VTRegionObject inPlace(ROET_LOCALIZED_BARCODE, image.get(), Quad({1, 2}, {30, 2}, {30, 20}, {1, 20}));
        // Asking for area, angles and id makes the region work them out for its first quad, from
        // (1,2) to (30,20). If one way of setting new geometry kept such an old value and the
        // other did not, the comparisons below would differ.
        for (VTRegionObject* region : {&byQuad, &inPlace}) {
            region->SetSourceImageObject(source);
            region->GetArea();
            region->GetInteriorAngles();
            region->GetRegionHashId();
        }
        // The region set from a quad is the reference; the one below gets the same four points as
        // a plain array.
        byQuad.InitVTRegionObject(ROET_DECODED_BARCODE, image.get(), VT_Quad(four));
        inPlace.InitVTRegionObject(ROET_DECODED_BARCODE, image.get(), four);
        // Adds the text of the region to each failure message in this round, which tells the four
        // cases apart.
        SCOPED_TRACE(byQuad.toString());
        EXPECT_TRUE(inPlace.IsTotSamePoints(four));
        EXPECT_EQ(inPlace.GetRegionType(), ROET_DECODED_BARCODE);
        EXPECT_EQ(inPlace.RegionIsWholeImage(), byQuad.RegionIsWholeImage());
        EXPECT_EQ(inPlace.IsClockwise(), byQuad.IsClockwise());
        EXPECT_EQ(inPlace.GetArea(), byQuad.GetArea());
        // Angles are compared exactly, without a tolerance, so both ways must lead to the same
        // arithmetic.
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(inPlace.GetInteriorAngles()[k], byQuad.GetInteriorAngles()[k]);
        EXPECT_EQ(inPlace.IsConvex(), byQuad.IsConvex());
        // Points on and near each edge exercise the edges themselves.
        for (int k = 0; k < 4; ++k) {
            // The edge for k = 3 runs from the last vertex back to the first.
            const Pt a = four[k];
            const Pt b = four[(k + 1) % 4];
            // Integer division may put the point slightly off a slanted edge: between (12,7) and
            // (61,11) it gives (36,9), and the nearby point is (38,10). Only agreement of the two
            // regions is checked, not the relation itself.
            const Pt middle((a.x + b.x) / 2, (a.y + b.y) / 2);
            const Pt nearby(middle.x + 2, middle.y + 1);
            EXPECT_EQ(inPlace.CalcPointPositionRelation(middle, 1), byQuad.CalcPointPositionRelation(middle, 1));
            EXPECT_EQ(inPlace.CalcPointPositionRelation(nearby, 1), byQuad.CalcPointPositionRelation(nearby, 1));
        }
        // Two empty ids would also be equal, so this check gives the next one its meaning.
        EXPECT_FALSE(inPlace.GetRegionHashId().empty());
        EXPECT_EQ(inPlace.GetRegionHashId(), byQuad.GetRegionHashId());
    }
}

TEST(RegionObject, ReferenceRegionElement)
{
    VTRef<PixelImage> image(new PixelImage(20, 20, 1));
    // A plain region carries no element, so this subclass stores one in the member of its base.
    struct Element : VTRegionObject {
        Element(VTImageData* img, void* element) : VTRegionObject(ROET_LOCALIZED_TEXT_LINE, img) { m_element = element; }
    };
    int payload = 0;
    // Only this region carries an element; the two after it are plain regions.
    VTRef<VTRegionObject> found(new Element(image.get(), &payload));
    VTRef<VTRegionObject> whole(new VTRegionObject(ROET_SOURCE_IMAGE, image.get()));
    VTRef<VTRegionObject> roi(new VTRegionObject(ROET_TARGET_ROI, image.get()));

    VTRegionObject child(ROET_RECOGNIZED_TEXT_LINE, image.get());
    EXPECT_EQ(child.ConvertReferenceRegionToElement(), nullptr);
    // Setting a reference region replaces the one before, so the same child can go through all the
    // cases.
    child.SetReferenceRegion(whole);
    EXPECT_EQ(child.ConvertReferenceRegionToElement(), nullptr);
    child.SetReferenceRegion(roi);
    EXPECT_EQ(child.ConvertReferenceRegionToElement(), nullptr);
    child.SetReferenceRegion(found);
    // The very pointer that was stored comes back; the integer behind it is never read and serves
    // only as an address.
    EXPECT_EQ(child.ConvertReferenceRegionToElement(), &payload);

    int w = 0, h = 0;
    EXPECT_FALSE(child.GetCropROITransMat(image.get(), w, h));
    double m[9];
    VTRegionObject::GetIdentityMatrix(m);
    // Of the nine entries of the 3 x 3 matrix, 0 and 8 lie on the diagonal and 1 lies off it.
    EXPECT_EQ(m[0], 1.0);
    EXPECT_EQ(m[1], 0.0);
    EXPECT_EQ(m[8], 1.0);
}

TEST(SourceImageObject, TimeOutTicksAndErrors)
{
    VTRef<PixelImage> image(new PixelImage(8, 8, 0));
    // The arguments after the image are load index 9, priority 3 and a limit of 10 ticks.
    VTRef<VTSourceImageObject> source(new VTSourceImageObject(image.get(), 9, 3, 10));
    EXPECT_EQ(source->GetLoadIndex(), 9u);
    EXPECT_EQ(source->GetPriority(), 3u);
    // Two threads add five ticks each; the total is exactly 10 only if no increment is lost when
    // they overlap.
    std::vector<std::thread> tickers;
    for (int t = 0; t < 2; ++t)
        tickers.emplace_back([&source] {
            for (int i = 0; i < 5; ++i)
                source->AddElapsedTick();
        });
    for (std::thread& t : tickers)
        t.join();
    EXPECT_EQ(source->GetElapsedTicks(), 10);
    // Reaching the limit is not yet a time-out: 10 of 10 ticks still pass, and the eleventh
    // exceeds it.
    EXPECT_FALSE(source->IsTimeOut());
    source->AddElapsedTick();
    EXPECT_TRUE(source->IsTimeOut());

    EXPECT_EQ(source->GetErrorCode(), 0);
    source->AddErrorCodeInfo(EC_TIMEOUT, "roi", "task", nullptr, nullptr);
    // The later code becomes the current one, while the list keeps both entries in the order they
    // were added. Texts passed as null are recorded as empty strings.
    source->AddErrorCodeInfo(EC_IMAGE_DATA_INVALID, nullptr, "task2", "section", "data");
    EXPECT_EQ(source->GetErrorCode(), EC_IMAGE_DATA_INVALID);
    const std::vector<ErrorCodeInfoStruct> errors = source->GetErrorCodeInfos();
    // Stops the test here if the size is wrong, since the lines below index into the list.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].targetROIDefName, "roi");
    EXPECT_EQ(errors[0].sectionName, "");
    EXPECT_EQ(errors[1].targetROIDefName, "");
    EXPECT_EQ(errors[1].dataName, "data");

    // The image is held: it outlives the caller's reference.
    VTImageData* raw = image.get();
    // Drops the test's own reference, so the source holds the last one. The raw pointer stays
    // valid only for as long as the source lives.
    image.reset();
    EXPECT_EQ(source->GetImage(), raw);
    EXPECT_EQ(raw->GetReferenceCount(), 1);
}

TEST(RegionObjectManager, GroupsByElementType)
{
    VTRef<PixelImage> image(new PixelImage(10, 10, 0));
    VTRef<VTRegionObjectManager> manager(new VTRegionObjectManager());
    VTRef<VTRegionObject> a(new VTRegionObject(ROET_DECODED_BARCODE, image.get()));
    VTRef<VTRegionObject> b(new VTRegionObject(ROET_DETECTED_QUAD, image.get()));
    VTRef<VTRegionObject> c(new VTRegionObject(ROET_DECODED_BARCODE, image.get()));
    manager->AddRegionObject(a.get());
    manager->AddRegionObject(b.get());
    manager->AddRegionObject(c.get());
    EXPECT_EQ(a->GetReferenceCount(), 2);  // the manager holds its own reference
    // The list keeps the order of adding: a before c, with b of the other type left out between
    // them.
    const auto barcodes = manager->GetCertainTypeRegions(ROET_DECODED_BARCODE);
    ASSERT_EQ(barcodes.size(), 2u);
    EXPECT_EQ(barcodes[0].get(), a.get());
    EXPECT_EQ(barcodes[1].get(), c.get());
    EXPECT_EQ(manager->GetCertainTypeRegions(ROET_DETECTED_QUAD).size(), 1u);
    EXPECT_TRUE(manager->GetCertainTypeRegions(ROET_NORMALIZED_IMAGE).empty());
}

TEST(RegionObjectManager, AnyRegionOfTypeAsksInOrderUpToTheFirstFound)
{
    VTRef<PixelImage> image(new PixelImage(10, 10, 0));
    VTRef<VTRegionObjectManager> manager(new VTRegionObjectManager());
    VTRef<VTRegionObject> a(new VTRegionObject(ROET_DECODED_BARCODE, image.get()));
    VTRef<VTRegionObject> b(new VTRegionObject(ROET_DETECTED_QUAD, image.get()));
    VTRef<VTRegionObject> c(new VTRegionObject(ROET_DECODED_BARCODE, image.get()));
    VTRef<VTRegionObject> d(new VTRegionObject(ROET_DECODED_BARCODE, image.get()));
    for (VTRegionObject* region : {a.get(), b.get(), c.get(), d.get()})
        manager->AddRegionObject(region);
    // Each case: the region found (null: none); the regions asked.
    const struct {
        // Region b is of another type, so it is never shown to the predicate; looking for it asks
        // a, c and d and finds nothing, just as looking for null does.
        VTRegionObject* wanted;
        std::vector<VTRegionObject*> asked;
        bool found;
    } cases[] = {
        {a.get(), {a.get()}, true},
        {c.get(), {a.get(), c.get()}, true},
        {d.get(), {a.get(), c.get(), d.get()}, true},
        {b.get(), {a.get(), c.get(), d.get()}, false},
        {nullptr, {a.get(), c.get(), d.get()}, false},
    };
    for (const auto& one : cases) {
        std::vector<VTRegionObject*> asked;
        // Each region is recorded before the answer is given, so the list shows both the order and
        // the place where the search stopped.
        const bool found = manager->AnyRegionOfType(ROET_DECODED_BARCODE, [&](VTRegionObject* region) {
            asked.push_back(region);
            return region == one.wanted;
        });
        EXPECT_EQ(found, one.found);
        EXPECT_EQ(asked, one.asked);
    }
    // Nothing copied out: the counts are the manager's and the test's.
    EXPECT_EQ(a->GetReferenceCount(), 2);
    bool askedAny = false;
    // The single equals sign is meant: the assignment records the call and also returns true, so
    // even one call would change both results.
    EXPECT_FALSE(manager->AnyRegionOfType(ROET_NORMALIZED_IMAGE, [&](VTRegionObject*) { return askedAny = true; }));
    EXPECT_FALSE(askedAny);
}

}  // namespace

/*
 * Tests captured results and the original-image item without running a router. ResultFixture
 * supplies an image and a result made from it, and KindItem is a minimal item that counts its own
 * destruction, which lets the tests check who holds the last reference. The cases go from
 * construction through item access and removal to copying, linking items by region and the
 * reference held on the source image.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ostrune/FileImageTag.h"
#include "results/QVLCapturedResultImp.h"
#include "results/QVLRawImageResultItemImp.h"
#include "testsupport/TaskFixtures.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::zkr;
using basic_structures::CCapturedResultItem;
using basic_structures::QVLItemBase;

// Carries just a kind and an optional counter, which must outlive the item because the destructor
// writes to it.
class KindItem : public CCapturedResultItem, public QVLItemBase {
public:
    explicit KindItem(CapturedResultItemType kind, int* deaths = nullptr) : m_kind(kind), m_deaths(deaths)
    {
        // Lets the result get from the QVLItemBase it stores to the public face that GetItem
        // returns.
        SetCCapturedResultItemPtr(this);
    }
    ~KindItem() override
    {
        if (m_deaths)
            ++*m_deaths;
    }
    CapturedResultItemType GetType() const override { return m_kind; }
    const CCapturedResultItem* GetReferenceItem() const override
    {
        QVLItemBase* reference = GetReferenceQVLItem();
        return reference ? reference->GetCCapturedResultItemPtr() : nullptr;
    }

private:
    CapturedResultItemType m_kind;
    int* m_deaths;
};

// A tagged, rotated source image and a captured result made from it.
struct ResultFixture {
    ResultFixture()
    {
        // The tag is gone when this constructor ends, so the image has to keep a copy of its own.
        basic_structures::CFileImageTag tag("page.tif", 2, 5);
        fixture.image->SetImageTag(&tag);
        fixture.image->CalcHashID();
        const double rotation[9] = {0, -1, 1, 1, 0, 0, 0, 0, 1};
        fixture.image->SetRotationTransformMatrix(rotation);
        // Comes last because the result's constructor reads the hash id, tag and matrix once;
        // later changes to the image would not reach it.
        result = new QVLCapturedResultImp(fixture.image.get());
    }
    VTRef<QVLItemBase> Add(CapturedResultItemType kind, VTRef<VTRegionObject> region = nullptr, int* deaths = nullptr)
    {
        // A caller may drop the returned reference and leave the result as sole owner, which the
        // removal and copy tests rely on.
        VTRef<QVLItemBase> item(new KindItem(kind, deaths));
        result->AddItem(item, region);
        return item;
    }
    routertest::SourceFixture fixture;
    VTRef<QVLCapturedResultImp> result;
};

std::vector<double> Matrix(const basic_structures::CCapturedResult& result)
{
    double values[9];
    result.GetRotationTransformMatrix(values);
    // Copied into a vector so that EXPECT_EQ compares the nine values and not addresses.
    return std::vector<double>(values, values + 9);
}

TEST(CapturedResult, TakesTheImagesIdentityAndStartsSuccessful)
{
    ResultFixture f;
    EXPECT_EQ(f.fixture.image->GetHashIdText(), f.result->GetOriginalImageHashId());
    ASSERT_NE(nullptr, f.result->GetOriginalImageTag());
    EXPECT_NE(f.fixture.image->GetImageTag(), f.result->GetOriginalImageTag());  // a clone
    EXPECT_EQ((std::vector<double>{0, -1, 1, 1, 0, 0, 0, 0, 1}), Matrix(*f.result));
    EXPECT_EQ(0, f.result->GetErrorCode());
    EXPECT_STREQ("Successful.", f.result->GetErrorString());
    EXPECT_EQ(static_cast<basic_structures::CCapturedResult*>(f.result.get()), f.result->GetCProductResultPtr());

    VTRef<QVLCapturedResultImp> bare(new QVLCapturedResultImp(nullptr));
    EXPECT_STREQ("", bare->GetOriginalImageHashId());
    EXPECT_EQ(nullptr, bare->GetOriginalImageTag());
    EXPECT_EQ((std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}), Matrix(*bare));
    EXPECT_EQ(nullptr, bare->GetOriginalImageItem());
}

TEST(CapturedResult, ItemsByIndexKindAndRemoval)
{
    ResultFixture f;
    int deaths = 0;
    // barcode and second keep references here, while the text line between them is held by the
    // result alone, so its removal is what raises deaths.
    VTRef<QVLItemBase> barcode = f.Add(CRIT_DECODED_BARCODES, nullptr, &deaths);
    f.Add(CRIT_RECOGNIZED_TEXT_LINES, nullptr, &deaths);
    VTRef<QVLItemBase> second = f.Add(CRIT_DECODED_BARCODES, nullptr, &deaths);
    ASSERT_EQ(3, f.result->GetItemsCount());
    EXPECT_EQ(nullptr, f.result->GetItem(-1));
    EXPECT_EQ(nullptr, f.result->GetItem(3));
    EXPECT_EQ(barcode->GetCCapturedResultItemPtr(), f.result->GetItem(0));

    EXPECT_EQ(2u, f.result->GetItems(CRIT_DECODED_BARCODES).size());
    EXPECT_TRUE(f.result->GetItems(CRIT_PARSED_RESULTS).empty());

    const CCapturedResultItem* middle = f.result->GetItem(1);
    EXPECT_TRUE(f.result->HasItem(middle));
    EXPECT_EQ(0, f.result->RemoveItem(middle));
    EXPECT_EQ(1, deaths);  // the result held the only reference
    EXPECT_FALSE(f.result->HasItem(middle));
    ASSERT_EQ(2, f.result->GetItemsCount());
    EXPECT_EQ(barcode->GetCCapturedResultItemPtr(), f.result->GetItem(0));
    // The list closes the gap, so second moves from index 2 to index 1.
    EXPECT_EQ(second->GetCCapturedResultItemPtr(), f.result->GetItem(1));

    // Absent and null items are no error.
    KindItem outsider(CRIT_DECODED_BARCODES);
    EXPECT_EQ(0, f.result->RemoveItem(&outsider));
    EXPECT_EQ(0, f.result->RemoveItem(nullptr));
    EXPECT_FALSE(f.result->HasItem(nullptr));
    EXPECT_EQ(2, f.result->GetItemsCount());
}

TEST(CapturedResult, CopyKeepsItemsAfterTheOriginalGoesAndIsIndependent)
{
    int deaths = 0;
    VTRef<QVLCapturedResultImp> copy;
    {
        ResultFixture f;
        f.Add(CRIT_DECODED_BARCODES, nullptr, &deaths);
        f.Add(CRIT_RECOGNIZED_TEXT_LINES, nullptr, &deaths);
        f.result->SetErrorCode(-10026);
        copy = new QVLCapturedResultImp(*f.result);
        // Takes the barcode item out of the copy's list only: the two results share the item
        // objects but not the list.
        EXPECT_EQ(0, copy->RemoveItem(copy->GetItem(0)));
        EXPECT_EQ(2, f.result->GetItemsCount());
        EXPECT_EQ(0, deaths);  // the original still holds it
        EXPECT_EQ(static_cast<basic_structures::CCapturedResult*>(copy.get()), copy->GetCProductResultPtr());
    }
    // With the original gone, the barcode item has lost its last reference, while the copy still
    // keeps the text-line item. So deaths goes from 0 to 1 here and to 2 after the reset below.
    EXPECT_EQ(1, deaths);
    ASSERT_EQ(1, copy->GetItemsCount());
    EXPECT_EQ(CRIT_RECOGNIZED_TEXT_LINES, copy->GetItem(0)->GetType());
    EXPECT_EQ(-10026, copy->GetErrorCode());
    EXPECT_STREQ("Operation timeout.", copy->GetErrorString());
    EXPECT_EQ((std::vector<double>{0, -1, 1, 1, 0, 0, 0, 0, 1}), Matrix(*copy));
    ASSERT_NE(nullptr, copy->GetOriginalImageTag());
    EXPECT_EQ(ITT_FILE_IMAGE, copy->GetOriginalImageTag()->GetType());
    copy.reset();
    EXPECT_EQ(2, deaths);
}

TEST(CapturedResult, ItemsFromRegionsFoundInOtherRegionsReferToTheirItems)
{
    ResultFixture f;
    VTRef<VTRegionObject> located(new VTRegionObject(ROET_LOCALIZED_TEXT_LINE, f.fixture.image.get()));
    VTRef<VTRegionObject> recognised(new VTRegionObject(ROET_RECOGNIZED_TEXT_LINE, f.fixture.image.get()));
    recognised->SetReferenceRegion(located);
    VTRef<VTRegionObject> lone(new VTRegionObject(ROET_DECODED_BARCODE, f.fixture.image.get()));
    lone->SetReferenceRegion(f.fixture.region);  // its region made no item

    VTRef<QVLItemBase> original(new QVLRawImageResultItemImp(f.fixture.region.get()));
    f.result->AddItem(original, f.fixture.region);  // never recorded
    // The kind of the item does not matter for linking; the region passed along does.
    VTRef<QVLItemBase> outer = f.Add(CRIT_DETECTED_QUADS, located);
    VTRef<QVLItemBase> inner = f.Add(CRIT_RECOGNIZED_TEXT_LINES, recognised);
    VTRef<QVLItemBase> alone = f.Add(CRIT_DECODED_BARCODES, lone);
    f.result->ConnectReferenceItems();

    EXPECT_EQ(outer.get(), inner->GetReferenceQVLItem());
    // The lookup for lone's reference region fails although an original-image item was made from
    // it, because AddItem keeps that kind out of the map.
    EXPECT_EQ(nullptr, alone->GetReferenceQVLItem());
    EXPECT_EQ(nullptr, outer->GetReferenceQVLItem());
    // The records are gone: connecting again changes nothing.
    VTRef<QVLItemBase> none;
    // Clears the link by hand, so that a second connect could restore it only from records left
    // over.
    inner->SetReferenceItem(none);
    f.result->ConnectReferenceItems();
    EXPECT_EQ(nullptr, inner->GetReferenceQVLItem());
}

TEST(OriginalImageItem, HoldsTheSourceImageAndRefersToNothing)
{
    ResultFixture f;
    EXPECT_EQ(nullptr, f.result->GetOriginalImageItem());
    const int imageReferences = f.fixture.image->GetReferenceCount();
    {
        VTRef<QVLItemBase> item(new QVLRawImageResultItemImp(f.fixture.region.get()));
        EXPECT_EQ(imageReferences + 1, f.fixture.image->GetReferenceCount());
        // Added first, so that the original-image item sits at index 1 and has to be found by its
        // kind, not its position.
        f.Add(CRIT_DECODED_BARCODES);
        f.result->AddItem(item, f.fixture.region);
        basic_structures::COriginalImageResultItem* original = f.result->GetOriginalImageItem();
        ASSERT_NE(nullptr, original);
        EXPECT_EQ(CRIT_ORIGINAL_IMAGE_RESULT, original->GetType());
        EXPECT_EQ(nullptr, original->GetReferenceItem());
        EXPECT_EQ(static_cast<basic_structures::CImageData*>(f.fixture.image.get()), original->GetImageData());
        EXPECT_EQ(original, f.result->GetItem(1));
    }
    // The result held the last reference to the item. The starting count was taken with this
    // result alive, so the match also shows that the result itself holds no reference to the
    // image.
    f.result.reset();
    EXPECT_EQ(imageReferences, f.fixture.image->GetReferenceCount());

    QVLRawImageResultItemImp empty(nullptr);
    EXPECT_EQ(nullptr, empty.GetImageData());
}

}  // namespace

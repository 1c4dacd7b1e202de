/*
 * Checks what barcode result objects copy, share or drop when they are built from a decoder's
 * element or from each other. Stub classes supply fixed values through the library's interfaces,
 * so no image is decoded. An item built from an element gets its own bytes and details, whereas a
 * copied common result shares its bytes but points at the details inside itself. The last test
 * puts the same items into a captured result and a barcode result and expects a removal to reach
 * both.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "api/BarcodeResultItemImp.h"
#include "api/DecodedBarcodesResultImp.h"
#include "api/KJQResultCommon.h"
#include "falvex/BarcodeFormats.h"
#include "ostrune/ImageTag.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;
using basic_structures::CCapturedResultItem;
using basic_structures::CQuadrilateral;

// An element as a decoder would hand it on, with whatever details it names.
class StubElement : public kjq::intermediate_results::CDecodedBarcodeElement {
public:
    CQuadrilateral GetLocation() const override
    {
        CQuadrilateral quad;
        // The corners run round the box from the top left, so point 2 is the bottom right (30,
        // 40), whose y the copy test checks.
        const int xs[4] = {1, 30, 30, 1}, ys[4] = {2, 2, 40, 40};
        for (int k = 0; k < 4; ++k)
            quad.points[k] = basic_structures::CPoint(xs[k], ys[k]);
        return quad;
    }
    const veltrosan::intermediate_results::CRegionObjectElement* GetReferencedElement() const override
    {
        return nullptr;
    }
    RegionObjectElementType GetElementType() const override { return ROET_DECODED_BARCODE; }
    ALGBarcodeFormat GetFormat() const override { return format; }
    const char* GetFormatString() const override { return "NAME"; }
    const char* GetText() const override { return text.c_str(); }
    // An empty vector may still return a non-null data pointer, so null is given explicitly to
    // present an element without bytes.
    const unsigned char* GetBytes() const override { return bytes.empty() ? nullptr : bytes.data(); }
    int GetBytesLength() const override { return static_cast<int>(bytes.size()); }
    const CBarcodeDetails* GetDetails() const override { return details; }
    bool IsDPM() const override { return true; }
    bool IsMirrored() const override { return false; }
    int GetAngle() const override { return 91; }
    int GetModuleSize() const override { return 5; }
    int GetConfidence() const override { return confidence; }
    int GetExtendedBarcodeResultsCount() const override { return 0; }
    const kjq::intermediate_results::CExtendedBarcodeResult* GetExtendedBarcodeResult(int) const override
    {
        return nullptr;
    }

    // These fields are public so that a test can change one before it builds an item. details is
    // borrowed: whatever it points to must outlive the element.
    ALGBarcodeFormat format = BF_QR_CODE;
    std::string text = "TEXT";
    // Filled from text, which must therefore stay declared above it, as members are initialised in
    // order of declaration. Changing text later leaves the bytes as they were.
    std::vector<unsigned char> bytes{text.begin(), text.end()};
    const CBarcodeDetails* details = nullptr;
    int confidence = 77;
};

TEST(BarcodeResultItem, CopiesTheElement)
{
    StubElement element;
    BarcodeResultItemImp item(&element);
    EXPECT_EQ(CRIT_DECODED_BARCODES, item.GetType());
    EXPECT_EQ(nullptr, item.GetReferenceItem());
    EXPECT_EQ(&item, item.GetCCapturedResultItemPtr());
    EXPECT_STREQ("TEXT", item.GetText());
    EXPECT_STREQ("NAME", item.GetFormatString());
    EXPECT_EQ(BF_QR_CODE, item.GetFormat());
    EXPECT_EQ(77, item.GetConfidence());
    EXPECT_EQ(91, item.GetAngle());
    EXPECT_EQ(5, item.GetModuleSize());
    EXPECT_TRUE(item.IsDPM());
    EXPECT_FALSE(item.IsMirrored());
    EXPECT_EQ(40, item.GetLocation().points[2].y);
    ASSERT_EQ(4, item.GetBytesLength());
    // Equal content at a different address shows that the item made its own copy.
    EXPECT_NE(element.bytes.data(), item.GetBytes());
    EXPECT_EQ(0, std::memcmp("TEXT", item.GetBytes(), 4));

    // The first item has already been checked, so the element can be reused. Without bytes the
    // item must report null and length 0, not a pointer to an empty block.
    element.bytes.clear();
    BarcodeResultItemImp empty(&element);
    EXPECT_EQ(nullptr, empty.GetBytes());
    EXPECT_EQ(0, empty.GetBytesLength());
}

// Some decoders scale their scores past 100 (DataBar's single rows by two);
// the application sees 0 to 100.
TEST(BarcodeResultItem, ConfidenceStaysWithinZeroToHundred)
{
    StubElement element;
    // Values outside the range are cut to the nearer end, 150 to 100 and -5 to 0, while the two
    // ends themselves pass unchanged.
    const int cases[][2] = {{150, 100}, {100, 100}, {0, 0}, {-5, 0}};
    for (const auto& c : cases) {
        element.confidence = c[0];
        EXPECT_EQ(c[1], BarcodeResultItemImp(&element).GetConfidence()) << c[0];
    }
}

TEST(BarcodeResultItem, DetailsOnlyOfTheKindTheFormatTakes)
{
    const CQRCodeDetails qr(25, 25, 1, 2, 2);
    const CDataMatrixDetails dm(16, 16);
    COneDCodeDetails oned;
    oned.startPatternRange[1] = 3.5f;
    // kept tells whether the item must hold details of its own. Details of the wrong kind for the
    // format are dropped to null, so code that casts by format never meets a foreign type.
    struct Case {
        ALGBarcodeFormat format;
        const CBarcodeDetails* details;
        bool kept;
    } const cases[] = {
        {BF_QR_CODE, &qr, true},       {BF_QR_CODE, nullptr, false},   {BF_QR_CODE, &dm, false},
        {BF_DATAMATRIX, &dm, true},    {BF_MAXICODE, &qr, false},      {BF_CODE_128, &oned, true},
        {BF_CODE_128, &qr, false},     {BF_AZTEC, &dm, false},
    };
    for (const Case& c : cases) {
        StubElement element;
        element.format = c.format;
        element.details = c.details;
        BarcodeResultItemImp item(&element);
        SCOPED_TRACE(std::to_string(c.format));
        if (!c.kept) {
            EXPECT_EQ(nullptr, item.GetDetails());
            continue;
        }
        ASSERT_NE(nullptr, item.GetDetails());
        EXPECT_NE(c.details, item.GetDetails());
        // typeid on the dereferenced pointers compares the real types, which shows that the copy
        // wasn't cut down to the base class.
        EXPECT_EQ(typeid(*c.details), typeid(*item.GetDetails()));
    }
    StubElement element;
    element.details = &qr;
    BarcodeResultItemImp item(&element);
    const auto* copied = dynamic_cast<const CQRCodeDetails*>(item.GetDetails());
    ASSERT_NE(nullptr, copied);
    EXPECT_EQ(25, copied->rows);
    EXPECT_EQ(25, copied->columns);
    // A version 2 QR symbol has 17 + 4 * 2 = 25 modules a side, which agrees with the rows and
    // columns above.
    EXPECT_EQ(2, copied->version);
}

TEST(OneDCodeDetails, CopiesOwnTheirArraysAndEmptySlotsKeepTheTargets)
{
    COneDCodeDetails source;
    source.startCharsBytes = new unsigned char[1]{'*'};
    source.startCharsBytesLength = 1;
    source.endPatternRange[1] = 9.0f;

    COneDCodeDetails copy(source);
    ASSERT_NE(nullptr, copy.startCharsBytes);
    // Each object owns its array, so the copy needs a separate one: a shared pointer would be
    // released twice.
    EXPECT_NE(source.startCharsBytes, copy.startCharsBytes);
    EXPECT_EQ('*', copy.startCharsBytes[0]);
    EXPECT_EQ(nullptr, copy.stopCharsBytes);
    EXPECT_EQ(9.0f, copy.endPatternRange[1]);

    COneDCodeDetails target;
    target.stopCharsBytes = new unsigned char[1]{'+'};
    target.stopCharsBytesLength = 1;
    unsigned char* kept = target.stopCharsBytes;
    target = source;
    // The source has no stop characters, so the target keeps its old array but takes over the
    // length 0. It is the length, not the pointer, that tells whether there is content.
    EXPECT_EQ(kept, target.stopCharsBytes);
    EXPECT_EQ(0, target.stopCharsBytesLength);
    EXPECT_EQ('*', target.startCharsBytes[0]);
    // Self-assignment must not release the array before reading from it.
    target = target;
    EXPECT_EQ('*', target.startCharsBytes[0]);
}

TEST(KJQResultCommon, CopyPointsAtItsOwnDetails)
{
    KJQResultCommon source;
    source.format = BF_CODE_128;
    source.bytes = VTArrayRef<unsigned char>(3);
    // Setting the format alone selects no details. The copy below still points at its own
    // oneDDetails, so copying chooses by format and doesn't take over the source's pointer.
    ASSERT_EQ(nullptr, source.details);
    KJQResultCommon copy(source);
    EXPECT_EQ(&copy.oneDDetails, copy.details);
    // The bytes are shared between source and copy, unlike the details.
    EXPECT_EQ(source.bytes.get(), copy.bytes.get());

    source.format = BF_PDF417;
    source.SelectDetailsByFormat();
    KJQResultCommon assigned;
    assigned = source;
    // The source's pointer leads into the source itself. Taken over as it stands, it would dangle
    // once the source is gone.
    EXPECT_EQ(&assigned.pdf417Details, assigned.details);
    source.format = BF_MAXICODE;
    assigned = source;
    // The source still points at its PDF417 details, since nothing was selected again after the
    // format changed. Assignment goes by the format alone, and this one has no details here.
    EXPECT_EQ(nullptr, assigned.details);
}

class StubTag : public basic_structures::CImageTag {
public:
    ImageTagType GetType() const override { return ITT_FILE_IMAGE; }
    // Goes through the copy constructor, so the state held in the base class comes along.
    CImageTag* Clone() const override { return new StubTag(*this); }
};

// The router's captured result, as far as the barcode result uses it.
class StubCapturedResult : public basic_structures::CCapturedResult {
public:
    const char* GetOriginalImageHashId() const override { return "BKDR_9"; }
    const basic_structures::CImageTag* GetOriginalImageTag() const override { return &tag; }
    void GetRotationTransformMatrix(double* matrix) const override
    {
        // Each element holds its own index, so the last one must arrive as 8 if all nine are
        // passed on.
        for (int k = 0; k < 9; ++k)
            matrix[k] = k;
    }
    int GetItemsCount() const override { return static_cast<int>(items.size()); }
    const CCapturedResultItem* GetItem(int index) const override { return items[static_cast<std::size_t>(index)]; }
    int RemoveItem(const CCapturedResultItem* item) override
    {
        // Takes out all entries equal to the pointer and returns 0 even when there was none.
        items.erase(std::remove(items.begin(), items.end(), item), items.end());
        return 0;
    }
    bool HasItem(const CCapturedResultItem* item) const override
    {
        return std::find(items.begin(), items.end(), item) != items.end();
    }
    int GetErrorCode() const override { return 0; }
    const char* GetErrorString() const override { return ""; }

    StubTag tag;
    // Bare pointers without ownership: the references held by the test keep the items alive.
    std::vector<const CCapturedResultItem*> items;
};

TEST(DecodedBarcodesResult, ItemsByIndexAndRemovalFromBothResults)
{
    StubCapturedResult captured;
    captured.tag.SetImageId(12);
    // The result is built on the captured one and passes removals on to it, so captured is
    // declared first and outlives it.
    VTRef<DecodedBarcodesResultImp> result = MakeRef<DecodedBarcodesResultImp>(&captured);
    EXPECT_STREQ("BKDR_9", result->GetOriginalImageHashId());
    ASSERT_NE(nullptr, result->GetOriginalImageTag());
    EXPECT_EQ(12, result->GetOriginalImageTag()->GetImageId());
    double matrix[9] = {};
    result->GetRotationTransformMatrix(matrix);
    EXPECT_EQ(8.0, matrix[8]);

    StubElement element;
    VTRef<BarcodeResultItemImp> first = MakeRef<BarcodeResultItemImp>(&element);
    VTRef<BarcodeResultItemImp> second = MakeRef<BarcodeResultItemImp>(&element);
    for (const VTRef<BarcodeResultItemImp>& item : {first, second}) {
        // Makes a second reference from the bare pointer of an object that already has one, which
        // relies on the count living in the object.
        result->AddResultItem(VTRef<basic_structures::QVLItemBase>(item.get()));
        captured.items.push_back(item.get());
    }
    ASSERT_EQ(2, result->GetItemsCount());
    EXPECT_EQ(second.get(), result->GetItem(1));
    // With two items only 0 and 1 are valid, and an index on either side gives null.
    EXPECT_EQ(nullptr, result->GetItem(-1));
    EXPECT_EQ(nullptr, result->GetItem(2));
    EXPECT_TRUE(result->HasItem(first.get()));

    // The local reference keeps the item alive after its removal, so its address can still be
    // looked up in both results.
    EXPECT_EQ(0, result->RemoveItem(first.get()));
    EXPECT_FALSE(result->HasItem(first.get()));
    EXPECT_FALSE(captured.HasItem(first.get()));
    EXPECT_EQ(1, result->GetItemsCount());
    // The remaining item moves down from index 1 to 0, so indexes noted before a removal no longer
    // hold.
    EXPECT_EQ(second.get(), result->GetItem(0));
    EXPECT_EQ(0, result->GetErrorCode());
}

}  // namespace

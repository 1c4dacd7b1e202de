/*
 * Tests the result container, its reference-counted items, and the receiver and filter callbacks.
 * The doubles count live tags or destroyed items through a caller's integer, which makes ownership
 * visible as a number. The receiver and filter tests follow a bit mask of wanted result kinds: a
 * default callback clears its own bit, so a deliverer that respects the mask stops offering that
 * kind. Overridden callbacks leave their bit set and keep being called.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "ostrune/CapturedResultFilter.h"
#include "ostrune/CapturedResultReceiver.h"
#include "ostrune/ErrorCode.h"
#include "ostrune/ImageTag.h"
#include "ostrune/ResultImpBase.h"

using namespace veltrosan;
using namespace veltrosan::basic_structures;

namespace {

// Tag that counts its live instances in an integer owned by the test, which must outlive the tag
// and its clones.
class TestTag : public CImageTag {
public:
    explicit TestTag(int* alive) : m_alive(alive) { ++*m_alive; }
    // The implicit copy constructor would skip the increment while the destructor still
    // decrements, and the count would drift below the truth.
    TestTag(const TestTag& other) : CImageTag(other), m_alive(other.m_alive) { ++*m_alive; }
    ~TestTag() override { --*m_alive; }
    ImageTagType GetType() const override { return ITT_FILE_IMAGE; }
    CImageTag* Clone() const override { return new TestTag(*this); }

private:
    int* m_alive;
};

// Joins the public item interface with the reference-counted base, as the container stores the
// latter and hands out the former.
class TestItem : public CCapturedResultItem, public QVLItemBase {
public:
    explicit TestItem(int id, int* deaths = nullptr) : QVLItemBase(nullptr), id(id), deaths(deaths)
    {
        // The two bases are separate subobjects with no implicit conversion between them, so the
        // counted base is told where the public one is. GetReferenceItem depends on this link.
        SetCCapturedResultItemPtr(this);
    }
    ~TestItem() override
    {
        if (deaths)
            ++*deaths;
    }
    CapturedResultItemType GetType() const override { return CRIT_DECODED_BARCODES; }
    const CCapturedResultItem* GetReferenceItem() const override
    {
        QVLItemBase* reference = GetReferenceQVLItem();
        return reference ? reference->GetCCapturedResultItemPtr() : nullptr;
    }
    int id;
    int* deaths;
};

class TestResult : public ResultImpBase {
public:
    using ResultImpBase::ResultImpBase;
    std::vector<int> Ids() const
    {
        std::vector<int> ids;
        // The downcast holds because these tests add nothing but TestItem objects to a TestResult.
        for (int i = 0; i < GetResultItemsCount(); ++i)
            ids.push_back(static_cast<TestItem*>(GetResultItem(i).get())->id);
        return ids;
    }
};

TEST(ResultImpBase, StartsSuccessfulWithItsOwnTagClone)
{
    int tags = 0;
    {
        TestTag tag(&tags);
        tag.SetImageId(7);
        VTRef<TestResult> result(new TestResult("BKDR_42", &tag));
        // Two live tags: the one on the stack and the result's clone.
        EXPECT_EQ(tags, 2);
        ASSERT_NE(result->GetOriginalImageTag(), nullptr);
        EXPECT_NE(result->GetOriginalImageTag(), &tag);
        EXPECT_EQ(result->GetOriginalImageTag()->GetImageId(), 7);
        EXPECT_EQ(result->GetOriginalImageHashId(), "BKDR_42");
        EXPECT_EQ(result->GetErrorCode(), 0);
        EXPECT_EQ(result->GetErrorString(), "Successful.");
        EXPECT_EQ(result->GetCProductResultPtr(), nullptr);

        // Setting the text leaves the code alone, but setting a code replaces the text. A custom
        // message must therefore be set after the code.
        result->SetErrorString("custom");
        EXPECT_EQ(result->GetErrorCode(), 0);
        EXPECT_EQ(result->GetErrorString(), "custom");
        result->SetErrorCode(EC_TIMEOUT);
        EXPECT_EQ(result->GetErrorString(), OQ_GetErrorString(EC_TIMEOUT));
    }
    // Both the local tag and the clone are gone, so the result freed what it owned.
    EXPECT_EQ(tags, 0);

    VTRef<TestResult> bare(new TestResult(nullptr, nullptr));
    // A null hash id reads back as an empty string, while a missing tag stays null.
    EXPECT_EQ(bare->GetOriginalImageHashId(), "");
    EXPECT_EQ(bare->GetOriginalImageTag(), nullptr);
    double matrix[9];
    bare->GetSourceImageRotationMatrix(matrix);
    // Without a rotation the matrix is the identity.
    EXPECT_EQ(std::vector<double>(matrix, matrix + 9), (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
}

TEST(ResultImpBase, RemovingItemsKeepsOrderAndReportsMisses)
{
    int deaths = 0;
    VTRef<TestResult> result(new TestResult("id", nullptr));
    // Plain pointers that hold no reference: one dangles as soon as its item leaves the result, so
    // it must not be used after that.
    std::vector<TestItem*> items;
    for (int id = 1; id <= 4; ++id) {
        items.push_back(new TestItem(id, &deaths));
        result->AddResultItem(VTRef<QVLItemBase>(items.back()));
    }
    VTRef<TestItem> outsider(new TestItem(99, &deaths));

    EXPECT_TRUE(result->HasResultItem(items[1]));
    EXPECT_FALSE(result->HasResultItem(outsider.get()));
    EXPECT_FALSE(result->HasResultItem(nullptr));

    // An unknown item and a null one give different codes, and neither changes the list.
    EXPECT_EQ(result->RemoveResultItem(outsider.get()), EC_PARAMETER_VALUE_INVALID);
    EXPECT_EQ(result->RemoveResultItem(nullptr), EC_NULL_POINTER);
    EXPECT_EQ(result->Ids(), (std::vector<int>{1, 2, 3, 4}));

    EXPECT_EQ(result->RemoveResultItem(items[1]), EC_OK);
    EXPECT_EQ(deaths, 1);  // the result held the only reference
    EXPECT_EQ(result->Ids(), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(result->RemoveResultItem(items[0]), EC_OK);
    EXPECT_EQ(result->Ids(), (std::vector<int>{3, 4}));
    EXPECT_EQ(result->GetResultItem(5), nullptr);
    EXPECT_EQ(result->GetResultItem(-1), nullptr);

    result.reset();
    // Two were removed earlier and two go now; the outsider is still held by its own reference, so
    // it is not counted.
    EXPECT_EQ(deaths, 4);  // the rest go with the result
}

TEST(QVLItemBase, CopyKeepsFieldsAndReferencesTheSameItem)
{
    VTRef<QVLItemBase> source(new TestItem(1));
    // A stack object with a count of 0: wrapping it in a counted reference would end in deleting
    // stack memory.
    TestItem item(2);
    item.SetReferenceItem(source);
    item.SetModuleID(5);
    item.SetInvalid();
    // One reference is the local variable, the other belongs to the item.
    EXPECT_EQ(source->GetReferenceCount(), 2);
    EXPECT_EQ(item.GetReferenceItem(), source->GetCCapturedResultItemPtr());
    {
        TestItem copy(item);
        EXPECT_EQ(source->GetReferenceCount(), 3);
        EXPECT_EQ(copy.GetModuleID(), 5);
        EXPECT_FALSE(copy.IsValid());
        EXPECT_EQ(copy.GetReferenceQVLItem(), source.get());
        // The count describes one object's holders, so a copy starts at 0 instead of inheriting
        // the number.
        EXPECT_EQ(copy.GetReferenceCount(), 0);
    }
    // Destroying the copy gave back the reference it had taken.
    EXPECT_EQ(source->GetReferenceCount(), 2);
    EXPECT_TRUE(TestItem(3).IsValid());
    EXPECT_EQ(TestItem(3).GetModuleID(), 0);
}

// Overrides one callback without calling the base version, so the bit for barcodes stays set.
class BarcodeOnlyReceiver : public CCapturedResultReceiver {
public:
    void OnDecodedBarcodesReceived(kjq::CDecodedBarcodesResult*) override { ++barcodes; }
    int barcodes = 0;
};

class PlainFilter : public CCapturedResultFilter {};

// Delivers the way the router does: only kinds whose bit is set.
void OfferEverything(CCapturedResultReceiver& receiver)
{
    // The mask is read once per round, so a bit cleared during this round takes effect in the next
    // one.
    unsigned int kinds = receiver.GetObservedResultItemTypes();
    if (kinds & CRIT_ORIGINAL_IMAGE_RESULT)
        receiver.OnOriginalImageResultReceived(nullptr);
    if (kinds & CRIT_DECODED_BARCODES)
        receiver.OnDecodedBarcodesReceived(nullptr);
}

TEST(CapturedResultReceiver, DefaultsAreOfferedOnce)
{
    BarcodeOnlyReceiver receiver;
    // 63 is the six kind bits together: 1 + 2 + 4 + 8 + 16 + 32.
    EXPECT_EQ(receiver.GetObservedResultItemTypes(), 63u);
    receiver.OnCapturedResultReceived(nullptr);
    // The general callback clears nothing.
    EXPECT_EQ(receiver.GetObservedResultItemTypes(), 63u);
    OfferEverything(receiver);
    // The default image callback ran once and cleared bit 1: 63 becomes 62. Later rounds skip it,
    // while the overridden barcode callback is reached in all three.
    EXPECT_EQ(receiver.GetObservedResultItemTypes(), 62u);
    OfferEverything(receiver);
    OfferEverything(receiver);
    EXPECT_EQ(receiver.GetObservedResultItemTypes(), 62u);
    EXPECT_EQ(receiver.barcodes, 3);
}

TEST(CapturedResultReceiver, EachDefaultClearsOnlyItsBit)
{
    struct Case {
        unsigned int bit;
        // A plain function pointer suffices because the lambdas below capture nothing.
        void (*call)(CCapturedResultReceiver&, CCapturedResultFilter&);
    };
    const Case cases[] = {
        {1, [](CCapturedResultReceiver& r, CCapturedResultFilter& f) {
             r.OnOriginalImageResultReceived(nullptr);
             f.OnOriginalImageResultReceived(nullptr);
         }},
        {2, [](CCapturedResultReceiver& r, CCapturedResultFilter& f) {
             // The qualified name bypasses the override in BarcodeOnlyReceiver; an ordinary
             // virtual call would count a barcode and leave the bit set.
             r.CCapturedResultReceiver::OnDecodedBarcodesReceived(nullptr);
             f.OnDecodedBarcodesReceived(nullptr);
         }},
        {4, [](CCapturedResultReceiver& r, CCapturedResultFilter& f) {
             r.OnRecognizedTextLinesReceived(nullptr);
             f.OnRecognizedTextLinesReceived(nullptr);
         }},
        {8, [](CCapturedResultReceiver& r, CCapturedResultFilter& f) {
             r.OnDetectedQuadsReceived(nullptr);
             f.OnDetectedQuadsReceived(nullptr);
         }},
        {16, [](CCapturedResultReceiver& r, CCapturedResultFilter& f) {
             r.OnNormalizedImagesReceived(nullptr);
             f.OnNormalizedImagesReceived(nullptr);
         }},
        {32, [](CCapturedResultReceiver& r, CCapturedResultFilter& f) {
             r.OnParsedResultsReceived(nullptr);
             f.OnParsedResultsReceived(nullptr);
         }},
    };
    for (const Case& c : cases) {
        // Fresh objects per case, since cleared bits would otherwise add up across cases.
        BarcodeOnlyReceiver receiver;
        PlainFilter filter;
        c.call(receiver, filter);
        // For bit 4, for example, 63 becomes 59.
        EXPECT_EQ(receiver.GetObservedResultItemTypes(), 63u & ~c.bit) << c.bit;
        EXPECT_EQ(filter.GetFilteredResultItemTypes(), 63u & ~c.bit) << c.bit;
        filter.ClearStatus();
        // Clearing the status does not bring the bit back.
        EXPECT_EQ(filter.GetFilteredResultItemTypes(), 63u & ~c.bit);
    }
}

// Six threads each clear a different bit of one mask. With a separate read and write, one thread
// could store back a bit another had just cleared, so the update has to be atomic.
TEST(CapturedResultReceiver, ConcurrentDefaultsLoseNoClear)
{
    // Such a loss depends on timing, hence many rounds, each with a new filter.
    for (int round = 0; round < 50; ++round) {
        PlainFilter filter;
        std::vector<std::thread> threads;
        threads.emplace_back([&] { filter.OnOriginalImageResultReceived(nullptr); });
        threads.emplace_back([&] { filter.OnDecodedBarcodesReceived(nullptr); });
        threads.emplace_back([&] { filter.OnRecognizedTextLinesReceived(nullptr); });
        threads.emplace_back([&] { filter.OnDetectedQuadsReceived(nullptr); });
        threads.emplace_back([&] { filter.OnNormalizedImagesReceived(nullptr); });
        threads.emplace_back([&] { filter.OnParsedResultsReceived(nullptr); });
        // All threads must end before the mask is read and before the filter they refer to is
        // destroyed.
        for (std::thread& t : threads)
            t.join();
        ASSERT_EQ(filter.GetFilteredResultItemTypes(), 0u);
    }
}

TEST(CapturedResultReceiver, NamesAreCopiedAndNullKeepsThem)
{
    BarcodeOnlyReceiver receiver;
    PlainFilter filter;
    EXPECT_STREQ(receiver.GetName(), "");
    EXPECT_STREQ(filter.GetName(), "");
    std::string name = "first";
    receiver.SetName(name.c_str());
    filter.SetName(name.c_str());
    // Changing the string afterwards would show through if only its pointer had been stored.
    name = "changed";
    EXPECT_STREQ(receiver.GetName(), "first");
    // Null is ignored; it does not reset the name.
    receiver.SetName(nullptr);
    filter.SetName(nullptr);
    EXPECT_STREQ(receiver.GetName(), "first");
    EXPECT_STREQ(filter.GetName(), "first");
}

}  // namespace

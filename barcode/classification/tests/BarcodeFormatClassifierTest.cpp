#include <gtest/gtest.h>

#include <vector>

#include "classification/BarcodeFormatClassifier.h"
#include "classification/ConnectedComponentThin.h"
#include "classification/FormatControl.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

// Records the order in which the dispatch runs its classifiers and how many
// are still alive; clears nothing in the zone.
struct Journal {
    std::vector<int> created;
    std::vector<int> classified;
    int alive = 0;
};
// A plain function serves as the factory and has no fixture to read from, so the journal is
// reached through this global. It must be set whenever a recorder is created, run or destroyed.
Journal* g_journal = nullptr;

class RecordingClassifier : public SingleFormatClassifier {
public:
    RecordingClassifier(VTMatrix* image, const KJQ_CodeArea& zone, int format)
        : SingleFormatClassifier(image, zone), m_format(format)
    {
        ++g_journal->alive;
    }
    // Dereferences the journal, so a dispatch that still owns recorders must be destroyed before
    // TearDown clears the pointer. Dispatches local to a test body meet this.
    ~RecordingClassifier() override { --g_journal->alive; }
    void Classify() override { g_journal->classified.push_back(m_format); }
    bool ExportResult(KJQ_CodeArea& zone) override
    {
        zone.textureVerdict += 1;  // how many classifiers wrote into the caller's zone
        return false;
    }
    void VisualizeResult(VTMatrix*) override {}

private:
    int m_format;
};

VTRef<SingleFormatClassifier> RecordingFactory(VTMatrix* image, KJQ_LocatedBarcodeFormat format, KJQ_CodeArea& zone,
                                               unsigned long long, VT_TaskSettingBase*)
{
    g_journal->created.push_back(format);
    return MakeRef<RecordingClassifier>(image, zone, format);
}

class DispatchTest : public testing::Test {
protected:
    void SetUp() override { g_journal = &m_journal; }
    void TearDown() override { g_journal = nullptr; }

    // SetVertices gets a bare pointer without a count, so callers pass exactly four corners, in
    // order around the shape.
    KJQ_CodeArea Zone(std::vector<VTPoint_<int>> corners, int formats)
    {
        KJQ_CodeArea zone(200, 200);
        zone.SetVertices(corners.data());
        zone.formatContainer.locatedType = formats;
        return zone;
    }

    Journal m_journal;
    VTMatrix m_image{200, 200, 0, 0, true};
};

constexpr int kAllSix = LBF_ONED | LBF_PDF417 | LBF_DATAMATRIX | LBF_QR_CODE | LBF_AZTEC | LBF_GS1_DATABAR;

TEST_F(DispatchTest, ShapesThatCannotHoldACodeLoseEveryCandidate)
{
    // In the first case (40, 40) lies inside the triangle of the other three corners. In the
    // second, edge 0 is 150 long and edge 2 is 70, and 150 exceeds 140.
    struct Case {
        std::vector<VTPoint_<int>> corners;
        const char* name;
    } cases[] = {
        {{{10, 10}, {100, 10}, {40, 40}, {10, 100}}, "not convex"},
        {{{10, 10}, {160, 10}, {80, 50}, {10, 50}}, "edge 0 over twice edge 2"},
        {{{10, 10}, {60, 10}, {110, 10}, {10, 60}}, "edges 0 and 1 collinear"},
    };
    for (const Case& c : cases) {
        KJQ_CodeArea zone = Zone(c.corners, kAllSix);
        BarcodeFormatClassifier dispatch(&m_image, &zone, ~0ULL, nullptr, &RecordingFactory);
        dispatch.Classify(BarcodeFormatContainer(kAllSix));
        EXPECT_EQ(zone.formatContainer.locatedType, 0) << c.name;
        // An empty list shows that the shape was rejected before the factory was called. The
        // journal is shared by all cases, so one stray creation would also fail the later ones.
        EXPECT_TRUE(m_journal.created.empty()) << c.name;
    }
    // An edge exactly twice its opposite passes.
    KJQ_CodeArea twice = Zone({{10, 10}, {130, 10}, {100, 50}, {40, 50}}, LBF_ONED);
    // Edge 0 is 120 long and edge 2 is 60, so the ratio sits right on the limit.
    BarcodeFormatClassifier dispatch(&m_image, &twice, ~0ULL, nullptr, &RecordingFactory);
    dispatch.Classify(BarcodeFormatContainer(LBF_ONED));
    EXPECT_EQ(m_journal.created, std::vector<int>{LBF_ONED});
}

TEST_F(DispatchTest, OnlyFormatsInBothZoneAndContainerRunInTheirSlots)
{
    KJQ_CodeArea zone = Zone({{10, 10}, {100, 10}, {100, 60}, {10, 60}}, LBF_ONED | LBF_QR_CODE);
    BarcodeFormatClassifier dispatch(&m_image, &zone, ~0ULL, nullptr, &RecordingFactory);
    // The zone allows two formats and the container one; only their intersection may run, and
    // every other slot must stay null.
    dispatch.Classify(BarcodeFormatContainer(LBF_QR_CODE));
    EXPECT_EQ(m_journal.created, std::vector<int>{LBF_QR_CODE});
    for (int slot = 0; slot < BarcodeFormatClassifier::kSlotCount; ++slot)
        EXPECT_EQ(dispatch.GetClassifier(slot) != nullptr, slot == 4) << slot;
}

TEST_F(DispatchTest, AllSixRunInTableOrderAndASecondRunReleasesTheFirst)
{
    KJQ_CodeArea zone = Zone({{10, 10}, {100, 10}, {100, 60}, {10, 60}}, kAllSix);
    {
        BarcodeFormatClassifier dispatch(&m_image, &zone, ~0ULL, nullptr, &RecordingFactory);
        dispatch.Classify(BarcodeFormatContainer(kAllSix));
        // The order follows the slots, not the numeric flag values: 16 runs before 8.
        const std::vector<int> order = {1, 2, 4, 16, 8, 32};
        EXPECT_EQ(m_journal.created, order);
        EXPECT_EQ(m_journal.classified, order);
        EXPECT_EQ(zone.textureVerdict, 6);
        EXPECT_EQ(m_journal.alive, 6);

        // Narrowing the zone leaves one common format, so the count falls from six to one only if
        // the second run drops the earlier classifiers.
        zone.formatContainer.locatedType = LBF_PDF417;
        dispatch.Classify(BarcodeFormatContainer(kAllSix));
        EXPECT_EQ(m_journal.alive, 1);
        EXPECT_NE(dispatch.GetClassifier(1), nullptr);
        EXPECT_EQ(dispatch.GetClassifier(0), nullptr);
    }
    // The inner scope has destroyed the dispatch while the journal is still set, so zero means
    // that nothing leaked.
    EXPECT_EQ(m_journal.alive, 0);
}

TEST(CreateClassifier, KnowsTheLinearFamilyAndNothingOutsideTheTable)
{
    VTMatrix image(50, 50, 0, 0, true);
    KJQ_CodeArea zone(50, 50);
    EXPECT_NE(CreateClassifier(&image, LBF_ONED, zone, 0, nullptr), nullptr);
    EXPECT_EQ(CreateClassifier(&image, LBF_MAXICODE, zone, 0, nullptr), nullptr);
    // The value 3 combines flags 1 and 2; a combination is not a table entry and yields null.
    EXPECT_EQ(CreateClassifier(&image, static_cast<KJQ_LocatedBarcodeFormat>(3), zone, 0, nullptr), nullptr);
}

TEST(ConnectedComponentThin, LinesAndSpecksAreThinBlocksAreNot)
{
    VTMatrix image(30, 30, 0, 0, true);
    // Painting through this reference changes the image under test. OpenCV's at takes row then
    // column, while the points below are x then y, so at(27, 3) is point (3, 27).
    cv::Mat& m = image.GetMat();
    m.row(5).colRange(2, 28).setTo(255);       // a one-pixel line
    m(cv::Rect(10, 15, 8, 8)).setTo(255);      // a solid block
    m.at<unsigned char>(27, 3) = 255;          // an isolated pixel
    EXPECT_TRUE(IsConnectedComponentFromPointThin(image, VTPoint_<int>(15, 5)));
    EXPECT_FALSE(IsConnectedComponentFromPointThin(image, VTPoint_<int>(13, 18)));
    EXPECT_TRUE(IsConnectedComponentFromPointThin(image, VTPoint_<int>(3, 27)));
    // A light pixel in the middle of a light field is not thin either.
    EXPECT_FALSE(IsConnectedComponentFromPointThin(image, VTPoint_<int>(24, 20)));
}

TEST(FormatControl, NamesComeFromTheFormatTable)
{
    EXPECT_STREQ(FormatControl::GetBarcodeFormatString(static_cast<ALGBarcodeFormat>(0x4000000)), "QR_CODE");
    EXPECT_STREQ(FormatControl::GetBarcodeFormatString(static_cast<ALGBarcodeFormat>(0x3)), "Unknown");
}

}  // namespace

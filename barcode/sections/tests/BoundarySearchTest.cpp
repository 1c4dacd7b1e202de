/*
 * Runs the locater's boundary search over hand-made zones, with a fake bound detector installed
 * through the static factory so that outcomes hang on the zones and not on an image. The search
 * edits the fixture's candidates in place and fills found and lowConfidence, while the detectors
 * report through one global log. A test that searches more than once calls SetUp again to zero
 * that log and empties found itself. Further tests call the partition step and the format
 * conversion directly.
 */
#include <gtest/gtest.h>

#include "api/BarcodeModes.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/VTTransform.h"
#include "sections/DP_BarcodeLocaterBase.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

// Counts detections; every zone's bounds are found unless told otherwise.
struct DetectorLog {
    int calls = 0;
    bool found = true;
};
// Global because the detectors are made inside the locater, where a test can't reach them; SetUp
// must reset it, or counts carry over from one test to the next.
DetectorLog g_detector;

class FakeBoundDetector : public CodeAreaBoundDetector {
public:
    bool DetectBound(BoundStatus& status) override
    {
        ++g_detector.calls;
        status.state = g_detector.found ? 2 : 0;
        return g_detector.found;
    }
    void ClassifyBarcodeFormat() override {}
    bool IsValidCodeArea() override { return true; }
};

// Ignores its arguments, which lets the tests pass null images and settings.
VTRef<CodeAreaBoundDetector> MakeFakeDetector(AreaBoundsInfo*, VTMatrix*, VTMatrix*, const VTMatrix*, std::uint64_t,
                                              VT_TaskSettingBase*)
{
    return MakeRef<FakeBoundDetector>();
}

// The corners run from the top left through the top right to the bottom right, so vertices 0 and 2
// are opposite corners. Grown relies on that order.
VTRef<KJQ_CodeArea> Zone(int type, int x, int y, int width, int height, int mode = LM_CONNECTED_BLOCKS)
{
    VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(2000, 2000);
    const VTPoint_<int> v[4] = {{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}};
    zone->SetVertices(v);
    zone->formatContainer.locatedType = type;
    zone->locationMode = mode;
    return zone;
}

// Moves each side outwards by the margin, so width and height gain twice as much: 10 x 10 at (500,
// 500) grown by 3 is 16 x 16 at (497, 497). Only the type is carried over; scores and location
// mode are not.
VTRef<KJQ_CodeArea> Grown(const VTRef<KJQ_CodeArea>& zone, int by)
{
    const VTPoint_<int>& a = zone->GetVertex(0);
    const VTPoint_<int>& c = zone->GetVertex(2);
    return Zone(zone->formatContainer.locatedType, a.x - by, a.y - by, c.x - a.x + 2 * by, c.y - a.y + 2 * by);
}

class BoundarySearch : public testing::Test {
protected:
    void SetUp() override
    {
        g_detector = DetectorLog();
        CodeAreaBoundDetector::SetFactory(&MakeFakeDetector);
    }
    // The factory is static and outlives the fixture, so the fake must be taken out before other
    // tests run.
    void TearDown() override { CodeAreaBoundDetector::SetFactory(nullptr); }

    void Search(std::vector<VTRef<KJQ_CodeArea>>* secondChance = nullptr)
    {
        locater.FindBoundaryBySuspectedArea(candidates, VTRef<VTMatrix>(), nullptr, found, lowConfidence, secondChance);
    }
    // Each found unit wraps the candidate at its position.
    void ExpectAligned() const
    {
        // Extra units at the end of found are allowed, but with fewer than the candidates found[k]
        // would run past the end. A failure here leaves only this helper; the calling test goes
        // on.
        ASSERT_LE(candidates.size(), found.size());
        for (std::size_t k = 0; k < candidates.size(); ++k) {
            EXPECT_EQ(candidates[k].get(), found[k]->codeArea.get()) << k;
            EXPECT_EQ(-1, found[k]->tag) << k;
        }
    }

    DP_BarcodeLocaterBase locater{BF_DEFAULT, nullptr};
    std::vector<VTRef<KJQ_CodeArea>> candidates;
    std::vector<VTRef<KJQCodeAreaUnit>> found;
    std::vector<VTRef<KJQCodeAreaUnit>> lowConfidence;
};

TEST_F(BoundarySearch, ZonesWhoseBoundsAreKnownGetUnitsThatStayAligned)
{
    VTRef<KJQ_CodeArea> fixed = Zone(LBF_QR_CODE, 10, 10, 50, 50);
    fixed->isBoundFound = true;
    VTRef<KJQ_CodeArea> searched = Zone(LBF_QR_CODE, 300, 300, 50, 50);
    // One pixel off the searched zone and of the same type, it counts as a repeat even though its
    // own bounds are marked as known. The earlier of the two stays.
    VTRef<KJQ_CodeArea> repeat = Zone(LBF_QR_CODE, 301, 301, 50, 50);
    repeat->isBoundFound = true;
    candidates = {fixed, searched, repeat};
    Search();
    // Only the searched zone went through bound detection; the repeat is
    // removed together with its own unit.
    EXPECT_EQ(1, g_detector.calls);
    ASSERT_EQ(2u, candidates.size());
    EXPECT_EQ(fixed.get(), candidates[0].get());
    EXPECT_EQ(searched.get(), candidates[1].get());
    ASSERT_EQ(2u, found.size());
    ExpectAligned();
}

TEST_F(BoundarySearch, AcceptedZonesGrowByAQuarterOfTheirShorterSide)
{
    // grow is the margin on each side. Around 40 x 40, a margin of 10 is a quarter and the second
    // zone goes, while 12 is beyond it and the zone stays. For 40 x 10 the shorter side counts: 5
    // stays, though it is well within a quarter of 40. With a side of 10 a quarter is 2.5, and 3
    // still goes.
    struct Case {
        int width, height, grow;
        bool rejected;
    } const cases[] = {
        {10, 10, 3, true}, {10, 10, 5, false}, {40, 40, 10, true}, {40, 40, 12, false}, {40, 10, 3, true},
        {40, 10, 5, false},
    };
    for (const Case& c : cases) {
        SetUp();
        found.clear();
        VTRef<KJQ_CodeArea> first = Zone(LBF_QR_CODE, 500, 500, c.width, c.height);
        candidates = {first, Grown(first, c.grow)};
        Search();
        EXPECT_EQ(c.rejected ? 1u : 2u, candidates.size()) << c.width << "x" << c.height << " +" << c.grow;
        ExpectAligned();
    }
}

TEST_F(BoundarySearch, OtherKindsInsideAFoundZoneGetASecondChance)
{
    VTRef<KJQ_CodeArea> linear = Zone(LBF_ONED, 100, 100, 300, 200);
    VTRef<KJQ_CodeArea> qr = Zone(LBF_QR_CODE, 150, 150, 60, 60);
    // Of the same type as the zone around it, so it is dropped outright and never reaches the
    // second-chance list.
    VTRef<KJQ_CodeArea> sameKind = Zone(LBF_ONED, 160, 160, 60, 60);

    candidates = {linear, qr, sameKind};
    std::vector<VTRef<KJQ_CodeArea>> secondChance;
    Search(&secondChance);
    ASSERT_EQ(1u, candidates.size());
    ASSERT_EQ(1u, secondChance.size());
    EXPECT_EQ(qr.get(), secondChance[0].get());
    EXPECT_EQ(1u, found.size());

    // Without a list to hand it to, the zone is searched after the others
    // and its unit follows theirs.
    SetUp();
    found.clear();
    candidates = {linear, qr, sameKind};
    Search();
    // One call for the linear zone and one for the QR zone; the nested linear zone is dropped
    // without a detection.
    EXPECT_EQ(2, g_detector.calls);
    ASSERT_EQ(2u, found.size());
    EXPECT_EQ(linear.get(), found[0]->codeArea.get());
    EXPECT_EQ(qr.get(), found[1]->codeArea.get());
}

TEST_F(BoundarySearch, DataMatrixInsideDataMatrixByScore)
{
    // The two scores lie on either side of the limit from which a DataMatrix zone counts as sure.
    // At 79 the outer zone hides nothing, and the inner one's 90 then beats it.
    for (int score : {79, 80}) {
        SetUp();
        found.clear();
        VTRef<KJQ_CodeArea> outer = Zone(LBF_DATAMATRIX, 100, 100, 200, 200);
        outer->formatContainer.SetFormatScore(LBF_DATAMATRIX, score);
        VTRef<KJQ_CodeArea> inner = Zone(LBF_DATAMATRIX, 150, 150, 60, 60);
        inner->formatContainer.SetFormatScore(LBF_DATAMATRIX, 90);
        candidates = {outer, inner};
        std::vector<VTRef<KJQ_CodeArea>> secondChance;
        Search(&secondChance);
        if (score == 80) {
            // A sure zone hides the inner one, which waits for a second chance.
            EXPECT_EQ(1, g_detector.calls);
            ASSERT_EQ(1u, secondChance.size());
            EXPECT_EQ(inner.get(), secondChance[0].get());
            ASSERT_EQ(1u, candidates.size());
            EXPECT_EQ(outer.get(), candidates[0].get());
        } else {
            // Both are searched; the surer inner zone then wins.
            EXPECT_EQ(2, g_detector.calls);
            EXPECT_TRUE(secondChance.empty());
            ASSERT_EQ(1u, candidates.size());
            EXPECT_EQ(inner.get(), candidates[0].get());
        }
        ExpectAligned();
    }
}

TEST_F(BoundarySearch, OfTwoEquallySureNestedDataMatrixZonesTheLaterGoes)
{
    VTRef<KJQ_CodeArea> outer = Zone(LBF_DATAMATRIX, 100, 100, 200, 200);
    VTRef<KJQ_CodeArea> inner = Zone(LBF_DATAMATRIX, 150, 150, 60, 60);
    outer->formatContainer.SetFormatScore(LBF_DATAMATRIX, 60);
    inner->formatContainer.SetFormatScore(LBF_DATAMATRIX, 60);
    // With both scores at 60, neither score nor nesting decides, only the order in the list;
    // running the pair both ways round shows it.
    for (bool outerFirst : {true, false}) {
        SetUp();
        found.clear();
        candidates = outerFirst ? std::vector<VTRef<KJQ_CodeArea>>{outer, inner}
                                : std::vector<VTRef<KJQ_CodeArea>>{inner, outer};
        Search();
        ASSERT_EQ(1u, candidates.size());
        EXPECT_EQ((outerFirst ? outer : inner).get(), candidates[0].get());
        ExpectAligned();
    }
}

TEST_F(BoundarySearch, OnlyTheFirstWideMicroPdf417ZoneGoes)
{
    VTRef<KJQ_CodeArea> unmeasured = Zone(LBF_MICRO_PDF417, 100, 100, 80, 40);
    // With no codeword width there is no count of codewords to judge by, and the zone stays.
    unmeasured->pdf417Info.maxCodewordWidth = 0;
    VTRef<KJQ_CodeArea> wide1 = Zone(LBF_MICRO_PDF417, 400, 100, 80, 40);
    wide1->pdf417Info.maxCodewordWidth = 10;  // 8 codewords
    // 90 / 10 gives 9 codewords, so this zone is wide too, yet it stays because wide1 comes before
    // it and one search drops only the first.
    VTRef<KJQ_CodeArea> wide2 = Zone(LBF_MICRO_PDF417, 700, 100, 90, 40);
    wide2->pdf417Info.maxCodewordWidth = 10;
    // 79 / 10 falls just short of 8 codewords, so the zone isn't wide. Standing ahead of wide1, it
    // also shows that the search passes over it and goes on looking.
    VTRef<KJQ_CodeArea> narrow = Zone(LBF_MICRO_PDF417, 1000, 100, 79, 40);
    narrow->pdf417Info.maxCodewordWidth = 10;
    candidates = {unmeasured, narrow, wide1, wide2};
    Search();
    ASSERT_EQ(3u, candidates.size());
    EXPECT_EQ(unmeasured.get(), candidates[0].get());
    EXPECT_EQ(narrow.get(), candidates[1].get());
    EXPECT_EQ(wide2.get(), candidates[2].get());
    ExpectAligned();
}

TEST_F(BoundarySearch, PartitionOutcomes)
{
    // Outcome 0 refuses the zone, 1 keeps it and 2 goes with an entry in lowConfidence. The weak
    // linear zone from statistics is the odd one: it is listed there and still returns 0. The
    // names of the two DataMatrix rows give the sides doubled, 9 x 150 as 18 x 300.
    struct Case {
        const char* name;
        int type, mode, width, height, level;
        bool dataBarFlag0;
        int outcome;
        bool lowConfidence;
    } const cases[] = {
        {"statistics DataMatrix 18 x 300", LBF_DATAMATRIX, LM_STATISTICS, 9, 150, 2, false, 0, false},
        {"statistics DataMatrix 18 x 260", LBF_DATAMATRIX, LM_STATISTICS, 9, 130, 2, false, 1, false},
        {"statistics weak linear", LBF_ONED, LM_STATISTICS, 100, 40, 1, false, 0, true},
        {"postal outside statistics", LBF_POSTALCODE, LM_LINES, 100, 20, 2, false, 2, true},
        {"weak linear", LBF_ONED, LM_LINES, 100, 40, 1, false, 2, true},
        {"weak linear or MicroPDF417", LBF_ONED | LBF_MICRO_PDF417, LM_LINES, 100, 40, 1, false, 2, true},
        {"weak DataBar", LBF_GS1_DATABAR, LM_LINES, 100, 40, 2, false, 2, true},
        {"DataBar", LBF_GS1_DATABAR, LM_LINES, 100, 40, 2, true, 1, false},
        {"weak linear or DataBar", LBF_ONED | LBF_GS1_DATABAR, LM_LINES, 100, 40, 1, false, 2, true},
        {"direct scan weak linear", LBF_ONED, LM_SCAN_DIRECTLY, 100, 40, 1, false, 1, false},
        {"QR", LBF_QR_CODE, LM_LINES, 40, 40, 1, false, 1, false},
    };
    for (const Case& c : cases) {
        lowConfidence.clear();
        VTRef<KJQ_CodeArea> zone = Zone(c.type, 100, 100, c.width, c.height, c.mode);
        // Level 1 makes a linear zone weak unless the direct scan found it, and doesn't matter for
        // QR. A DataBar zone is weak even at level 2 while isDataBar is false.
        zone->oneDInfo.level = c.level;
        zone->dataBarInfo.isDataBar = c.dataBarFlag0;
        EXPECT_EQ(c.outcome, locater.PartitionBarcodeZone(MakeRef<KJQCodeAreaUnit>(zone, -1), lowConfidence,
                                                          VTRef<VTMatrix>()))
            << c.name;
        EXPECT_EQ(c.lowConfidence ? 1u : 0u, lowConfidence.size()) << c.name;
    }
    // From here on detection fails, and a QR zone like the one kept in the table is refused.
    g_detector.found = false;
    VTRef<KJQ_CodeArea> qr = Zone(LBF_QR_CODE, 0, 0, 40, 40);
    EXPECT_EQ(0, locater.PartitionBarcodeZone(MakeRef<KJQCodeAreaUnit>(qr, -1), lowConfidence, VTRef<VTMatrix>()));
    // The direct scan's DataMatrix zones keep their bounds without detection.
    const int calls = g_detector.calls;
    // The detector is still set to fail, so an outcome of 1 can only come from skipping it.
    VTRef<KJQ_CodeArea> scanned = Zone(LBF_DATAMATRIX, 0, 0, 40, 40, LM_SCAN_DIRECTLY);
    EXPECT_EQ(1, locater.PartitionBarcodeZone(MakeRef<KJQCodeAreaUnit>(scanned, -1), lowConfidence,
                                              VTRef<VTMatrix>()));
    EXPECT_EQ(calls, g_detector.calls);
}

// Refuses zones whose source-image position lies left of x = 100.
class PositionCheckingLocater : public DP_BarcodeLocaterBase {
public:
    PositionCheckingLocater() : DP_BarcodeLocaterBase(BF_DEFAULT, nullptr) {}
    bool IsCodeAreaPostionValidAccordingToSucessDecodeResult(VT_Quad& quad) override
    {
        // Recorded before the verdict, so that refused zones show up in the list as well.
        asked.push_back(quad.GetVertex(0));
        return quad.GetVertex(0).x >= 100;
    }
    std::vector<VTPoint_<int>> asked;
};

TEST_F(BoundarySearch, PositionsAreCheckedInSourceImageCoordinates)
{
    PositionCheckingLocater checking;
    // The zones lie on an image scaled to half the source's size.
    VTRef<VTMatrix> toZones = VTTransform::GetIdentityMatrix();
    // The matrix leads from the source image to the zones, so the search has to apply it
    // backwards: x = 40 becomes 40 / 0.5 = 80 and is refused, 60 becomes 120 and passes.
    VTTransform::AddScaleTimeToOperateMat(toZones.get(), 0.5, 0.5);
    VTRef<KJQ_CodeArea> left = Zone(LBF_QR_CODE, 40, 40, 20, 20);
    VTRef<KJQ_CodeArea> right = Zone(LBF_QR_CODE, 60, 40, 20, 20);
    // Its source position would be (20, 20), left of the limit, but a zone whose bounds are known
    // is not asked about and stays.
    VTRef<KJQ_CodeArea> fixed = Zone(LBF_QR_CODE, 10, 10, 20, 20);
    fixed->isBoundFound = true;
    candidates = {left, right, fixed};
    checking.FindBoundaryBySuspectedArea(candidates, VTRef<VTMatrix>(), toZones.get(), found, lowConfidence, nullptr);
    EXPECT_EQ((std::vector<VTPoint_<int>>{{80, 80}, {120, 80}}), checking.asked);
    ASSERT_EQ(2u, candidates.size());
    EXPECT_EQ(right.get(), candidates[0].get());
    EXPECT_EQ(fixed.get(), candidates[1].get());
    ExpectAligned();
}

TEST(CodeAreaBoundDetector, LocatedTypeOfAFormatMask)
{
    // oneD is the expected return value: true when the linear bit is among the types, even beside
    // others, and false for DataBar alone. withoutMicroKinds drops MaxiCode as well as Micro
    // PDF417, so the mask of just those two comes out as type 0.
    struct Case {
        std::uint64_t formats;
        bool withoutMicroKinds;
        int type;
        bool oneD;
    } const cases[] = {
        {BF_CODE_128, false, LBF_ONED, true},
        {BF_GS1_COMPOSITE | BF_CODE_128, false, LBF_ONED | LBF_GS1_DATABAR, true},
        {BF_QR_CODE | BF_DATAMATRIX, false, LBF_QR_CODE | LBF_DATAMATRIX, false},
        {BF_MICRO_PDF417 | BF_MAXICODE, false, LBF_MICRO_PDF417 | LBF_MAXICODE, false},
        {BF_MICRO_PDF417 | BF_MAXICODE, true, 0, false},
        {BF_GS1_DATABAR_EXPANDED, false, LBF_GS1_DATABAR, false},
    };
    for (const Case& c : cases) {
        BarcodeFormatContainer out(0x7);
        EXPECT_EQ(c.oneD, CodeAreaBoundDetector::ConvertExternalBarcodeFormat(c.formats, out, c.withoutMicroKinds))
            << std::hex << c.formats;
        EXPECT_EQ(c.type, out.locatedType) << std::hex << c.formats;
    }
}

}  // namespace

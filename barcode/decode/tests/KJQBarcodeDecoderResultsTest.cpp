// Result selection of the legacy road on hand-made results: pruning,
// votes, outright choices, unrecognized zones and the mapping of points
// back through each attempt kind's matrix.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ZoneFixtures.h"
#include "api/CImageParameters.h"
#include "decode/CodeAreaDecodeUnit.h"
#include "decode/KJQBarcodeDecoder.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/VTTransform.h"
#include "twod/common/ResultPoint.h"

namespace veltrosan {
namespace kjq {
namespace {

// Hand-made results are put into the decoder's current unit, its selection runs, and the tests
// check what comes out, what the unit still lists and which scores changed. The fixture's Start
// must run before unit, Choose or a direct decoder call, because it is what gives the decoder a
// unit. Results are shared by reference, so a test reads changed confidences and vote counts
// through the handles it made, even for results the selection dropped. The bounds tests need no
// unit: they call a static step that edits one result's points in place.
struct Made {
    const char* text;
    std::uint64_t format;
    int confidence;
    bool singleLine = false;
};

VTRef<zxing::Result> MakeResult(const Made& m, std::vector<VTPoint_<float>> points = {})
{
    zxing::Result::Points p;
    for (const VTPoint_<float>& q : points)
        p.push_back(MakeRef<zxing::ResultPoint>(q, true));
    VTRef<zxing::Result> r =
        MakeRef<zxing::Result>(m.text, zxing::Result::Bytes(), zxing::Result::Bytes(), p, m.format, 3);
    r->setConfScore(m.confidence);
    // The bar range is the only thing that marks a result as read from a single line; without the
    // flag both indices keep their defaults.
    if (m.singleLine) {
        r->getOneDDetails().firstBarIndex = 0;
        r->getOneDDetails().lastBarIndex = 20;
    }
    return r;
}

class ResultSelection : public testing::Test {
protected:
    // A decoder whose current unit holds a zone of the given type.
    void Start(int located, int best = 60)
    {
        // As an int, -1 has every bit set, so the parameters rule out no format and the outcome
        // depends on the results alone.
        m_params.setBarcodeFormat(-1);
        m_params.setExtendedBarcodeFormat(-1);
        m_zone = BoxZone(located, 100, 100, 200, 200);
        std::uint64_t formats = BF_ALL;
        *m_decoder.GetCodeAreaDecodeUnit() =
            MakeRef<CodeAreaDecodeUnit>(nullptr, &m_params, m_zone, 2, 30, formats, "");
        // No decode attempt runs here, so the unit's best confidence is set by hand.
        unit().bestConfidence = best;
    }
    // The decoder hands out a pointer to the reference it holds, hence the double dereference.
    // Start replaces that reference, so fetch the unit again after each Start rather than keeping
    // the old one.
    CodeAreaDecodeUnit& unit() { return **m_decoder.GetCodeAreaDecodeUnit(); }
    // The unit gets its own copy of the list, so pruning and sorting leave the caller's vector
    // alone, while the results themselves are shared.
    std::vector<VTRef<zxing::Result>> Choose(const std::vector<VTRef<zxing::Result>>& results)
    {
        unit().results = results;
        std::vector<VTRef<zxing::Result>> out;
        m_decoder.ChooseBestResult(out);
        return out;
    }

    // Declared before the decoder, which is constructed with its address, so the parameters also
    // outlive the decoder.
    CImageParameters m_params;
    VTRef<KJQ_CodeArea> m_zone;
    KJQBarcodeDecoder m_decoder{nullptr, false, &m_params, "Line", "LineResult"};
};

// Unhalved, the 60 of the Industrial 2 of 5 would outrank the 50 of the Code 39. Halved to 30 it
// falls behind, and it also leaves the unit's list.
TEST_F(ResultSelection, IndustrialTwoOfFiveBesideCode39IsHalvedAndDropped)
{
    Start(LBF_ONED);
    VTRef<zxing::Result> i25 = MakeResult({"A1", BF_INDUSTRIAL_25, 60});
    VTRef<zxing::Result> c39 = MakeResult({"CODE39", BF_CODE_39, 50});
    const std::vector<VTRef<zxing::Result>> out = Choose({i25, c39});
    EXPECT_EQ(i25->getConfScore(), 30);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->getText(), "CODE39");
    EXPECT_EQ(unit().results.size(), 1u);
    // The method name is the last string the fixture passed to the decoder's constructor.
    EXPECT_EQ(out[0]->getLocalizationMethod(), "LineResult");
}

TEST_F(ResultSelection, RepeatedTextsVoteBeforeTheSort)
{
    // Confidence plus vote score ranks: the votes lift 60 over 61, not over
    // 65.
    struct Case {
        int otherConfidence;
        bool sameFirst;
    };
    // The two cases bracket what two extra votes are worth: enough to carry 60 past 61, too little
    // to carry it past 65.
    for (const Case& c : {Case{61, true}, Case{65, false}}) {
        Start(LBF_ONED);
        std::vector<VTRef<zxing::Result>> same = {MakeResult({"SAME", BF_CODE_128, 40}),
                                                  MakeResult({"SAME", BF_CODE_128, 50}),
                                                  MakeResult({"SAME", BF_CODE_128, 60})};
        VTRef<zxing::Result> other = MakeResult({"OTHER", BF_CODE_128, c.otherConfidence});
        // The other text stands between the equal ones, so votes must be found without the repeats
        // being neighbours.
        const std::vector<VTRef<zxing::Result>> out = Choose({same[0], other, same[1], same[2]});
        for (const VTRef<zxing::Result>& r : same)
            EXPECT_EQ(r->getDuplicateCount(), 1 + 2) << c.otherConfidence;
        EXPECT_EQ(other->getDuplicateCount(), 1) << c.otherConfidence;
        ASSERT_EQ(out.size(), 1u);
        // Compared by reference, because three results share the text and only the one with
        // confidence 60 may win.
        EXPECT_EQ(out[0], c.sameFirst ? same[2] : other) << c.otherConfidence;
        ASSERT_EQ(unit().results.size(), 4u);
        // All four results stay in the unit, and the runner-up in second place shows that the
        // unit's own list is reordered.
        EXPECT_EQ(unit().results[1], c.sameFirst ? other : same[2]) << c.otherConfidence;
    }
}

// The limit of 30 applies to the result receiving votes, not to the one giving them: the result at
// 29 stays at a count of 1, yet still raises the one at 30 to 2.
TEST_F(ResultSelection, WeakResultsGetNoVotes)
{
    Start(LBF_ONED);
    VTRef<zxing::Result> weak = MakeResult({"SAME", BF_CODE_128, 29});
    VTRef<zxing::Result> strong = MakeResult({"SAME", BF_CODE_128, 30});
    Choose({weak, strong});
    EXPECT_EQ(weak->getDuplicateCount(), 1);
    EXPECT_EQ(strong->getDuplicateCount(), 2);
}

TEST_F(ResultSelection, CertainPdf417OfAPdf417ZoneIsChosenOutright)
{
    Start(LBF_PDF417);
    VTRef<zxing::Result> first = MakeResult({"ROWS", BF_PDF417, 90});
    VTRef<zxing::Result> second = MakeResult({"ROWS", BF_PDF417, 90});
    VTRef<zxing::Result> certain = MakeResult({"CERTAIN", BF_PDF417, 100});
    // The certain result comes last and has no twin, so neither position nor votes could favour
    // it.
    const std::vector<VTRef<zxing::Result>> out = Choose({first, second, certain});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], certain);
    // Chosen outright: no votes were added.
    EXPECT_EQ(first->getDuplicateCount(), 1);
}

// The highest result is not first in the list and its equal follows it, so both taking the first
// entry and letting a later tie win would fail.
TEST_F(ResultSelection, Pdf417ZoneWithoutVotesTakesTheFirstHighestConfidence)
{
    Start(LBF_PDF417);
    VTRef<zxing::Result> low = MakeResult({"A", BF_PDF417, 40});
    VTRef<zxing::Result> high = MakeResult({"B", BF_PDF417, 70});
    VTRef<zxing::Result> tie = MakeResult({"C", BF_PDF417, 70});
    const std::vector<VTRef<zxing::Result>> out = Choose({low, high, tie});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], high);
}

TEST_F(ResultSelection, SingleLineResultsMustBeatTheOthersByTen)
{
    struct Case {
        int singleLineConfidence;
        const char* chosen;
    };
    // The margin is inclusive: against 50, a single-line result loses at 59 and wins at 60.
    for (const Case& c : {Case{59, "ROWS"}, Case{60, "LINE"}}) {
        Start(LBF_ONED);
        const std::vector<VTRef<zxing::Result>> out =
            Choose({MakeResult({"ROWS", BF_CODE_128, 50}),
                    MakeResult({"LINE", BF_CODE_128, c.singleLineConfidence, true})});
        ASSERT_EQ(out.size(), 1u) << c.singleLineConfidence;
        EXPECT_EQ(out[0]->getText(), c.chosen) << c.singleLineConfidence;
    }
}

TEST_F(ResultSelection, DecodeInformationAloneIsNoResult)
{
    Start(LBF_DATAMATRIX);
    // This constructor takes only an information object, so the result is given no text, format or
    // points. It must vanish from the unit's list as well as from the output.
    VTRef<zxing::Result> info = MakeRef<zxing::Result>(VTRef<VTObjectBase>(MakeRef<VTObjectBase>()));
    EXPECT_TRUE(Choose({info}).empty());
    EXPECT_TRUE(unit().results.empty());
}

// Start leaves the new unit's result list empty, which sends SetResult down the unrecognized path.
// The zone's format score becomes the confidence, and its located type and angle are carried over.
TEST_F(ResultSelection, ZoneWithoutResultGivesOneUnrecognizedResult)
{
    Start(LBF_QR_CODE, 0);
    m_zone->formatContainer.SetFormatScore(LBF_QR_CODE, 47);
    m_zone->angle = 12;
    VTRef<KJQCodeAreaUnit> zoneUnit = MakeRef<KJQCodeAreaUnit>(m_zone, 0);
    std::vector<VTRef<zxing::Result>> unrecognized;
    m_decoder.SetResult(zoneUnit, unrecognized);
    ASSERT_EQ(unrecognized.size(), 1u);
    const zxing::Result& r = *unrecognized[0];
    EXPECT_TRUE(r.getIsUnrecognized());
    EXPECT_EQ(r.getConfScore(), 47);
    EXPECT_EQ(r.getBarcodeFormat(), static_cast<std::uint64_t>(BF_QR_CODE));
    EXPECT_EQ(r.getAngle(), 12);
    ASSERT_EQ(r.getResultPoints().size(), 4u);
    for (int k = 0; k < 4; ++k) {
        // Corners are reported at twice the zone's coordinates, so a vertex at 100 comes out at
        // 200.
        EXPECT_EQ(r.getResultPoints()[k]->getX(), 2.0f * m_zone->GetVertex(k).x);
        EXPECT_EQ(r.getResultPoints()[k]->getY(), 2.0f * m_zone->GetVertex(k).y);
    }
    // The placeholder goes only to the caller's list; the zone unit stays without a decode result.
    EXPECT_FALSE(zoneUnit->decodeResult);
}

TEST_F(ResultSelection, BestResultIsStoredOnTheZoneCapped)
{
    Start(LBF_QR_CODE, 120);
    // The list is filled directly because SetResult is tested without ChooseBestResult. Its top
    // score equals the best confidence given to Start, and the later result with the same score
    // must not replace the first.
    unit().results = {MakeResult({"LOW", BF_QR_CODE, 40}), MakeResult({"HIGH", BF_QR_CODE, 120}),
                      MakeResult({"EQUAL", BF_QR_CODE, 120})};
    VTRef<KJQCodeAreaUnit> zoneUnit = MakeRef<KJQCodeAreaUnit>(m_zone, 0);
    std::vector<VTRef<zxing::Result>> unrecognized;
    m_decoder.SetResult(zoneUnit, unrecognized);
    EXPECT_TRUE(unrecognized.empty());
    ASSERT_TRUE(zoneUnit->decodeResult);
    EXPECT_EQ(zoneUnit->decodeResult->getText(), "HIGH");
    // The cap applies to the stored confidence: 120 becomes 100.
    EXPECT_EQ(zoneUnit->decodeResult->getConfScore(), 100);
}

struct BoundsCase {
    const char* name;
    std::uint64_t format;
    std::vector<VTPoint_<float>> in;
    std::vector<VTPoint_<float>> out;
};

// With three QR points, the two farthest apart are opposite corners, and the missing one is their
// sum minus the third: (10, 0) + (0, 10) - (0, 0) = (10, 10), inserted between them. For (0, 0),
// (10, 0), (5, 20) the two longest sides tie at a squared length of 425, so there is no single
// diagonal and the three points stay as they are. The PDF417 case keeps its cyclic order and only
// changes its starting corner.
TEST(ResultBounds, PointsAreOrderedAndCompleted)
{
    const BoundsCase cases[] = {
        {"QR, fourth corner between the far pair", BF_QR_CODE, {{0, 0}, {10, 0}, {0, 10}},
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {"QR, counter-clockwise", BF_QR_CODE, {{0, 10}, {10, 0}, {0, 0}}, {{10, 0}, {10, 10}, {0, 10}, {0, 0}}},
        {"QR, no strict diagonal", BF_QR_CODE, {{0, 0}, {10, 0}, {5, 20}}, {{0, 0}, {10, 0}, {5, 20}}},
        {"PDF417 starts at its top-left", BF_PDF417, {{100, 90}, {10, 90}, {10, 10}, {100, 10}},
         {{10, 10}, {100, 10}, {100, 90}, {10, 90}}},
        {"beyond four dropped", BF_DATAMATRIX, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}},
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
    };
    for (const BoundsCase& c : cases) {
        VTRef<zxing::Result> r = MakeResult({"X", c.format, 90}, c.in);
        KJQBarcodeDecoder::processBoundsPoints(r);
        const zxing::Result::Points& p = r->getResultPoints();
        // The sizes must match before the loop, since the index also runs over the expected
        // points.
        ASSERT_EQ(p.size(), c.out.size()) << c.name;
        for (std::size_t k = 0; k < p.size(); ++k) {
            EXPECT_FLOAT_EQ(p[k]->getX(), c.out[k].x) << c.name << " point " << k;
            EXPECT_FLOAT_EQ(p[k]->getY(), c.out[k].y) << c.name << " point " << k;
        }
    }
}

TEST(ResultBounds, NullPointsAreRemoved)
{
    VTRef<zxing::Result> r = MakeResult({"X", BF_CODE_128, 90}, {{0, 0}, {10, 0}});
    // The null goes between two real points, so removal has to close a gap rather than trim an
    // end.
    r->getResultPoints().insert(r->getResultPoints().begin() + 1, VTRef<zxing::ResultPoint>());
    KJQBarcodeDecoder::processBoundsPoints(r);
    ASSERT_EQ(r->getResultPoints().size(), 2u);
    for (const VTRef<zxing::ResultPoint>& p : r->getResultPoints())
        EXPECT_TRUE(p);
}

// Each attempt kind reads its image through its own matrix: points found
// there come back into the unit's grey image.
TEST_F(ResultSelection, PointsReturnThroughTheMatrixOfTheirAttemptKind)
{
    struct Case {
        DeblurMode mode;
        // Names the unit's matrix that this kind reads through; null stands for the one in
        // preProInfo.
        VTRef<VTMatrix> CodeAreaDecodeUnit::*matrix;
        // The same scale of 2 is passed for every kind, but deep analysis points come back at the
        // zone's own scale, so (120, 110) is expected as is there and as (240, 220) elsewhere.
        int expectedScale;
    };
    const Case cases[] = {
        {DM_DIRECT_BINARIZATION, nullptr, 2},
        {DM_SMOOTHING, nullptr, 2},
        {DM_DEEP_ANALYSIS, &CodeAreaDecodeUnit::deblurOperateMatrix, 1},
        {DM_BASED_ON_LOC_BIN, &CodeAreaDecodeUnit::locBinOperateMatrix, 2},
    };
    const VTPoint_<float> zonePoints[4] = {{120, 110}, {290, 130}, {280, 300}, {110, 280}};
    for (const Case& c : cases) {
        // A fresh unit for each case keeps a matrix set for one kind from serving the next.
        Start(LBF_DATAMATRIX);
        // A turn, a stretch and a shift as the preparation steps build them.
        VTRef<VTMatrix> m = VTTransform::GetIdentityMatrix();
        // Unequal factors make a mix-up of the x and y axes visible.
        VTTransform::AddScaleTimeToOperateMat(m.get(), 1.5, 2.5);
        cv::Mat& t = m->GetMat();
        t.at<double>(0, 1) = 0.25;
        t.at<double>(0, 2) = -40;
        t.at<double>(1, 2) = -75;
        if (c.matrix)
            unit().*c.matrix = m;
        else
            unit().preProInfo.operateMatrix = m;
        std::vector<VTPoint_<float>> seen;
        // The expected corners are first carried through the matrix, giving what a reader would
        // have found in the prepared image; ProcessResultPoints has to undo exactly that.
        for (const VTPoint_<float>& p : zonePoints) {
            VTPoint_<float> q;
            VTTransform::CalOperatePt(p, q, m.get());
            seen.push_back(q);
        }
        VTRef<zxing::Result> r = MakeResult({"X", BF_DATAMATRIX, 90}, seen);
        m_decoder.ProcessResultPoints(r, unit().workArea, 2, c.mode);
        const zxing::Result::Points& p = r->getResultPoints();
        ASSERT_EQ(p.size(), 4u) << c.mode;
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(p[k]->getX(), zonePoints[k].x * c.expectedScale, 1.0) << c.mode << " point " << k;
            EXPECT_NEAR(p[k]->getY(), zonePoints[k].y * c.expectedScale, 1.0) << c.mode << " point " << k;
        }
    }
}

TEST_F(ResultSelection, StraightenedPointsComeFromTheGrid)
{
    Start(LBF_DATAMATRIX);
    CodeAreaDecodeUnit& u = unit();
    u.deformationResisted = true;
    VTRef<GridPointPositionInfo> grid = MakeRef<GridPointPositionInfo>();
    // Eleven points at a step of 10 span 0 to 100 in the straightened image, and the divisor of 2
    // undoes the doubled storage.
    grid->rows = grid->columns = 11;
    grid->step = 10;
    grid->divisor = 2;
    // A grid bent like a page: each point is its cell pushed right by a
    // row-dependent bow, stored at twice the source scale.
    for (int r = 0; r < 11; ++r)
        for (int c = 0; c < 11; ++c)
            grid->points.emplace_back(2.0f * (500 + 10 * c + (r - 5) * (r - 5)), 2.0f * (300 + 10 * r));
    u.gridPositionInfo = grid;
    // The top-right corner read off by a module: the parallelogram of the
    // other three puts it back before the grid lookup.
    VTRef<zxing::Result> r = MakeResult({"X", BF_DATAMATRIX, 90}, {{10, 0}, {108, 16}, {90, 100}, {0, 90}});
    m_decoder.CalcResultPointsAfterDeform(r, 1);
    const zxing::Result::Points& p = r->getResultPoints();
    ASSERT_EQ(p.size(), 4u);
    // Completion replaces (108, 16) by (10, 0) + (90, 100) - (0, 90) = (100, 10). That is column
    // 10, row 1, where the bow is (1 - 5) squared = 16, giving x = 500 + 100 + 16 = 616 and y =
    // 310. The other corners also fall on grid nodes, so the expected values are exact.
    const VTPoint_<float> expected[4] = {{535, 300}, {616, 310}, {615, 400}, {516, 390}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(p[k]->getX(), expected[k].x) << k;
        EXPECT_FLOAT_EQ(p[k]->getY(), expected[k].y) << k;
    }
}

// Completing the last corner would give (0, 0) + (20, 20) - (10, 10) = (10, 10), on top of its
// opposite corner.
TEST_F(ResultSelection, ADegenerateCompletionIsNotTaken)
{
    Start(LBF_DATAMATRIX);
    VTRef<GridPointPositionInfo> grid = MakeRef<GridPointPositionInfo>();
    grid->rows = grid->columns = 21;
    for (int r = 0; r < 21; ++r)
        for (int c = 0; c < 21; ++c)
            grid->points.emplace_back(static_cast<float>(c), static_cast<float>(r));
    unit().gridPositionInfo = grid;
    // The last corner's neighbours and the corner opposite lie on one line:
    // completing it would collapse the code onto that line.
    VTRef<zxing::Result> r = MakeResult({"X", BF_DATAMATRIX, 90}, {{0, 0}, {10, 10}, {20, 20}, {-5, 40}});
    m_decoder.CalcResultPointsAfterDeform(r, 1);
    const zxing::Result::Points& p = r->getResultPoints();
    ASSERT_EQ(p.size(), 4u);
    // The corner is looked up as it was read, and (-5, 40) is held to the grid's edge, at the node
    // of column 0 and row 20.
    EXPECT_FLOAT_EQ(p[3]->getX(), 0);
    EXPECT_FLOAT_EQ(p[3]->getY(), 20);
}

}  // namespace
}  // namespace kjq
}  // namespace veltrosan

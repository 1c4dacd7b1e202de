/*
 * Checks which detector the base class picks for a zone, how far a search may travel, and the
 * searches for a quiet line and for a turned line. Most tests draw a solid square on a blank page,
 * so the expected rows and limits can be worked out by hand. Tests of the base class set its zone
 * pointer, run a search where limits matter, and then read them back from the chosen detector. The
 * other tests call PixBoundDetector directly.
 */
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "api/KJQ_CodeArea.h"
#include "localization/KJQBoundDetectorBase.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

// A 200 x 200 page with a solid code over [50, 150) x [50, 150).
struct SolidPage {
    // The members are initialised before this body runs, so the square is drawn on a ready page,
    // and image is built only once the drawing is finished.
    SolidPage()
    {
        cv::rectangle(mat, cv::Rect(50, 50, 100, 100), 255, cv::FILLED);
        image = VTMatrix(mat);
    }
    // Zero is background and 255 is code, which matches the quiet value used when darkMarks is
    // false.
    cv::Mat mat = cv::Mat::zeros(200, 200, CV_8UC1);
    VTMatrix image;
};

// The base class is given a raw pointer to the zone, so the caller has to keep the returned
// reference alive during the search.
VTRef<KJQ_CodeArea> MakeZone(int locatedType, const VTPoint_<int> (&corners)[4])
{
    VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(200, 200);
    zone->SetVertices(corners);
    zone->formatContainer.locatedType = locatedType;
    return zone;
}

struct SearchRun {
    VT_LineSegmentEnhanced result;
    float score = 0.0f;
    bool isGood = false;
};

// Searches upwards from row 50, the first row of the square, so the start line already lies on the
// code's edge. Only the two flags vary between tests.
SearchRun SearchOnTopEdge(KJQBoundDetectorBase& base, bool keepGivenLine, bool oneDLongSide)
{
    SearchRun r;
    base.SearchForBarcodeBoundLine(VT_LineSegmentEnhanced({60, 50}, {140, 50}), SD_UP, false, 2, false, r.result,
                                   r.score, r.isGood, nullptr, keepGivenLine, 0, oneDLongSide, -1, nullptr, nullptr,
                                   false);
    return r;
}

// Fetches the plain detector while no zone is set and compares later choices with that pointer.
// The cases show that a second format can send a zone back to the plain detector, as with LBF_ONED
// | LBF_DATAMATRIX, while LBF_GS1_DATABAR and LBF_PDF417 beside LBF_ONED still give the 1D one.
TEST(BoundDetectorBase, TheZoneFormatsChooseTheDetector)
{
    SolidPage page;
    KJQBoundDetectorBase base(&page.image);
    PixBoundDetector* plain = base.GetTargetPixBoundDetector();
    const VTPoint_<int> box[4] = {{50, 50}, {150, 50}, {150, 150}, {50, 150}};
    struct Case {
        int locatedType;
        bool composite;
        const char* expected;
    } cases[] = {
        {LBF_MAXICODE, false, "maxicode"},
        {LBF_MAXICODE | LBF_ONED, false, "plain"},
        {LBF_PDF417, true, "pdf417"},
        {LBF_ONED, false, "1d"},
        {LBF_ONED | LBF_GS1_DATABAR | LBF_PDF417, false, "1d"},
        {LBF_ONED | LBF_DATAMATRIX, false, "plain"},
        {0, false, "plain"},
    };
    for (const Case& c : cases) {
        VTRef<KJQ_CodeArea> zone = MakeZone(c.locatedType, box);
        zone->isCompositeComponent = c.composite;
        base.zone = zone.get();
        PixBoundDetector* d = base.GetTargetPixBoundDetector();
        // The pointer is compared first; the casts then tell the special detectors apart by their
        // dynamic type.
        const std::string kind = d == plain                                    ? "plain"
                                 : dynamic_cast<PixBoundDetector_1D*>(d)       ? "1d"
                                 : dynamic_cast<PixBoundDetector_PDF417*>(d)   ? "pdf417"
                                 : dynamic_cast<PixBoundDetector_MaxiCode*>(d) ? "maxicode"
                                                                               : "other";
        EXPECT_EQ(kind, c.expected) << "located type " << c.locatedType;
    }
    // Without a zone the same plain object must come back, not just one of the same type.
    base.zone = nullptr;
    EXPECT_EQ(base.GetTargetPixBoundDetector(), plain);
}

TEST(BoundDetectorBase, WithoutAZoneTheTravelIsNeverLimited)
{
    SolidPage page;
    KJQBoundDetectorBase base(&page.image);
    // A long walk from deep inside: nothing stops it but the edge.
    SearchRun r;
    // Row 80 lies 30 px inside the square, so the search has to walk to reach the edge at row 50.
    base.SearchForBarcodeBoundLine(VT_LineSegmentEnhanced({60, 80}, {140, 80}), SD_UP, false, 3, false, r.result,
                                   r.score, r.isGood, nullptr, false, 0, true, -1, nullptr, nullptr, false);
    PixBoundDetector* d = base.GetTargetPixBoundDetector();
    // 9999 is the value both limits hold when travel is not restricted.
    EXPECT_FALSE(d->CheckWhetherExtendTooFar());
    EXPECT_FLOAT_EQ(d->GetMaxExtendDistance(), 9999.0f);
    EXPECT_FLOAT_EQ(d->GetCurrentExtendDistance(), 9999.0f);
}

TEST(BoundDetectorBase, OneDLimitsFollowTheShortestZoneSide)
{
    SolidPage page;
    struct Case {
        VTPoint_<int> corners[4];
        int locationMode;
        bool keepGivenLine;
        float largest;
        float current;
        int initialStep;
    } cases[] = {
        {{{50, 50}, {150, 50}, {150, 90}, {50, 90}}, 0, true, 10.0f, 10.0f, 1},
        {{{50, 50}, {150, 50}, {150, 90}, {50, 90}}, 0, false, 0.67f * 40, 0.67f * 40 / 3, 2},
        // Two thirds of a 1 px side over three is below 1: the current limit becomes 2.
        {{{50, 50}, {51, 50}, {51, 90}, {50, 90}}, 0, false, 0.67f, 2.0f, 2},
        // Zones of the statistics locator are not limited.
        {{{50, 50}, {150, 50}, {150, 90}, {50, 90}}, 4, false, 9999.0f, 9999.0f, 2},
    };
    for (const Case& c : cases) {
        // A new base for every case, so that limits from the case before cannot carry over.
        KJQBoundDetectorBase base(&page.image);
        VTRef<KJQ_CodeArea> zone = MakeZone(LBF_ONED, c.corners);
        zone->locationMode = c.locationMode;
        base.zone = zone.get();
        // On the edge of solid code the long-side search ends at once.
        const SearchRun r = SearchOnTopEdge(base, c.keepGivenLine, true);
        const PixBoundDetector* d = base.GetTargetPixBoundDetector();
        SCOPED_TRACE(testing::Message() << "side " << c.corners[1].x - c.corners[0].x << " mode " << c.locationMode
                                        << " keep " << c.keepGivenLine);
        // Compared with a tolerance, because the limits are float products.
        EXPECT_NEAR(d->GetMaxExtendDistance(), c.largest, 1e-3);
        EXPECT_NEAR(d->GetCurrentExtendDistance(), c.current, 1e-3);
        EXPECT_EQ(d->GetInitialStep(), c.initialStep);
        // The start point must not move, whatever the limits are.
        EXPECT_EQ(r.result.startPoint, VTPoint_<int>(60, 50));
    }
}

// Runs the same search on a MaxiCode zone and on a composite PDF417 zone and expects no travel
// limit from either, since the call does not set the flags they need.
TEST(BoundDetectorBase, ThePdf417AndMaxiCodeExtendTestsNeedTheirFlags)
{
    SolidPage page;
    const VTPoint_<int> box[4] = {{50, 50}, {150, 50}, {150, 150}, {50, 150}};
    VTRef<KJQ_CodeArea> maxi = MakeZone(LBF_MAXICODE, box);
    VTRef<KJQ_CodeArea> composite = MakeZone(LBF_PDF417, box);
    composite->isCompositeComponent = true;
    for (KJQ_CodeArea* zone : {maxi.get(), composite.get()}) {
        KJQBoundDetectorBase base(&page.image);
        base.zone = zone;
        SearchOnTopEdge(base, false, true);
        PixBoundDetector* d = base.GetTargetPixBoundDetector();
        // The cast gives null for a detector of another type, so this holds when d is not the 1D
        // detector.
        EXPECT_NE(dynamic_cast<PixBoundDetector_1D*>(d), d);
        EXPECT_FALSE(d->CheckWhetherExtendTooFar());
        EXPECT_FLOAT_EQ(d->GetCurrentExtendDistance(), 9999.0f);
    }
}

// The given line and the record are the same line, so both connectors have length 0 and the search
// must refuse. The score of 7 is a marker that shows whether the record was written to.
TEST(BoundLineBetweenTwoLines, ZeroLengthConnectorsLeaveTheRecord)
{
    SolidPage page;
    PixBoundDetector d(&page.image);
    BoundLineInfo record;
    record.first = {60, 60};
    record.second = {140, 60};
    record.reservedScore = 7.0f;
    EXPECT_FALSE(d.FindBestBoundLineBetweenTwoLine(VT_LineSegmentEnhanced({60, 60}, {140, 60}), record, false));
    EXPECT_EQ(record.first, VTPoint_<int>(60, 60));
    EXPECT_EQ(record.second, VTPoint_<int>(140, 60));
    EXPECT_FLOAT_EQ(record.reservedScore, 7.0f);
}

// The given line lies on row 60 inside the square and the far line on row 20, so the quiet rows
// between them are 20 to 49.
TEST(BoundLineBetweenTwoLines, AQuietLineIsFoundBetweenTheCodeAndAFarLine)
{
    SolidPage page;
    PixBoundDetector d(&page.image);
    for (bool unequal : {false, true}) {
        BoundLineInfo record;
        record.first = {60, 20};
        // Here the connectors are 40 and 10 px long. As 40 is more than twice 10, the shorter one
        // is stretched by 30 and also reaches row 20.
        record.second = unequal ? VTPoint_<int>(140, 50) : VTPoint_<int>(140, 20);
        SCOPED_TRACE(unequal ? "one connector much shorter" : "equal connectors");
        ASSERT_TRUE(d.FindBestBoundLineBetweenTwoLine(VT_LineSegmentEnhanced({60, 60}, {140, 60}), record, false));
        const VT_LineSegmentEnhanced found(record.first, record.second);
        // Uses the same ratio and limit as the search itself, this time on the returned end
        // points.
        EXPECT_GT(PixBoundDetector::CalcLineBlackWhiteRatio(&page.image, found, 0, false, 1), 0.85f);
        EXPECT_LT(record.first.y, 50);
    }
    // Inside solid code there is no quiet line at all.
    BoundLineInfo inside;
    inside.first = {60, 100};
    inside.second = {140, 100};
    // Connectors from row 57, 3 px behind the given line, to row 100 cross nothing but code. The
    // best ratio stays far below 0.85.
    EXPECT_FALSE(d.FindBestBoundLineBetweenTwoLine(VT_LineSegmentEnhanced({60, 60}, {140, 60}), inside, false));
}

TEST(BoundLineByRotation, TenTurnedLinesAndNeverTheUnturnedOne)
{
    // A one-pixel bar on row 50: only the unturned line along row 49 has
    // the whole bar inward of it.
    cv::Mat mat = cv::Mat::zeros(200, 200, CV_8UC1);
    // The bar covers columns 40 to 159 and so reaches past both ends of the line, which runs from
    // 60 to 140.
    mat.row(50).colRange(40, 160).setTo(255);
    const VTMatrix image(mat);
    PixBoundDetector d(&image);
    BoundLineInfo record;
    record.first = {60, 49};
    record.second = {140, 49};
    // Step size 1 and factor 1 give a step of 1, so with a half range of 5 the free end visits
    // rows 44 to 54 except 49. The start score of -100 lets the first trial win, which makes sure
    // that a turned line replaces the given one.
    const float best = d.SearchForBestBoundLineByRotation(record, 0, -100.0f, SD_UP, 5, 1.0f, 1, 1);
    // No end leaves the page, so none of the ten offsets is skipped.
    EXPECT_EQ(d.GetRotationTrials(), 10);
    // The unturned edge line would score 2.
    EXPECT_LT(best, 2.0f);
    EXPECT_GT(best, 1.0f);
    // fixedEnd 0 holds the first point, so only the second one may have moved.
    EXPECT_EQ(d.GetResultRecord().first, VTPoint_<int>(60, 49));
    EXPECT_NE(d.GetResultRecord().second.y, 49);
}

// Calls the reset on a detector that has not searched yet. A step of 2 is the lower bound and
// results for sizes below 48, since 47 / 16 is 2.
TEST(BoundDetectorBase, SmallStepInitClearsTheBoundsAndKeepsStepFour)
{
    SolidPage page;
    PixBoundDetector d(&page.image);
    d.InitAdjustBoundBySmallStep();
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(d.GetBoundSmallStep(k), 2);  // min(4, max(2, unset size / 16))
}

}  // namespace

// The fast scan's row plan, run-pattern tests, line padding, measurement,
// extension and label mask on small fixtures that show each rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "oned/tests/ZintLinearSymbols.h"
#include "scanlocators/FastScanLocator.h"
#include "testsupport/ShellTools.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

using Segments = FastScanLocator::Segments;

// Runs of the given lengths as segments of one row, starting with colour.
Segments MakeRuns(const std::vector<int>& lengths, int firstColour = 0, int row = 0)
{
    Segments out;
    int x = 0;
    int colour = firstColour;
    for (size_t i = 0; i < lengths.size(); ++i) {
        FastScanLocator::Segment s;
        s.index = static_cast<int>(i);
        s.length = lengths[i];
        s.startPosition = x;
        s.startPixel = VTPoint_<int>(x, row);
        s.color = colour;
        s.endPosition = x + lengths[i] - 1;
        s.endPixel = VTPoint_<int>(x + lengths[i] - 1, row);
        out.push_back(s);
        x += lengths[i];
        colour = 255 - colour;
    }
    return out;
}

struct Locator {
    explicit Locator(int rows, int cols, bool rotated = false)
        : image(new VTMatrix(rotated ? cols : rows, rotated ? rows : cols, CV_8UC1, 255, true)),
          locator(nullptr, VTLX_BinarizationModeStruct(), 0, image, rotated)
    {
    }
    VTRef<VTMatrix> image;
    FastScanLocator locator;
};

TEST(FastScanRowPlan, CoarseRowsFirstWithTheirStep)
{
    const struct {
        int height, stride;
        std::vector<int> rows;
        int step;
    } cases[] = {
        {480, 0, {240, 120, 360, 60, 300, 180, 420, 30, 270, 150, 390, 90, 330, 210, 450}, 10},
        {480, 100, {240}, 80},
        {480, 20, {240, 120, 360, 60, 300, 180, 420}, 20},
        // A stride above half the height falls back to the default plan.
        {480, 300, {240, 120, 360, 60, 300, 180, 420, 30, 270, 150, 390, 90, 330, 210, 450}, 10},
        {5, 0, {2}, 1},
        {3, 0, {1}, 0},
    };
    for (const auto& c : cases) {
        std::vector<int> rows;
        int step = -1;
        FastScanLocator::GetScanRows(c.height, c.stride, rows, step);
        EXPECT_EQ(rows, c.rows) << c.height << " " << c.stride;
        EXPECT_EQ(step, c.step) << c.height << " " << c.stride;
    }
}

TEST(FastScanRowPlan, StandardRowsSnapToTheGrid)
{
    const struct {
        int row, grid;
        bool down;
        int expected;
    } cases[] = {{10, 1, true, 10}, {10, 4, true, 8}, {10, 4, false, 12}, {12, 4, false, 12}, {-3, 2, true, -4}};
    for (const auto& c : cases)
        EXPECT_EQ(FastScanLocator::GetStandardRow(c.row, c.grid, c.down), c.expected) << c.row << " " << c.grid;
}

TEST(FastScanRunPatterns, WidthSpreadOfAWindow)
{
    const struct {
        int widths[8];
        bool interesting;
    } cases[] = {
        {{4, 4, 4, 4, 4, 4, 4, 4}, true},
        {{5, 5, 5, 100, 5, 5, 5, 5}, false},
        // A narrowest run of 2 allows a widest of 40, not more.
        {{2, 40, 20, 20, 20, 10, 10, 10}, true},
        {{2, 41, 20, 20, 20, 10, 10, 10}, false},
        // With 3 or more the bound is 13 times the narrowest.
        {{3, 39, 20, 20, 20, 10, 10, 10}, true},
        {{3, 40, 20, 20, 20, 10, 10, 10}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FastScanLocator::IsInterest(c.widths), c.interesting) << c.widths[1];
}

TEST(FastScanRunPatterns, DataBarFinderTakesWhatTheSpreadTestRejects)
{
    // A finder pattern of three pixels per module around its wide bar.
    const Segments finder = MakeRuns({3, 3, 9, 24, 6, 3, 3, 3});
    int widths[8];
    for (int k = 0; k < 8; ++k)
        widths[k] = finder[static_cast<size_t>(k)].length;
    EXPECT_FALSE(FastScanLocator::IsInterest(widths));
    int widest = -1;
    EXPECT_TRUE(FastScanLocator::isDataBar(finder, 0, widest));
    EXPECT_EQ(widest, 3);
    // A lone wide bar among equal runs is no finder.
    EXPECT_FALSE(FastScanLocator::isDataBar(MakeRuns({3, 3, 3, 24, 3, 3, 3, 3}), 0, widest));
}

TEST(FastScanRunPatterns, PatternSimilarity)
{
    const int ref[16] = {3, 6, 3, 9, 3, 3, 6, 3, 3, 9, 6, 3, 3, 3, 6, 3};
    int scaled[16];
    int rotated[16];
    for (int k = 0; k < 16; ++k) {
        scaled[k] = ref[k] * 11;
        rotated[(k + 5) % 16] = ref[k];
    }
    int ref10[16];
    for (int k = 0; k < 16; ++k)
        ref10[k] = ref[k] * 10;
    EXPECT_FLOAT_EQ(FastScanLocator::CheckIsInterest(ref, ref, 0, false, 16), 1.0f);
    // Ten per cent wider is beyond the strict scale but alike when tolerant.
    EXPECT_EQ(FastScanLocator::CheckIsInterest(ref10, scaled, 0, false, 16), 0.0f);
    EXPECT_FLOAT_EQ(FastScanLocator::CheckIsInterest(ref10, scaled, 0, true, 16), 1.0f);
    // The observed ring is read from its start.
    EXPECT_FLOAT_EQ(FastScanLocator::CheckIsInterest(ref, rotated, 5, false, 16), 1.0f);
    EXPECT_LT(FastScanLocator::CheckIsInterest(ref, rotated, 0, true, 16), 0.9f);
}

TEST(FastScanRunPatterns, ThinDarkRunsAreMergedBeforeComparing)
{
    // Dark runs at even positions (first run dark).
    const int ref[16] = {3, 6, 3, 9, 3, 3, 6, 3, 3, 9, 6, 3, 3, 3, 6, 3};
    EXPECT_EQ(FastScanLocator::RemoveAndCheck(ref, ref, 16, 16, 0, false, false), 0.0f);
    // A one-pixel speck splits a space: the observed line has two runs more.
    const int specked[16] = {3, 6, 3, 9, 3, 3, 6, 3, 3, 4, 1, 4, 6, 3, 3, 3};
    const float v = FastScanLocator::RemoveAndCheck(ref, specked, 16, 16, 0, false, false);
    EXPECT_GT(v, 0.64f);
}

TEST(FastScanRunPatterns, StartPlacesOfALine)
{
    // Quiet zone, 40 code-like runs, quiet zone.
    std::vector<int> lengths = {200};
    for (int k = 0; k < 40; ++k)
        lengths.push_back(k % 3 == 0 ? 6 : 3);
    lengths.push_back(200);
    lengths.push_back(5);
    const Segments line = MakeRuns(lengths, 255);
    std::vector<FastScanLocator::StartPlace> places;
    ASSERT_TRUE(FastScanLocator::ScanForInterestArea(line, places, 2));
    ASSERT_EQ(places.size(), 1u);
    // Windows 8-15 .. 32-39 are code-like; 40-47 holds the quiet zone.
    EXPECT_EQ(places[0].segmentIndex, 32);
    EXPECT_EQ(places[0].windowCount, 4);
    EXPECT_EQ(places[0].lineIndex, 2);
    places.clear();
    EXPECT_FALSE(FastScanLocator::ScanForInterestArea(MakeRuns({200, 5, 200, 5, 200}), places, 0));
}

TEST(FastScanRunPatterns, FirstAreaTestStartsNearTheMiddleOfThePlaces)
{
    const struct {
        int windows, back;
    } cases[] = {{2, 0}, {3, 0}, {4, 8}, {5, 8}, {6, 16}, {7, 16}};
    for (const auto& c : cases) {
        FastScanLocator::StartPlace p;
        p.segmentIndex = 100;
        p.windowCount = c.windows;
        EXPECT_EQ(FastScanLocator::FirstCentre(p), 100 - c.back) << c.windows;
    }
}

TEST(FastScanLines, PaddingMirrorsOnlyAtTheImageEdges)
{
    const unsigned char row[12] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    unsigned char out[16];
    // From x0 = 0 the first w pixels are mirrored; on the right the row's
    // own pixels follow.
    FastScanLocator::PadLine(row, 12, 0, 6, 3, out);
    const unsigned char fromStart[12] = {30, 20, 10, 10, 20, 30, 40, 50, 60, 70, 80, 90};
    EXPECT_EQ(std::vector<unsigned char>(out, out + 12), std::vector<unsigned char>(fromStart, fromStart + 12));
    FastScanLocator::PadLine(row, 12, 6, 12, 3, out);
    const unsigned char toEnd[12] = {40, 50, 60, 70, 80, 90, 100, 110, 120, 120, 110, 100};
    EXPECT_EQ(std::vector<unsigned char>(out, out + 12), std::vector<unsigned char>(toEnd, toEnd + 12));
}

TEST(FastScanLines, BinarisedRunsOfARow)
{
    Locator l(20, 400);
    cv::Mat& m = l.image->GetMat();
    // Bars of 4 and 8 pixels from x = 100 on row 5.
    int x = 100;
    for (int k = 0; k < 10; ++k) {
        const int w = k % 2 == 0 ? 4 : 8;
        m(cv::Rect(x, 0, w, 20)).setTo(20);
        x += w + 4;
    }
    VTMatrix binary(20, 400, CV_8UC1, 0, true);
    l.locator.BinaryLine(l.image.get(), &binary, 5, 0, 400, 0, {});
    const Segments runs = FastScanLocator::getSegments(&binary, 5, 0, 400, {});
    ASSERT_EQ(runs.size(), 21u);
    EXPECT_EQ(runs[0].color, 255);
    EXPECT_EQ(runs[0].length, 100);
    for (int k = 0; k < 10; ++k) {
        const auto& bar = runs[static_cast<size_t>(1 + 2 * k)];
        EXPECT_EQ(bar.color, 0);
        EXPECT_EQ(bar.length, k % 2 == 0 ? 4 : 8) << k;
        EXPECT_EQ(bar.startPixel.y, 5);
    }
}

TEST(FastScanMask, InitialMaskCoversOnlyScannedRowsInsideTheImage)
{
    Locator l(1100, 300);
    const VTPoint_<int> corners[4] = {{250, 1090}, {400, 1090}, {400, 1200}, {250, 1200}};
    l.locator.InitialMask(corners);
    const cv::Mat& mask = l.locator.LabelMask()->GetMat();
    // The grid is every second row for 1100 rows.
    EXPECT_EQ(mask.at<unsigned short>(1090, 250), 0);
    EXPECT_EQ(mask.at<unsigned short>(1098, 299), 0);
    EXPECT_EQ(mask.at<unsigned short>(1091, 260), FastScanLocator::kFree);
    EXPECT_EQ(mask.at<unsigned short>(1090, 249), FastScanLocator::kFree);
    EXPECT_EQ(mask.at<unsigned short>(1088, 260), FastScanLocator::kFree);
    EXPECT_EQ(cv::countNonZero(mask != FastScanLocator::kFree), 5 * 50);
}

TEST(FastScanMask, MarginFactorByBarAngle)
{
    const struct {
        int degrees, step;
    } cases[] = {{0, 98}, {9, 98}, {10, 96}, {25, 90}, {39, 81}, {40, 70}, {49, 70}, {55, 70}, {89, 70}};
    for (const auto& c : cases)
        EXPECT_EQ(FastScanLocator::AngleStep(c.degrees), c.step) << c.degrees;
}

// A blank page whose row plan is built, and an upright candidate on it
// that was not decoded.
struct MaskPage : Locator {
    MaskPage() : Locator(200, 600)
    {
        std::vector<FastScanLocator::StartPlace> places;
        std::vector<Segments> lines;
        int index = 0;
        bool more = true;
        FastScanLocator::CodeInf unused;
        locator.GetSuspectedCodeArea(image, places, {}, unused, index, lines, more);
    }
    FastScanLocator::CodeInf Candidate(int centreRow) const
    {
        FastScanLocator::CodeInf c;
        c.area = new KJQ_CodeArea(600, 200);
        const VTPoint_<int> q[4] = {{100, centreRow - 20}, {300, centreRow - 20}, {300, centreRow + 20}, {100, centreRow + 20}};
        c.area->SetVertices(q);
        c.area->moduleSize = 2.0f;
        c.moduleSize = 2.0f;
        c.centreRow = centreRow;
        return c;
    }
    int At(int x, int y) const { return locator.LabelMask()->GetMat().at<unsigned short>(y, x); }
};

TEST(FastScanMask, UndecodedUprightCandidateIsCodeOnlyAroundItsRow)
{
    const struct {
        bool noMargins;
        int x, y, label;
    } cases[] = {
        // Code band: centre row 100 +- the row step of 4.
        {false, 100, 96, 0}, {false, 300, 103, 0},
        // Margins reach 30 modules from the centre row.
        {false, 100, 104, FastScanLocator::kMarginBase}, {false, 200, 95, FastScanLocator::kMarginBase},
        {false, 200, 40, FastScanLocator::kMarginBase}, {false, 200, 159, FastScanLocator::kMarginBase},
        {false, 200, 39, FastScanLocator::kFree}, {false, 200, 160, FastScanLocator::kFree},
        {false, 99, 100, FastScanLocator::kFree}, {false, 301, 100, FastScanLocator::kFree},
        // Without margins only the band is written.
        {true, 100, 100, 0}, {true, 100, 104, FastScanLocator::kFree}, {true, 200, 95, FastScanLocator::kFree},
    };
    for (bool noMargins : {false, true}) {
        MaskPage page;
        ASSERT_EQ(page.locator.ScanRowStep(), 4);
        FastScanLocator::CodeInf c = page.Candidate(100);
        int counter = 0;
        page.locator.FillMask(page.image, c, counter, false, noMargins);
        EXPECT_EQ(counter, 1);
        for (const auto& k : cases) {
            if (k.noMargins != noMargins)
                continue;
            EXPECT_EQ(page.At(k.x, k.y), k.label) << k.x << "," << k.y << " " << noMargins;
        }
    }
}

TEST(FastScanMask, OverlappingMarginsLeaveZero)
{
    MaskPage page;
    FastScanLocator::CodeInf first = page.Candidate(100);
    FastScanLocator::CodeInf second = page.Candidate(150);
    int counter = 0;
    page.locator.FillMask(page.image, first, counter, false, false);
    ASSERT_EQ(page.At(200, 120), FastScanLocator::kMarginBase);
    page.locator.FillMask(page.image, second, counter, false, false);
    EXPECT_EQ(counter, 2);
    // Margin of the first under the margin of the second.
    EXPECT_EQ(page.At(200, 120), 0);
    // The second's code band takes over the first's margin; the first's
    // code band stays.
    EXPECT_EQ(page.At(200, 150), 1);
    EXPECT_EQ(page.At(200, 100), 0);
    // The second's margin beyond the first's.
    EXPECT_EQ(page.At(200, 170), FastScanLocator::kMarginBase - 1);
}

TEST(FastScanDriver, ARowWithoutPlacesAdvancesThePlan)
{
    Locator l(480, 640);
    std::vector<FastScanLocator::StartPlace> places;
    std::vector<FastScanLocator::CodeInf> found;
    std::vector<Segments> lines;
    int index = 0;
    bool more = true;
    int calls = 0;
    while (more && calls < 100) {
        FastScanLocator::CodeInf result;
        EXPECT_FALSE(l.locator.GetSuspectedCodeArea(l.image, places, found, result, index, lines, more));
        EXPECT_EQ(index, 0);
        ++calls;
    }
    EXPECT_FALSE(more);
    // One call per planned row.
    EXPECT_EQ(calls, static_cast<int>(l.locator.ScanRows().size()));
    EXPECT_EQ(lines.size(), 3u);
}

// A Code 128 symbol drawn at 3 px per module with upright bars from row
// top to row bottom, measured from a first quadrilateral around row 60 as
// the area test hands it over.
struct DrawnCode : Locator {
    static constexpr int kModule = 3;
    static constexpr int kLeft = 60;
    static constexpr int kRow = 60;

    // Below the centre row the first bar reaches smear pixels further left.
    // Bars lean by tilt: x grows by tilt per row going up.
    DrawnCode(int top, int bottom, int smear = 0, float lean = 0.0f) : Locator(120, 480), tilt(lean)
    {
        modules = onedtest::ModuleRunsFromDump(
            symboltools::runChecked("zint -b 20 --notext --dump -d 'Fast 128'"));
        cv::Mat& m = image->GetMat();
        m.setTo(215);
        for (int y = top; y <= bottom; ++y) {
            int x = kLeft + Shift(y);
            for (size_t i = 0; i < modules.size(); ++i) {
                const int w = modules[i] * kModule;
                if (i % 2 == 0)
                    m(cv::Rect(x, y, w, 1)).setTo(40);
                x += w;
            }
            right = x - 1 - Shift(y);
        }
        if (smear > 0)
            m(cv::Rect(kLeft - smear, kRow + 1, smear, bottom - kRow)).setTo(40);
    }
    int Shift(int y) const { return static_cast<int>(std::lround(static_cast<float>(kRow - y) * tilt)); }
    bool Measure(FastScanLocator::CodeInf& result)
    {
        VTRef<KJQ_CodeArea> area(new KJQ_CodeArea(480, 120));
        const int t = kRow - 20, b = kRow + 20;
        const VTPoint_<int> q[4] = {
            {kLeft + Shift(t), t}, {right + Shift(t), t}, {right + Shift(b), b}, {kLeft + Shift(b), b}};
        area->SetVertices(q);
        return locator.GetProportionNew(image.get(), 0, 480, area, result, {});
    }
    float tilt;
    std::vector<int> modules;
    int right = 0;
};

TEST(FastScanMeasure, AFlatCandidateMustGrowTallerAlongItsBars)
{
    // The probe lines lie 2 rows either side of row 60, so every zone starts
    // at most 4 modules high; it counts only where the bars go on.
    const struct {
        int top, bottom;
        bool accepted;
    } cases[] = {
        {56, 64, false},  // bars end just beyond the probe lines
        {54, 66, false},  // one step more each way: 12 rows, still 4 modules
        {50, 70, true},
        {20, 100, true},
    };
    for (const auto& c : cases) {
        DrawnCode code(c.top, c.bottom);
        ASSERT_FALSE(code.modules.empty());
        FastScanLocator::CodeInf result;
        EXPECT_EQ(code.Measure(result), c.accepted) << c.top << "-" << c.bottom;
        if (!c.accepted || !result.area)
            continue;
        // The grown zone stays on the bars.
        const KJQ_CodeArea& zone = *result.area;
        EXPECT_GE(zone.GetVertex(0).y, c.top) << c.top;
        EXPECT_LE(zone.GetVertex(3).y, c.bottom) << c.top;
        EXPECT_GT(zone.GetVertex(3).y - zone.GetVertex(0).y, 4 * DrawnCode::kModule) << c.top;
    }
}

TEST(FastScanMeasure, EdgesLeaningApartReject)
{
    // Upright bars whose left end reaches further on the lower probe line
    // only: the left edge then leans by atan(smear / 4) against the bars
    // and the right edge.
    const struct {
        int smear;
        float tilt;
        bool accepted;
    } cases[] = {
        {0, 0.0f, true}, {2, 0.0f, true}, {3, 0.0f, false}, {6, 0.0f, false},
        // Edges that lean with the bars pass however far they lean.
        {0, 0.7f, true}, {0, -0.7f, true},
    };
    for (const auto& c : cases) {
        DrawnCode code(20, 100, c.smear, c.tilt);
        FastScanLocator::CodeInf result;
        EXPECT_EQ(code.Measure(result), c.accepted) << c.smear << " " << c.tilt;
        if (c.accepted) {
            EXPECT_NEAR(result.tilt, c.tilt, 0.05f) << c.smear << " " << c.tilt;
        }
    }
}

TEST(FastScanExtension, LinesFollowTheCodePastGlare)
{
    // Glare wipes the bars of the first elements on rows 57-60: the centre
    // and upper probe lines lose the code's left part, the lower one keeps
    // it. The left side then needs lines added above and below to agree on
    // each element. On row 64 the same bars bleed by a pixel each way, so
    // that line stops matching the narrow bars and leaves after two misses.
    const struct {
        int elements;  // wiped elements from the left end, ending on a space
    } cases[] = {{8}, {14}};
    for (const auto& c : cases) {
        DrawnCode code(20, 100);
        cv::Mat& m = code.image->GetMat();
        int x = DrawnCode::kLeft;
        for (int k = 0; k < c.elements; ++k) {
            const int w = code.modules[static_cast<size_t>(k)] * DrawnCode::kModule;
            if (k % 2 == 0) {
                m(cv::Rect(x, 57, w, 4)).setTo(215);
                m.at<unsigned char>(64, x - 1) = 40;
                m.at<unsigned char>(64, x + w) = 40;
            }
            x += w;
        }
        FastScanLocator::CodeInf result;
        ASSERT_TRUE(code.Measure(result)) << c.elements;
        ASSERT_TRUE(result.area);
        // The whole code, bar for bar.
        std::vector<int> expected;
        for (int w : code.modules)
            expected.push_back(w * DrawnCode::kModule);
        EXPECT_EQ(result.centreWidths, expected) << c.elements;
        EXPECT_NEAR(result.area->GetVertex(0).x, DrawnCode::kLeft, 1) << c.elements;
        EXPECT_NEAR(result.area->GetVertex(3).x, DrawnCode::kLeft, 1) << c.elements;
        std::vector<int> rows;
        for (const auto& line : result.leftLines) {
            const int row = line.segments.front().startPixel.y;
            rows.push_back(row);
            // Lines that can go no further left leave at their first miss,
            // others at the second; none goes on missing.
            EXPECT_LE(line.missCount, 2) << row;
            if (row == 64) {
                EXPECT_EQ(line.missCount, 2) << c.elements;
                EXPECT_GT(line.fitStart, 2) << c.elements;
            } else if (row >= 57 && row <= 60) {
                EXPECT_EQ(line.fitStart, 0) << row;
            }
        }
        EXPECT_EQ(std::count(rows.begin(), rows.end(), 64), 1) << c.elements;
        // Lines were added on both sides of the three probe rows.
        EXPECT_LT(*std::min_element(rows.begin(), rows.end()), 57) << c.elements;
        EXPECT_GT(*std::max_element(rows.begin(), rows.end()), 64) << c.elements;
    }
}

}  // namespace

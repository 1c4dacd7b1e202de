/*
 * Runs the DataBar finder pattern scanner on symbols rendered by zint and on blank or altered
 * images, and pins down each stage of its work. Probe rows are laid across a quad, candidate
 * windows on those rows are grouped into aligned sets, and patterns come out of rows that agree.
 * Later tests extend the rows beyond the quad's right edge and tell stacked symbols from
 * single-row ones. Several tests call the intermediate stages directly, so they must first fill
 * the row vector that the next stage reads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "classification/DataBarClassifier.h"
#include "testsupport/ScratchDirTest.h"
#include "DataBarSymbols.h"
#include "ZintCrops.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace classificationtest;
using Scanner = DataBarClassifier::FinderPatternScanner;

VT_Quad QuadOf(const VTPoint_<int>* corners)
{
    return VT_Quad(corners);
}

// Corners go clockwise from the top left, the order the tests also rely on in crop.corners: 0 and
// 3 give top and bottom, 0 and 1 left and right. Edge 0 is therefore the top edge, and probe rows
// run parallel to it.
VT_Quad Rect(int x0, int y0, int x1, int y1)
{
    const VTPoint_<int> c[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    return VT_Quad(c);
}

// Clears every pixel row outside [from, to).
cv::Mat KeepRows(const cv::Mat& image, int from, int to)
{
    // The result keeps the input's size so that quad coordinates taken from the original image
    // still fit. Zero is background here, so a cleared row has no bars. The copy writes through a
    // row view into the new matrix and leaves the input unchanged.
    cv::Mat out = cv::Mat::zeros(image.size(), image.type());
    image.rowRange(from, to).copyTo(out.rowRange(from, to));
    return out;
}

class FinderPatternScannerTest : public symboltools::ScratchDirTest {
protected:
    // x is the module width in pixels: zint draws two pixels a module at scale 1, so the default x
    // = 2 gives a scale of 1.0. Pixel distances in the tests below depend on this width.
    BinaryCrop Omni(int x = 2) { return renderZint(m_dir, "-b 29 --notext --scale=" + std::to_string(x / 2.0), kOmniData); }
};

TEST_F(FinderPatternScannerTest, RowCountFollowsTheModuleSize)
{
    // A blank image is enough because the rows are expected from geometry alone. Its 300 rows hold
    // the tallest quad, which ends at 5 + 290 = 295.
    cv::Mat blank = cv::Mat::zeros(300, 2400, CV_8UC1);
    VTMatrix image(blank);
    // The expected counts fit height / (8 * moduleSize), kept between 5 and 32: 200 / 16 gives 12,
    // 60 / 16 gives 3 and is raised to 5, and 290 / 8.4 gives 34 and is cut to 32. A module size
    // of 1.0 or an unknown one (negative) stays at five rows whatever the height.
    struct Case {
        float moduleSize;
        int height, rows;
    } cases[] = {{-1.0f, 50, 5}, {1.0f, 200, 5}, {2.0f, 200, 12}, {2.0f, 60, 5}, {1.2f, 290, 30}, {1.05f, 290, 32}};
    for (const Case& c : cases) {
        Scanner scanner(&image, Rect(10, 5, 110, 5 + c.height), false, nullptr, c.moduleSize);
        std::vector<ScanRowLine> rows;
        scanner.GetProbeLinesInRange(rows, scanner.GetScanQuad());
        ASSERT_EQ(static_cast<int>(rows.size()), c.rows) << c.moduleSize << " " << c.height;
        if (c.moduleSize < 0)
            for (int i = 0; i < 5; ++i) {
                // Rows at 0.1, 0.3, ... 0.9 of the height, running along edge 0.
                EXPECT_EQ(rows[i].line->GetStartPoint().y, 5 + 10 * i + 5);
                EXPECT_EQ(rows[i].line->GetStartPoint().x, 10);
                EXPECT_EQ(rows[i].line->GetEndPoint().x, 110);
            }
    }
}

TEST_F(FinderPatternScannerTest, APatternOnOneRowOnlyIsNeverReported)
{
    BinaryCrop crop = Omni();
    ASSERT_TRUE(crop.ok);
    const VT_Quad quad = QuadOf(crop.corners);
    {
        // The untouched symbol comes first as a control: with the same quad and settings both
        // finders are found, so the later failure can only come from the cleared rows.
        VTMatrix image(crop.image);
        Scanner scanner(&image, quad, false, nullptr, -1.0f);
        std::vector<DataBarFinderPattern> found;
        ASSERT_TRUE(scanner.ScanForFinderPattern(found));
        EXPECT_EQ(found.size(), 2u);
    }
    // Only a band around the middle row keeps its bars.
    const int middle = (crop.corners[0].y + crop.corners[3].y) / 2;
    // Seven pixel rows survive, middle - 3 to middle + 3. Of the five probe rows only the one at
    // 0.5 of the height crosses them, as its neighbours lie a fifth of the height away.
    cv::Mat band = KeepRows(crop.image, middle - 3, middle + 4);
    VTMatrix image(band);
    Scanner scanner(&image, quad, false, nullptr, -1.0f);
    std::vector<DataBarFinderPattern> found;
    EXPECT_FALSE(scanner.ScanForFinderPattern(found));
    EXPECT_TRUE(found.empty());
}

TEST_F(FinderPatternScannerTest, SetsTakeOneCandidateARowAndOneKindEach)
{
    BinaryCrop crop = renderZint(m_dir, "-b 81 --notext --cols=2", kExpandedData);
    ASSERT_TRUE(crop.ok);
    VTMatrix image(crop.image);
    Scanner scanner(&image, QuadOf(crop.corners), false, nullptr, -1.0f);
    std::vector<ScanRowLine> rows;
    scanner.GetProbeLinesInRange(rows, scanner.GetScanQuad());
    std::vector<std::vector<AlternativeDataBarFinderPattern>> sets;
    scanner.GetNeedAlignPatterns(rows, 0, sets);
    ASSERT_FALSE(sets.empty());
    // A window is identified by its row's line pointer and its first segment. Both kinds record
    // the same key for the same window, which makes the two sets comparable below.
    std::set<std::pair<const void*, int>> kindZero, kindOne;
    for (const auto& set : sets) {
        std::set<const void*> lines;
        for (const auto& member : set) {
            EXPECT_TRUE(lines.insert(member.line.get()).second) << "two candidates of one row in a set";
            EXPECT_EQ(member.kind, set.front().kind);
            EXPECT_EQ(member.value, set.front().value);
            EXPECT_TRUE(member.aligned);
        }
        auto& windows = set.front().kind == 0 ? kindZero : kindOne;
        for (const auto& member : set)
            windows.insert({member.line.get(), member.firstSegment});
    }
    // Some window matched both tables and aligned once per kind.
    bool shared = false;
    for (const auto& window : kindZero)
        shared = shared || kindOne.count(window) > 0;
    EXPECT_TRUE(shared);
}

// A row opens finder windows only around its widest runs: five of them, or
// with a module size known every run over 4.5 modules (at most a fifth of the
// runs). Of equally wide runs the earlier go first. A long Expanded symbol at
// whole-pixel modules has many runs of the same width, more than are taken.
TEST_F(FinderPatternScannerTest, WindowsOpenOnlyAroundTheWidestRunsTheEarlierOfEqualsFirst)
{
    BinaryCrop crop = renderZint(m_dir, "-b 31 --notext --scale=1", "[01]98898765432106[3202]012345[15]991231[10]ABCD123456");
    ASSERT_TRUE(crop.ok);
    VTMatrix image(crop.image);
    const float module = 2.0f;  // zint's pixels at scale 1
    // The negative size takes the fixed count of five runs, the known one the width threshold of
    // 4.5 * 2 = 9 pixels.
    for (const float moduleSize : {-1.0f, module}) {
        Scanner scanner(&image, QuadOf(crop.corners), false, nullptr, moduleSize);
        std::vector<ScanRowLine> rows;
        scanner.GetProbeLinesInRange(rows, scanner.GetScanQuad());
        std::vector<std::vector<AlternativeDataBarFinderPattern>> sets;
        scanner.GetNeedAlignPatterns(rows, 0, sets);
        ASSERT_FALSE(sets.empty()) << moduleSize;
        std::map<const void*, std::set<int>> allowed;  // window starts each row may try
        bool tied = false;
        for (const auto& row : rows) {
            const auto& runs = row.line->GetSegmentInfoVector();
            std::vector<size_t> order(runs.size());
            for (size_t k = 0; k < order.size(); ++k)
                order[k] = k;
            // The sort has to be stable: runs of equal length stay in row order, which is the
            // tie-break expected of the scanner.
            std::stable_sort(order.begin(), order.end(),
                             [&](size_t a, size_t b) { return runs[a].length > runs[b].length; });
            size_t take = 5;
            if (moduleSize > 0.0f) {
                size_t wide = 0;
                for (const auto& run : runs)
                    wide += static_cast<float>(run.length) > 4.5f * moduleSize ? 1 : 0;
                take = std::max(take, wide);
            }
            // The cap of a fifth applies last and can go below five. With 60 runs, 8 wide ones
            // give 8 and 15 wide ones give 12; with 20 runs at most 4 are taken.
            take = std::min(take, runs.size() / 5);
            ASSERT_LT(take, order.size());
            // A tie between the last run taken and the first one left out is what makes the order
            // of equals matter. Without one in some row, the test would pass for any tie-break.
            if (moduleSize < 0.0f)
                tied = tied || runs[order[take - 1]].length == runs[order[take]].length;
            // Each chosen run allows three window starts, so that it is the second, third or
            // fourth element of the window. A run at index 10 allows starts 7, 8 and 9.
            for (size_t k = 0; k < take; ++k)
                for (int start = runs[order[k]].index - 3; start < runs[order[k]].index; ++start)
                    allowed[row.line.get()].insert(start);
        }
        if (moduleSize < 0.0f) {
            EXPECT_TRUE(tied) << "no row has more runs of its widest widths than it takes";
        }
        // The lookup goes by line pointer, so set members must share the line objects held in
        // rows. An unknown pointer would yield an empty set and fail the expectation.
        for (const auto& set : sets)
            for (const auto& member : set)
                EXPECT_EQ(allowed[member.line.get()].count(member.firstSegment), 1u)
                    << "a window at " << member.firstSegment << " outside the widest runs, module " << moduleSize;
    }
}

TEST_F(FinderPatternScannerTest, AStartMovingByFourElementWidthsBreaksTheAlignment)
{
    BinaryCrop crop = Omni();
    ASSERT_TRUE(crop.ok);
    const int middle = (crop.corners[0].y + crop.corners[3].y) / 2;
    for (const int shift : {2, 10}) {  // one module, five modules
        // The image and the quad below are both widened by the shift, so the displaced lower half
        // keeps its right end inside them.
        cv::Mat sheared = cv::Mat::zeros(crop.image.rows, crop.image.cols + shift, CV_8UC1);
        crop.image.rowRange(0, middle).copyTo(sheared(cv::Rect(0, 0, crop.image.cols, middle)));
        crop.image.rowRange(middle, crop.image.rows)
            .copyTo(sheared(cv::Rect(shift, middle, crop.image.cols, crop.image.rows - middle)));
        VTMatrix image(sheared);
        Scanner scanner(&image, Rect(crop.corners[0].x, crop.corners[0].y, crop.corners[1].x + shift, crop.corners[3].y),
                        false, nullptr, -1.0f);
        std::vector<ScanRowLine> rows;
        scanner.GetProbeLinesInRange(rows, scanner.GetScanQuad());
        std::vector<std::vector<AlternativeDataBarFinderPattern>> sets;
        scanner.GetNeedAlignPatterns(rows, 0, sets);
        bool mixed = false;
        // One set with members from both halves is enough to show that alignment bridged the step.
        // At ten pixels no set at all may do so.
        for (const auto& set : sets) {
            bool above = false, below = false;
            for (const auto& member : set)
                (member.line->GetStartPoint().y < middle ? above : below) = true;
            mixed = mixed || (above && below);
        }
        EXPECT_EQ(mixed, shift == 2) << "shift " << shift;
    }
}

TEST_F(FinderPatternScannerTest, RowsExtendPastTheQuadWhenHalfOfThemCan)
{
    BinaryCrop crop = Omni();
    ASSERT_TRUE(crop.ok);
    const int x0 = crop.corners[0].x, y0 = crop.corners[0].y, y1 = crop.corners[3].y;
    // Through the right finder (modules 63 to 77; the zone starts at module 1).
    const int cut = x0 + (70 - 1) * 2;
    const VT_Quad left = Rect(x0, y0, cut, y1);
    {
        VTMatrix image(crop.image);
        Scanner scanner(&image, left, false, nullptr, -1.0f);
        std::vector<DataBarFinderPattern> found;
        ASSERT_TRUE(scanner.ScanForFinderPattern(found));
        ASSERT_EQ(found.size(), 1u);
        // Saved now because DoubleCheckLeftRightArea receives the same vector and the distance to
        // the right finder is measured from this point.
        const int leftFinder = found[0].startPoint.x;
        ASSERT_TRUE(scanner.GetNeighbouringProbeLineSet(true));
        ASSERT_TRUE(scanner.DoubleCheckLeftRightArea(true, found));
        for (const auto& row : scanner.scanRows)
            EXPECT_TRUE(row.rightLine);
        // The right finder, seen on the extension lines, is placed on the rows.
        bool right = false;
        // The 20 pixel margin rules out the left finder itself, and an end past the cut proves
        // that the pattern was completed on the extension lines. Its startPosition still counts
        // from the row's own start at x0.
        for (const auto& p : found)
            if (p.startPoint.x > leftFinder + 20 && p.endPoint.x > cut) {
                right = true;
                EXPECT_NEAR(p.startPosition, p.startPoint.x - x0, 2);
                EXPECT_NEAR(p.startPoint.x - leftFinder, 45 * 2, 4);  // 30 modules between, 15 of the finder
            }
        EXPECT_TRUE(right);
    }
    // Keeping the bars on rows 0.1 and 0.3 only: two of five rows are too few,
    // three (0.1 to 0.5) are enough.
    const int h = y1 - y0;
    for (const int kept : {2, 3}) {
        // The cut-off falls midway between two probe rows, at 0.4 or 0.6 of the height, so
        // rounding can't change which rows keep their bars.
        cv::Mat part = KeepRows(crop.image, 0, y0 + h * (2 * kept) / 10);
        VTMatrix image(part);
        Scanner scanner(&image, left, false, nullptr, -1.0f);
        // ScanForFinderPattern isn't run here, so the scanner's own scanRows are filled by hand
        // before the neighbouring lines are requested.
        scanner.GetProbeLinesInRange(scanner.scanRows, scanner.GetScanQuad());
        EXPECT_EQ(scanner.GetNeighbouringProbeLineSet(true), kept == 3) << kept;
    }
}

TEST_F(FinderPatternScannerTest, WeakCheckSplitsStackedRowsIntoBands)
{
    struct Case {
        int symbology;
        bool stacked;
    } cases[] = {{29, false}, {80, true}};
    for (const Case& c : cases) {
        BinaryCrop crop = renderZint(m_dir, "-b " + std::to_string(c.symbology) + " --notext", kOmniData);
        ASSERT_TRUE(crop.ok);
        VTMatrix image(crop.image);
        Scanner scanner(&image, QuadOf(crop.corners), false, nullptr, -1.0f);
        std::vector<DataBarFinderPattern> found;
        // Starts as the opposite of the expected value, so the test passes only if the call really
        // writes it.
        bool stacked = !c.stacked;
        DataBarcodeIndicator indicator = DBI_NOT_DATABAR;
        float confidence = 0.0f;
        ASSERT_TRUE(scanner.DoubleCheckWeaklyDataBar(found, stacked, indicator, confidence)) << c.symbology;
        EXPECT_EQ(stacked, c.stacked) << c.symbology;
        EXPECT_EQ(indicator, DBI_SURE_DATABAR) << c.symbology;
        EXPECT_GT(confidence, 75.0f);
        EXPECT_GE(found.size(), c.stacked ? 4u : 2u);
    }
    cv::Mat blank = cv::Mat::zeros(80, 200, CV_8UC1);
    VTMatrix image(blank);
    Scanner scanner(&image, Rect(10, 10, 190, 70), false, nullptr, -1.0f);
    // The outputs start with values a positive result might have, which shows that a failed check
    // resets them instead of leaving them as they were.
    std::vector<DataBarFinderPattern> found;
    bool stacked = true;
    DataBarcodeIndicator indicator = DBI_SURE_DATABAR;
    float confidence = 50.0f;
    EXPECT_FALSE(scanner.DoubleCheckWeaklyDataBar(found, stacked, indicator, confidence));
    EXPECT_FALSE(stacked);
    EXPECT_EQ(indicator, DBI_NOT_DATABAR);
    EXPECT_EQ(confidence, 0.0f);
}

}  // namespace

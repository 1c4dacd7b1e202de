/*
 * Checks how PDF417 symbols are recognised by their start and reverse stop patterns, from single
 * rows of runs up to rendered symbols. Painted rows are probed into slices, and slices are
 * gathered into groups; preset pattern results then test the choice between contradicting patterns
 * and its export to the zone. The Zint tests send whole images through the dispatch and read the
 * pattern flags, bar axis, module size and codeword widths from the zone. They cover half and
 * quarter turns, slanted symbols, tall symbols, stacked pairs and MicroPDF417.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "classification/BarcodeFormatClassifier.h"
#include "classification/PDF417Classifier.h"
#include "testsupport/ScratchDirTest.h"
#include "testsupport/TurnedSymbolPage.h"
#include "ZintCrops.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace classificationtest;
using Scanner = PDF417Classifier::StartAndStopPatternScanner;
using Group = Scanner::PotentialPDF417StartAndReverseStopPatternSliceGroup;
using Info = PDF417Classifier::ExtendedPDF417PatternInfo;

// Paints alternating runs (bar first unless startWithSpace) along row y.
void PaintRuns(VTMatrix& image, int y, int x, const std::vector<int>& runs, bool startWithSpace = false)
{
    // x moves on through the whole row and nothing checks it against the width, so the runs must
    // fit the image: the longest row painted here ends at pixel 84 of 200.
    bool bar = !startWithSpace;
    for (int length : runs) {
        for (int i = 0; i < length; ++i)
            image.GetMat().at<unsigned char>(y, x++) = bar ? 255 : 0;
        bar = !bar;
    }
}

// Probes the horizontal line y from x0 to x1. The tests call it with x1 = 150, well past the last
// painted run, so that the pattern's closing runs are on the line in full.
VT_BinaryImageProbeLine ProbeRow(const VTMatrix& image, int y, int x0, int x1)
{
    VT_BinaryImageProbeLine::ParameterObject parameters(&image, VTPoint_<int>(x0, y), VTPoint_<int>(x1, y));
    // The limit leaves room for the eleven runs of the longest painted rows and the background
    // after them.
    parameters.maxRuns = 15;
    return VT_BinaryImageProbeLine(parameters, 0);
}

// Pins the steps of both functions. The margin grows from 3 to 4 between widths 119 and 120; the
// line count is 3 at 12, 4 from 13 to 15, and 5 from 16 on, with 200 giving no more.
TEST(PDF417ScanLayout, MarginsAndLineCountsFollowTheEndWidth)
{
    EXPECT_EQ(Scanner::ScanMargin(119), 3);
    EXPECT_EQ(Scanner::ScanMargin(120), 4);
    EXPECT_EQ(Scanner::ScanLineCount(12), 3);
    for (int h : {13, 14, 15})
        EXPECT_EQ(Scanner::ScanLineCount(h), 4) << h;
    EXPECT_EQ(Scanner::ScanLineCount(16), 5);
    EXPECT_EQ(Scanner::ScanLineCount(200), 5);

    // The scan lines next to edges 0 and 2 come from the edges moved inwards.
    const VTPoint_<int> corners[4] = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};
    // Edge k runs from corner k to the next one, so edge 2 goes from right to left and its moved
    // copy starts at x = 100. Inward shifts take y from 0 to 5 and from 50 to 45; the outward
    // shift of edge 1 takes x from 100 to 103.
    VT_Quad quad(corners);
    VT_LineSegment moved;
    quad.GetTranslatedEdge(VQEI_EDGE_0, VQETD_INWARD, 5, moved);
    EXPECT_EQ(moved.startPoint, VTPoint_<int>(0, 5));
    EXPECT_EQ(moved.endPoint, VTPoint_<int>(100, 5));
    quad.GetTranslatedEdge(VQEI_EDGE_2, VQETD_INWARD, 5, moved);
    EXPECT_EQ(moved.startPoint, VTPoint_<int>(100, 45));
    EXPECT_EQ(moved.endPoint, VTPoint_<int>(0, 45));
    quad.GetTranslatedEdge(VQEI_EDGE_1, VQETD_OUTWARD, 3, moved);
    EXPECT_EQ(moved.startPoint, VTPoint_<int>(103, 0));
    EXPECT_EQ(moved.endPoint, VTPoint_<int>(103, 50));
}

TEST(PDF417Patterns, AStartPatternGivesAWholeAndAnAssembledSlice)
{
    VTMatrix image(40, 200, 0, 0, true);
    // The first eight runs are a start pattern at 4 pixels per module: 32 + 6 * 4 + 12 = 68
    // pixels, which is 17 modules. The last three runs stand for the codeword that follows.
    const std::vector<int> start = {32, 4, 4, 4, 4, 4, 4, 12, 4, 8, 4};
    for (int y = 0; y < 3; ++y)
        PaintRuns(image, 5 + 10 * y, 0, start);
    // Row 35 opens with a light run of 10 pixels, as a line does that begins in the quiet zone. It
    // is probed on its own further down.
    PaintRuns(image, 35, 0, std::vector<int>{10, 32, 4, 4, 4, 4, 4, 4, 12, 4}, true);

    Scanner::Slices slices;
    for (int y = 0; y < 3; ++y)
        Scanner::IdentifyPdf417StartPattern(ProbeRow(image, 5 + 10 * y, 0, 150), y, false, slices, nullptr);
    // Each of the three lines yields two slices, first the whole pattern and then the one with an
    // assembled bar, so even indices are whole ones.
    ASSERT_EQ(slices.size(), 6u);
    EXPECT_EQ(slices[0].isBarAssembled, 0);
    EXPECT_EQ(slices[0].barStart, 0);
    EXPECT_EQ(slices[0].barEnd, 32);
    EXPECT_FLOAT_EQ(slices[0].moduleSize, 4.0f);
    // The inner point is the last pixel of the pattern: 68 pixels from 0 end at 67.
    EXPECT_EQ(slices[0].innerPoint, VTPoint_<int>(67, 5));
    EXPECT_EQ(slices[1].isBarAssembled, 1);
    EXPECT_EQ(slices[1].barStart, 0);
    EXPECT_EQ(slices[1].barEnd, 32);

    // The groups of equal size: whole patterns sort first.
    std::vector<Group> groups;
    // A slice joins the first group that accepts it, or else opens a new one. Groups work with
    // indices into the slice list, so that list must keep its order while they are in use. The
    // alternating slices end up as two groups of three.
    for (int s = 0; s < static_cast<int>(slices.size()); ++s) {
        auto g = std::find_if(groups.begin(), groups.end(), [&](const Group& x) { return x.IsSameGroup(slices, s); });
        if (g != groups.end())
            g->AddMember(slices, s);
        else
            groups.emplace_back(slices, s);
    }
    ASSERT_EQ(groups.size(), 2u);
    // Both groups have three members, so size cannot decide and the order shows the preference for
    // whole patterns.
    std::stable_sort(groups.begin(), groups.end(), Group::CompareGroupPriority());
    EXPECT_EQ(groups[0].members.size(), 3u);
    EXPECT_EQ(groups[0].isBarAssembled, 0);
    EXPECT_EQ(groups[1].isBarAssembled, 1);

    // After a quiet-zone run the bar starts at that run's length.
    Scanner::Slices quiet;
    Scanner::IdentifyPdf417StartPattern(ProbeRow(image, 35, 0, 150), 0, false, quiet, nullptr);
    ASSERT_FALSE(quiet.empty());
    // Positions count from the start of the probe line, not from the first bar: 10 light pixels
    // put the wide bar at 10 to 42.
    EXPECT_EQ(quiet[0].barStart, 10);
    EXPECT_EQ(quiet[0].barEnd, 42);
}

TEST(PDF417Patterns, AReverseStopNeedsItsWideBarAtRunEightOrLater)
{
    VTMatrix image(20, 200, 0, 0, true);
    // The reverse stop pattern is 18 modules wide. The eight runs before the wide bar add up to 44
    // pixels, the bar of 28 ends at 72, and 72 / 18 gives the module size of 4.
    PaintRuns(image, 5, 0, {4, 8, 4, 4, 4, 12, 4, 4, 28, 6, 4});
    // The same pattern without its first bar. The wide bar is now run 7, counted from 0, one too
    // early to be accepted, so the line must give no slice.
    PaintRuns(image, 15, 0, {8, 4, 4, 4, 12, 4, 4, 28, 6, 4}, true);
    Scanner::Slices whole, cut;
    Scanner::IdentifyPdf417ReverseStopPattern(ProbeRow(image, 5, 0, 150), 0, true, whole);
    Scanner::IdentifyPdf417ReverseStopPattern(ProbeRow(image, 15, 0, 150), 0, true, cut);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0].type, PDF417_REVERSE_STOP_PATTERN);
    EXPECT_EQ(whole[0].barStart, 44);
    EXPECT_EQ(whole[0].barEnd, 72);
    EXPECT_FLOAT_EQ(whole[0].moduleSize, 4.0f);
    EXPECT_TRUE(cut.empty());
}

// Holds chosen results as a scan would leave them.
class PresetPDF417Classifier : public PDF417Classifier {
public:
    using PDF417Classifier::PDF417Classifier;
    void Preset(std::vector<Info> results)
    {
        // The choice edits the vector in place, so it has to come before the copy into
        // patternResults, which is what the export works from.
        ChooseResults(results);
        patternResults = results;
    }
};

Info Result(int type, int barStart, int barEnd, float module, int score)
{
    Info info;
    info.type = type;
    info.barStart = barStart;
    info.barEnd = barEnd;
    // One width for minimum, maximum and mean describes a pattern without any spread, so that a
    // test decides on the difference between two patterns alone.
    info.minModuleSize = info.maxModuleSize = info.meanModuleSize = module;
    info.score = score;
    info.outerPoint = VTPoint_<int>(barStart, 1);
    info.innerPoint = VTPoint_<int>(barEnd, 1);
    return info;
}

// A module of 3.0 agrees with 4.0 but not with 4.6. An agreeing pair exports the mean of its
// scores, (100 + 80) / 2 = 90; a single pattern of 100 exports half of that, 50, and leaves the
// format unconfirmed.
TEST(PDF417Choice, ConsistentPairsStayAndContradictionsDropTheWeaker)
{
    const VTPoint_<int> corners[4] = {{0, 0}, {300, 0}, {300, 100}, {0, 100}};
    struct Case {
        float secondModule;
        int secondScore;
        int kept;
        int score;
        bool complete;
    } cases[] = {
        {4.0f, 80, 2, 90, true},
        {4.6f, 80, 1, 50, false},
        {4.6f, 100, 1, 50, false},  // equal scores: the first goes
    };
    for (const Case& c : cases) {
        KJQ_CodeArea zone(400, 200);
        zone.SetVertices(corners);
        zone.formatContainer.locatedType = LBF_ONED | LBF_PDF417 | LBF_MICRO_PDF417 | LBF_QR_CODE | LBF_AZTEC;
        // A null image will do, since the results are preset and no scan is run.
        PresetPDF417Classifier classifier(nullptr, zone);
        classifier.Preset({Result(PDF417_START_PATTERN, 10, 40, 3.0f, 100),
                           Result(PDF417_REVERSE_STOP_PATTERN, 260, 290, c.secondModule, c.secondScore)});
        ASSERT_EQ(classifier.GetPatternResults().size(), static_cast<size_t>(c.kept));
        EXPECT_TRUE(classifier.ExportResult(zone));
        EXPECT_EQ(zone.formatContainer.GetFormatScore(LBF_PDF417), c.score);
        EXPECT_EQ(zone.isFormatConfirmed, c.complete);
        EXPECT_EQ(zone.barAxis, 1);
        const int flags = zone.formatContainer.locatedType;
        EXPECT_EQ(flags & (LBF_QR_CODE | LBF_AZTEC | LBF_MICRO_PDF417), 0);
        // The complete pair rules out linear bars. One pattern alone does not do so here, so the
        // linear bit stays for a later decision.
        EXPECT_EQ((flags & LBF_ONED) != 0, !c.complete);
        // With scores of 100 each, the start pattern is the one dropped, so the stop pattern must
        // be what the zone reports.
        if (c.kept == 1 && c.secondScore == 100) {
            EXPECT_TRUE(zone.pdf417Info.hasStopPattern && !zone.pdf417Info.hasStartPattern);
        }
    }
}

// Without a pattern, PDF417 survives only beside strictly confirmed bars with few runs: 10 runs
// keep it and 11 drop it. Unconfirmed bars drop it even with 5 runs.
TEST(PDF417Choice, NoPatternKeepsFewRunBarsAndDropsTheRest)
{
    const VTPoint_<int> corners[4] = {{0, 0}, {300, 0}, {300, 100}, {0, 100}};
    struct Case {
        int confirmation;
        int runs;
        bool keeps;
    } cases[] = {{0, 10, true}, {0, 11, false}, {2, 5, false}};
    for (const Case& c : cases) {
        KJQ_CodeArea zone(400, 200);
        zone.SetVertices(corners);
        zone.formatContainer.locatedType = LBF_ONED | LBF_PDF417;
        zone.oneDConfirmation = c.confirmation;
        zone.oneDRunCount = c.runs;
        // Nothing is preset, so the export finds an empty result list and returns false.
        PresetPDF417Classifier classifier(nullptr, zone);
        EXPECT_FALSE(classifier.ExportResult(zone));
        EXPECT_EQ((zone.formatContainer.locatedType & LBF_PDF417) != 0, c.keeps) << c.runs;
    }
    // A single start pattern clears the linear bit only for loosely
    // confirmed bars with under 30 runs.
    for (int runs : {29, 30}) {
        KJQ_CodeArea zone(400, 200);
        zone.SetVertices(corners);
        zone.formatContainer.locatedType = LBF_ONED | LBF_PDF417;
        zone.oneDConfirmation = 1;
        zone.oneDRunCount = runs;
        PresetPDF417Classifier classifier(nullptr, zone);
        classifier.Preset({Result(PDF417_START_PATTERN, 10, 40, 3.0f, 100)});
        EXPECT_TRUE(classifier.ExportResult(zone));
        // 29 runs clear the linear bit and 30 keep it, with everything else equal.
        EXPECT_EQ((zone.formatContainer.locatedType & LBF_ONED) != 0, runs == 30);
    }
}

TEST(PDF417Choice, ThinZonesProbePlainlyFromTheStart)
{
    struct Case {
        int left;
        int right;
        bool plain;
    } cases[] = {{40, 41, true}, {41, 41, false}};
    for (const Case& c : cases) {
        // The zone is 300 wide, with a left side of 40 or 41 and a right side of 41. One side of
        // 40 is enough to make it thin, even if the opposite one is longer.
        const VTPoint_<int> corners[4] = {{0, 0}, {300, 0}, {300, c.right}, {0, c.left}};
        KJQ_CodeArea zone(400, 200);
        zone.SetVertices(corners);
        // The axis must be known before construction, since the constructor already settles the
        // probing mode; no classification runs in this test.
        zone.barAxis = 1;
        PDF417Classifier classifier(nullptr, zone);
        EXPECT_EQ(classifier.IsPlainProbing(), c.plain) << c.left;
        EXPECT_EQ(classifier.IsScanModePending(), !c.plain) << c.left;
    }
}

// Gives the tests below a scratch directory for the rendered images.
class PDF417ZintTest : public symboltools::ScratchDirTest {};

TEST_F(PDF417ZintTest, SymbolsShowBothPatternsAndTheirTurn)
{
    for (int columns : {3, 10, 30}) {
        for (int x : {2, 3, 4}) {
            for (bool turned : {false, true}) {
                const std::string args = "-b 55 --cols=" + std::to_string(columns) + " --scale=" + std::to_string(x / 2.0);
                // Enough text for a dozen rows or more, so that the scan lines
                // near the outer rows cover most of the symbol's height.
                std::string text;
                // Whole phrases of 26 characters are added until the minimum is reached: 3 columns
                // need 66 characters and get 78. The minimum grows with the columns, because wider
                // rows hold more text and would otherwise leave too few rows.
                while (static_cast<int>(text.size()) < 22 * columns)
                    text += "Rows of PDF417 0123456789 ";
                BinaryCrop crop = renderZint(m_dir, args, text, turned ? "-rotate 180" : "");
                ASSERT_TRUE(crop.ok);
                VTMatrix image(crop.image);
                auto zone = zoneOver(crop, LBF_PDF417 | LBF_ONED | LBF_MICRO_PDF417 | LBF_QR_CODE);
                BarcodeFormatClassifier dispatch(&image, zone.get(), ~0ULL, nullptr);
                // Just the PDF417 family is dispatched, so changes to the other candidates' bits
                // come from its classifier and not from their own.
                dispatch.Classify(BarcodeFormatContainer(LBF_PDF417));
                const std::string what = std::to_string(columns) + " columns X=" + std::to_string(x) +
                                         (turned ? " turned" : "");
                const Pdf417LocationInfo& pdf = zone->pdf417Info;
                EXPECT_TRUE(pdf.hasStartPattern) << what;
                EXPECT_TRUE(pdf.hasStopPattern) << what;
                EXPECT_TRUE(zone->isFormatConfirmed) << what;
                EXPECT_GE(zone->formatContainer.GetFormatScore(LBF_PDF417), 80) << what;
                EXPECT_EQ(pdf.isRotated180, turned) << what;
                // A PDF417 codeword spans 17 modules: at x = 2 that is 34 pixels, give or take
                // 5.1.
                EXPECT_NEAR(pdf.minCodewordWidth, 17.0 * x, 0.15 * 17 * x) << what;
                EXPECT_NEAR(pdf.maxCodewordWidth, 17.0 * x, 0.15 * 17 * x) << what;
                EXPECT_TRUE(zone->formatContainer.locatedType & LBF_PDF417) << what;
                EXPECT_FALSE(zone->formatContainer.locatedType & (LBF_ONED | LBF_MICRO_PDF417)) << what;
            }
        }
    }
}

// A zone that knows no bar axis gets its rows along the longer sides first;
// symbols of one or two columns are taller than wide, and their patterns lie
// at the ends of the shorter sides, turned or not.
TEST_F(PDF417ZintTest, TallSymbolsShowTheirPatternsWithoutAKnownBarAxis)
{
    for (int columns : {1, 2}) {
        std::string text;
        // The text grows with the column count, so that two columns still give a symbol taller
        // than wide.
        while (static_cast<int>(text.size()) < 100 * columns)
            text += "Tall rows of PDF417 0123456789 ";
        for (int x : {2, 4, 6}) {
            for (int turn : {0, 90, 180, 270}) {
                const std::string args =
                    "-b 55 --cols=" + std::to_string(columns) + " --scale=" + std::to_string(x / 2.0);
                BinaryCrop crop = renderZint(m_dir, args, text, turn ? "-rotate " + std::to_string(turn) : "");
                ASSERT_TRUE(crop.ok);
                // The corners run clockwise from the top left, so corner 1 gives the width and
                // corner 3 the height of the upright bounding box.
                const int wide = crop.corners[1].x - crop.corners[0].x, tall = crop.corners[3].y - crop.corners[0].y;
                const bool quarter = turn == 90 || turn == 270;
                // Guards the premise: after a quarter turn the long side lies across the image, so
                // the comparison is swapped. A wide symbol would pass the rest without testing the
                // fallback to the shorter sides.
                ASSERT_GT(quarter ? wide : tall, quarter ? tall : wide) << "not a tall symbol";
                VTMatrix image(crop.image);
                auto zone = zoneOver(crop, LBF_PDF417 | LBF_ONED | LBF_MICRO_PDF417);
                // The axis has to be unknown on entry, or the classifier would not need to find
                // the direction itself.
                ASSERT_EQ(zone->barAxis, 0);
                BarcodeFormatClassifier dispatch(&image, zone.get(), ~0ULL, nullptr);
                dispatch.Classify(BarcodeFormatContainer(LBF_PDF417));
                const std::string what = std::to_string(columns) + " columns X=" + std::to_string(x) + " turned " +
                                         std::to_string(turn);
                const Pdf417LocationInfo& pdf = zone->pdf417Info;
                EXPECT_TRUE(pdf.hasStartPattern && pdf.hasStopPattern) << what;
                EXPECT_TRUE(zone->formatContainer.locatedType & LBF_PDF417) << what;
                // The axis found must follow the rows: 1 for an upright or half-turned symbol, 2
                // for a quarter turn.
                EXPECT_EQ(zone->barAxis, quarter ? 2 : 1) << what;
                EXPECT_NEAR(zone->moduleSize, x, 0.15 * x) << what;
            }
        }
    }
}

// Two symbols one above the other, their patterns in line: a zone over both
// holds start and stop patterns broken by the light gap between the symbols,
// and is no PDF417 (it would hide both symbols from the zones of their own).
TEST_F(PDF417ZintTest, ZoneOverTwoStackedSymbolsIsNoPDF417)
{
    for (int turn : {0, 90}) {
        std::string text;
        while (text.size() < 120)
            text += "Stacked labels 0123456789 ";
        // ImageMagick clones the rendered symbol and appends the copy below it; the rotation comes
        // last and so turns the pair as a whole. The backslashes keep the shell from reading the
        // parentheses.
        const std::string pair = "\\( +clone \\) -append" + (turn ? " -rotate " + std::to_string(turn) : std::string());
        BinaryCrop crop = renderZint(m_dir, "-b 55 --cols=3 --scale=1", text, pair);
        ASSERT_TRUE(crop.ok);
        const int wide = crop.corners[1].x - crop.corners[0].x, tall = crop.corners[3].y - crop.corners[0].y;
        // Makes sure the pair is long across the rows, so that both symbols' patterns lie along
        // the same two sides of the zone.
        ASSERT_GT(turn ? wide : tall, turn ? tall : wide) << "the pair is not taller than wide";
        VTMatrix image(crop.image);
        auto zone = zoneOver(crop, LBF_PDF417);
        BarcodeFormatClassifier dispatch(&image, zone.get(), ~0ULL, nullptr);
        dispatch.Classify(BarcodeFormatContainer(LBF_PDF417));
        EXPECT_EQ(zone->formatContainer.locatedType & LBF_PDF417, 0) << turn;
        // Both flags must be clear too, as a leftover one would tell later readers of the zone
        // that a pattern is there.
        EXPECT_FALSE(zone->pdf417Info.hasStartPattern || zone->pdf417Info.hasStopPattern) << turn;
    }
}

// Turned symbols: the patterns are measured in runs of rows that count one
// sample per pixel of their major axis, yet the zone's module size and
// codeword widths are pixels along the rows.
TEST(PDF417Turned, ModuleSizeInPixelsAlongTheRows)
{
    for (double degrees : {0.0, 15.0, 30.0, -40.0}) {
        symboltools::SymbolPageRequest request;
        request.tool = "zint";
        request.options = "-b 55 --cols=4";
        request.data = "turned rows 49";
        request.moduleSize = 4;
        request.pageWidth = request.pageHeight = 600;
        request.left = request.top = 150;
        // Two passes are needed: the upright page supplies the ink size, from which turnInkBox
        // prepares the request for the slanted page. All checks use the second page.
        const symboltools::SymbolPage upright = symboltools::makeSymbolPage(request);
        ASSERT_FALSE(upright.page.empty()) << "zint or convert failed";
        symboltools::turnInkBox(request, upright.inkSize, degrees);
        const symboltools::SymbolPage page = symboltools::makeSymbolPage(request);
        ASSERT_FALSE(page.page.empty()) << "convert failed";
        VTMatrix image(symboltools::binarize(page.page));
        auto zone = MakeRef<KJQ_CodeArea>(image.cols(), image.rows());
        VTPoint_<int> corners[4];
        // Zone vertices are whole pixels. Rounding keeps each coordinate within half a pixel of
        // the true corner, where truncation could lose almost a whole one.
        for (int k = 0; k < 4; ++k)
            corners[k] = VTPoint_<int>(static_cast<int>(std::lround(page.corners[k].x)),
                                       static_cast<int>(std::lround(page.corners[k].y)));
        zone->SetVertices(corners);
        zone->formatContainer.locatedType = LBF_PDF417 | LBF_ONED;
        BarcodeFormatClassifier dispatch(&image, zone.get(), ~0ULL, nullptr);
        dispatch.Classify(BarcodeFormatContainer(LBF_PDF417));
        ASSERT_TRUE(zone->pdf417Info.hasStartPattern || zone->pdf417Info.hasStopPattern) << degrees;
        // Shows that the conversion takes place: at -40 degrees a module of 4 pixels covers only 4
        // * cos 40 = 3.06 samples of the major axis, which is outside 3.6 to 4.4. Likewise a
        // codeword would measure 52 and not 68.
        EXPECT_NEAR(zone->moduleSize, 4.0f, 0.4f) << degrees;
        EXPECT_NEAR(zone->pdf417Info.minCodewordWidth, 68.0f, 0.15f * 68.0f) << degrees;
        EXPECT_NEAR(zone->pdf417Info.maxCodewordWidth, 68.0f, 0.15f * 68.0f) << degrees;
    }
}

TEST_F(PDF417ZintTest, MicroPDF417HasNeitherPattern)
{
    BinaryCrop crop = renderZint(m_dir, "-b 84 --scale=1.5", "MICRO 417");
    ASSERT_TRUE(crop.ok);
    VTMatrix image(crop.image);
    // PDF417 is the single candidate, so the bit can only vanish because the symbol shows neither
    // of the two patterns.
    auto zone = zoneOver(crop, LBF_PDF417);
    BarcodeFormatClassifier dispatch(&image, zone.get(), ~0ULL, nullptr);
    dispatch.Classify(BarcodeFormatContainer(LBF_PDF417));
    EXPECT_FALSE(zone->pdf417Info.hasStartPattern);
    EXPECT_FALSE(zone->pdf417Info.hasStopPattern);
    EXPECT_EQ(zone->formatContainer.locatedType & LBF_PDF417, 0);
}

}  // namespace

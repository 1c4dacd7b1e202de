#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "api/BarcodeModes.h"
#include "classification/BarcodeFormatClassifier.h"
#include "classification/DataBarClassifier.h"
#include "classification/DataBarPatternTables.h"
#include "testsupport/ScratchDirTest.h"
#include "DataBarSymbols.h"
#include "ZintCrops.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace classificationtest;
using Scanner = DataBarClassifier::FinderPatternScanner;

int DumpRows(const std::string& zintArgs, const std::string& data)
{
    std::istringstream dump(symboltools::runChecked("zint " + zintArgs + " --dump --data=" + symboltools::shellQuote(data)));
    int lines = 0;
    for (std::string line; std::getline(dump, line);)
        lines += line.empty() ? 0 : 1;
    return lines;
}

// Runs the dispatch for the linear and DataBar families, as the bound
// detection does; the DataBar classifier stays in slot 5.
DataBarClassifier* Classify(BarcodeFormatClassifier& dispatch)
{
    dispatch.Classify(BarcodeFormatContainer(LBF_ONED | LBF_GS1_DATABAR));
    return dynamic_cast<DataBarClassifier*>(dispatch.GetClassifier(5));
}

std::vector<DataBarFindPattern> Exported(const KJQ_CodeArea& zone)
{
    std::vector<DataBarFindPattern> out;
    for (int r = 0; r < zone.dataBarInfo.rowCount; ++r)
        for (int p = 0; p < zone.dataBarInfo.rowPatterns[r].count; ++p)
            out.push_back(zone.dataBarInfo.rowPatterns[r].patterns[p]);
    return out;
}

// The recorded patterns from left to right.
std::vector<DataBarFindPattern> ExportedInOrder(const KJQ_CodeArea& zone)
{
    std::vector<DataBarFindPattern> out = Exported(zone);
    std::sort(out.begin(), out.end(), [](const DataBarFindPattern& a, const DataBarFindPattern& b) {
        return a.startPoint.x < b.startPoint.x;
    });
    return out;
}

// The DataBar classifier alone on the zone, its result exported into it.
VTRef<DataBarClassifier> ClassifyAlone(VTMatrix* image, KJQ_CodeArea& zone)
{
    auto cls = MakeRef<DataBarClassifier>(image, zone, ~0ULL);
    cls->Classify();
    cls->ExportResult(zone);
    return cls;
}

class DataBarClassifierTest : public symboltools::ScratchDirTest {};

TEST_F(DataBarClassifierTest, LinearSymbolsAreSureWithTheirFinderPatternsInPlace)
{
    struct Case {
        int symbology;
        const char* data;
        const char* zbarName;
        int firstFinder, finderStep;  // module of the first finder's first element, distance to the next
    } cases[] = {
        {29, kOmniData, "DataBar:", 18, 45},
        {31, kExpandedData, "DataBar-Exp:", 19, 49},
    };
    for (const Case& c : cases)
        for (int x : {2, 3, 4})
            for (const bool turned : {false, true}) {
                const std::string args = "-b " + std::to_string(c.symbology) + " --notext --scale=" + std::to_string(x / 2.0);
                BinaryCrop crop = renderZint(m_dir, args, c.data, turned ? "-rotate 180" : "");
                ASSERT_TRUE(crop.ok);
                const std::string what = std::to_string(c.symbology) + " X=" + std::to_string(x) + (turned ? " turned" : "");
                if (x == 2 && !turned) {  // the fixture is a readable symbol
                    EXPECT_NE(symboltools::run("zbarimg -q " + m_dir + "/symbol.png").find(c.zbarName), std::string::npos);
                }
                VTMatrix image(crop.image);
                auto zone = zoneOver(crop, LBF_ONED | LBF_GS1_DATABAR);
                BarcodeFormatClassifier dispatch(&image, zone.get(), ~0ULL, nullptr);
                DataBarClassifier* cls = Classify(dispatch);
                ASSERT_NE(cls, nullptr) << what;
                EXPECT_EQ(cls->GetResult(), DBI_SURE_DATABAR) << what;
                EXPECT_GT(zone->dataBarInfo.confidence, 75.0f) << what;
                EXPECT_TRUE(zone->dataBarInfo.isDataBar && zone->dataBarInfo.isClassified) << what;
                EXPECT_FALSE(zone->dataBarInfo.isStacked) << what;
                EXPECT_EQ(zone->formatContainer.locatedType & (LBF_ONED | LBF_GS1_DATABAR), LBF_GS1_DATABAR) << what;
                EXPECT_NEAR(zone->moduleSize, x, 0.25);

                const std::vector<DataBarFindPattern> patterns = Exported(*zone);
                EXPECT_GE(patterns.size(), 2u) << what;
                const int x0 = crop.corners[0].x, x1 = crop.corners[1].x;
                for (const DataBarFindPattern& p : patterns) {
                    const int sx = p.startPoint.x, ex = p.endPoint.x;  // packed fields
                    const int left = std::min(sx, ex), right = std::max(sx, ex);
                    bool placed = false;
                    for (int a = c.firstFinder; a + 15 < (x1 - x0) / x + 2; a += c.finderStep) {
                        // The zone starts at module 1, the first bar after the guard's space.
                        const int from = turned ? x1 - (a + 14) * x + 1 : x0 + (a - 1) * x;
                        const int to = turned ? x1 - (a - 1) * x : x0 + (a + 14) * x - 1;
                        placed = placed || (std::abs(left - from) <= 2 * x && std::abs(right - to) <= 2 * x);
                    }
                    EXPECT_TRUE(placed) << what << " pattern at " << left << ".." << right;
                }
            }
}

// A symbol only a few modules tall printed to the image's top and bottom
// edges: its zone keeps a pixel from each border, so its edges lie a row
// inside the ink and are one row less than three modules apart at four
// modules of three pixels. The band they bound is three modules tall all
// the same, and the symbol is a sure DataBar.
TEST_F(DataBarClassifierTest, ShortSymbolsOnTheRowsInsideTheImageBorderAreSure)
{
    const struct {
        int symbology;
        const char* data;
        const char* scale;  // zint's: half the module in pixels
        int height;         // modules
    } cases[] = {
        {31, "[01]00000000000000", "1.5", 4},
        {31, "[01]12345678901231[10]ABC", "1.5", 4},
        {31, "[01]00000000000000", "1.5", 5},
        {31, "[01]00000000000000", "2", 4},
        {29, kOmniData, "1.5", 4},
    };
    for (const auto& c : cases)
        for (const bool turned : {false, true}) {
            const std::string args = "-b " + std::to_string(c.symbology) + " --notext --scale=" + c.scale +
                                     " --height=" + std::to_string(c.height);
            BinaryCrop crop = renderZint(m_dir, args, c.data, turned ? "-rotate 180" : "");
            ASSERT_TRUE(crop.ok);
            const std::string what = args + " " + c.data + (turned ? " turned" : "");
            VTMatrix image(crop.image);
            auto zone = zoneOver(crop, LBF_ONED | LBF_GS1_DATABAR);
            VTPoint_<int> inside[4];
            for (int k = 0; k < 4; ++k)
                inside[k] = VTPoint_<int>(crop.corners[k].x, crop.corners[k].y + (k < 2 ? 1 : -1));
            zone->SetVertices(inside);
            BarcodeFormatClassifier dispatch(&image, zone.get(), ~0ULL, nullptr);
            DataBarClassifier* cls = Classify(dispatch);
            ASSERT_NE(cls, nullptr) << what;
            EXPECT_EQ(cls->GetResult(), DBI_SURE_DATABAR) << what;
            EXPECT_EQ(zone->formatContainer.locatedType & (LBF_ONED | LBF_GS1_DATABAR), LBF_GS1_DATABAR) << what;
        }
}

// A one-row Expanded symbol of three finder patterns (modules 19, 68 and
// 117 of 134), cut after its second finder or before it: the side where
// the cut is keeps no side flag, as no finder there says where the symbol
// ends; the other side, with the symbol's first or last finder, keeps it.
// Turned or not, the cut lies on the same side of the image.
TEST_F(DataBarClassifierTest, ExpandedEndsTheFindersDoNotReachLoseTheirSideFlag)
{
    constexpr int x = 2;
    const struct {
        const char* name;
        int fromModule, toModule;  // columns kept, in modules of the upright symbol's ink
        bool side1, side3;
    } cases[] = {
        {"cut after the second finder", -12, 90, false, true},
        {"cut before the second finder", 45, 146, true, false},
    };
    for (const auto& c : cases)
        for (const bool turned : {false, true}) {
            BinaryCrop crop = renderZint(m_dir, "-b 31 --notext --scale=1", "[01]00000000000000",
                                         turned ? "-rotate 180" : "");
            ASSERT_TRUE(crop.ok);
            const std::string what = std::string(c.name) + (turned ? " turned" : "");
            // Module 0 is the guard's space before the first dark pixel.
            const int origin = crop.corners[0].x - x;
            const int from = std::max(0, origin + c.fromModule * x);
            const int to = std::min(crop.image.cols, origin + c.toModule * x);
            crop.image = crop.image.colRange(from, to).clone();
            boundDarkPixels(crop);
            VTMatrix image(crop.image);
            auto zone = zoneOver(crop, LBF_ONED | LBF_GS1_DATABAR);
            const VTRef<DataBarClassifier> cls = ClassifyAlone(&image, *zone);
            ASSERT_EQ(cls->GetResult(), DBI_SURE_DATABAR) << what;
            EXPECT_EQ(zone->sideFlags[1], c.side1) << what;
            EXPECT_EQ(zone->sideFlags[3], c.side3) << what;
            EXPECT_TRUE(zone->sideFlags[0] && zone->sideFlags[2]) << what;
        }
}

TEST_F(DataBarClassifierTest, StackedSymbolsReportTheirRows)
{
    struct Case {
        int symbology;
        const char* args;
        const char* data;
        bool full, complete;
    } cases[] = {
        {79, "", kOmniData, true, true},
        {80, "", kOmniData, true, true},
        // One finder a row fits sequences with more finders too, laid out in
        // rows that the layers do not fill: no layout is certain.
        {81, "--cols=1", kExpandedData, false, false},
        {81, "--cols=2", kExpandedData, true, true},
        // Three finders over one: the last row is complete but not full.
        {81, "--cols=3", kExpandedData, false, true},
    };
    for (const Case& c : cases) {
        const std::string args = "-b " + std::to_string(c.symbology) + " --notext " + c.args;
        // Omnidirectional stacked symbols have two rows; Expanded Stacked ones
        // show three separator lines between rows in the dump.
        const int dumpLines = DumpRows(args, c.data);
        const int rows = c.symbology == 81 ? (dumpLines + 3) / 4 : 2;
        for (int x : {2, 3})
            for (const bool turned : {false, true}) {
                BinaryCrop crop = renderZint(m_dir, args + " --scale=" + std::to_string(x / 2.0), c.data,
                                             turned ? "-rotate 180" : "");
                ASSERT_TRUE(crop.ok);
                const std::string what = args + " X=" + std::to_string(x) + (turned ? " turned" : "");
                VTMatrix image(crop.image);
                // The classifier alone: on the tallest symbols the linear
                // classifier before it already drops the DataBar flag.
                auto zone = zoneOver(crop, LBF_ONED | LBF_GS1_DATABAR | LBF_PDF417);
                auto cls = ClassifyAlone(&image, *zone);
                const DataBarInfo& info = zone->dataBarInfo;
                EXPECT_EQ(cls->GetResult(), DBI_SURE_DATABAR) << what;
                EXPECT_TRUE(info.isStacked) << what;
                EXPECT_EQ(info.rowCount, rows) << what;
                EXPECT_EQ(info.rowsFullWidth, c.full) << what;
                EXPECT_EQ(info.rowsComplete, c.complete) << what;
                EXPECT_FALSE(zone->formatContainer.locatedType & LBF_ONED) << what;
                // Layer ids of one classification differ.
                std::set<int> ids;
                for (const auto& layer : cls->GetGroup().layers) {
                    if (layer.id >= 0) {
                        EXPECT_TRUE(ids.insert(layer.id).second) << what;
                    }
                }
                // Each row's slots follow descending start position.
                for (int r = 0; r < info.rowCount; ++r)
                    for (int p = 1; p < info.rowPatterns[r].count; ++p) {
                        const int before = info.rowPatterns[r].patterns[p - 1].startPosition;
                        const int after = info.rowPatterns[r].patterns[p].startPosition;
                        EXPECT_GE(before, after) << what;
                    }
            }
    }
}

// A zone on the five-module row of a DataBar Stacked symbol finds the
// seven-module row right past the one-module separator between them.
TEST_F(DataBarClassifierTest, AZoneOnTheShortStackedRowFindsTheOther)
{
    for (int x : {2, 3, 4})
        for (const char* blur : {"", "-blur 0x1"})
            for (const bool turned : {false, true}) {
                // Light room above and below for the neighbour area.
                const std::string convert =
                    std::string(blur) + (turned ? " -rotate 180" : "") + " -bordercolor white -border 0x40";
                BinaryCrop crop =
                    renderZint(m_dir, "-b 79 --notext --scale=" + std::to_string(x / 2.0), kOmniData, convert);
                ASSERT_TRUE(crop.ok);
                const std::string what = "X=" + std::to_string(x) + " " + convert;
                VTMatrix image(crop.image);
                // Turned, the five-module row lies at the bottom.
                const int top = turned ? crop.corners[3].y - 5 * x + 1 : crop.corners[0].y;
                const int bottom = top + 5 * x - 1;
                const int left = crop.corners[0].x, right = crop.corners[1].x;
                const VTPoint_<int> c[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
                auto zone = zoneOver(crop, LBF_ONED | LBF_GS1_DATABAR);
                zone->SetVertices(c);
                EXPECT_EQ(ClassifyAlone(&image, *zone)->GetResult(), DBI_SURE_DATABAR) << what;
                const DataBarInfo& info = zone->dataBarInfo;
                EXPECT_TRUE(info.isStacked) << what;
                EXPECT_EQ(info.rowCount, 2) << what;
                EXPECT_TRUE(turned ? info.upperRowFound : info.lowerRowFound) << what;
            }
}

// A zone over the full rows of an Expanded Stacked symbol finds the last row
// of one pair below them (above them turned), though most of the band beside
// that row is empty.
TEST_F(DataBarClassifierTest, AZoneOnTheFullExpandedRowsFindsTheShortLastRow)
{
    struct Case {
        const char* cols;
        const char* data;
    } cases[] = {
        {"--cols=3", "[01]06434820981234[17]950603[3202]848472[15]511204"},
        {"--cols=4", "[01]06680991098015[17]690106[3103]555805[15]420926[21]MGP24F"},
    };
    for (const Case& c : cases)
        for (int x : {2, 3, 4})
            for (const bool turned : {false, true}) {
                const std::string args = std::string("-b 81 --notext ") + c.cols + " --scale=" + std::to_string(x / 2.0);
                BinaryCrop crop = renderZint(m_dir, args, c.data, turned ? "-rotate 180" : "");
                ASSERT_TRUE(crop.ok);
                const std::string what = args + (turned ? " turned" : "");
                VTMatrix image(crop.image);
                // Two rows of 34 modules and their separator of 3.
                const int height = 71 * x;
                const int top = turned ? crop.corners[3].y - height + 1 : crop.corners[0].y;
                const int left = crop.corners[0].x, right = crop.corners[1].x;
                const VTPoint_<int> corners[4] = {
                    {left, top}, {right, top}, {right, top + height - 1}, {left, top + height - 1}};
                auto zone = zoneOver(crop, LBF_ONED | LBF_GS1_DATABAR);
                zone->SetVertices(corners);
                EXPECT_EQ(ClassifyAlone(&image, *zone)->GetResult(), DBI_SURE_DATABAR) << what;
                const DataBarInfo& info = zone->dataBarInfo;
                EXPECT_TRUE(info.isStacked) << what;
                EXPECT_EQ(info.rowCount, 3) << what;
                EXPECT_TRUE(turned ? info.upperRowFound : info.lowerRowFound) << what;
            }
}

TEST_F(DataBarClassifierTest, ASinglePatternScoresHalfAndIsOnlyPossible)
{
    DataBarFinderPattern p;
    p.score = 90;
    float confidence = -1.0f;
    bool stacked = true;
    DataBarFinderPatternGroup group;
    EXPECT_FALSE(DataBarClassifier::CheckIsSameCodeFinderPatterns({p}, confidence, stacked, &group));
    EXPECT_FLOAT_EQ(confidence, 45.0f);
    EXPECT_FALSE(stacked);
    EXPECT_TRUE(group.layers.empty());
    EXPECT_FALSE(DataBarClassifier::CheckIsSameCodeFinderPatterns({}, confidence, stacked, nullptr));
    EXPECT_EQ(confidence, 0.0f);

    // The left half of a symbol holds one finder pattern.
    BinaryCrop crop = renderZint(m_dir, "-b 29 --notext", kOmniData);
    ASSERT_TRUE(crop.ok);
    crop.image = crop.image.colRange(0, crop.corners[0].x + 48 * 2).clone();
    boundDarkPixels(crop);
    VTMatrix image(crop.image);
    auto zone = zoneOver(crop, LBF_ONED | LBF_GS1_DATABAR);
    DataBarClassifier cls(&image, *zone, ~0ULL);
    cls.Classify();
    ASSERT_FALSE(cls.GetFinderPatternLists().empty());
    const auto& list = cls.GetFinderPatternLists().front();
    ASSERT_FALSE(list.empty());
    EXPECT_GT(list.front().score, 75);
    EXPECT_FLOAT_EQ(cls.GetConfidence(), 0.5f * static_cast<float>(list.front().score));
    EXPECT_EQ(cls.GetResult(), DBI_POSSIBLE_DATABAR);
    EXPECT_TRUE(cls.ExportResult(*zone));
    // A possible DataBar keeps the linear flag and its own.
    EXPECT_EQ(zone->formatContainer.locatedType & (LBF_ONED | LBF_GS1_DATABAR), LBF_ONED | LBF_GS1_DATABAR);
    EXPECT_FALSE(zone->dataBarInfo.isDataBar);
    EXPECT_TRUE(zone->dataBarInfo.isClassified);
}

TEST_F(DataBarClassifierTest, OtherSymbolsLoseTheFlagAndTheRecord)
{
    BinaryCrop crop = renderZint(m_dir, "-b 20 --notext", "CLS45-DATABAR");
    ASSERT_TRUE(crop.ok);
    VTMatrix image(crop.image);
    struct Case {
        int flags;
        bool scanned;
    } cases[] = {{LBF_ONED | LBF_GS1_DATABAR, true}, {LBF_PDF417 | LBF_GS1_DATABAR, false}};
    for (const Case& c : cases) {
        auto zone = zoneOver(crop, c.flags);
        zone->dataBarInfo.rowHeight = 7;
        zone->dataBarInfo.isStacked = true;
        zone->dataBarInfo.rowCount = 3;
        DataBarClassifier cls(&image, *zone, ~0ULL);
        cls.Classify();
        // Neither linear, nor texture-marked, nor DataBar alone: not scanned.
        EXPECT_EQ(cls.GetFinderPatternLists().empty(), !c.scanned || cls.GetResult() == DBI_NOT_DATABAR);
        EXPECT_FALSE(cls.ExportResult(*zone));
        EXPECT_FALSE(zone->formatContainer.locatedType & LBF_GS1_DATABAR);
        EXPECT_EQ(zone->formatContainer.locatedType & ~LBF_GS1_DATABAR, c.flags & ~LBF_GS1_DATABAR);
        const DataBarInfo& info = zone->dataBarInfo;
        EXPECT_TRUE(info.isClassified);
        EXPECT_EQ(info.confidence, 0.0f);
        EXPECT_EQ(info.rowHeight, -1);
        EXPECT_FALSE(info.isStacked);
        EXPECT_EQ(info.rowCount, 0);
    }
}

TEST_F(DataBarClassifierTest, StatisticsZonesTurnDataBarOnlyOnASureVerdict)
{
    // The left half of an Omnidirectional symbol holds one finder pattern:
    // a possible DataBar at most.
    BinaryCrop half = renderZint(m_dir, "-b 29 --notext", kOmniData, "", "half");
    ASSERT_TRUE(half.ok);
    half.image = half.image.colRange(0, half.corners[0].x + 48 * 2).clone();
    boundDarkPixels(half);
    const BinaryCrop expanded = renderZint(m_dir, "-b 31 --notext --scale=1.5", kExpandedData, "", "expanded");
    const BinaryCrop code128 = renderZint(m_dir, "-b 20 --notext", "CLS45-DATABAR", "", "code128");
    ASSERT_TRUE(expanded.ok && code128.ok);
    struct Case {
        const char* what;
        const BinaryCrop& crop;
        int locationMode;
        bool found;
        int flags;  // of LBF_ONED | LBF_GS1_DATABAR after the export
    } cases[] = {
        {"expanded, statistics", expanded, LM_STATISTICS, true, LBF_GS1_DATABAR},
        {"expanded, lines", expanded, LM_LINES, true, LBF_GS1_DATABAR},
        {"half, statistics", half, LM_STATISTICS, false, LBF_ONED},
        {"half, lines", half, LM_LINES, true, LBF_ONED | LBF_GS1_DATABAR},
        {"code 128, statistics", code128, LM_STATISTICS, false, LBF_ONED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VTMatrix image(c.crop.image);
        auto zone = zoneOver(c.crop, LBF_ONED | LBF_GS1_DATABAR);
        zone->locationMode = c.locationMode;
        DataBarClassifier cls(&image, *zone, ~0ULL);
        cls.Classify();
        EXPECT_EQ(cls.ExportResult(*zone), c.found);
        EXPECT_EQ(zone->formatContainer.locatedType & (LBF_ONED | LBF_GS1_DATABAR), c.flags);
        EXPECT_EQ(zone->dataBarInfo.isDataBar, c.flags == LBF_GS1_DATABAR);
    }
}

// Statistics zones come with the matrix formats, Micro QR among them, beside
// the linear ones. A sure verdict leaves DataBar alone, so the bound
// detection's next classification of the zone scans it again and keeps it.
TEST_F(DataBarClassifierTest, ASureVerdictLeavesDataBarAloneForTheNextClassification)
{
    const int others = LBF_DATAMATRIX | LBF_QR_CODE | LBF_AZTEC | LBF_MICRO_QR;
    for (const int symbology : {29, 79, 80}) {
        BinaryCrop crop = renderZint(m_dir, "-b " + std::to_string(symbology) + " --notext --scale=1.5", kOmniData);
        ASSERT_TRUE(crop.ok);
        VTMatrix image(crop.image);
        auto zone = zoneOver(crop, LBF_ONED | LBF_GS1_DATABAR | others);
        for (int round = 0; round < 2; ++round) {
            const std::string what = std::to_string(symbology) + " round " + std::to_string(round);
            EXPECT_EQ(ClassifyAlone(&image, *zone)->GetResult(), DBI_SURE_DATABAR) << what;
            EXPECT_EQ(zone->formatContainer.locatedType, LBF_GS1_DATABAR) << what;
            EXPECT_TRUE(zone->dataBarInfo.isDataBar) << what;
            EXPECT_EQ(zone->dataBarInfo.isStacked, symbology != 29) << what;
        }
    }
}

// A zone made sure by both finders, then narrowed to start inside the left
// finder's first element or on its wide bar: its rows may lose that finder,
// and the zone stays sure. Two finders stay on record all the same, the
// left one at the zone's side or beyond it, so the sides can still be set
// from them.
TEST_F(DataBarClassifierTest, ASureZoneKeepsTheFindersItWasMadeSureBy)
{
    for (const char* data : {kOmniData, "0000000000000", "0000000000001"})
        for (const int x : {2, 3}) {
            const std::string what = std::string(data) + " X=" + std::to_string(x);
            BinaryCrop crop = renderZint(m_dir, "-b 29 --notext --scale=" + std::to_string(x / 2.0), data);
            ASSERT_TRUE(crop.ok) << what;
            VTMatrix image(crop.image);
            auto zone = zoneOver(crop, LBF_ONED | LBF_GS1_DATABAR);
            ASSERT_EQ(ClassifyAlone(&image, *zone)->GetResult(), DBI_SURE_DATABAR) << what;
            const std::vector<DataBarFindPattern> first = ExportedInOrder(*zone);
            ASSERT_EQ(first.size(), 2u) << what;
            // The left finder's first element, a space, runs up to its wide bar.
            const int middle = (crop.corners[0].y + crop.corners[3].y) / 2;
            int bar = first[0].startPoint.x;
            while (crop.image.at<unsigned char>(middle, bar) != 255)
                ++bar;
            for (int edge = first[0].startPoint.x + 1; edge <= bar; ++edge) {
                VTPoint_<int> corners[4];
                std::copy(crop.corners, crop.corners + 4, corners);
                corners[0].x = corners[3].x = edge;
                zone->SetVertices(corners);
                zone->formatContainer.locatedType = LBF_ONED | LBF_GS1_DATABAR;
                const std::string where = what + " from " + std::to_string(edge - bar);
                EXPECT_EQ(ClassifyAlone(&image, *zone)->GetResult(), DBI_SURE_DATABAR) << where;
                const std::vector<DataBarFindPattern> kept = ExportedInOrder(*zone);
                EXPECT_EQ(kept.size(), first.size()) << where;
                if (kept.size() != first.size())
                    continue;
                const int left = kept[0].startPoint.x;  // packed fields
                const int right[2] = {kept[1].startPoint.x, kept[1].endPoint.x};
                const int before[2] = {first[1].startPoint.x, first[1].endPoint.x};
                EXPECT_LE(left, edge) << where;
                EXPECT_EQ(right[0], before[0]) << where;
                EXPECT_EQ(right[1], before[1]) << where;
            }
        }
}

TEST_F(DataBarClassifierTest, AZoneTenTimesWiderThanHighGetsNoWeakPass)
{
    // Half a symbol, DataBar alone: one pattern, so the first pass ends
    // possible and the weak pass follows, storing its own list.
    for (const int height : {12, 4}) {
        BinaryCrop crop = renderZint(m_dir, "-b 29 --notext --height=" + std::to_string(height), kOmniData);
        ASSERT_TRUE(crop.ok);
        crop.image = crop.image.colRange(0, crop.corners[0].x + 48 * 2).clone();
        boundDarkPixels(crop);
        const float w = static_cast<float>(crop.corners[1].x - crop.corners[0].x);
        const float h = static_cast<float>(crop.corners[3].y - crop.corners[0].y);
        ASSERT_EQ(w > 10.0f * h, height == 4);
        VTMatrix image(crop.image);
        auto zone = zoneOver(crop, LBF_GS1_DATABAR);
        DataBarClassifier cls(&image, *zone, ~0ULL);
        cls.Classify();
        EXPECT_EQ(cls.GetResult(), DBI_POSSIBLE_DATABAR) << height;
        EXPECT_EQ(cls.GetFinderPatternLists().size(), height == 4 ? 1u : 2u) << height;
    }
}

TEST_F(DataBarClassifierTest, AFlatScannerQuadGetsNoStackedSearch)
{
    BinaryCrop crop = renderZint(m_dir, "-b 80 --notext", kOmniData);
    ASSERT_TRUE(crop.ok);
    VTMatrix image(crop.image);
    auto zone = zoneOver(crop, LBF_ONED | LBF_GS1_DATABAR);
    const int x0 = crop.corners[0].x, x1 = crop.corners[1].x, y0 = crop.corners[0].y;
    const int rowHeight = 33 * 2;  // the upper row, above its separator
    for (const int h : {rowHeight, (x1 - x0) / 17}) {
        const VTPoint_<int> c[4] = {{x0, y0}, {x1, y0}, {x1, y0 + h}, {x0, y0 + h}};
        Scanner scanner(&image, VT_Quad(c), false, nullptr, -1.0f);
        std::vector<DataBarFinderPattern> patterns;
        scanner.ScanForFinderPattern(patterns);
        DataBarClassifier cls(&image, *zone, ~0ULL);
        const bool stacked = cls.DoubleCheckStackedDataBar(&scanner, false, rowHeight, &patterns);
        EXPECT_EQ(stacked, h == rowHeight) << h;
        EXPECT_EQ(cls.IsStacked(), h == rowHeight);
    }
}

TEST_F(DataBarClassifierTest, AZoneKnownFlippedIsScannedFromItsOppositeSide)
{
    BinaryCrop crop = renderZint(m_dir, "-b 29 --notext", kOmniData, "-rotate 180");
    ASSERT_TRUE(crop.ok);
    VTMatrix image(crop.image);
    auto zone = zoneOver(crop, LBF_ONED | LBF_GS1_DATABAR);
    zone->dataBarInfo.isDataBar = true;
    zone->dataBarInfo.isFlipped = true;
    zone->dataBarInfo.isClassified = true;
    zone->dataBarInfo.confidence = 90.0f;
    DataBarClassifier cls(&image, *zone, ~0ULL);
    cls.Classify();
    EXPECT_EQ(cls.GetResult(), DBI_SURE_DATABAR);
    ASSERT_TRUE(cls.ExportResult(*zone));
    EXPECT_TRUE(zone->dataBarInfo.isFlipped);
    const auto patterns = Exported(*zone);
    ASSERT_FALSE(patterns.empty());
    for (const auto& p : patterns) {
        const int sx = p.startPoint.x, ex = p.endPoint.x;
        EXPECT_GT(sx, ex) << "rows run from vertex 2 towards vertex 3";
    }
}

TEST_F(DataBarClassifierTest, ConcurrentClassificationsAgreeWithOneThread)
{
    struct Symbol {
        std::string args;
        const char* data;
    } symbols[] = {{"-b 29", kOmniData}, {"-b 31", kExpandedData}, {"-b 80", kOmniData}, {"-b 81 --cols=2", kExpandedData}};
    std::vector<BinaryCrop> crops;
    int n = 0;
    for (const Symbol& s : symbols) {
        crops.push_back(renderZint(m_dir, s.args + " --notext", s.data, "", "s" + std::to_string(n++)));
        ASSERT_TRUE(crops.back().ok);
    }
    struct Outcome {
        int verdict = -1;
        DataBarInfo info;
        bool idsDistinct = true;
    };
    auto classify = [&](size_t i) {
        VTMatrix image(crops[i].image);
        auto zone = zoneOver(crops[i], LBF_ONED | LBF_GS1_DATABAR);
        DataBarClassifier cls(&image, *zone, ~0ULL);
        cls.Classify();
        cls.ExportResult(*zone);
        Outcome o;
        o.verdict = cls.GetResult();
        o.info = zone->dataBarInfo;
        std::set<int> ids;
        for (const auto& layer : cls.GetGroup().layers)
            if (layer.id >= 0)
                o.idsDistinct = o.idsDistinct && ids.insert(layer.id).second;
        return o;
    };
    auto same = [](const Outcome& a, const Outcome& b) {
        if (a.verdict != b.verdict || a.info.rowCount != b.info.rowCount || a.info.isStacked != b.info.isStacked ||
            a.info.confidence != b.info.confidence || a.info.rowsFullWidth != b.info.rowsFullWidth)
            return false;
        for (int r = 0; r < a.info.rowCount; ++r) {
            const DataBarRow &x = a.info.rowPatterns[r], &y = b.info.rowPatterns[r];
            if (x.count != y.count)
                return false;
            for (int p = 0; p < x.count; ++p)
                if (x.patterns[p].startPosition != y.patterns[p].startPosition ||
                    x.patterns[p].endPoint.x != y.patterns[p].endPoint.x ||
                    x.patterns[p].endPoint.y != y.patterns[p].endPoint.y)
                    return false;
        }
        return true;
    };
    std::vector<Outcome> reference;
    for (size_t i = 0; i < crops.size(); ++i)
        reference.push_back(classify(i));
    std::vector<std::vector<Outcome>> results(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round)
                for (size_t i = 0; i < crops.size(); ++i)
                    results[static_cast<size_t>(t)].push_back(classify((i + static_cast<size_t>(t)) % crops.size()));
        });
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < 8; ++t)
        for (size_t k = 0; k < results[static_cast<size_t>(t)].size(); ++k) {
            const size_t i = (k % crops.size() + static_cast<size_t>(t)) % crops.size();
            const Outcome& o = results[static_cast<size_t>(t)][k];
            EXPECT_TRUE(same(o, reference[i])) << "thread " << t << " symbol " << i;
            EXPECT_TRUE(o.idsDistinct);
        }
    EXPECT_EQ(reference[2].info.rowCount, 2);  // the stacked symbols did get ids to compare
}

}  // namespace

namespace {

// The first pass sees one finder pattern (half a symbol across two of its
// rows); a whole symbol sits between its rows, where only the weak pass's
// bands find it. The weak pass must judge its own list, not the first one.
TEST_F(DataBarClassifierTest, TheWeakPassJudgesItsOwnList)
{
    BinaryCrop half = renderZint(m_dir, "-b 29 --notext --height=80", kOmniData, "", "half");
    BinaryCrop whole = renderZint(m_dir, "-b 29 --notext --height=32", kOmniData, "", "whole");
    ASSERT_TRUE(half.ok && whole.ok);
    const int x0 = 10, y0 = 10, width = 192, height = 400;
    cv::Mat page = cv::Mat::zeros(height + 2 * y0, width + 2 * x0, CV_8UC1);
    auto paste = [&](const BinaryCrop& crop, int columns, int top) {
        const cv::Rect from(crop.corners[0].x, crop.corners[0].y, columns, crop.corners[3].y - crop.corners[0].y + 1);
        crop.image(from).copyTo(page(cv::Rect(x0, top, from.width, from.height)));
    };
    paste(whole, whole.corners[1].x - whole.corners[0].x + 1, y0 + height * 12 / 100);  // 0.12 to 0.28
    paste(half, 48 * 2, y0 + height * 40 / 100);                                        // 0.4 to 0.8
    VTMatrix image(page);
    auto zone = MakeRef<KJQ_CodeArea>(page.cols, page.rows);
    const VTPoint_<int> corners[4] = {{x0, y0}, {x0 + width, y0}, {x0 + width, y0 + height}, {x0, y0 + height}};
    zone->SetVertices(corners);
    zone->formatContainer.locatedType = LBF_GS1_DATABAR;
    DataBarClassifier cls(&image, *zone, ~0ULL);
    cls.Classify();
    const auto& lists = cls.GetFinderPatternLists();
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0].size(), 1u);
    EXPECT_GE(lists[1].size(), 2u);
    EXPECT_EQ(cls.GetResult(), DBI_SURE_DATABAR);
    EXPECT_GE(cls.GetGroup().layers.size(), 1u);
}

}  // namespace

namespace {

TEST(DataBarLayout, SequencesLaidOutInRowsAndLayersPlacedInThem)
{
    // Sequence 10 holds eleven finders: in rows of four the last row has three.
    std::vector<int> layout;
    int lastRowLength = -7, rowCount = 0;
    GetExpandedDatabarStackedPatternMode(FINDER_PATTERN_SEQUNECE[9], 4, lastRowLength, rowCount, layout);
    const std::vector<int> expected = {0, 1, 2, 3, -1, 4, 7, 6, 9, -1, 8, 11, 10};
    EXPECT_EQ(layout, expected);
    EXPECT_EQ(lastRowLength, 3);
    EXPECT_EQ(rowCount, 3);
    GetExpandedDatabarStackedPatternMode(FINDER_PATTERN_SEQUNECE[2], 2, lastRowLength, rowCount, layout);
    EXPECT_EQ(layout, (std::vector<int>{0, 5, -1, 2, 7, -1}));
    EXPECT_EQ(lastRowLength, 2);
    EXPECT_EQ(rowCount, 2);

    auto layerOf = [](std::initializer_list<int> values) {
        std::vector<DataBarFinderPattern> patterns;
        for (int v : values) {
            DataBarFinderPattern p;
            p.value = v;
            patterns.push_back(p);
        }
        DataBarLayer layer(patterns.front());
        layer.patterns = patterns;
        return layer;
    };
    GetExpandedDatabarStackedPatternMode(FINDER_PATTERN_SEQUNECE[9], 4, lastRowLength, rowCount, layout);
    struct Case {
        DataBarLayer layer;
        bool fits;
        int span, row;
    } cases[] = {
        {layerOf({6, 4, 9, 7}), true, 4, 1},  // the whole second row, in any order
        {layerOf({8, 11, 10}), true, 3, 2},   // the short last row
        {layerOf({1, 2}), true, -99, 0},      // neither end of the row: -1 - 99 + 1
        {layerOf({3, 4}), false, 0, 0},       // across two rows
        {layerOf({5}), false, 0, 0},          // not in the sequence
    };
    for (const Case& c : cases) {
        int span = 0, row = -1;
        EXPECT_EQ(IsDatabarLayerMatchPatternMode(c.layer, layout, span, row), c.fits);
        if (c.fits) {
            EXPECT_EQ(row, c.row);
            EXPECT_EQ(span, c.span);
        }
    }

    // Distances between finders in the sequences that hold both values.
    std::vector<int> distances;
    DataBarClassifier::StatisticPatternsDistance({0, 2}, distances);
    EXPECT_EQ(distances, (std::vector<int>{2}));
    distances.clear();
    DataBarClassifier::StatisticPatternsDistance({2, 7}, distances);
    EXPECT_EQ(distances, (std::vector<int>{1, 5, 3}));  // sequences 3 to 6, 7, 10
}

}  // namespace

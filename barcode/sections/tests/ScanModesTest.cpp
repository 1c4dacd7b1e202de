/*
 * Checks two localization modes, LM_SCAN_DIRECTLY and LM_ONED_FAST_SCAN, at three depths.
 * ScanModeStage builds a parameter tree with the candidate-zone node alone and compares two
 * outputs: the zones the stage lists and the quads it passes to a recording decode section.
 * ScanRowIntervals derives from it and swaps entry-table functions for doubles, so the column
 * intervals scanned on a row can be compared exactly. ScanModeTask runs whole tasks from JSON
 * settings and compares the decoded texts. Entry table, bound detector factory and log are shared
 * by the process, so the fixtures put their changes in place in SetUp or the test and undo them in
 * TearDown.
 */
#include <algorithm>
#include <climits>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "AcceptingBoundDetector.h"
#include "BarcodeTaskRunFixture.h"
#include "EntryTableScope.h"
#include "LocalizationImages.h"
#include "StageTreeFixture.h"
#include "api/KJQModuleLoader.h"
#include "api/KJQ_BarcodeReaderTaskSetting.h"
#include "ostrune/VTLog.h"
#include "scanlocators/KJQDirectScanLocatorBase.h"
#include "sections/PN_CandidateBarcodeZones.h"

// The direct-scan and fast-scan localization modes on zint, qrencode and
// dmtxwrite pages: first the stage alone with a decode section that only
// records what it is handed, then whole barcode tasks.

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

// Records the zones handed to decoding (as their source quads) and reads
// none of them.
class RecordingDecodeSection : public BarcodeDecodeSectionProcesser {
public:
    // The base gets four null pointers, so an override here must not lean on base state; the ones
    // below use nothing but their arguments and handed.
    RecordingDecodeSection() : BarcodeDecodeSectionProcesser(nullptr, nullptr, nullptr, nullptr) {}
    // Stores the quad of a LocalizedBarcodeObject and leaves the result reference and output
    // struct untouched, so the stage gets no decoded barcode back and a test sees what was
    // offered, not what was read.
    int ExecuteSection(VTRef<VTRegionObject> region, VTRef<SectionResultUnitBase>&, SectionOutputStruct*, bool) override
    {
        // Regions of another type fail the cast and are passed over without a record.
        if (auto* element = dynamic_cast<LocalizedBarcodeObject*>(region.get()))
            handed.emplace_back(element->GetVertices());
        return 0;
    }
    void CleanExeCacheData(VTRef<VTRegionObject>, std::vector<VTRef<VTRegionObject>>&) override {}
    // With false here and true in the position check below, this section never reports a match
    // with an earlier success and never rejects a quad for its place.
    bool CheckSuccessCodeSuitableBarocdeMatch(SectionOutputStruct*) override { return false; }
    bool IsCodeAreaPostionValidAccordingToSucessDecodeResult(VTRef<SourceImagePhaseCache>, VT_Quad*) override
    {
        return true;
    }

    // Grows over successive calls; Locate empties it at its start, so it describes the latest run
    // alone and must be checked before the next one.
    std::vector<VT_Quad> handed;
};

cv::Point Centre(const VT_Quad& quad)
{
    const VTPoint_<int>& c = quad.GetCentralPoint();
    return {c.x, c.y};
}

// Counts quads by their centre, so a zone somewhat larger or smaller than the symbol still counts.
// cv::Rect::contains takes in the left and top edges but not x + width or y + height.
int CountIn(const std::vector<VT_Quad>& quads, const cv::Rect& r)
{
    return static_cast<int>(
        std::count_if(quads.begin(), quads.end(), [&](const VT_Quad& q) { return r.contains(Centre(q)); }));
}

// A page with Code 128 upright on the left and the same turned by 90 degrees
// on the right; zint draws the upright one, ImageMagick turns the other.
struct TwoWayPage {
    // A constructor cannot use gtest's ASSERT macros, which return from the function, so a failed
    // generator is signalled by leaving gray empty. Tests must check gray before using the
    // rectangles, which are then still empty too.
    explicit TwoWayPage(const std::string& dir)
    {
        const std::string options = "--scale 1 --height 40 --notext";
        const cv::Mat upright = loctest::Zint(dir, "upright", 20, "UPRIGHT-0042", options);
        const cv::Mat turned = loctest::MadePicture(
            dir, "turned",
            "zint -b 20 " + options + " -d TURNED-0042 --direct --filetype=png | convert png:- -rotate 90 -depth 8 "
                                      "-type Grayscale");
        if (upright.empty() || turned.empty())
            return;
        // The page is 1000 by 700 with the symbols in separate places, so the centre of a zone
        // tells which of the two was found.
        gray = loctest::TexturedPage(1000, 700, 3);
        uprightRect = loctest::Paste(gray, upright, {80, 100});
        turnedRect = loctest::Paste(gray, turned, {600, 200});
    }

    cv::Mat gray;
    cv::Rect uprightRect;
    cv::Rect turnedRect;
};

// Holds what a run of the stage shares: the default task setting, used by both node and decoder,
// and the recording section. Locate builds the tree, region and decoder anew on each call, so
// known barcodes from one call do not carry over to the next.
class ScanModeStage : public symboltools::ScratchDirTest {
protected:
    // The direct scan reaches its locator through the entry table.
    void SetUp() override
    {
        ScratchDirTest::SetUp();
        // Must come before a subclass replaces entries, so that its doubles are what the scan
        // finds in the table.
        KJQModuleLoader::m_Instance.Init();
    }
    void TearDown() override
    {
        // The factory is static and ScanRowIntervals sets it; clearing it here keeps its detector
        // from serving later tests.
        CodeAreaBoundDetector::SetFactory(nullptr);
        ScratchDirTest::TearDown();
    }

    // Runs the stage of mode on gray with decoded barcodes already known at
    // decodedBefore; the zones of its list.
    std::vector<VT_Quad> Locate(const cv::Mat& gray, const LocalizationModeStruct& mode,
                                const std::vector<cv::Rect>& decodedBefore = {},
                                std::uint64_t formats = BF_CODE_128 | BF_EAN_13)
    {
        // Without this, a second call in the same test would still see the quads of the first, and
        // checks for "not handed over" would fail wrongly.
        m_section.handed.clear();
        cv::Mat page;
        cv::cvtColor(gray, page, cv::COLOR_GRAY2BGR);
        StageTree stages(ContourExtractModeStruct(), LEM_GENERAL);
        RegionWithSectionCache region(page, stages.tree.get());
        for (const cv::Rect& r : decodedBefore) {
            // Corners are the last pixels inside the rectangle, hence the - 1: x 20 with width 181
            // gives columns 20 to 200. The interval tests count on this, expecting the next scan
            // to start at 201.
            const VTPoint_<int> v[4] = {{r.x, r.y}, {r.x + r.width - 1, r.y}, {r.x + r.width - 1, r.y + r.height - 1},
                                        {r.x, r.y + r.height - 1}};
            VTRef<VTRegionObject> decoded = MakeRef<VTRegionObject>(ROET_DECODED_BARCODE, nullptr, VT_Quad(v));
            // Known barcodes have to be in the region manager before GetData below runs the stage,
            // which masks them.
            region.cache->GetRegionManager().AddRegionObject(decoded.get());
        }
        // The raw pointer is used again after the temporary VTRef is gone, so it relies on the
        // tree keeping its own reference once the push succeeds.
        auto* node = new PN_CandidateBarcodeZones(stages.tree.get(), stages.lines, mode, formats, &m_setting);
        EXPECT_TRUE(stages.tree->PushBackNode(VTRef<ParameterNodeBase>(node)));
        VTRef<KJQ_CodeAreaDecoder> decoder = MakeRef<KJQ_CodeAreaDecoder>();
        decoder->sourceImage = region.source;
        decoder->setting = &m_setting;
        // Puts the recorder where zones go for decoding; it is a fixture member, so it outlives
        // the decoder that points to it.
        decoder->decodeProcessor = &m_section;
        // Runs the stage; the zone list is then reached through the returned unit and its process.
        // A null at either step ends as a null list, which fails the expectation below and yields
        // no quads instead of crashing.
        VTRef<DW_CandidateBarcodeZones> unit = node->GetData(region.get(), decoder.get(), true);
        DP_CandidateBarcodeZones* process = unit ? unit->GetData(false) : nullptr;
        VTRef<CandidateZoneList> zones = process ? process->Zones() : nullptr;
        EXPECT_TRUE(zones);
        std::vector<VT_Quad> quads;
        if (zones)
            for (const VTRef<KJQ_CodeArea>& z : zones->values()) {
                // Holds for whatever the list contains: a listed zone comes from the direct scan
                // and already has its bounds. For the fast scan the list is expected to be empty,
                // so these checks do not run.
                EXPECT_EQ(LM_SCAN_DIRECTLY, z->locationMode);
                EXPECT_TRUE(z->isBoundFound);
                quads.emplace_back(z->GetVertices());
            }
        return quads;
    }

    KJQ_BarcodeReaderTaskSetting m_setting;
    RecordingDecodeSection m_section;
};

TEST_F(ScanModeStage, ScanDirectionChoosesThePasses)
{
    const TwoWayPage sheet(m_dir);
    ASSERT_FALSE(sheet.gray.empty()) << "a symbol generator failed";
    // Direction 1 leaves only the pass that finds the turned code and 2 only the upright one; 0, 3
    // and the out-of-range -1 run both.
    const struct {
        int direction;
        bool upright;
        bool turned;
    } cases[] = {{0, true, true}, {1, false, true}, {2, true, false}, {3, true, true}, {-1, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.direction);
        // The fast scan lists nothing: all it finds goes to decoding.
        EXPECT_TRUE(Locate(sheet.gray, LocalizationModeStruct(LM_ONED_FAST_SCAN, 0, c.direction)).empty());
        EXPECT_EQ(c.upright, CountIn(m_section.handed, sheet.uprightRect) > 0);
        EXPECT_EQ(c.turned, CountIn(m_section.handed, sheet.turnedRect) > 0);

        // This call has emptied the recorder, so the handed checks that follow are about the
        // direct scan, not the fast scan above. The list must hold exactly one zone per code,
        // while the recorder may hold several.
        const std::vector<VT_Quad> zones = Locate(sheet.gray, LocalizationModeStruct(LM_SCAN_DIRECTLY, 0, c.direction));
        EXPECT_EQ(c.upright ? 1 : 0, CountIn(zones, sheet.uprightRect));
        EXPECT_EQ(c.turned ? 1 : 0, CountIn(zones, sheet.turnedRect));
        // Each zone goes to decoding: first as read on its rows, then in its bounds.
        EXPECT_EQ(c.upright, CountIn(m_section.handed, sheet.uprightRect) > 0);
        EXPECT_EQ(c.turned, CountIn(m_section.handed, sheet.turnedRect) > 0);
    }
}

TEST_F(ScanModeStage, TurnedCodeComesBackOntoItsCorners)
{
    const TwoWayPage sheet(m_dir);
    ASSERT_FALSE(sheet.gray.empty()) << "a symbol generator failed";
    const std::vector<VT_Quad> zones = Locate(sheet.gray, LocalizationModeStruct(LM_SCAN_DIRECTLY, 0, 0));
    const cv::Rect r = sheet.turnedRect;
    const cv::Point corners[4] = {{r.x, r.y}, {r.x + r.width - 1, r.y}, {r.x + r.width - 1, r.y + r.height - 1},
                                  {r.x, r.y + r.height - 1}};
    int matched = 0;
    for (const VT_Quad& zone : zones) {
        if (!r.contains(Centre(zone)))
            continue;
        ++matched;
        // Looks for the nearest vertex of the zone for a given corner, because the turn back to
        // page coordinates may start the vertex order at another corner. Distance is the larger of
        // the x and y differences, so 2 allows a 5 by 5 pixel square.
        for (const cv::Point& corner : corners) {
            int nearest = INT_MAX;
            for (int k = 0; k < 4; ++k) {
                const VTPoint_<int>& v = zone.GetVertex(k);
                nearest = std::min(nearest, std::max(std::abs(v.x - corner.x), std::abs(v.y - corner.y)));
            }
            EXPECT_LE(nearest, 2) << zone.toString() << " " << corner;
        }
    }
    // Guards the loop above, which would pass without a single check if no zone lay on the turned
    // code.
    EXPECT_EQ(1, matched);
}

TEST_F(ScanModeStage, DecodedBarcodesAreMaskedOut)
{
    const TwoWayPage sheet(m_dir);
    ASSERT_FALSE(sheet.gray.empty()) << "a symbol generator failed";
    // Only the upright code is declared known; the turned one has to be found still, which shows
    // that the mask covers the code and not the whole page.
    const std::vector<cv::Rect> known = {sheet.uprightRect};
    EXPECT_TRUE(Locate(sheet.gray, LocalizationModeStruct(LM_ONED_FAST_SCAN, 0, 0), known).empty());
    EXPECT_EQ(0, CountIn(m_section.handed, sheet.uprightRect));
    EXPECT_GT(CountIn(m_section.handed, sheet.turnedRect), 0);

    const std::vector<VT_Quad> zones = Locate(sheet.gray, LocalizationModeStruct(LM_SCAN_DIRECTLY, 0, 0), known);
    EXPECT_EQ(0, CountIn(zones, sheet.uprightRect));
    EXPECT_EQ(1, CountIn(zones, sheet.turnedRect));
}

TEST_F(ScanModeStage, ARowGoesOnPastAZoneAndStackedZonesBlockNothing)
{
    const std::string options = "--scale 1 --height 40 --notext";
    const cv::Mat left = loctest::Zint(m_dir, "left", 20, "LEFT-0042", options);
    const cv::Mat right = loctest::Zint(m_dir, "right", 20, "RIGHT-0042", options);
    ASSERT_FALSE(left.empty() || right.empty()) << "a symbol generator failed";
    cv::Mat gray = loctest::TexturedPage(900, 200, 5);
    const cv::Rect a = loctest::Paste(gray, left, {40, 60});
    const cv::Rect b = loctest::Paste(gray, right, {500, 60});
    // A stride of half the height plans the single row 99, across both.
    LocalizationModeStruct oneRow(LM_SCAN_DIRECTLY, 100, 2);
    // One scanned row has to yield both codes, so the scan must resume to the right of the first
    // zone instead of leaving the row.
    std::vector<VT_Quad> zones = Locate(gray, oneRow);
    EXPECT_EQ(1, CountIn(zones, a));
    EXPECT_EQ(1, CountIn(zones, b));

    // Found stacked zones leave their rows open: the default rows meet the
    // same code again.
    LocalizationModeStruct rows(LM_SCAN_DIRECTLY, 0, 2);
    // With default rows several cross the code, yet it is listed once, since a found zone blocks
    // its columns on later rows. The stacked flag lifts that block, and the same code is listed
    // more than once.
    EXPECT_EQ(1, CountIn(Locate(gray, rows), a));
    rows.isOneDStacked = 1;
    EXPECT_GT(CountIn(Locate(gray, rows), a), 1);
}

// The row scanner and the zone hand-out of the entry table replaced by
// doubles: the intervals each row reaches the scanner with are recorded, and
// a scripted zone can be handed out once.
struct RowScanCall {
    int row, from, to;
    // Equality and the stream operator below let EXPECT_EQ compare whole vectors of calls and
    // print them readably on failure.
    bool operator==(const RowScanCall& o) const { return row == o.row && from == o.from && to == o.to; }
};
std::ostream& operator<<(std::ostream& out, const RowScanCall& c)
{
    return out << "row " << c.row << " [" << c.from << ", " << c.to << "]";
}

// The doubles are free functions without a fixture to write to, so their script and record live in
// globals, which SetUp resets for each test.
std::vector<RowScanCall> g_rowScans;
int g_foundOnRow = -1;  // the first scan of this row reports a QR finder
VTRef<KJQ_CodeArea> g_scriptedZone;

// Returns CC_None except for one scan of the scripted row, where it reports a QR finder so that
// the scan goes on to ask for a zone.
int RecordingRowScan(entry::ObjectRef, int row, int from, int to, int)
{
    g_rowScans.push_back({row, from, to});
    if (row != g_foundOnRow)
        return CC_None;
    // Disarmed before returning: the rest of the row is scanned under the same row number and
    // would otherwise report a second finder, with no zone left to hand out.
    g_foundOnRow = -1;
    return CC_QRFinderPattern;
}

void ScriptedZone(entry::ObjectRef, int, VTRef<KJQ_CodeArea>& zone)
{
    // Moves the zone out by clearing the global, so a second request gets null.
    zone = g_scriptedZone;
    g_scriptedZone = nullptr;
}

class ScanRowIntervals : public ScanModeStage {
protected:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 320;  // default rows 9, 19, ..., 309; 159 first

    void SetUp() override
    {
        ScanModeStage::SetUp();
        // Created before the entries are replaced and released first in TearDown, so the doubles
        // are confined to the life of this object.
        m_entries = std::make_unique<loctest::EntryTableScope>();
        loctest::EntryTableScope::table().CalcScanRowCodeCharacter = &RecordingRowScan;
        loctest::EntryTableScope::table().GetInitCodeAreaByCodeCharacter = &ScriptedZone;
        // The scripted zone lies on a page without a symbol, so bounds come from the accepting
        // double and not from a real search in the image.
        CodeAreaBoundDetector::SetFactory(&loctest::AcceptingBoundDetector::Make);
        g_rowScans.clear();
        g_foundOnRow = -1;
        g_scriptedZone = nullptr;
    }
    void TearDown() override
    {
        m_entries.reset();
        g_scriptedZone = nullptr;
        ScanModeStage::TearDown();
    }

    // The upright pass over a blank page; the intervals of each row in the
    // order they were scanned.
    std::map<int, std::vector<RowScanCall>> ScanBlank(const std::vector<cv::Rect>& decodedBefore)
    {
        // Clears the record only; g_foundOnRow and g_scriptedZone keep what the test set just
        // before the call.
        g_rowScans.clear();
        // Direction 2 leaves out the turned pass, whose row numbers would mix with the upright
        // ones in the record. The zones are dropped, as only the scanner's calls matter here.
        Locate(loctest::TexturedPage(kWidth, kHeight, 17), LocalizationModeStruct(LM_SCAN_DIRECTLY, 0, 2),
               decodedBefore);
        std::map<int, std::vector<RowScanCall>> byRow;
        for (const RowScanCall& c : g_rowScans)
            byRow[c.row].push_back(c);
        // A row that was never scanned has no entry; reading it with [] gives an empty vector, so
        // the comparison fails cleanly. This is why callers keep the map non-const.
        return byRow;
    }

    // Interval ends are inclusive, so a full row of 400 pixels runs from 0 to 399.
    static std::vector<RowScanCall> WholeRow(int row) { return {{row, 0, kWidth - 1}}; }

    std::unique_ptr<loctest::EntryTableScope> m_entries;
};

// An interval is scanned when its end lies more than 19 pixels past its start.
TEST_F(ScanRowIntervals, IntervalsOf19PixelsOrLessAreNotScanned)
{
    // In the first case the code covers columns 20 to 200, leaving 0 to 19 before it: 19 - 0 is
    // not more than 19, so it is skipped. One column further right leaves 0 to 20, which is
    // scanned. The other pairs move the same limit between two codes (100 to 119 or 120) and to
    // the right edge (380 or 379 to 399).
    const struct {
        const char* what;
        std::vector<cv::Rect> decoded;  // columns as given, rows 150..168
        std::vector<std::pair<int, int>> scanned;
    } cases[] = {
        {"19 before the first", {{20, 150, 181, 19}}, {{201, 399}}},
        {"20 before the first", {{21, 150, 180, 19}}, {{0, 20}, {201, 399}}},
        {"19 between two", {{40, 150, 60, 19}, {120, 150, 181, 19}}, {{0, 39}, {301, 399}}},
        {"20 between two", {{40, 150, 60, 19}, {121, 150, 180, 19}}, {{0, 39}, {100, 120}, {301, 399}}},
        {"19 after the last", {{100, 150, 280, 19}}, {{0, 99}}},
        {"20 after the last", {{100, 150, 279, 19}}, {{0, 99}, {379, 399}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The codes cover rows 150 to 168, which the margin of 4 widens to 146 to 172. Row 159 is
        // well inside; 139 and 179 are the nearest default rows outside, as 149 and 169 are
        // blocked too.
        std::map<int, std::vector<RowScanCall>> rows = ScanBlank(c.decoded);
        std::vector<RowScanCall> expected;
        for (const auto& interval : c.scanned)
            expected.push_back({159, interval.first, interval.second});
        EXPECT_EQ(expected, rows[159]);
        // Rows the decoded codes do not reach are scanned whole.
        EXPECT_EQ(WholeRow(139), rows[139]);
        EXPECT_EQ(WholeRow(179), rows[179]);
    }
}

// A decoded code blocks its columns on its rows and on 4 more above and
// below; a zone the scan finds blocks the same rows of later scans.
TEST_F(ScanRowIntervals, BlocksReachFourRowsPastTheCode)
{
    // The limits sit on the rows next to 159. A top of 153 reaches 153 - 4 = 149 and blocks it,
    // while 154 reaches only 150; a bottom of 165 reaches 169, while 164 stops at 168.
    const struct {
        int top, bottom;  // the code's first and last row
        bool blocks149, blocks169;
    } cases[] = {
        {153, 165, true, true},
        {154, 165, false, true},
        {153, 164, true, false},
        {154, 164, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.top) + ".." + std::to_string(c.bottom));
        const std::vector<RowScanCall> blocked149 = {{149, 0, 99}, {149, 201, 399}};
        const std::vector<RowScanCall> blocked169 = {{169, 0, 99}, {169, 201, 399}};

        // Columns 100 to 200 are blocked, which leaves 0 to 99 and 201 to 399, both long enough to
        // be scanned.
        std::map<int, std::vector<RowScanCall>> rows = ScanBlank({{100, c.top, 101, c.bottom - c.top + 1}});
        EXPECT_EQ(c.blocks149 ? blocked149 : WholeRow(149), rows[149]);
        EXPECT_EQ(c.blocks169 ? blocked169 : WholeRow(169), rows[169]);

        // The same rectangle as a QR zone found on row 159: the row goes on
        // after it, later rows skip it.
        g_foundOnRow = 159;
        // Made afresh for each case because ScriptedZone gives its reference away.
        g_scriptedZone = MakeRef<KJQ_CodeArea>(kWidth, kHeight);
        const VTPoint_<int> v[4] = {{100, c.top}, {200, c.top}, {200, c.bottom}, {100, c.bottom}};
        g_scriptedZone->SetVertices(v);
        g_scriptedZone->formatContainer.locatedType = LBF_QR_CODE;
        // No decoded code is passed this time, so whatever is blocked comes from the scripted
        // zone. Row 159 is scanned first, so the zone is already there when 149 and 169 get their
        // turn.
        rows = ScanBlank({});
        // The first scan takes the whole row and reports the finder; the second starts at 201,
        // just past the zone's right edge at 200.
        EXPECT_EQ((std::vector<RowScanCall>{{159, 0, kWidth - 1}, {159, 201, kWidth - 1}}), rows[159]);
        EXPECT_EQ(c.blocks149 ? blocked149 : WholeRow(149), rows[149]);
        EXPECT_EQ(c.blocks169 ? blocked169 : WholeRow(169), rows[169]);
        EXPECT_EQ(WholeRow(139), rows[139]);
    }
}

class ScanModeTask : public BarcodeTaskRun {
protected:
    // Runs a task from its JSON setting and returns the texts sorted, so expected lists must be in
    // alphabetical order whatever order the codes were read in. A setting that fails to load gives
    // an empty list.
    std::vector<std::string> Read(const cv::Mat& gray, const std::string& task)
    {
        cv::Mat page;
        cv::cvtColor(gray, page, cv::COLOR_GRAY2BGR);
        if (!Init(task))
            return {};
        EXPECT_EQ(0, Run(page));
        std::vector<std::string> texts = DecodedTexts();
        std::sort(texts.begin(), texts.end());
        return texts;
    }

    std::string TextLog() const
    {
        // A log that cannot be opened gives an empty string, so a search for a message in it fails
        // as it should.
        std::ifstream in(m_dir + "/Strigon.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    void TearDown() override
    {
        // VTLog is one instance for the process; level and mode go back to 0 before the base
        // tear-down, so later tests do not go on logging with this test's settings.
        VTLog::m_instance.SetLevel(0);
        VTLog::m_instance.SetMode(0);
        BarcodeTaskRun::TearDown();
    }
};

TEST_F(ScanModeTask, SharpCode128IsDecodedStraightFromItsRows)
{
    const cv::Mat symbol = loctest::Zint(m_dir, "sharp", 20, "STRAIGHT-0042", "--scale 1 --height 40 --notext");
    ASSERT_FALSE(symbol.empty()) << "a symbol generator failed";
    cv::Mat gray = loctest::TexturedPage(800, 400, 9);
    const cv::Rect at = loctest::Paste(gray, symbol, {200, 150});
    // Has to precede Read, since the proof that no boundary search was needed is a message written
    // during the run.
    VTLog::m_instance.InitLogFromSetting(kLogModeText, 1, m_dir.c_str());
    ASSERT_EQ(std::vector<std::string>{"STRAIGHT-0042"},
              Read(gray, R"({"Name": "t", "LocalizationModes": [{"Mode": "LM_SCAN_DIRECTLY"}]})"));
    EXPECT_NE(std::string::npos, TextLog().find("ScanDirectly decode directly successfully without finding boundary."));
    // The result keeps the zone the row scan drew: on the bars' ends.
    for (int k = 0; k < output->GetResultCount(); ++k) {
        const VTRef<VTRegionObject>& region = output->GetTaskResult(k)->GetRegion();
        ASSERT_TRUE(region);
        for (int v = 0; v < 4; ++v) {
            const VTPoint_<int>& p = region->GetVertex(v);
            // Vertices 0 and 3 are the left side, 1 and 2 the right. With the symbol pasted at x
            // 200, the left ones may lie from 197 to 203; the right ones are held to the last
            // column, x + width - 1.
            EXPECT_LE(std::abs(p.x - (v == 0 || v == 3 ? at.x : at.x + at.width - 1)), 3) << region->toString();
            // Only the band is checked, not which end a vertex is on: from 3 rows above the symbol
            // to 3 below its last row, y + height - 1.
            EXPECT_TRUE(p.y >= at.y - 3 && p.y <= at.y + at.height + 2) << region->toString();
        }
    }
}

TEST_F(ScanModeTask, QRAndDataMatrixZonesGetBoundsAndAreRead)
{
    const cv::Mat qr = loctest::MadePicture(m_dir, "qr", "qrencode -s 4 -m 2 -o - 'Direct scan QR 0042' | convert - "
                                                         "-depth 8 -type Grayscale");
    const cv::Mat dm = loctest::DataMatrix(m_dir, "dm", "Direct scan DM 0042", 5);
    ASSERT_FALSE(qr.empty() || dm.empty()) << "a symbol generator failed";
    // Default rows lie 16 pixels apart; row 127 runs along the middle of the
    // DataMatrix's dashed top side (dmtxwrite leaves a 2-pixel margin).
    cv::Mat gray = loctest::TexturedPage(900, 512, 11);
    loctest::Paste(gray, qr, {80, 90});
    // The 2-pixel margin puts the symbol's top at 123 + 2 = 125; its first module row is 5 pixels
    // high, 125 to 129, with 127 in the middle. Moving the paste by a few pixels would take the
    // scanned row off the dashed side.
    loctest::Paste(gray, dm, {520, 123});
    EXPECT_EQ((std::vector<std::string>{"Direct scan DM 0042", "Direct scan QR 0042"}),
              Read(gray, R"({"Name": "t", "LocalizationModes": [{"Mode": "LM_SCAN_DIRECTLY"}],
                            "BarcodeFormatIds": ["BF_QR_CODE", "BF_DATAMATRIX"], "ExpectedBarcodesCount": 2})"));
}

TEST_F(ScanModeTask, FastScanReadsEan13AndCode128BothWays)
{
    // EAN-13 is given 12 digits and zint adds the check digit: 17 + 3 * 22 = 83, and 7 more make
    // 90, hence the final 7 in the expected text.
    const struct {
        int barcode;
        const char* data;
        const char* text;
        const char* options;
    } codes[] = {
        {13, "590123412345", "5901234123457", "--scale 1 --height 40"},
        {20, "FAST-0042", "FAST-0042", "--scale 1 --height 40 --notext"},
    };
    for (const auto& c : codes)
        for (const int degrees : {0, 90}) {
            SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(degrees));
            // The white border of 12 pixels is added before the turn, so the bars keep a quiet
            // zone against the textured page in both positions.
            const cv::Mat symbol = loctest::MadePicture(
                m_dir, "fast", "zint -b " + std::to_string(c.barcode) + " " + c.options + " -d " + c.data +
                                   " --direct --filetype=png | convert png:- -bordercolor white -border 12 -rotate " +
                                   std::to_string(degrees) + " -depth 8 -type Grayscale");
            ASSERT_FALSE(symbol.empty()) << "a symbol generator failed";
            cv::Mat gray = loctest::TexturedPage(700, 600, 13);
            loctest::Paste(gray, symbol, {150, 120});
            EXPECT_EQ(std::vector<std::string>{c.text},
                      Read(gray, R"({"Name": "t", "LocalizationModes": [{"Mode": "LM_ONED_FAST_SCAN"}],
                                    "BarcodeFormatIds": ["BF_EAN_13", "BF_CODE_128"]})"));
        }
}

// An expected count of 0 asks for one barcode: the turned pass runs until
// one is read, and only then is it spared.
TEST_F(ScanModeTask, FastScanTurnsThePageUntilTheExpectedCountIsRead)
{
    const TwoWayPage sheet(m_dir);
    ASSERT_FALSE(sheet.gray.empty()) << "a symbol generator failed";
    // A cv::Mat copy shares its pixels, so clone is needed here: painting over the upright code
    // would otherwise erase it from sheet.gray, which the other two cases use.
    cv::Mat turnedOnly = sheet.gray.clone();
    turnedOnly(sheet.uprightRect).setTo(cv::Scalar(230));
    // The first case has nothing for the upright pass to read, so the turned pass must run. In the
    // second the upright code meets the count of one and the turned code stays unread; asking for
    // 2 brings in both. The page member is a reference, so both images must outlive the table.
    const struct {
        const cv::Mat& page;
        int expected;
        std::vector<std::string> texts;
    } cases[] = {
        {turnedOnly, 0, {"TURNED-0042"}},
        {sheet.gray, 0, {"UPRIGHT-0042"}},
        {sheet.gray, 2, {"TURNED-0042", "UPRIGHT-0042"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.texts, Read(c.page, R"({"Name": "t", "LocalizationModes": [{"Mode": "LM_ONED_FAST_SCAN"}],
                                           "ExpectedBarcodesCount": )" + std::to_string(c.expected) + "}"))
            << c.expected;
}

}  // namespace

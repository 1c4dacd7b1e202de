/*
 * Checks how DotCode zones get their corner order and angle, and how the statistics marks mode
 * turns located marks into zones. The first two tests call the zone rules directly on hand-made
 * corners. The others run the mode through ModeRun, all but the last on blank paper, where a
 * locator put into the decoder table copies marks held in file globals into zones and records what
 * it was asked. Such a case must therefore fill the globals and the setting before the run. The
 * last test leaves the table alone and has a generated symbol located.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "CandidateModeBed.h"
#include "EntryTableScope.h"
#include "api/KJQModuleLoader.h"
#include "falvex/BarcodeFormats.h"
#include "sections/DotCodeZoneRules.h"
#include "testsupport/ScratchDirTest.h"
#include "testsupport/SymbolPage.h"

namespace {

using namespace candidatebed;

// Corners of a w x h box about centre, turned clockwise (y down) by degrees.
void TurnedBox(float w, float h, double degrees, VTPoint_<int> out[4])
{
    // Corners run clockwise from the upper left of the unturned box. They are rounded to whole
    // pixels, so the angle they give can differ from the requested one by a fraction of a degree.
    const double a = degrees * M_PI / 180.0;
    const float xs[4] = {-w / 2, w / 2, w / 2, -w / 2};
    const float ys[4] = {-h / 2, -h / 2, h / 2, h / 2};
    for (int i = 0; i < 4; ++i)
        out[i] = VTPoint_<int>(static_cast<int>(std::lround(400 + xs[i] * std::cos(a) - ys[i] * std::sin(a))),
                               static_cast<int>(std::lround(400 + xs[i] * std::sin(a) + ys[i] * std::cos(a))));
}

TEST(DotCodeZoneRules, VertexZeroIsTheCornerNearestTheOriginAndTheOthersKeepTheirTurn)
{
    struct Case {
        VTPoint_<int> corners[4];
        float scale;
        VTPoint_<int> expected[4];
    } cases[] = {
        {{{50, 10}, {90, 40}, {60, 80}, {20, 50}}, 1.0f, {{50, 10}, {90, 40}, {60, 80}, {20, 50}}},
        {{{60, 80}, {20, 50}, {50, 10}, {90, 40}}, 1.0f, {{50, 10}, {90, 40}, {60, 80}, {20, 50}}},
        // A tie goes to the first stored corner.
        {{{30, 60}, {10, 30}, {30, 10}, {60, 40}}, 1.0f, {{10, 30}, {30, 10}, {60, 40}, {30, 60}}},
        // Halved back from an enlarged region, halves rounded away from zero.
        {{{3, 5}, {41, 5}, {41, 27}, {3, 27}}, 0.5f, {{2, 3}, {21, 3}, {21, 14}, {2, 14}}},
    };
    // In the tie case (10, 30) and (30, 10) both lie at squared distance 1000, and the one stored
    // first wins. The halved case tells rounding rules apart: 5 becomes 2.5 and must give 3, where
    // rounding halves to even would give 2.
    for (const Case& c : cases) {
        VTPoint_<int> out[4];
        DotCodeZoneVertices(c.corners, c.scale, out);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(c.expected[i], out[i]) << "vertex " << i << " of case starting " << c.corners[0].x;
    }
}

TEST(DotCodeZoneRules, TheAngleFollowsTheLongerSideFromVertexZero)
{
    struct Case {
        float w, h;
        double degrees;
        int expected;
    } cases[] = {
        {300, 120, 0, 0},     // first side longer
        {300, 120, 20, 20},   //
        {300, 120, -5, 355},  // the first side's angle stays in 0..359
        {120, 300, 0, 0},     // second side longer: its angle less 90
        {120, 300, 20, 20},   //
        {120, 300, -5, -5},   // not pulled toward zero
    };
    // The box goes in as built, with its upper left corner as vertex 0. For 120 x 300 turned by -5
    // the rounded second side is (26, 299), at about 85.03 degrees; less 90 that is -4.97, which
    // must become -5, while cutting off the fraction would give -4.
    for (const Case& c : cases) {
        VTPoint_<int> box[4];
        TurnedBox(c.w, c.h, c.degrees, box);
        EXPECT_EQ(c.expected, DotCodeZoneAngle(box)) << c.w << "x" << c.h << " turned " << c.degrees;
    }
}

// One mark for the scripted locator to report. Its corners are in pixels of the image the locator
// receives, which may be the enlarged one.
struct ScriptedMark {
    int roundId;
    VTPoint_<int> corners[4];
    int pitch;
    int score;
};
std::vector<ScriptedMark> g_dotCodeMarks;
std::vector<ScriptedMark> g_dpmMarks;
std::vector<int> g_markKinds;  // the kinds the locator was asked for
// Width of the image last handed to the scripted locator; it shows whether the region was
// enlarged.
int g_workWidth = 0;

// Replaces the real locator: kind 3 gets the DotCode marks, every other kind the direct-part-mark
// ones. The list is cleared first, so zones do not carry over from one call to the next.
void ScriptedMarkLocator(VTMatrix* binary, veltrosan::VTContourImg*, entry::ZoneList& zones, int kind, VT_TaskSettingBase*)
{
    g_markKinds.push_back(kind);
    g_workWidth = binary->cols();
    zones.clear();
    for (const ScriptedMark& m : kind == 3 ? g_dotCodeMarks : g_dpmMarks) {
        VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(binary->cols(), binary->rows());
        zone->SetVertices(m.corners);
        zone->markMatrixInfo.roundId = m.roundId;
        std::copy(m.corners, m.corners + 4, zone->markMatrixInfo.areaVertices);
        zone->markMatrixInfo.modulePitchA = zone->markMatrixInfo.modulePitchB = m.pitch;
        zone->markMatrixInfo.latticeScore = m.score;
        zone->markMatrixInfo.markCentres = {m.corners[0], m.corners[2]};
        zones.push_back(zone);
    }
}

// Keeps the decoder table scope alive around each test and empties the globals, which would
// otherwise carry marks and records from one test into the next.
class StatisticMarksMode : public symboltools::ScratchDirTest {
protected:
    void SetUp() override
    {
        ScratchDirTest::SetUp();
        // Created before a test can call ScriptLocator(), so that the table is changed only while
        // this scope exists.
        m_entries = std::make_unique<loctest::EntryTableScope>();
        g_dotCodeMarks.clear();
        g_dpmMarks.clear();
        g_markKinds.clear();
        g_workWidth = 0;
    }
    void TearDown() override
    {
        m_entries.reset();
        ScratchDirTest::TearDown();
    }
    // The mark locator's entry of the decoder table, replaced for a case.
    void ScriptLocator() { loctest::EntryTableScope::table().StatisticCandidateMarkMatrixCodeArea = &ScriptedMarkLocator; }
    void ReadDpm() { m_setting.GetDpmCodeReadingModes() = {DPMCodeReadingModeStruct(DPMCRM_GENERAL)}; }
    // cv::Mat takes rows before columns, hence the swapped order.
    static cv::Mat Paper(int width, int height) { return cv::Mat(height, width, CV_8UC1, cv::Scalar(235)); }

    KJQ_BarcodeReaderTaskSetting m_setting;
    ScriptedDecodeSection m_section;
    std::unique_ptr<loctest::EntryTableScope> m_entries;
};

TEST_F(StatisticMarksMode, RegionsOf255PixelsOrLessAreMarkedAtTwiceTheirSize)
{
    ScriptLocator();
    ReadDpm();
    struct Case {
        int width, height;
        bool enlarged;
    } cases[] = {{255, 1000, true}, {1000, 255, true}, {255, 255, true}, {256, 256, false}, {300, 400, false}};
    for (const Case& c : cases) {
        // Cleared so that a run that never reaches the locator fails instead of passing on the
        // width of the case before.
        g_workWidth = 0;
        // The format mask is 0, so it is the general DPM mode set by ReadDpm() that gets the
        // locator called.
        ModeRun run(Paper(c.width, c.height), LM_STATISTICS_MARKS, 0, &m_setting);
        DP_CandidateBarcodeZones* process = run.Run();
        ASSERT_TRUE(process);
        const int factor = c.enlarged ? 2 : 1;
        EXPECT_EQ(c.width * factor, g_workWidth) << c.width << "x" << c.height;
        // The direct-part-mark zones' transform maps into the marked image.
        const VTRef<VTMatrix>& transform = process->GetTransformMatFromSourceImage();
        ASSERT_TRUE(transform);
        // Reading with at<double> is valid only for this element type, so it is asserted first.
        ASSERT_EQ(CV_64F, transform->GetMat().type());
        EXPECT_DOUBLE_EQ(factor, transform->GetMat().at<double>(0, 0)) << c.width << "x" << c.height;
    }
}

TEST_F(StatisticMarksMode, WithoutDotCodeOrTheGeneralDpmModeNothingIsMarked)
{
    ScriptLocator();
    // A mark is on offer, so an empty result cannot come from there being nothing to find; the
    // empty g_markKinds below shows that the locator was not even called.
    g_dotCodeMarks = {{0, {{10, 10}, {60, 10}, {60, 40}, {10, 40}}, 4, 90}};
    ModeRun run(Paper(320, 320), LM_STATISTICS_MARKS, 0xFE3BFFFFULL, &m_setting);
    EXPECT_TRUE(run.Zones().empty());
    EXPECT_TRUE(g_markKinds.empty());
}

TEST_F(StatisticMarksMode, DotCodeZonesOfAnEnlargedRegionAreHalvedBackDpmZonesAreNot)
{
    ScriptLocator();
    ReadDpm();
    // Located on the enlarged image, vertex 0 stored third.
    g_dotCodeMarks = {{0, {{301, 160}, {101, 161}, {100, 60}, {300, 60}}, 8, 0x1A5}};
    g_dpmMarks = {{1, {{40, 300}, {200, 300}, {200, 460}, {40, 460}}, 10, 70}};
    ModeRun run(Paper(255, 240), LM_STATISTICS_MARKS, BF_DOTCODE, &m_setting);
    const std::vector<VTRef<KJQ_CodeArea>> zones = run.Zones();
    ASSERT_EQ(2u, zones.size());
    // DotCode is asked for first, then the direct part marks, which fixes the order of the two
    // zones below.
    EXPECT_EQ(std::vector<int>({3, 1}), g_markKinds);

    const KJQ_CodeArea& dot = *zones[0];
    // The stored third corner (100, 60) is nearest the origin and becomes vertex 0 as (50, 30).
    // The odd values round up: 301 gives 151, 101 gives 51 and 161 gives 81.
    const VTPoint_<int> halved[4] = {{50, 30}, {150, 30}, {151, 80}, {51, 81}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(halved[i], dot.GetVertex(i)) << i;
    // The pitch of 8 was measured on the enlarged image, so it is halved like the corners.
    EXPECT_FLOAT_EQ(4.0f, dot.moduleSize);
    EXPECT_EQ(0, dot.angle);
    EXPECT_EQ(LBF_DOTCODE, dot.formatContainer.locatedType);
    // The score field holds eight bits: of 0x1A5 the low byte 0xA5 remains, which reads as -91
    // when signed.
    EXPECT_EQ(static_cast<std::int8_t>(0xA5),
              dot.formatContainer.formatScores[BarcodeFormatContainer::GetIndex(LBF_DOTCODE)]);
    // Its corners are those of the region's own binary image.
    ASSERT_TRUE(dot.locatedImage);
    EXPECT_EQ(255, dot.locatedImage->cols());

    const KJQ_CodeArea& dpm = *zones[1];
    EXPECT_EQ(VTPoint_<int>(40, 300), dpm.GetVertex(0));
    ASSERT_TRUE(dpm.locatedImage);
    // Twice the page width of 255: this zone keeps the enlarged image, and its corners stay in
    // that image's pixels.
    EXPECT_EQ(510, dpm.locatedImage->cols());
    for (const VTRef<KJQ_CodeArea>& z : zones) {
        EXPECT_TRUE(z->isBoundFound);
        EXPECT_EQ(LM_STATISTICS_MARKS, z->locationMode);
    }
}

TEST_F(StatisticMarksMode, AZoneRepeatingTheIdentifierOfADecodedOneIsSkipped)
{
    ScriptLocator();
    g_dotCodeMarks = {{7, {{20, 20}, {90, 20}, {90, 60}, {20, 60}}, 4, 90},
                      {7, {{200, 20}, {270, 20}, {270, 60}, {200, 60}}, 4, 90},
                      {9, {{20, 200}, {90, 200}, {90, 240}, {20, 240}}, 4, 90}};
    struct Case {
        const char* name;
        bool decodes;
        int completeAfter;
        std::vector<int> kept;  // identifiers of the zones in the list
    } cases[] = {
        {"nothing decodes", false, 1 << 30, {7, 7, 9}},
        {"every zone decodes", true, 1 << 30, {7, 9}},
        {"the first decode completes the task", true, 1, {7}},
    };
    // With decoding on, the first 7 succeeds, the second 7 is skipped and 9 still gets its turn.
    // Without a success both zones numbered 7 stay, so a repeated identifier alone is no reason to
    // skip.
    for (const Case& c : cases) {
        // A new section for each case, so that handed counts the zones of this run alone.
        ScriptedDecodeSection section;
        section.completeAfter = c.completeAfter;
        if (c.decodes)
            section.decodes = [](const LocalizedBarcodeObject& e) { return e.formatContainer.locatedType == LBF_DOTCODE; };
        ModeRun run(Paper(320, 320), LM_STATISTICS_MARKS, BF_DOTCODE, &m_setting, &section);
        std::vector<int> kept;
        for (const VTRef<KJQ_CodeArea>& z : run.Zones())
            kept.push_back(z->markMatrixInfo.roundId);
        EXPECT_EQ(c.kept, kept) << c.name;
        // The zones handed to decoding match the list in number, so a skipped zone must not be
        // decoded either.
        EXPECT_EQ(c.kept.size(), section.handed.size()) << c.name;
    }
}

// A zint DotCode on a small page, read by the real mark locator.
TEST_F(StatisticMarksMode, ZintDotCodeCornersAndModuleSizeReferToTheRegion)
{
    struct Case {
        int width, height, module;
    } cases[] = {{255, 200, 4}, {256, 256, 6}};
    // The first page is enlarged before marking and the second, one pixel wider, is not; both must
    // give results in page pixels.
    for (const Case& c : cases) {
        symboltools::SymbolPageRequest request;
        request.tool = "zint";
        request.options = "-b 115";
        request.data = "DOT 2024";
        request.moduleSize = c.module;
        request.pageWidth = c.width;
        request.pageHeight = c.height;
        request.left = 40;
        request.top = 40;
        const symboltools::SymbolPage page = symboltools::makeSymbolPage(request);
        ASSERT_FALSE(page.page.empty());
        ModeRun run(page.page, LM_STATISTICS_MARKS, BF_DOTCODE, &m_setting);
        const std::vector<VTRef<KJQ_CodeArea>> zones = run.Zones();
        ASSERT_FALSE(zones.empty()) << c.width << "x" << c.height;
        const KJQ_CodeArea& zone = *zones.front();
        const float tolerance = 2.0f * page.moduleSize;
        for (int i = 0; i < 4; ++i) {
            // Each vertex is compared with whichever true corner is closest, so the test does not
            // depend on the order of the corners.
            float nearest = 1e9f;
            for (const cv::Point2f& corner : page.corners)
                nearest = std::min(nearest, static_cast<float>(std::hypot(zone.GetVertex(i).x - corner.x,
                                                                          zone.GetVertex(i).y - corner.y)));
            EXPECT_LT(nearest, tolerance) << c.width << "x" << c.height << " vertex " << i << ": " << zone.toString();
        }
        // A module size left at the doubled scale would be off by 100 percent, far outside the 30
        // percent allowed.
        EXPECT_NEAR(page.moduleSize, zone.moduleSize, 0.3f * page.moduleSize) << zone.toString();
        ASSERT_TRUE(zone.locatedImage);
        EXPECT_EQ(c.width, zone.locatedImage->cols());
        EXPECT_EQ(LBF_DOTCODE, zone.formatContainer.locatedType);
    }
}

}  // namespace

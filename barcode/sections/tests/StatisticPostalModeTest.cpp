/*
 * Runs the statistics postal code mode on generated postal symbols, with doubles in place of the
 * two locators it works with. The contour double picks bar-shaped contours from the real image and
 * boxes them; the line double hands out a scripted number of edge sets and puts its zone at the
 * page corner. The mode creates both through factory functions the fixture installs, so test and
 * doubles can share state only through g_script, which must be set before a run and read after it.
 * The tests check the zones, the hand-over between the two phases, the log lines and the least
 * number of edges a line set needs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "CandidateModeBed.h"
#include "LocalizationImages.h"
#include "falvex/BarcodeFormats.h"
#include "ostrune/VTLog.h"
#include "sections/PostalStatisticLocators.h"
#include "testsupport/ScratchDirTest.h"

namespace {

using namespace candidatebed;

// What the locator doubles were asked.
struct PostalScript {
    // The two maker counts stay at 0 when the mode gives up before it creates a locator.
    int contourMakers = 0;
    int lineMakers = 0;
    int lineSetsOffered = 0;  // line sets still to hand out
    int lineSetsJudged = 0;   // IsCodeAreaPostCode on a line set
    // Each of these bars takes two neighbouring edges from the sorted list, the left one and the
    // right one.
    int bars = 3;
    // Edges offered without their partner, to make a set larger without adding a pair.
    int loneEdges = 0;
    int deletedByQuad = 0;
    // Copy of the used flags as they stand when assembly is called, that is, after the mode has
    // marked the contours of the set.
    std::vector<unsigned char> usedAfterAssembly;
};
// Has to be replaced by a new PostalScript for each case, since the counts add up and
// lineSetsOffered is used up by a run.
PostalScript g_script;

// The vertices are the outermost pixels inside the box, clockwise from the upper left: a box of 20
// x 10 at the origin ends at (19, 9), not (20, 10).
VTRef<KJQ_CodeArea> BoxZone(veltrosan::VTContourImg* contours, const cv::Rect& box)
{
    VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(contours->GetBinImgWidth(), contours->GetBinImgHeight());
    const VTPoint_<int> v[4] = {{box.x, box.y},
                                {box.x + box.width - 1, box.y},
                                {box.x + box.width - 1, box.y + box.height - 1},
                                {box.x, box.y + box.height - 1}};
    zone->SetVertices(v);
    zone->formatContainer.locatedType = LBF_POSTALCODE;
    return zone;
}

// Offers the bar-like contours of the image as one set; a set of ten or
// more bars is a postal code, assembled into the box around its bars.
class BarContourStatistics : public PostalContourStatistics {
public:
    // Keeps the indexes of the bar-like contours. The contour image is not owned, so it must
    // outlive this object.
    explicit BarContourStatistics(veltrosan::VTContourImg* contours) : m_contours(contours)
    {
        const auto& set = contours->GetContourSet(true);
        for (std::size_t i = 0; i < set.size(); ++i) {
            if (set[i].empty())
                continue;
            std::vector<cv::Point> points;
            for (const VTPoint_<int>& p : set[i])
                points.emplace_back(p.x, p.y);
            const cv::Rect box = cv::boundingRect(points);
            // A bar is at least 6 pixels high and at least twice as high as wide: 3 x 6 passes, 4
            // x 7 does not. This keeps out specks and wide shapes.
            if (box.height >= 6 && box.width * 2 <= box.height)
                m_left.insert(static_cast<int>(i));
        }
    }
    // Offers everything that is left as one set, or returns -1 when nothing is. The same set comes
    // back on each call until DeleteGivenContourSet() takes its members out.
    int GetPossibleBeingCodeContourSet(std::vector<int>& contours) override
    {
        if (m_left.empty())
            return -1;
        contours.assign(m_left.begin(), m_left.end());
        return static_cast<int>(contours.size());
    }
    void DeleteGivenContourSet(const std::vector<int>& contours) override
    {
        for (int c : contours)
            m_left.erase(c);
    }
    void DeleteContourByQuad(const VT_Quad&) override { ++g_script.deletedByQuad; }
    // Nine contours are refused, ten accepted; their positions play no part.
    bool IsCodeAreaPostCode(const std::vector<int>& contours) override { return contours.size() >= 10; }
    void AssemblingPostalCodeCodeArea(entry::ZoneList& zones, int, AssembledContourGroupInfo& group, bool,
                                      std::vector<unsigned char>& used, bool, bool*) override
    {
        g_script.usedAfterAssembly = used;
        std::vector<cv::Point> points;
        // The ids index the same contour set that the constructor read, so the argument of
        // GetContourSet() must stay the same in both places.
        const auto& set = m_contours->GetContourSet(true);
        for (int c : group.blockIds)
            for (const VTPoint_<int>& p : set[static_cast<std::size_t>(c)])
                points.emplace_back(p.x, p.y);
        zones.push_back(BoxZone(m_contours, cv::boundingRect(points)));
    }

private:
    veltrosan::VTContourImg* m_contours;
    std::set<int> m_left;
};

std::unique_ptr<PostalContourStatistics> MakeBarContourStatistics(veltrosan::VTContourImg* contours)
{
    ++g_script.contourMakers;
    return std::make_unique<BarContourStatistics>(contours);
}

// Hands out g_script.lineSetsOffered sets of bar edges from the image's
// line set, left to right: both edges of the first g_script.bars bars, then
// the left edges of g_script.loneEdges more; each judged set becomes a
// postal zone at the page's top-left corner.
class EdgeLineStatistics : public PostalLineStatistics {
public:
    // Collects the steep lines of the image and sorts them from left to right, so that on upright
    // bars the left and right edges alternate.
    explicit EdgeLineStatistics(veltrosan::VTContourImg* contours) : m_contours(contours)
    {
        const std::vector<VT_ContourLine>& lines = contours->GetLineSet()->values();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const VT_ContourLine& l = lines[i];
            const int dx = std::abs(l.endPoint.x - l.startPoint.x), dy = std::abs(l.endPoint.y - l.startPoint.y);
            // At least 8 pixels high and leaning by no more than one in four: at a height of 8, a
            // sideways run of 2 passes and 3 does not.
            if (dy >= 8 && dx * 4 <= dy)
                m_edges.push_back(static_cast<int>(i));
        }
        // Twice the middle x of a line, which is enough for sorting; the division comes below, in
        // floating point, so that half pixels survive.
        auto mid = [&lines](int i) {
            return lines[static_cast<std::size_t>(i)].startPoint.x + lines[static_cast<std::size_t>(i)].endPoint.x;
        };
        std::sort(m_edges.begin(), m_edges.end(), [&](int a, int b) { return mid(a) < mid(b); });
        // Filled after the sort, because m_mid[k] has to belong to m_edges[k].
        for (int i : m_edges)
            m_mid.push_back(mid(i) / 2.0f);
    }
    // Each call uses up one offered set; at zero it returns false, which ends the supply.
    bool GetPossibleBeingCodeLineSet(PostalLineSet& lines) override
    {
        if (g_script.lineSetsOffered <= 0)
            return false;
        --g_script.lineSetsOffered;
        auto add = [&](std::size_t k, bool leftEdge) {
            // Positions past the last edge are left out silently, so a page with too few edges
            // yields a smaller set than the script asks for.
            if (k >= m_edges.size())
                return;
            IdAndDistanceAndDirection entry;
            entry.id = m_edges[k];
            entry.distance = m_mid[k];
            // Left and right edges get opposite flags, and that is what makes two neighbours a
            // pair.
            entry.sameDirection = leftEdge;
            lines.push_back(entry);
        };
        const std::size_t bars = static_cast<std::size_t>(g_script.bars);
        for (std::size_t k = 0; k < 2 * bars; ++k)
            add(k, k % 2 == 0);
        // Takes every second position after the paired bars: with two bars and two lone edges
        // these are 4 and 6, both left edges, so they do not pair up with each other.
        for (int e = 0; e < g_script.loneEdges; ++e)
            add(2 * (bars + static_cast<std::size_t>(e)), true);
        return true;
    }
    // Nothing needs deleting, as lineSetsOffered alone limits how many sets are handed out.
    void DeleteGivenLineSet(const PostalLineSet&) override {}
    void DeleteLineSetByQuad(const VT_Quad&) override {}
    // Accepts every set and counts it, so the count shows which sets the mode itself let through
    // to this point.
    bool IsCodeAreaPostCode(const PostalLineSet&) override
    {
        ++g_script.lineSetsJudged;
        return true;
    }
    bool IsPostalCode(entry::ZoneList& zones, const PostalLineSet&, int, int, bool) override
    {
        // Page() pastes its symbol at (60, 80), so a zone at the origin can be told from one made
        // of real contours.
        zones.push_back(BoxZone(m_contours, cv::Rect(0, 0, 20, 10)));
        return true;
    }

private:
    veltrosan::VTContourImg* m_contours;
    std::vector<int> m_edges;
    std::vector<float> m_mid;
};

std::unique_ptr<PostalLineStatistics> MakeScriptedLineStatistics(veltrosan::VTContourImg* contours,
                                                                  std::vector<unsigned char>&, int)
{
    ++g_script.lineMakers;
    return std::make_unique<EdgeLineStatistics>(contours);
}

class StatisticPostalMode : public symboltools::ScratchDirTest {
protected:
    void SetUp() override
    {
        ScratchDirTest::SetUp();
        g_script = PostalScript();
        // Saved before the doubles are installed; TearDown() puts these back so that later tests
        // get the locators they expect.
        m_installed = GetPostalStatisticLocators();
        PostalStatisticLocators locators;
        locators.contours = &MakeBarContourStatistics;
        locators.lines = &MakeScriptedLineStatistics;
        SetPostalStatisticLocators(locators);
    }
    void TearDown() override
    {
        SetPostalStatisticLocators(m_installed);
        // The log object is shared by the whole process, so its level and mode must not stay as
        // one test set them. This is done before the base class tears down the scratch folder the
        // log is written to.
        VTLog::m_instance.SetLevel(0);
        VTLog::m_instance.SetMode(0);
        ScratchDirTest::TearDown();
    }

    // A zint symbol on a light page; where its ink lies.
    cv::Mat Page(int barcode, const std::string& data, cv::Rect& ink, int scale = 2)
    {
        const cv::Mat symbol = loctest::Zint(m_dir, "postal" + std::to_string(barcode), barcode, data,
                                              "--scale " + std::to_string(scale));
        // An empty page tells the caller that the generator failed; each test asserts on it before
        // using the page.
        if (symbol.empty())
            return cv::Mat();
        // Leaves 80 rows above and below the symbol, and at least 60 columns on either side
        // however wide it is.
        cv::Mat page(symbol.rows + 160, std::max(720, symbol.cols + 120), CV_8UC1, cv::Scalar(235));
        const cv::Rect at = loctest::Paste(page, symbol, {60, 80});
        // The box is found inside the pasted part, so its corner is added to get page coordinates.
        ink = cv::boundingRect(loctest::Binarized(page(at))) + at.tl();
        return page;
    }
    std::string TextLog() const
    {
        std::ifstream in(m_dir + "/Strigon.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    KJQ_BarcodeReaderTaskSetting m_setting;
    PostalStatisticLocators m_installed;
};

TEST_F(StatisticPostalMode, ZintPostalCodesGiveZonesWithFinalBounds)
{
    struct Case {
        const char* name;
        int barcode;
        const char* data;
        std::uint64_t format;
    } cases[] = {
        {"POSTNET", 40, "12345678901", BF_POSTNET},
        {"RM4SCC", 70, "LE28HS9Z", BF_RM4SCC},
        {"KIX", 90, "1231FZ13XHS", BF_KIX},
        {"USPS Intelligent Mail", 85, "01234567094987654321", BF_USPSINTELLIGENTMAIL},
    };
    for (const Case& c : cases) {
        g_script = PostalScript();
        cv::Rect ink;
        const cv::Mat page = Page(c.barcode, c.data, ink);
        ASSERT_FALSE(page.empty()) << c.name;
        ModeRun run(page, LM_STATISTICS_POSTAL_CODE, c.format, &m_setting);
        const std::vector<VTRef<KJQ_CodeArea>> zones = run.Zones();
        // The script offers no line sets by default, so the single zone must be the contour
        // phase's.
        ASSERT_EQ(1u, zones.size()) << c.name;
        const KJQ_CodeArea& zone = *zones[0];
        EXPECT_EQ(LM_STATISTICS_POSTAL_CODE, zone.locationMode) << c.name;
        EXPECT_TRUE(zone.isBoundFound) << c.name;
        ASSERT_TRUE(zone.locatedImage) << c.name;
        EXPECT_EQ(page.cols, zone.locatedImage->cols()) << c.name;
        // The box of the bars the contour phase assembled.
        const cv::Rect found(zone.GetVertex(0).x, zone.GetVertex(0).y, zone.GetVertex(2).x - zone.GetVertex(0).x + 1,
                             zone.GetVertex(2).y - zone.GetVertex(0).y + 1);
        EXPECT_LE((found & ink).area(), ink.area()) << c.name;
        // The zone may miss up to a tenth of the ink box, since the double drops shapes it does
        // not take for bars.
        EXPECT_GE((found & ink).area(), 0.9 * ink.area()) << c.name << " " << zone.toString();
        // The contours of the postal set are marked used.
        EXPECT_GE(std::count(g_script.usedAfterAssembly.begin(), g_script.usedAfterAssembly.end(), 4), 10) << c.name;
        // The line locator is created even though the contour phase already gave a zone.
        EXPECT_EQ(1, g_script.lineMakers) << c.name;
    }
}

TEST_F(StatisticPostalMode, WithoutAPostalFormatOnlyTheStartLineIsWritten)
{
    VTLog::m_instance.InitLogFromSetting(kLogModeText, 9, m_dir.c_str());
    cv::Rect ink;
    const cv::Mat page = Page(70, "LE28HS9Z", ink);
    ASSERT_FALSE(page.empty());
    {
        // The block ends this run before the log is read and the second run starts.
        ModeRun run(page, LM_STATISTICS_POSTAL_CODE, 0xFE3BFFFFULL, &m_setting);
        EXPECT_TRUE(run.Zones().empty());
    }
    std::string log = TextLog();
    EXPECT_NE(log.find("FuncStart ReadPostalCodeByStatistic"), std::string::npos) << log;
    // The start line is written before the formats are looked at, and the early return leaves the
    // end line out.
    EXPECT_EQ(log.find("FuncEnd ReadPostalCodeByStatistic"), std::string::npos) << log;
    EXPECT_EQ(0, g_script.contourMakers);
    EXPECT_EQ(0, g_script.lineMakers);

    // With a postal format the routine runs to its end line.
    ModeRun run(page, LM_STATISTICS_POSTAL_CODE, BF_RM4SCC, &m_setting);
    EXPECT_FALSE(run.Zones().empty());
    // TextLog() returns a copy, so the file has to be read again after the second run.
    log = TextLog();
    EXPECT_NE(log.find("FuncEnd ReadPostalCodeByStatistic"), std::string::npos) << log;
}

TEST_F(StatisticPostalMode, ASuccessInTheContourPhaseStillLeavesTheLinePhaseItsTurn)
{
    cv::Rect ink;
    const cv::Mat page = Page(90, "1231FZ13XHS", ink, 4);
    ASSERT_FALSE(page.empty());
    g_script.lineSetsOffered = 1;
    ScriptedDecodeSection section;
    section.decodes = [](const LocalizedBarcodeObject&) { return true; };
    // Decoding counts as complete after the first zone, yet the test expects two zones handed
    // over, the second from the line phase.
    section.completeAfter = 1;
    ModeRun run(page, LM_STATISTICS_POSTAL_CODE, BF_KIX, &m_setting, &section);
    const std::vector<VTRef<KJQ_CodeArea>> zones = run.Zones();
    ASSERT_EQ(2u, zones.size());
    EXPECT_EQ(2u, section.handed.size());
    // The line phase's zone comes from its own locator.
    EXPECT_EQ(VTPoint_<int>(0, 0), zones[1]->GetVertex(0));
    for (const VTRef<KJQ_CodeArea>& z : zones)
        EXPECT_TRUE(z->isBoundFound);
    // Decoded zones count as handed off: the line phase sees them.
    EXPECT_EQ(2u, run.Regions(ROET_LOCALIZED_BARCODE).size());
}

TEST_F(StatisticPostalMode, ALineSetNeedsSixPairedEdgesToBeJudged)
{
    cv::Rect ink;
    const cv::Mat page = Page(70, "LE28HS9Z", ink, 4);
    ASSERT_FALSE(page.empty());
    struct Case {
        int bars, loneEdges;
        int judged;
    } cases[] = {{3, 0, 1}, {2, 2, 0}, {2, 1, 0}, {4, 0, 1}};
    // Two bars and two lone edges make six edges but only four paired ones, and the set is not
    // judged; three bars make six paired ones, and it is. So the pairs decide, not the size of the
    // set.
    for (const Case& c : cases) {
        g_script = PostalScript();
        g_script.lineSetsOffered = 1;
        g_script.bars = c.bars;
        g_script.loneEdges = c.loneEdges;
        ModeRun run(page, LM_STATISTICS_POSTAL_CODE, BF_RM4SCC, &m_setting);
        const std::vector<VTRef<KJQ_CodeArea>> zones = run.Zones();
        EXPECT_EQ(c.judged, g_script.lineSetsJudged) << c.bars << " bars, " << c.loneEdges << " lone edges";
        // The contour phase's zone, and the line phase's when judged.
        EXPECT_EQ(1u + static_cast<std::size_t>(c.judged), zones.size());
    }
}

}  // namespace

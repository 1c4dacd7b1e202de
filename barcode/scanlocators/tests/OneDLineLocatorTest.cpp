/*
 * Checks the line-based barcode locator on rendered symbols and hand-drawn bar pages, at two
 * depths. The full path binarizes a page, builds a LineScene from it, runs
 * IterateLinesToAssembleCode and compares the zones with the symbol's true corners. The direct
 * path assembles a line group around a seed and hands it to KJQ1DLineLocator::IsOneDOrPdf417, then
 * looks at the return value, the seed id, the zones and the line marks. There the scene, the group
 * and the marks belong together: a line id indexes both scene.lines() and the mark array.
 * Rendering runs external tools, and a failed run shows as an empty page, which has to be ruled
 * out before the zones mean anything.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <cmath>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "falvex/BarcodeFormats.h"
#include "localization/KJQBarcodeZoneLineLocator.h"
#include "localization/KJQLineSegsLocatorBase.h"
#include "localization/LineGroupLocators.h"
#include "localization/tests/LineScene.h"
#include "localization/tests/TurnedZintPage.h"
#include "ostrune/VTQuad.h"
#include "scanlocators/KJQ1DLineLocator.h"
#include "ostrune/VTLog.h"
#include "testsupport/ScratchDirTest.h"
#include "testsupport/ShellTools.h"
#include "testsupport/SymbolPage.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using linescene::LineScene;

namespace {

// Default module size in pixels. The PDF417 expectations are computed from it, so changing it
// moves the rendered page and the expected widths together.
constexpr int kModule = 4;

// The page size and the symbol's position are fixed, so cases differ only in symbology, data,
// turns and module size. Tests of linear symbols pass a module of 2 instead of the default 4.
symboltools::SymbolPage ZintPage(const std::string& options, const std::string& data, int turns,
                                 int module = kModule)
{
    symboltools::SymbolPageRequest request;
    request.tool = "zint";
    request.options = options;
    request.data = data;
    request.moduleSize = module;
    request.pageWidth = 640;
    request.pageHeight = 640;
    request.left = 120;
    request.top = 200;
    request.turns = turns;
    return symboltools::makeSymbolPage(request);
}

std::vector<VTRef<KJQ_CodeArea>> LocateLines(VTContourImg* image, std::uint64_t formats = BF_ALL)
{
    std::vector<VTRef<KJQ_CodeArea>> zones;
    KJQBarcodeZoneLineLocator locator(image);
    locator.IterateLinesToAssembleCode(zones, formats, false);
    return zones;
}

// A page with the zones the lines mode finds on it.
struct LocatedPage {
    // Kept beside the zones because its corners are the ground truth they are measured against.
    symboltools::SymbolPage page;
    std::vector<VTRef<KJQ_CodeArea>> zones;
};

// An empty page skips the locator and gives no zones, which looks the same as a symbol that was
// not found. Callers therefore assert that the page is not empty first.
LocatedPage LocateOnPage(const symboltools::SymbolPage& page, std::uint64_t formats = BF_ALL)
{
    LocatedPage located{page, {}};
    if (!page.page.empty()) {
        // The scene ends with this block while the zones are returned, so callers can use only
        // what the zones themselves hold, not the image or its lines.
        LineScene scene(symboltools::binarize(page.page));
        located.zones = LocateLines(scene.get(), formats);
    }
    return located;
}

// Whether every true corner lies in the zone grown by slack pixels.
bool ContainsCorners(const KJQ_CodeArea& zone, const symboltools::SymbolPage& page, int slack)
{
    // A copy is grown, so the zone under test keeps its own vertices.
    VT_Quad grown(zone.GetVertices());
    // A quad wound the other way is reversed before it is grown and tested: vertex 0 stays and
    // vertices 1 and 3 change places, so 0,1,2,3 becomes 0,3,2,1.
    if (!IsPointsClockWise(grown.GetVertices())) {
        VTPoint_<int> q[4] = {zone.GetVertex(0), zone.GetVertex(3), zone.GetVertex(2), zone.GetVertex(1)};
        grown = VT_Quad(q);
    }
    grown.ExpandQuad(slack);
    // Corners are rounded to the nearest pixel because the inside test takes integer points. A
    // single corner outside is enough to fail the zone.
    for (const cv::Point2f& c : page.corners)
        if (!KJQBarcodeZoneLocatorBase::IsInsideFourPoints(
                VTPoint_<int>(static_cast<int>(std::lround(c.x)), static_cast<int>(std::lround(c.y))),
                grown.GetVertices()))
            return false;
    return true;
}

// The zones of the lines mode that hold the whole symbol; the slack covers
// the pixel the page noise may take off an edge.
std::vector<const KJQ_CodeArea*> Holding(const std::vector<VTRef<KJQ_CodeArea>>& zones,
                                         const symboltools::SymbolPage& page, int slack = 3)
{
    // The pointers are borrowed from the references in zones, so that vector must outlive the
    // result.
    std::vector<const KJQ_CodeArea*> found;
    // Mode 8 is the location mode expected on zones from this locator; a zone with another mode is
    // not counted even if it covers the symbol.
    for (const VTRef<KJQ_CodeArea>& zone : zones)
        if (zone->locationMode == 8 && ContainsCorners(*zone, page, slack))
            found.push_back(zone.get());
    return found;
}

// The longest line of the scene, the seed the tests assemble from.
int LongestLine(LineScene& scene)
{
    const std::vector<VT_ContourLine>& lines = scene.lines();
    // The result is -1 for a scene without lines, so callers check it before using it as an index.
    // The strict comparison keeps the lowest index among lines of equal length.
    int best = -1;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i)
        if (best < 0 || lines[static_cast<std::size_t>(i)].GetRealLength() >
                            lines[static_cast<std::size_t>(best)].GetRealLength())
            best = i;
    return best;
}

// A line group as the zone line locator assembles it around seed.
struct Group {
    std::vector<IdAndDistanceAndDirection> positions;
    VTPoint_<int> corners[4];
    // Id of the reference line that the assembly returns. Tests hand it on as the last argument of
    // IsOneDOrPdf417, and pass -1 there when they have none.
    int median = -1;
};

// The marks go in as a bare pointer without a length, so the caller must size the vector to
// scene.lines().size() beforehand. The same vector then goes to the locator, which adds its own
// marks to it.
Group Assemble(LineScene& scene, int seed, std::vector<unsigned char>& marks)
{
    Group group;
    group.median = KJQLineSegsLocatorBase::IteratedAssemble1DOrPostalCodeLine(scene.get(), seed, 0, group.positions,
                                                                              group.corners, false, false,
                                                                              marks.data());
    return group;
}

}  // namespace

TEST(OneDLineLocator, LinearSymbolsGiveOneZoneHoldingTheSymbol)
{
    const struct {
        const char* options;
        const char* data;
    } symbols[] = {
        {"-b 20 --notext --scale=1", "LINE VERIFIER 128"},
        {"-b 13 --notext --guarddescent=0", "501234567890"},
    };
    for (const auto& s : symbols)
        for (int turns : {0, 1, 2}) {
            SCOPED_TRACE(std::string(s.options) + " turns " + std::to_string(turns));
            // With 2 px modules the default slack of 3 px in Holding is one and a half modules.
            const LocatedPage located = LocateOnPage(ZintPage(s.options, s.data, turns, 2));
            ASSERT_FALSE(located.page.page.empty()) << "zint or ImageMagick failed";
            const symboltools::SymbolPage& page = located.page;
            const std::vector<VTRef<KJQ_CodeArea>>& zones = located.zones;
            const std::vector<const KJQ_CodeArea*> holding = Holding(zones, page);
            // Exactly one zone is required, so a symbol reported twice fails as well as one that
            // is missed. The assertion also guards the holding[0] below.
            ASSERT_EQ(holding.size(), 1u) << zones.size() << " zones";
            // Compared as a whole mask: a linear zone has to offer these four formats and no
            // others, even when all formats were requested.
            EXPECT_EQ(holding[0]->formatContainer.locatedType,
                      LBF_ONED | LBF_PDF417 | LBF_GS1_DATABAR | LBF_MICRO_PDF417);
            // The stored angle has to agree with the one computed from the zone's final vertices,
            // so a change to the vertices must also renew the angle.
            EXPECT_EQ(holding[0]->angle, holding[0]->GetOrientationAngle());
        }
}

TEST(OneDLineLocator, TiltedCode128IsFound)
{
    for (double degrees : {12.0, -20.0}) {
        SCOPED_TRACE(degrees);
        const LocatedPage located =
            LocateOnPage(locator_test::TurnedZintPage("-b 20 --notext", "TILTED 128", 2, 640, 480, degrees, false));
        ASSERT_FALSE(located.page.page.empty()) << "zint or ImageMagick failed";
        const symboltools::SymbolPage& page = located.page;
        const std::vector<VTRef<KJQ_CodeArea>>& zones = located.zones;
        // The borders follow the centre line of the noisy bars and may turn
        // by a degree: allow three modules at the far end.
        EXPECT_EQ(Holding(zones, page, 6).size(), 1u) << zones.size() << " zones";
    }
}

TEST(OneDLineLocator, Pdf417ZoneCarriesBothPatternsAndItsColumnWidth)
{
    for (int turns : {0, 1, 3}) {
        SCOPED_TRACE(turns);
        const LocatedPage located = LocateOnPage(ZintPage("-b 55", "PDF417 THROUGH THE LINE LOCATOR", turns));
        ASSERT_FALSE(located.page.page.empty()) << "zint or ImageMagick failed";
        const symboltools::SymbolPage& page = located.page;
        const std::vector<VTRef<KJQ_CodeArea>>& zones = located.zones;
        const std::vector<const KJQ_CodeArea*> holding = Holding(zones, page);
        ASSERT_EQ(holding.size(), 1u) << zones.size() << " zones";
        const KJQ_CodeArea& zone = *holding[0];
        // Equality, not a bit test: with both patterns seen, the zone must no longer offer the
        // linear or MicroPDF417 formats.
        EXPECT_EQ(zone.formatContainer.locatedType, LBF_PDF417);
        EXPECT_TRUE(zone.pdf417Info.hasStartPattern);
        EXPECT_TRUE(zone.pdf417Info.hasStopPattern);
        // A PDF417 codeword is 17 modules wide, so at 4 px a column is 68 px. The 10 percent
        // tolerance accepts 61.2 to 74.8 px, and holding both minimum and maximum to it shows that
        // the measured columns agree with each other.
        const float column = 17.0f * kModule;
        EXPECT_NEAR(zone.pdf417Info.minCodewordWidth, column, 0.1f * column);
        EXPECT_NEAR(zone.pdf417Info.maxCodewordWidth, column, 0.1f * column);
        // Accepts 3.6 to 4.4 px.
        EXPECT_NEAR(zone.moduleSize, kModule, 0.1f * kModule);
        EXPECT_EQ(zone.pdf417Info.value1, 100);  // the columns were seen
    }
}

TEST(OneDLineLocator, Pdf417FormatsFollowTheRequest)
{
    // Without PDF417 asked for, the zone still stands for its lines but
    // does not offer the format.
    const LocatedPage located =
        LocateOnPage(ZintPage("-b 55", "PDF417 FORMAT MASK", 0), BF_CODE_128 | BF_MICRO_PDF417);
    ASSERT_FALSE(located.page.page.empty()) << "zint or ImageMagick failed";
    const std::vector<const KJQ_CodeArea*> holding = Holding(located.zones, located.page);
    ASSERT_EQ(holding.size(), 1u);
    // Only the PDF417 bit is tested; the start pattern checked next shows that the structure was
    // still recognised and that the request only limits the formats offered.
    EXPECT_EQ(holding[0]->formatContainer.locatedType & LBF_PDF417, 0);
    EXPECT_TRUE(holding[0]->pdf417Info.hasStartPattern);
}

TEST(OneDLineLocator, ManyLineMicroPdf417IsFound)
{
    for (int turns : {0, 1}) {
        SCOPED_TRACE(turns);
        const LocatedPage located = LocateOnPage(ZintPage("-b 84 --cols=2", "MICRO PDF", turns));
        ASSERT_FALSE(located.page.page.empty()) << "zint or ImageMagick failed";
        const symboltools::SymbolPage& page = located.page;
        const std::vector<VTRef<KJQ_CodeArea>>& zones = located.zones;
        const std::vector<const KJQ_CodeArea*> holding = Holding(zones, page);
        ASSERT_EQ(holding.size(), 1u);
        EXPECT_TRUE(holding[0]->formatContainer.locatedType & LBF_MICRO_PDF417);
    }
}

// Five lines across a one-column MicroPDF417: both ends, the two edges
// around its data column (the widest gap) and the line beside the last.
struct FiveLines {
    // Left empty when no suitable five could be picked; the group is then still filled if a seed
    // was found.
    std::vector<IdAndDistanceAndDirection> lines;
    Group group;
};

FiveLines PickFive(LineScene& scene, std::vector<unsigned char>& marks)
{
    FiveLines five;
    const int seed = LongestLine(scene);
    if (seed < 0)
        return five;
    five.group = Assemble(scene, seed, marks);
    // Sorting a copy leaves group.positions in the order the assembly gave it.
    std::vector<IdAndDistanceAndDirection> all = five.group.positions;
    std::sort(all.begin(), all.end(), CmpByIdAndDistanceAndDirection);
    const int n = static_cast<int>(all.size());
    int widest = 0;
    // Index i is the left line of the gap. Starting from gap 0, a later gap wins only if it is
    // strictly wider, so widest stays 0 when the first gap is the widest or there are fewer than
    // three lines.
    for (int i = 1; i + 1 < n; ++i)
        if (all[i + 1].distance - all[i].distance > all[widest + 1].distance - all[widest].distance)
            widest = i;
    if (n >= 10 && widest > 0 && widest + 1 < n - 2)
        five.lines = {all[0], all[widest], all[widest + 1], all[n - 2], all[n - 1]};
    return five;
}

// The five lines pass the shape tests of the few-line path, but the inside
// holds too few long straight lines: the group is put aside like any small
// group.
TEST(OneDLineLocator, FiveLineGroupWithFewLongLinesIsPutAside)
{
    for (int turns : {0, 1}) {
        SCOPED_TRACE(turns);
        const symboltools::SymbolPage page = ZintPage("-b 84 --cols=1", "MICRO TWENTY CHARS", turns);
        ASSERT_FALSE(page.page.empty()) << "zint or ImageMagick failed";
        LineScene scene(symboltools::binarize(page.page));
        std::vector<unsigned char> marks(scene.lines().size(), 0);
        FiveLines five = PickFive(scene, marks);
        ASSERT_EQ(five.lines.size(), 5u);
        std::vector<VTRef<KJQ_CodeArea>> zones;
        KJQ1DLineLocator locator(scene.get(), marks.data(), BF_ALL);
        // The seed is the first of the five sorted lines, not the longest line that the group was
        // assembled from, because the id given has to belong to the group passed in. The call
        // takes it by reference and can change it.
        int id = five.lines.front().id;
        const int seed = id;
        EXPECT_FALSE(locator.IsOneDOrPdf417(zones, five.lines, five.group.corners, id, false, five.group.median));
        EXPECT_EQ(id, seed);
        EXPECT_TRUE(zones.empty());
        // The mark tells the seed from its companions: the seed carries only the rejected mark,
        // the other four carry the additional one too. The values are compared exactly, so a stray
        // bit would also fail.
        for (const IdAndDistanceAndDirection& p : five.lines)
            EXPECT_EQ(marks[static_cast<std::size_t>(p.id)],
                      p.id == id ? LINE_MARK_REJECTED : LINE_MARK_REJECTED | LINE_MARK_ALSO);
    }
}

TEST(OneDLineLocator, RuledLinesAndTablesAreRejected)
{
    struct Case {
        const char* name;
        int barWidth;
        // One entry fewer than there are bars: 11 spaces make 12 bars, 9 make 10.
        std::vector<int> spaces;  // after each bar
    };
    const Case cases[] = {
        // Edges lie on ink pixels: 8 px bars 6 px apart give gaps of 7 px.
        {"ruled lines at equal spacing", 8, std::vector<int>(11, 6)},
        {"a table's thin rules far apart", 3, {40, 47, 36, 52, 44, 39, 50, 42, 35}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cv::Mat page(480, 640, CV_8UC1, cv::Scalar(0));
        int x = 60;
        for (int space : c.spaces) {
            cv::rectangle(page, cv::Rect(x, 100, c.barWidth, 220), cv::Scalar(255), cv::FILLED);
            x += c.barWidth + space;
        }
        // The loop draws a bar before each space, so the last space needs this closing bar. For
        // the table it starts at x 472 (60, plus nine 3 px bars, plus 385 px of spaces) and still
        // fits the 640 px page.
        cv::rectangle(page, cv::Rect(x, 100, c.barWidth, 220), cv::Scalar(255), cv::FILLED);
        LineScene scene(page);
        // The whole locator must find nothing; the direct call below, with fresh marks on the same
        // scene, then shows that this verifier turns the group down and how it marks it.
        EXPECT_TRUE(LocateLines(scene.get()).empty());

        const int seed = LongestLine(scene);
        ASSERT_GE(seed, 0);
        std::vector<unsigned char> marks(scene.lines().size(), 0);
        Group group = Assemble(scene, seed, marks);
        // Seven or more lines keep the group clear of the five-line shape that other tests use.
        ASSERT_GE(group.positions.size(), 7u);
        std::vector<VTRef<KJQ_CodeArea>> zones;
        KJQ1DLineLocator locator(scene.get(), marks.data(), BF_ALL);
        int id = seed;
        EXPECT_FALSE(locator.IsOneDOrPdf417(zones, group.positions, group.corners, id, false, group.median));
        EXPECT_TRUE(zones.empty());
        EXPECT_EQ(id, seed);
        // Here each line of the group, the seed included, gets the plain rejected mark, unlike the
        // five-line group, whose other lines also carry LINE_MARK_ALSO.
        for (const IdAndDistanceAndDirection& p : group.positions)
            EXPECT_EQ(marks[static_cast<std::size_t>(p.id)], LINE_MARK_REJECTED) << p.id;
    }
}

TEST(OneDLineLocator, ShortSeedChangesNothing)
{
    // Both lines span only 8 px from y 50 to 58, which is what makes the seed short.
    LineScene scene(200, 200, {linescene::Hand(50, 50, 50, 58), linescene::Hand(60, 50, 60, 58)});
    std::vector<unsigned char> marks(scene.lines().size(), 0);
    std::vector<IdAndDistanceAndDirection> group(2);
    group[0].id = 0;
    group[1].id = 1;
    group[1].distance = 10.0f;
    const VTPoint_<int> corners[4] = {{40, 50}, {70, 50}, {70, 58}, {40, 58}};
    KJQ1DLineLocator locator(scene.get(), marks.data(), BF_ALL);
    std::vector<VTRef<KJQ_CodeArea>> zones;
    int id = 0;
    EXPECT_FALSE(locator.IsOneDOrPdf417(zones, group, corners, id, false, -1));
    EXPECT_EQ(id, 0);
    EXPECT_TRUE(zones.empty());
    // A seed that is too short is not the same as a rejected group: the marks stay 0, so both
    // lines remain unmarked for later use.
    EXPECT_EQ(marks, std::vector<unsigned char>(2, 0));
}

// The marking of a zone over a PDF417 visits thousands of index entries;
// with the budget spent it stops, reports the time-out and keeps the zone.
TEST(OneDLineLocator, TimeOutStopsTheMarkingAndKeepsTheZone)
{
    const symboltools::SymbolPage page = ZintPage("-b 55", "A PDF417 FOR THE TIME-OUT", 0);
    ASSERT_FALSE(page.page.empty()) << "zint or ImageMagick failed";
    LineScene scene(symboltools::binarize(page.page));
    const int seed = LongestLine(scene);
    ASSERT_GE(seed, 0);
    std::vector<unsigned char> marks(scene.lines().size(), 0);
    Group group = Assemble(scene, seed, marks);
    ASSERT_GE(group.positions.size(), 7u);
    // The budget is taken away only after the scene and the group are complete, so the time-out
    // falls inside the call under test and not in its preparation.
    scene.get()->SetTimeOutVal(0);
    std::vector<VTRef<KJQ_CodeArea>> zones;
    KJQ1DLineLocator locator(scene.get(), marks.data(), BF_ALL);
    int id = seed;
    // On a time-out the call returns false although a zone was added. A caller tells this from a
    // plain rejection by the id of -1 and the image's error code; after a rejection the id still
    // holds the seed.
    EXPECT_FALSE(locator.IsOneDOrPdf417(zones, group.positions, group.corners, id, false, group.median));
    EXPECT_EQ(id, -1);
    EXPECT_EQ(scene.get()->GetErrorCode(), -10026);
    ASSERT_EQ(zones.size(), 1u);
    EXPECT_TRUE(ContainsCorners(*zones[0], page, 2));
    // Marking stopped part-way: some lines of the zone were left unmarked.
    EXPECT_TRUE(std::any_of(marks.begin(), marks.end(), [](unsigned char m) { return m == 0; }));
}

namespace {

// A page of ImageMagick text in a Debian font, ink 255.
cv::Mat TextPage(const std::string& text, int points)
{
    // Every failure, be it the directory, the conversion or the reading, ends in an empty matrix,
    // so the caller has one thing to check.
    const std::string dir = symboltools::makeTempDir(std::string(), "text");
    if (dir.empty())
        return cv::Mat();
    const std::string path = dir + "/text.png";
    bool ok = false;
    symboltools::run("convert -size 640x480 xc:white \\( -background white -fill black -font "
                     "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf -pointsize " +
                         std::to_string(points) + " label:" + symboltools::shellQuote(text) +
                         " \\) -geometry +100+140 -composite -colorspace Gray -depth 8 " + path,
                     &ok);
    // The pixels are read into memory before the directory is removed, so the order of these two
    // steps matters.
    const cv::Mat grey = ok ? cv::imread(path, cv::IMREAD_GRAYSCALE) : cv::Mat();
    symboltools::removeTempDir(dir);
    return grey.empty() ? grey : symboltools::binarize(grey);
}

// The ink box of a binary page as a zone, and the bars between neighbouring
// upright lines inside it, as the verifier pairs them.
struct InkPatch {
    VTRef<KJQ_CodeArea> zone;
    std::vector<DistanceAndTowLinesID> bars;
};

InkPatch Patch(LineScene& scene, const cv::Mat& binary)
{
    cv::Mat ink;
    cv::findNonZero(binary, ink);
    const cv::Rect box = cv::boundingRect(ink);
    // The far corners subtract 1 because a cv::Rect ends one past its last pixel: a box at x 60
    // with width 10 has its last ink at x 69.
    const VTPoint_<int> quad[4] = {{box.x, box.y},
                                   {box.x + box.width - 1, box.y},
                                   {box.x + box.width - 1, box.y + box.height - 1},
                                   {box.x, box.y + box.height - 1}};
    InkPatch patch;
    patch.zone = MakeRef<KJQ_CodeArea>(binary.cols, binary.rows);
    patch.zone->SetVertices(quad);
    std::vector<std::pair<int, int>> upright;  // x, id
    const std::vector<VT_ContourLine>& lines = scene.lines();
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        const VT_ContourLine& l = lines[static_cast<std::size_t>(i)];
        // Upright means that the ends differ by at most 1 px in x; the minimum length of 10 px
        // drops the small edges of curves and serifs.
        if (std::abs(l.startPoint.x - l.endPoint.x) <= 1 && l.GetRealLength() >= 10)
            upright.emplace_back(l.startPoint.x, i);
    }
    // Sorting by x first puts the left and right edge of a bar next to each other, which the
    // pairing below relies on.
    std::sort(upright.begin(), upright.end());
    // Lines are taken in pairs 0-1, 2-3 and so on, up to 12 bars, and an odd last line is dropped.
    // Both edges lie on ink, so the width counts both ends: edges at x 60 and 65 give 6 px.
    for (std::size_t i = 0; i + 1 < upright.size() && patch.bars.size() < 12; i += 2)
        patch.bars.push_back({static_cast<float>(upright[i + 1].first - upright[i].first + 1), upright[i].second,
                              upright[i + 1].second});
    return patch;
}

}  // namespace

TEST(OneDLineLocator, TextPatchesAreToldFromBars)
{
    const cv::Mat text = TextPage("Hill mum", 40);
    ASSERT_FALSE(text.empty()) << "ImageMagick failed";
    const symboltools::SymbolPage code = ZintPage("-b 20 --notext", "BARS", 0, 2);
    ASSERT_FALSE(code.page.empty()) << "zint or ImageMagick failed";
    // TextPage already returns a binary page, while the Code 128 page still has to be binarized,
    // so both cases enter the scene in the same form.
    const struct {
        const char* name;
        cv::Mat page;
        bool isText;
    } cases[] = {{"text", text, true}, {"Code 128", symboltools::binarize(code.page), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LineScene scene(c.page);
        // CheckIsChar is called directly here, so the test itself classifies the contours and
        // builds the spatial index beforehand, in this order.
        scene.get()->ClassifyContours();
        scene.get()->CreateContourSpatialIndex();
        InkPatch patch = Patch(scene, c.page);
        ASSERT_GE(patch.bars.size(), 2u);
        std::vector<unsigned char> marks(scene.lines().size(), 0);
        KJQ1DLineLocator locator(scene.get(), marks.data(), BF_ALL);
        EXPECT_EQ(locator.CheckIsChar(*patch.zone, patch.bars), c.isText);
    }
}

// Two bar blocks 80 px apart form two clusters. With the reference line in
// the smaller, later cluster and cross lines that run along the bars, that
// cluster gets no corners; the first cluster's zone and marks must stand.
TEST(OneDLineLocator, ACornerlessClusterLeavesTheOthersZone)
{
    cv::Mat page(480, 640, CV_8UC1, cv::Scalar(0));
    const int widths[] = {2, 1, 3, 1, 1, 2, 4, 1, 2, 1, 3, 2, 1, 1, 2, 3, 1, 2, 2, 1, 3, 1, 1, 2, 1, 4, 2, 1};
    int x = 60;
    std::vector<int> bStarts;
    for (int block = 0; block < 2; ++block) {
        const int bars = block == 0 ? 14 : 7;
        for (int i = 0; i < bars; ++i) {
            // Bars take the even entries and spaces the odd ones, three pixels a unit. The first
            // block uses the whole table, 51 units or 153 px, and the second its first half. The
            // second block therefore starts at x 293 (60 + 153 + 80).
            const int w = 3 * widths[(2 * i) % 28], s = 3 * widths[(2 * i + 1) % 28];
            if (block == 1)
                bStarts.push_back(x);
            cv::rectangle(page, cv::Rect(x, 100, w, 200), cv::Scalar(255), cv::FILLED);
            x += w + s;
        }
        x += 80;
    }
    LineScene scene(page);
    // A bar drawn at y 100 with height 200 has its last row at 299, hence the end points of both
    // searches.
    const int seed = scene.Find(VTPoint_<int>(60, 100), VTPoint_<int>(60, 299));
    const int reference = scene.Find(VTPoint_<int>(bStarts[3], 100), VTPoint_<int>(bStarts[3], 299));
    ASSERT_GE(seed, 0);
    ASSERT_GE(reference, 0);
    std::vector<unsigned char> marks(scene.lines().size(), 0);
    Group group = Assemble(scene, seed, marks);
    // The 21 bars have 42 long edges, so 40 or more lines show that the assembly reached across
    // the gap and holds both blocks.
    ASSERT_GE(group.positions.size(), 40u);
    // All four points share x 300, so the cross lines drawn through them run parallel to the bars.
    // They replace the corners found by the assembly.
    const VTPoint_<int> along[4] = {{300, 100}, {300, 150}, {300, 200}, {300, 250}};
    std::vector<VTRef<KJQ_CodeArea>> zones;
    KJQ1DLineLocator locator(scene.get(), marks.data(), BF_ALL);
    int id = seed;
    // The reference line, the left edge of the second block's fourth bar at x 323, takes the place
    // of the assembled median. The call still succeeds because one cluster gave a zone.
    EXPECT_TRUE(locator.IsOneDOrPdf417(zones, group.positions, along, id, false, reference));
    EXPECT_EQ(id, seed);
    ASSERT_EQ(zones.size(), 1u);
    // The zone is the first block's, and its lines carry the zone mark.
    for (int i = 0; i < 4; ++i)
        EXPECT_LT(zones[0]->GetVertex(i).x, bStarts[0]) << zones[0]->toString();
    // Bit tests, since a line may carry other marks as well. The reference line belongs to the
    // cluster that got no zone, so it must not carry the zone mark.
    EXPECT_TRUE(marks[static_cast<std::size_t>(seed)] & LINE_MARK_IN_LINEAR);
    EXPECT_FALSE(marks[static_cast<std::size_t>(reference)] & LINE_MARK_IN_LINEAR);
}

// A tall one-column MicroPDF417 splits into the clusters of its two row
// address regions; the later cluster's borders come from one of its own
// lines and must stay on its bars.
TEST(OneDLineLocator, LaterClusterZonesStayOnTheirBars)
{
    for (int turns : {0, 1}) {
        SCOPED_TRACE(turns);
        const LocatedPage located = LocateOnPage(ZintPage("-b 84 --cols=1", "MICRO TWENTY CHARS", turns));
        ASSERT_FALSE(located.page.page.empty()) << "zint or ImageMagick failed";
        const symboltools::SymbolPage& page = located.page;
        const std::vector<VTRef<KJQ_CodeArea>>& zones = located.zones;
        // Without this check the loop below would pass on an empty list.
        ASSERT_FALSE(zones.empty());
        const cv::Rect2f box = cv::boundingRect(std::vector<cv::Point2f>(page.corners, page.corners + 4));
        for (const VTRef<KJQ_CodeArea>& zone : zones)
            for (int i = 0; i < 4; ++i) {
                const VTPoint_<int>& v = zone->GetVertex(i);
                // Each vertex may lie at most one module, 4 px, outside the symbol's bounding box,
                // so a zone running off along a badly chosen border line is caught.
                EXPECT_TRUE(v.x >= box.x - kModule && v.x <= box.br().x + kModule && v.y >= box.y - kModule &&
                            v.y <= box.br().y + kModule)
                    << zone->toString();
            }
    }
}

class LineAssembleImage : public symboltools::ScratchDirTest {
protected:
    // The log instance is shared by the whole process, and TearDown also runs after a failed
    // assertion, so the level is reset here and cannot leak into later tests. This comes before
    // the base class cleans up the scratch directory.
    void TearDown() override
    {
        VTLog::m_instance.SetLevel(0);
        ScratchDirTest::TearDown();
    }
};

// The debug picture of the accepted zones is written from log level 5 on,
// and its name goes to the text log.
TEST_F(LineAssembleImage, WrittenOnlyFromLevelFive)
{
    const symboltools::SymbolPage page = ZintPage("-b 20 --notext", "DEBUG IMAGE", 0, 2);
    ASSERT_FALSE(page.page.empty()) << "zint or ImageMagick failed";
    for (int level : {4, 5}) {
        SCOPED_TRACE(level);
        // Each level writes to a directory of its own, so a picture from one pass cannot be
        // mistaken for the result of the other.
        const std::string dir = m_dir + "/level" + std::to_string(level);
        symboltools::run("mkdir -p " + symboltools::shellQuote(dir));
        VTLog::m_instance.InitLogFromSetting(kLogModeImage | kLogModeText, level, dir.c_str());
        const LocatedPage located = LocateOnPage(page);
        // Logging is switched off before the files are examined, so nothing more is written while
        // the test reads them.
        VTLog::m_instance.SetLevel(0);
        ASSERT_EQ(Holding(located.zones, page).size(), 1u);
        const std::string path = dir + "/LineAssembleResult.png";
        const bool written = std::ifstream(path).good();
        // Checks both directions: the picture has to exist at level 5 and must be absent at level
        // 4.
        EXPECT_EQ(written, level == 5);
        if (written) {
            const cv::Mat picture = cv::imread(path, cv::IMREAD_COLOR);
            // Equal sizes mean that page coordinates can be used in the picture unscaled, as the
            // pixel lookup below does.
            ASSERT_EQ(picture.size(), page.page.size());
            // The zone's sides are drawn in green.
            const cv::Vec3b corner = picture.at<cv::Vec3b>(static_cast<int>(page.corners[0].y),
                                                            static_cast<int>(page.corners[0].x));
            // OpenCV orders the channels blue, green, red. The pixel is read at the symbol's true
            // first corner, so the drawn side has to pass exactly through it.
            EXPECT_EQ(corner, cv::Vec3b(0, 255, 0));
        }
        std::ifstream log(dir + "/Strigon.log");
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration. A log that cannot be opened gives an empty text, which contains no
        // picture name.
        const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text.find("LineAssembleResult.png") != std::string::npos, level == 5) << text;
    }
}

namespace {

// Three 12 px bars at each end of a data region holding rules across the
// bars and 16 px squares: the few-line MicroPDF417 shape. Each rule adds
// two long straight edges to the six of the bars.
cv::Mat MicroShape(int rules)
{
    cv::Mat page(400, 560, CV_8UC1, cv::Scalar(0));
    // Two bars stand left of the data region and one right of it, covering x 100 to 111, 130 to
    // 141 and 420 to 431, each from y 100 to 299.
    for (int x : {100, 130, 420})
        cv::rectangle(page, cv::Rect(x, 100, 12, 200), cv::Scalar(255), cv::FILLED);
    // Five rules are the most that fit the height of the bars: the fifth starts at y 288 and ends
    // at 293.
    for (int r = 0; r < rules; ++r)
        cv::rectangle(page, cv::Rect(170, 104 + 46 * r, 220, 6), cv::Scalar(255), cv::FILLED);
    // The squares stay clear of the rules: a rule at y 104 to 109 is followed by squares at 120 to
    // 135 and the next rule at 150. They add only edges of about 16 px.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 7; ++col)
            cv::rectangle(page, cv::Rect(175 + 30 * col, 120 + 46 * row, 16, 16), cv::Scalar(255), cv::FILLED);
    return page;
}

}  // namespace

TEST(OneDLineLocator, FewLineMicroPdf417NeedsFifteenLongLines)
{
    // The two cases lie on either side of the limit: five rules give 6 + 2 * 5 = 16 long edges and
    // pass, four give 14 and fail.
    for (int rules : {5, 4}) {
        SCOPED_TRACE(rules);
        LineScene scene(MicroShape(rules));
        // Edges at x 100 (bar start), 111 (bar end), 130 (start), 420 (start)
        // and 431 (end): the widest gap lies between two bar starts.
        std::vector<IdAndDistanceAndDirection> lines;
        const int seed = scene.Find(VTPoint_<int>(100, 100), VTPoint_<int>(100, 299));
        ASSERT_GE(seed, 0);
        const VT_ContourLine& s = scene.lines()[static_cast<std::size_t>(seed)];
        // The second bar's right edge at x 141 is left out on purpose; with it the widest gap
        // would start at a bar end. The records are built from left to right, so they are already
        // in order of distance.
        for (int x : {100, 111, 130, 420, 431}) {
            IdAndDistanceAndDirection record;
            record.id = scene.Find(VTPoint_<int>(x, 100), VTPoint_<int>(x, 299));
            ASSERT_GE(record.id, 0) << x;
            const VT_ContourLine& line = scene.lines()[static_cast<std::size_t>(record.id)];
            // Distances are measured from the seed line to the middle of each line, about 0, 11,
            // 30, 320 and 331 px here.
            record.distance = s.CalcDistanceToPoint(line.CalcMiddlePointCoord());
            lines.push_back(record);
        }
        const VTPoint_<int> corners[4] = {{90, 100}, {440, 100}, {440, 299}, {90, 299}};
        std::vector<unsigned char> marks(scene.lines().size(), 0);
        KJQ1DLineLocator locator(scene.get(), marks.data(), BF_ALL);
        std::vector<VTRef<KJQ_CodeArea>> zones;
        int id = seed;
        const bool found = locator.IsOneDOrPdf417(zones, lines, corners, id, false, -1);
        EXPECT_EQ(id, seed);
        // With one rule fewer the same five lines give no zone, so the difference comes from the
        // inside of the shape alone.
        if (rules == 4) {
            EXPECT_FALSE(found);
            EXPECT_TRUE(zones.empty());
            continue;
        }
        EXPECT_TRUE(found);
        ASSERT_EQ(zones.size(), 1u);
        const KJQ_CodeArea& zone = *zones[0];
        EXPECT_EQ(zone.formatContainer.locatedType, LBF_MICRO_PDF417);
        EXPECT_EQ(zone.locationMode, 8);
        // The gap of 290 px is taken as one codeword of 17 modules, which gives a module size of
        // about 17.06 px.
        const float gap = 420 - 130;
        EXPECT_NEAR(zone.pdf417Info.minCodewordWidth, gap, 2.0f);
        EXPECT_NEAR(zone.moduleSize, gap / 17, 0.2f);
        // These points lie one pixel inside the outer corners of the bar block, so the zone has to
        // cover the bars from the first edge to the last.
        for (const VTPoint_<int>& p : {VTPoint_<int>(101, 101), VTPoint_<int>(430, 101), VTPoint_<int>(430, 298),
                                       VTPoint_<int>(101, 298)})
            EXPECT_TRUE(KJQBarcodeZoneLocatorBase::IsInsideFourPoints(p, zone.GetVertices())) << zone.toString();
        // On success all five lines carry the zone mark, including the seed.
        for (const IdAndDistanceAndDirection& p : lines)
            EXPECT_TRUE(marks[static_cast<std::size_t>(p.id)] & LINE_MARK_IN_LINEAR) << p.id;
    }
}

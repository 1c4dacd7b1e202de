/*
 * Checks which zones the candidate-zones node finds in different localization modes, which stages
 * it pulls in on the way, and what is left once the typed-zones node has run. ZoneStages stacks
 * both nodes on a stage tree over one page; asking a node for its data with the last argument true
 * sets off the work, and asking with false looks at what is already there. Zone corners are on the
 * processed image, so the tests map them back with InSource() before comparing them with the
 * placed symbols. The typed-zones test also swaps a process-wide detector factory and has to put
 * it back.
 */
#include <gtest/gtest.h>

#include "AcceptingBoundDetector.h"
#include "LocalizationImages.h"
#include "StageTreeFixture.h"
#include "api/KJQModuleLoader.h"
#include "api/KJQ_BarcodeReaderTaskSetting.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/VTTransform.h"
#include "ostrune/ErrorCode.h"
#include "sections/PN_TypedBarcodeZones.h"
#include "testsupport/ScratchDirTest.h"
#include "testsupport/SymbolPage.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

// A localization tree down to the line segments with one candidate-zones
// node of mode and one typed-zones node below it, over one page.
struct ZoneStages {
    ZoneStages(const cv::Mat& page, LocalizationMode mode, std::uint64_t formats = 0xFE3BFFFFULL)
        : stages(ContourExtractModeStruct(), LEM_GENERAL), region(page, stages.tree.get())
    {
        candidates = new PN_CandidateBarcodeZones(stages.tree.get(), stages.lines, LocalizationModeStruct(mode),
                                                  formats, &setting);
        EXPECT_TRUE(stages.tree->PushBackNode(VTRef<ParameterNodeBase>(candidates)));
        // typed is built on candidates, so the candidate node has to be created and pushed first.
        typed = new PN_TypedBarcodeZones(stages.tree.get(), candidates, BarcodeColourModeStruct(), formats, &setting);
        EXPECT_TRUE(stages.tree->PushBackNode(VTRef<ParameterNodeBase>(typed)));
        decoder->sourceImage = region.source;
    }

    VTRef<DW_CandidateBarcodeZones> Candidates() { return candidates->GetData(region.get(), decoder.get(), true); }

    // Declared ahead of stages so that it is destroyed after the tree, whose nodes were given its
    // address.
    KJQ_BarcodeReaderTaskSetting setting;
    StageTree stages;
    RegionWithSectionCache region;
    // The constructor body writes to the decoder, which works because this initialiser has run by
    // then.
    VTRef<KJQ_CodeAreaDecoder> decoder = MakeRef<KJQ_CodeAreaDecoder>();
    PN_CandidateBarcodeZones* candidates;
    PN_TypedBarcodeZones* typed;
};

// Zone coordinates are those of the processed image: p on the source image.
VTPoint_<int> InSource(DP_CandidateBarcodeZones* process, const VTPoint_<int>& p)
{
    // Starting from p means that a process without a matrix leaves the point as it is.
    VTPoint_<int> q = p;
    if (VTMatrix* toSource = process->GetTransformMatToSourceImage())
        VTTransform::VTPerspectiveTransform(p, q, toSource);
    return q;
}

cv::Mat Page(int width, int height)
{
    cv::Mat gray = loctest::TexturedPage(width, height, 7);
    cv::Mat colour;
    // The three channels come out equal, so the page stays grey but has the layout of a colour
    // image.
    cv::cvtColor(gray, colour, cv::COLOR_GRAY2BGR);
    return colour;
}

// A mode without a locator still yields a unit, just one with no zones. With a count of 0, index 0
// is as invalid as -1. The last argument check passes index 0 together with a null pointer and
// expects the pointer error, so the pointer is tested ahead of the index.
TEST(CandidateZonesNode, UnlistedModesGiveAnEmptyListAndTheUnitChecksItsArguments)
{
    for (LocalizationMode mode : {LM_CENTRE, static_cast<LocalizationMode>(512)}) {
        ZoneStages s(Page(320, 240), mode);
        VTRef<DW_CandidateBarcodeZones> unit = s.Candidates();
        ASSERT_TRUE(unit) << mode;
        EXPECT_EQ(IRUT_CANDIDATE_BARCODE_ZONES, unit->GetType());
        EXPECT_EQ(0, unit->GetCount());
        basic_structures::CQuadrilateral quad;
        EXPECT_EQ(EC_INDEX_INVALID, unit->GetCandidateBarcodeZone(0, &quad));
        EXPECT_EQ(EC_INDEX_INVALID, unit->GetCandidateBarcodeZone(-1, &quad));
        EXPECT_EQ(EC_NULL_POINTER, unit->GetCandidateBarcodeZone(0, nullptr));
        // The log of an empty list adds nothing.
        Json::Value record;
        unit->OutputLogInfoToJSON(record);
        // A fresh Json::Value is null and stops being null as soon as a member is written, which
        // makes this a test for no output at all.
        EXPECT_TRUE(record.isNull());
    }
}

// Whether a stage of the tree has a unit for the region.
bool HasUnit(ParameterNodeBase* node, VTRegionObject* region)
{
    // With a null decoder and false as the last argument this is a lookup that computes nothing. A
    // null node counts as having no unit.
    DataUnitSourceType source = DUST_NOT_FOUND;
    return node && node->GetDataBase(source, region, nullptr, false);
}

// Asking for the candidates leaves a unit in each stage that was needed, and HasUnit() then finds
// them. The contours column stands for two stages, the contours and the text-removed one. The
// enhanced stage is expected for all five modes, even for the fast scan that needs none of the
// others.
TEST(CandidateZonesNode, EachModeAsksOnlyForTheStagesItReads)
{
    struct Case {
        LocalizationMode mode;
        bool textZones;
        bool contours;
        bool lines;
    } cases[] = {
        {LM_ONED_FAST_SCAN, false, false, false},
        {LM_SCAN_DIRECTLY, true, false, false},
        {LM_CONNECTED_BLOCKS, true, true, false},
        {LM_STATISTICS, true, true, true},
        {LM_LINES, true, true, true},
    };
    for (const Case& c : cases) {
        // A new tree and region per mode: units left by a mode that reads more stages would make
        // the next case look wrong.
        ZoneStages s(Page(320, 240), c.mode);
        ASSERT_TRUE(s.Candidates()) << c.mode;
        EXPECT_TRUE(HasUnit(s.stages.enhanced, s.region.get())) << c.mode;
        EXPECT_EQ(c.textZones, HasUnit(s.stages.zones, s.region.get())) << c.mode;
        EXPECT_EQ(c.contours, HasUnit(s.stages.contours, s.region.get())) << c.mode;
        EXPECT_EQ(c.contours, HasUnit(s.stages.textRemoved, s.region.get())) << c.mode;
        EXPECT_EQ(c.lines, HasUnit(s.stages.lines, s.region.get())) << c.mode;
    }
}

class StatisticsMode : public symboltools::ScratchDirTest {};

TEST_F(StatisticsMode, CodesOnATexturedPageGetZonesAndTextGetsNone)
{
    const loctest::StatisticsPage sheet(m_dir);
    ASSERT_FALSE(sheet.page.empty()) << "a symbol generator failed";
    const std::vector<cv::Rect>& placed = sheet.placed;
    const cv::Rect& textRect = sheet.textRect;
    const cv::Mat& page = sheet.page;

    ZoneStages s(page, LM_STATISTICS);
    VTRef<DW_CandidateBarcodeZones> unit = s.Candidates();
    ASSERT_TRUE(unit);
    DP_CandidateBarcodeZones* process = unit->GetData(false);
    ASSERT_TRUE(process);
    VTRef<CandidateZoneList> zones = process->Zones();
    ASSERT_TRUE(zones);
    auto inSource = [process](const VTPoint_<int>& p) { return InSource(process, p); };
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const cv::Rect code = placed[i];
        // Starts over for each symbol, so one symbol's zone can't vouch for another.
        bool held = false;
        for (const VTRef<KJQ_CodeArea>& zone : zones->values()) {
            // 0x3FF has the ten lowest kind bits set: this mode leaves the kind of code open.
            EXPECT_EQ(0x3FF, zone->formatContainer.locatedType);
            EXPECT_EQ(LM_STATISTICS, zone->locationMode);
            const VTPoint_<int> a = inSource(zone->GetVertex(0));
            const VTPoint_<int> c = inSource(zone->GetVertex(2));
            // Vertices 0 and 2 serve as the top left and bottom right corner. A zone may fall 8
            // pixels short on each side: a code from x 100 to 150 is held by a zone from 108 to
            // 142. There is no upper limit on the zone's size.
            held = held || (a.x <= code.x + 8 && a.y <= code.y + 8 && c.x >= code.br().x - 8 && c.y >= code.br().y - 8);
        }
        EXPECT_TRUE(held) << sheet.names[i] << " " << code;
    }
    for (const VTRef<KJQ_CodeArea>& zone : zones->values()) {
        const VTPoint_<int> centre = inSource(zone->GetCentralPoint());
        // Just the centre counts, so a zone that overlaps the text with its edge still passes.
        EXPECT_FALSE(textRect.contains(cv::Point(centre.x, centre.y))) << zone->toString();
    }
    EXPECT_EQ(static_cast<int>(zones->values().size()), unit->GetCount());
    basic_structures::CQuadrilateral quad;
    // Has to be an ASSERT: it also proves that there is a first zone before values()[0] is read
    // below.
    ASSERT_EQ(0, unit->GetCandidateBarcodeZone(0, &quad));
    EXPECT_EQ(zones->values()[0]->GetVertex(2), quad.points[2]);

    Json::Value record;
    unit->OutputLogInfoToJSON(record);
    EXPECT_EQ(LocalizationModeStruct(LM_STATISTICS).ToString(), record["Mode"].asString());
    EXPECT_EQ(zones->values().size(), record["BarcodeAreas"].size());
    EXPECT_EQ(zones->values()[0]->toString(), record["BarcodeAreas"][0].asString());
}

TEST_F(StatisticsMode, TypedZonesTakeEveryCandidateAndEmptyTheCandidateList)
{
    const loctest::StatisticsPage sheet(m_dir);
    ASSERT_FALSE(sheet.page.empty()) << "a symbol generator failed";
    // The factory is global. It is set before the zones are computed and cleared before the first
    // assertion on the result, since a failing ASSERT leaves the test at once and would carry the
    // fake detector into later tests.
    CodeAreaBoundDetector::SetFactory(&loctest::AcceptingBoundDetector::Make);
    ZoneStages s(sheet.page, LM_STATISTICS);
    VTRef<DW_TypedBarcodeZones> typed = s.typed->GetData(s.region.get(), s.decoder.get(), true);
    CodeAreaBoundDetector::SetFactory(nullptr);
    ASSERT_TRUE(typed);
    EXPECT_EQ(IRUT_LOCALIZED_BARCODES, typed->GetType());
    const int count = typed->GetCount();
    // A lower bound, because the page may give zones beyond those of the placed symbols.
    EXPECT_GE(count, static_cast<int>(sheet.placed.size()));
    ASSERT_TRUE(typed->GetLocalizedBarcode(0));
    // Valid indexes run from 0 to count - 1; one step outside at either end gives null instead of
    // an element.
    EXPECT_EQ(nullptr, typed->GetLocalizedBarcode(-1));
    EXPECT_EQ(nullptr, typed->GetLocalizedBarcode(count));
    // Each element keeps the zone's coordinates on the image it was found on.
    const auto* first = dynamic_cast<const LocalizedBarcodeObject*>(typed->GetLocalizedBarcode(0));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->locatedImage);
    EXPECT_EQ(LM_STATISTICS, first->locationMode);

    // The candidate unit (and a clone of it) now reports no zones.
    VTRef<DW_CandidateBarcodeZones> candidates = s.candidates->GetData(s.region.get(), s.decoder.get(), false);
    ASSERT_TRUE(candidates);
    EXPECT_EQ(0, candidates->GetCount());
    basic_structures::CQuadrilateral quad;
    EXPECT_EQ(EC_INDEX_INVALID, candidates->GetCandidateBarcodeZone(0, &quad));
    VTRef<DW_CandidateBarcodeZones> cloned(dynamic_cast<DW_CandidateBarcodeZones*>(candidates->Clone()));
    ASSERT_TRUE(cloned);
    EXPECT_EQ(0, cloned->GetCount());

    Json::Value record;
    typed->OutputLogInfoToJSON(record);
    EXPECT_EQ(static_cast<unsigned>(count), record["BarcodeAreas"].size());
}

// The lines mode hands its bar groups to the 1D and PDF417 verifier: each
// symbol of a zint page gets a zone of that mode around it.
TEST(LinesMode, LinearSymbolsGetZonesOfTheirOwn)
{
    // Each row gives the zint options and data, the kind bit a zone must carry, and the module
    // size in pixels. Text is switched off and the guard bars are kept from descending, so that
    // the linear symbols are plain rectangles that a zone can be compared with.
    const struct {
        const char* options;
        const char* data;
        int located;
        int module;
    } symbols[] = {
        {"-b 20 --notext", "LINES MODE", LBF_ONED, 2},
        {"-b 13 --notext --guarddescent=0", "501234567890", LBF_ONED, 2},
        {"-b 55", "PDF417 IN THE LINES MODE", LBF_PDF417, 4},
    };
    // The mode reaches the line locator through the entry table, which an
    // image load binds.
    KJQModuleLoader::m_Instance.Init();
    for (const auto& symbol : symbols) {
        SCOPED_TRACE(symbol.options);
        symboltools::SymbolPageRequest request;
        request.tool = "zint";
        request.options = symbol.options;
        request.data = symbol.data;
        request.moduleSize = symbol.module;
        request.pageWidth = 640;
        request.pageHeight = 480;
        request.left = 80;
        request.top = 160;
        const symboltools::SymbolPage sheet = symboltools::makeSymbolPage(request);
        ASSERT_FALSE(sheet.page.empty()) << "zint or ImageMagick failed";
        cv::Mat colour;
        cv::cvtColor(sheet.page, colour, cv::COLOR_GRAY2BGR);
        ZoneStages s(colour, LM_LINES, BF_ALL);
        VTRef<DW_CandidateBarcodeZones> unit = s.Candidates();
        ASSERT_TRUE(unit);
        DP_CandidateBarcodeZones* process = unit->GetData(false);
        ASSERT_TRUE(process);
        VTRef<CandidateZoneList> zones = process->Zones();
        ASSERT_TRUE(zones);
        // Corners 0 and 2 are opposite ones; their fractions are cut off, which the tolerance of 4
        // pixels below absorbs.
        const cv::Rect code(cv::Point(static_cast<int>(sheet.corners[0].x), static_cast<int>(sheet.corners[0].y)),
                            cv::Point(static_cast<int>(sheet.corners[2].x), static_cast<int>(sheet.corners[2].y)));
        int held = 0;
        for (const VTRef<KJQ_CodeArea>& zone : zones->values()) {
            // The kind is tested as a bit, so a zone that allows further kinds still counts for
            // this symbol.
            if (zone->locationMode != LM_LINES || !(zone->formatContainer.locatedType & symbol.located))
                continue;
            // The bounding box over all four corners makes the check independent of which corner
            // the zone starts with.
            int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
            for (int i = 0; i < 4; ++i) {
                const VTPoint_<int> p = InSource(process, zone->GetVertex(i));
                x0 = std::min(x0, p.x);
                y0 = std::min(y0, p.y);
                x1 = std::max(x1, p.x);
                y1 = std::max(y1, p.y);
            }
            // With the code from x 80 to 300, a zone has to reach from 84 or less to 296 or more.
            // Zones on a part of the symbol add nothing to the count.
            held += x0 <= code.x + 4 && y0 <= code.y + 4 && x1 >= code.br().x - 4 && y1 >= code.br().y - 4 ? 1 : 0;
            EXPECT_TRUE(zone->locatedImage);
        }
        // Exactly one: 0 means the symbol was missed, 2 that it was reported twice.
        EXPECT_EQ(held, 1) << zones->values().size() << " zones";
    }
}

}  // namespace

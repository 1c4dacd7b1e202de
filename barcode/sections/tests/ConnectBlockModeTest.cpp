/*
 * Runs a PN_CandidateBarcodeZones node in LM_CONNECTED_BLOCKS mode on a drawn page and checks
 * which zones come out and in what order. The block locators are replaced by plain functions,
 * which share the file-wide g_locators with the cases: switches go in before Locate, call counts
 * are read after it. Locate pastes a real DataMatrix symbol, records its rectangle for the double,
 * and pulls the zones through the node, with or without a scripted decoder. SetUp resets the
 * shared record and installs the doubles; TearDown puts the former locators back.
 */
#include <gtest/gtest.h>

#include "AcceptingBoundDetector.h"
#include "CandidateModeBed.h"
#include "LocalizationImages.h"
#include "StageTreeFixture.h"
#include "api/KJQ_BarcodeReaderTaskSetting.h"
#include "sections/ConnectBlockLocators.h"
#include "sections/PN_CandidateBarcodeZones.h"
#include "testsupport/ScratchDirTest.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;
using candidatebed::ScriptedDecodeSection;

// What the locator doubles were asked and give.
struct LocatorScript {
    int qrCalls = 0;
    int dataMatrixCalls = 0;
    cv::Rect dataMatrix;  // where the symbol lies
    bool weakOneDWithQR = false;
};
LocatorScript g_locators;

// Corners run from the top left, to the right and then down: (700, 100, 120, 120) gives (700,100),
// (820,100), (820,220), (700,220). The DataMatrix case relies on corner 0 being the rectangle's
// origin.
VTRef<KJQ_CodeArea> ZoneAt(veltrosan::VTContourImg* contours, const cv::Rect& r, int type)
{
    VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(contours->GetBinImgWidth(), contours->GetBinImgHeight());
    const VTPoint_<int> v[4] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
    zone->SetVertices(v);
    zone->formatContainer.locatedType = type;
    return zone;
}

CodeConnBlock BlockAt(const cv::Rect& r)
{
    CodeConnBlock block;
    block.vertices[0] = {r.x, r.y};
    block.vertices[1] = {r.x + r.width, r.y};
    block.vertices[2] = {r.x + r.width, r.y + r.height};
    block.vertices[3] = {r.x, r.y + r.height};
    block.center = {r.x + r.width / 2, r.y + r.height / 2};
    // Comes back as the Aztec zone's moduleSize in the second case, so the two values must change
    // together.
    block.sizeEstimate = 6.0f;
    return block;
}

void AssembleQR(veltrosan::VTContourImg* contours, entry::ZoneList& zones)
{
    ++g_locators.qrCalls;
    zones.push_back(ZoneAt(contours, cv::Rect(700, 100, 120, 120), LBF_QR_CODE));
    if (g_locators.weakOneDWithQR) {
        VTRef<KJQ_CodeArea> weak = ZoneAt(contours, cv::Rect(700, 400, 200, 60), LBF_ONED);
        weak->oneDInfo.level = 1;
        zones.push_back(weak);
    }
}

void DataMatrixBlocks(veltrosan::VTContourImg* contours, std::vector<CodeConnBlock>& blocks)
{
    ++g_locators.dataMatrixCalls;
    blocks.push_back(BlockAt(g_locators.dataMatrix));
    // Offered so that there is something to reject: two blocks go in, and the second case expects
    // one DataMatrix zone out.
    blocks.push_back(BlockAt(cv::Rect(420, 500, 120, 120)));  // blank paper
    // An Aztec candidate over blank paper too, for the next group.
    CodeConnBlock aztec = BlockAt(cv::Rect(100, 500, 100, 100));
    aztec.angle = 12;
    // The Aztec block is left in the contours' own set, not returned, so it exists once this
    // double has run. Assignment replaces the set, so a second call would not pile up duplicates.
    contours->GetAztecConnBlockSet() = {aztec};
}

class ConnectBlockMode : public symboltools::ScratchDirTest {
protected:
    void SetUp() override
    {
        ScratchDirTest::SetUp();
        g_locators = LocatorScript();
        // Must be read before the doubles are set, or TearDown would put the doubles back.
        m_installed = GetConnectBlockLocators();
        ConnectBlockLocators locators;
        locators.assembleQR = &AssembleQR;
        locators.dataMatrixBlocks = &DataMatrixBlocks;
        SetConnectBlockLocators(locators);
        CodeAreaBoundDetector::SetFactory(&loctest::AcceptingBoundDetector::Make);
    }
    void TearDown() override
    {
        SetConnectBlockLocators(m_installed);
        CodeAreaBoundDetector::SetFactory(nullptr);
        ScratchDirTest::TearDown();
    }

    // The zones of mode 2 on a page holding one DataMatrix symbol.
    std::vector<VTRef<KJQ_CodeArea>> Locate(std::uint64_t formats, bool withDecoding)
    {
        cv::Mat gray(720, 960, CV_8UC1, cv::Scalar(235));
        const cv::Mat symbol = loctest::DataMatrix(m_dir, "dm", "Connected blocks 0123456789");
        EXPECT_FALSE(symbol.empty());
        // The double reads this rectangle when the node runs, so it has to be filled in before
        // GetData.
        g_locators.dataMatrix = loctest::Paste(gray, symbol, {120, 120});
        cv::Mat page;
        cv::cvtColor(gray, page, cv::COLOR_GRAY2BGR);
        StageTree stages(ContourExtractModeStruct(), LEM_GENERAL);
        RegionWithSectionCache region(page, stages.tree.get());
        auto* node = new PN_CandidateBarcodeZones(stages.tree.get(), stages.lines,
                                                  LocalizationModeStruct(LM_CONNECTED_BLOCKS), formats, &m_setting);
        EXPECT_TRUE(stages.tree->PushBackNode(VTRef<ParameterNodeBase>(node)));
        VTRef<KJQ_CodeAreaDecoder> decoder = MakeRef<KJQ_CodeAreaDecoder>();
        decoder->sourceImage = region.source;
        decoder->setting = &m_setting;
        if (withDecoding)
            decoder->decodeProcessor = &m_section;
        VTRef<DW_CandidateBarcodeZones> unit = node->GetData(region.get(), decoder.get(), true);
        EXPECT_TRUE(unit);
        // EXPECT_TRUE does not leave the function, so a null unit is carried on as an empty list
        // and the case fails on its comparison without a crash.
        DP_CandidateBarcodeZones* process = unit ? unit->GetData(false) : nullptr;
        VTRef<CandidateZoneList> zones = process ? process->Zones() : nullptr;
        // Copied to a member because region, and the way to its cache, ends with this function.
        m_handedRegions =
            static_cast<int>(region.cache->GetRegionManager().GetCertainTypeRegions(ROET_LOCALIZED_BARCODE).size());
        return zones ? zones->values() : std::vector<VTRef<KJQ_CodeArea>>();
    }

    // Keeps the order of the zones, so comparing the result with a list checks the sequence of
    // groups too.
    static std::vector<int> Types(const std::vector<VTRef<KJQ_CodeArea>>& zones)
    {
        std::vector<int> types;
        for (const VTRef<KJQ_CodeArea>& z : zones) {
            types.push_back(z->formatContainer.locatedType);
            EXPECT_TRUE(z->isBoundFound) << z->toString();
            EXPECT_EQ(LM_CONNECTED_BLOCKS, z->locationMode);
        }
        return types;
    }

    // The node and the decoder get the addresses of these members, so they live in the fixture and
    // outlast Locate.
    KJQ_BarcodeReaderTaskSetting m_setting;
    ScriptedDecodeSection m_section;
    int m_handedRegions = -1;  // localized barcodes in the image's region manager
    ConnectBlockLocators m_installed;  // the library's own, put back after each case
};

TEST_F(ConnectBlockMode, OnlyTheGroupsOfWantedFormatsRun)
{
    const std::vector<VTRef<KJQ_CodeArea>> zones = Locate(0x4000000ULL, false);
    EXPECT_EQ(1, g_locators.qrCalls);
    EXPECT_EQ(0, g_locators.dataMatrixCalls);
    EXPECT_EQ(std::vector<int>({LBF_QR_CODE}), Types(zones));
}

TEST_F(ConnectBlockMode, DataMatrixCandidatesMustPassTheRangeJudgementAztecOnesNeverDo)
{
    const std::vector<VTRef<KJQ_CodeArea>> zones = Locate(0x4000000ULL | 0x8000000ULL | 0x10000000ULL, false);
    EXPECT_EQ(1, g_locators.dataMatrixCalls);
    // Four candidates went in, one QR, two DataMatrix and one Aztec, and three remain. ASSERT,
    // since zones[1] and zones[2] are indexed below.
    ASSERT_EQ(std::vector<int>({LBF_QR_CODE, LBF_DATAMATRIX, LBF_AZTEC}), Types(zones));
    // The kept DataMatrix zone is the one over the symbol; its second
    // corner is rebuilt from the others.
    EXPECT_EQ(VTPoint_<int>(g_locators.dataMatrix.x, g_locators.dataMatrix.y), zones[1]->GetVertex(0));
    EXPECT_EQ(12, zones[2]->angle);
    EXPECT_FLOAT_EQ(6.0f, zones[2]->moduleSize);
    // A localization-only task decodes nothing and records no region.
    EXPECT_TRUE(m_section.handed.empty());
    EXPECT_EQ(0, m_handedRegions);
}

TEST_F(ConnectBlockMode, LowConfidenceZonesGetTheirTurnAfterASuccess)
{
    // Set after SetUp has cleared the record and before Locate runs the locators.
    g_locators.weakOneDWithQR = true;
    m_section.decodes = [](const LocalizedBarcodeObject& e) { return e.formatContainer.locatedType == LBF_QR_CODE; };
    m_section.completeAfter = 1;
    // This mask contains all three bits of the case above, so the zero DataMatrix calls below come
    // from the early completion, not from the formats.
    const std::vector<VTRef<KJQ_CodeArea>> zones = Locate(0xFE3BFFFFULL, true);
    // The QR zone decodes and completes the task: no further group runs,
    // yet the weak one-dimensional zone is still listed.
    EXPECT_EQ(0, g_locators.dataMatrixCalls);
    EXPECT_EQ(std::vector<int>({LBF_QR_CODE, LBF_ONED}), Types(zones));
    // ASSERT, because front() on an empty container is undefined.
    ASSERT_FALSE(m_section.handed.empty());
    EXPECT_EQ(LBF_QR_CODE, m_section.handed.front()->formatContainer.locatedType);
    EXPECT_GE(m_handedRegions, 1);
}

}  // namespace

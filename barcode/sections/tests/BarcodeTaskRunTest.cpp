#include <algorithm>
#include <climits>

#include <gtest/gtest.h>

#include "AcceptingBoundDetector.h"
#include "BarcodeTaskRunFixture.h"
#include "LocalizationImages.h"
#include "api/KJQImage.h"
#include "api/KJQParameterReaders.h"
#include "falvex/SectionDependencyGraph.h"
#include "falvex/SourceImagePhaseCache.h"
#include "falvex/SectionNode.h"
#include "ostrune/VTDataManagerPool.h"
#include "ostrune/VTTaskOutputAtomResult.h"
#include "sections/DecodeBarcodeObject.h"
#include "sections/LocalizedBarcodeObject.h"
#include "testsupport/Gs1ElementString.h"
#include "testsupport/ScratchDirTest.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

TEST_F(BarcodeTaskRun, LocalizationOnlyTaskHandsEveryZoneToTheTaskOutput)
{
    const loctest::StatisticsPage sheet(m_dir);
    ASSERT_FALSE(sheet.page.empty()) << "a symbol generator failed";
    ASSERT_TRUE(Init(R"({"Name": "t", "LocalizationModes": [{"Mode": "LM_STATISTICS"}],
                         "TerminateSetting": {"Section": "ST_BARCODE_LOCALIZATION"}})"));
    ASSERT_EQ(2u, entity->GetTreeGroup()->GetSectionTrees().size());
    CodeAreaBoundDetector::SetFactory(&loctest::AcceptingBoundDetector::Make);
    ASSERT_EQ(0, Run(sheet.page));

    // Every code on the page is held by a localized zone in source
    // coordinates, and each zone was signalled once.
    const int count = output->GetResultCount();
    EXPECT_EQ(count, semaphore.GetValue());
    for (std::size_t i = 0; i < sheet.placed.size(); ++i) {
        const cv::Rect code = sheet.placed[i];
        bool held = false;
        for (int k = 0; k < count; ++k) {
            const VTRef<VTRegionObject>& region = output->GetTaskResult(k)->GetRegion();
            ASSERT_TRUE(region);
            EXPECT_EQ(ROET_LOCALIZED_BARCODE, region->GetRegionType());
            const VTPoint_<int> centre = region->GetCentralPoint();
            held = held || code.contains(cv::Point(centre.x, centre.y));
        }
        EXPECT_TRUE(held) << sheet.names[i] << " " << code;
    }
}

TEST_F(BarcodeTaskRun, DecodingTaskReadsTheDataMatrixOfThePage)
{
    const loctest::StatisticsPage sheet(m_dir);
    ASSERT_FALSE(sheet.page.empty()) << "a symbol generator failed";
    ASSERT_TRUE(Init(R"({"Name": "t", "LocalizationModes": [{"Mode": "LM_STATISTICS"}]})"));
    CodeAreaBoundDetector::SetFactory(&loctest::AcceptingBoundDetector::Make);
    ASSERT_EQ(0, Run(sheet.page));

    std::vector<std::string> texts = DecodedTexts();
    const auto read = [&texts](const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    };
    // The QR zone of this locator waits for its finder records from the
    // QR complement stage.
    EXPECT_TRUE(read("Statistics mode 0123456789")) << ::testing::PrintToString(texts);
}

// The connected-block mode alone finds QR, Micro QR and DataMatrix symbols
// by their finder blocks: turned, mildly blurred and framed by a dark
// surround.
TEST_F(BarcodeTaskRun, ConnectedBlockModeReadsQRMicroQRAndDataMatrix)
{
    const std::string framed = " | convert - -background white -rotate 30 -bordercolor 'gray(30)' -border 40 "
                               "-blur 0x0.7 -depth 8 -type Grayscale";
    const cv::Mat qr = loctest::MadePicture(m_dir, "qr", "qrencode -s 3 -m 2 -o - 'Connected blocks QR 0042'" + framed);
    const cv::Mat micro = loctest::MadePicture(m_dir, "mqr", "qrencode -M -v 3 -s 5 -m 2 -o - 'M3 0042'" + framed);
    const cv::Mat dataMatrix = loctest::MadePicture(
        m_dir, "dm", "printf 'Connected blocks DM 0042' | dmtxwrite -d 5 -m 2 -o - " + framed);
    ASSERT_FALSE(qr.empty() || micro.empty() || dataMatrix.empty()) << "a symbol generator failed";
    cv::Mat gray = loctest::TexturedPage(1300, 500, 5);
    loctest::Paste(gray, qr, {60, 60});
    loctest::Paste(gray, micro, {560, 120});
    loctest::Paste(gray, dataMatrix, {860, 80});
    cv::Mat page;
    cv::cvtColor(gray, page, cv::COLOR_GRAY2BGR);
    ASSERT_TRUE(Init(R"({"Name": "t", "LocalizationModes": [{"Mode": "LM_CONNECTED_BLOCKS"}],
                         "BarcodeFormatIds": ["BF_QR_CODE", "BF_MICRO_QR", "BF_DATAMATRIX"],
                         "ExpectedBarcodesCount": 3})"));
    ASSERT_EQ(0, Run(page));

    std::vector<std::string> texts = DecodedTexts();
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ((std::vector<std::string>{"Connected blocks DM 0042", "Connected blocks QR 0042", "M3 0042"}), texts);
}

// Seen at a slant, the finder pattern nearest the camera is far larger than
// the other two; the symbol is still a QR, not too small for its patterns.
TEST_F(BarcodeTaskRun, ConnectedBlockModeReadsAQRSeenAtASlant)
{
    const cv::Mat qr = loctest::MadePicture(
        m_dir, "slanted",
        "qrencode -v 1 -s 5 -m 2 -o - 'SLANTED 0042' | convert - -virtual-pixel white -distort Perspective "
        "'0,0 22.5,15  125,0 113.75,37.5  125,125 117.5,121.25  0,125 0,125' -blur 0x0.5 -depth 8 -type Grayscale");
    ASSERT_FALSE(qr.empty()) << "a symbol generator failed";
    cv::Mat gray = loctest::TexturedPage(400, 300, 7);
    loctest::Paste(gray, qr, {120, 80});
    cv::Mat page;
    cv::cvtColor(gray, page, cv::COLOR_GRAY2BGR);
    ASSERT_TRUE(Init(R"({"Name": "t", "LocalizationModes": [{"Mode": "LM_CONNECTED_BLOCKS"}],
                         "BarcodeFormatIds": ["BF_QR_CODE", "BF_MICRO_QR"]})"));
    ASSERT_EQ(0, Run(page));
    EXPECT_EQ(std::vector<std::string>{"SLANTED 0042"}, DecodedTexts());
}

TEST_F(BarcodeTaskRun, RunsWithoutAPhaseCacheOrOutputAreRefused)
{
    ASSERT_TRUE(Init(R"({"Name": "t", "LocalizationModes": [{"Mode": "LM_STATISTICS"}]})"));
    EXPECT_EQ(-10000, Run(cv::Mat(200, 200, CV_8UC3, cv::Scalar::all(255)), false));
    EXPECT_EQ(-10002, entity->ExecuteTask(nullptr, &semaphore));
    VTRef<VTTaskOutput> empty = MakeRef<VTTaskOutput>(VTRef<VTRegionObject>(), VTRef<VTRegionObject>());
    EXPECT_EQ(-10002, entity->ExecuteTask(empty.get(), &semaphore));
}

// Composites of the linear kinds that read on a clean page: one result
// joining the linear text and the component's element string; ZXingReader,
// which reads the linear part only, agrees on the part before '|'.
TEST_F(BarcodeTaskRun, CompositesReadWithTheirComponents)
{
    const std::string data = "[21]A12345678";
    struct Case {
        const char* options;
        const char* peerFormat;
        const char* format;
        // The peer reads no such linear part: it reads this zint symbol of
        // the same data instead; "" when it reads none, and the linear
        // text is the primary's element string.
        const char* peerSymbol = nullptr;
    } const cases[] = {
        {"-b 130 --mode=1 --primary=331234567890", "EAN13", "BF_EAN_13"},
        {"-b 130 --mode=1 --primary=1234567", "EAN8", "BF_EAN_8"},
        {"-b 135 --mode=1 --primary=12345678901", "UPCA", "BF_UPC_A"},
        {"-b 136 --mode=1 --primary=0654321", "UPCE", "BF_UPC_E"},
        {"-b 131 --mode=1 --primary=[01]12345678901231", "Code128", "BF_CODE_128"},
        {"-b 131 --mode=2 --primary=[01]12345678901231", "Code128", "BF_CODE_128"},
        {"-b 131 --mode=3 --primary=[01]12345678901231", "Code128", "BF_CODE_128"},
        {"-b 130 --mode=2 --primary=331234567890", "EAN13", "BF_EAN_13"},
        {"-b 133 --mode=1 --primary=0123456789012", "DataBar", "BF_GS1_DATABAR_LIMITED", "-b 29 -d 0123456789012"},
        {"-b 134 --mode=1 --primary=[01]12345678901231", "DataBarExpanded", "BF_GS1_DATABAR_EXPANDED", ""},
        {"-b 134 --mode=2 --primary=[01]12345678901231", "DataBarExpanded", "BF_GS1_DATABAR_EXPANDED", ""},
        // The peer reads this linear part but takes its linkage flag for a
        // leading digit.
        {"-b 132 --mode=1 --primary=0123456789012", "DataBar", "BF_GS1_DATABAR_OMNIDIRECTIONAL",
         "-b 29 -d 0123456789012"},
        {"-b 132 --mode=2 --primary=0123456789012", "DataBar", "BF_GS1_DATABAR_OMNIDIRECTIONAL",
         "-b 29 -d 0123456789012"},
        {"-b 138 --mode=1 --primary=0123456789012", "DataBar", "BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL",
         "-b 29 -d 0123456789012"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const std::string file = m_dir + "/cc.png";
        symboltools::run("zint --notext --scale=2 " + std::string(c.options) + " -d " + symboltools::shellQuote(data) +
                         " --direct --filetype=png | convert - -bordercolor white -border 30 -depth 8 "
                         "-type Grayscale " + symboltools::shellQuote(file));
        const cv::Mat gray = cv::imread(file, cv::IMREAD_GRAYSCALE);
        ASSERT_FALSE(gray.empty()) << "a symbol generator failed";
        std::string peerFile = file;
        if (c.peerSymbol && *c.peerSymbol) {
            peerFile = m_dir + "/peer.png";
            symboltools::run("zint --notext --scale=2 " + std::string(c.peerSymbol) + " -o " +
                             symboltools::shellQuote(peerFile));
        }
        std::string peer;
        if (c.peerSymbol && !*c.peerSymbol) {
            const std::string options = c.options;
            peer = '"' + symboltools::gs1ElementString(options.substr(options.find("--primary=") + 10)) + '"';
        } else {
            peer = symboltools::run("ZXingReader -1 -format " + std::string(c.peerFormat) + " " +
                                    symboltools::shellQuote(peerFile));
        }
        const std::size_t open = peer.find('"'), close = peer.rfind('"');
        cv::Mat page;
        cv::cvtColor(gray, page, cv::COLOR_GRAY2BGR);
        entity = MakeRef<KJQImage>();
        document = MakeRef<VT_QVLParameter>();
        const std::string task = R"({"Name": "t", "LocalizationModes": [{"Mode": "LM_CONNECTED_BLOCKS"},
                                     {"Mode": "LM_LINES"}], "BarcodeFormatIds": ["BF_GS1_COMPOSITE", ")" +
                                 std::string(c.format) + R"(", "BF_MICRO_PDF417", "BF_PDF417"]})";
        ASSERT_TRUE(Init(task));
        ASSERT_EQ(0, Run(page));
        VTDataManagerPool::GetInstance()->GetCacheManager()->CleanAllCacheMap(this);

        const std::vector<std::string> texts = DecodedTexts();
        ASSERT_TRUE(open != std::string::npos && close > open) << peer;
        // Each kind is seen to its end even when one before it fails.
        const std::size_t bar = texts.size() == 1 ? texts.front().find('|') : std::string::npos;
        if (bar == std::string::npos) {
            ADD_FAILURE() << ::testing::PrintToString(texts);
            continue;
        }
        // The kit marks the leading FNC1, the peer drops it.
        std::string linear = texts.front().substr(0, bar);
        if (linear.compare(0, 4, "{GS}") == 0)
            linear.erase(0, 4);
        EXPECT_EQ(peer.substr(open + 1, close - open - 1), linear);
        EXPECT_EQ(symboltools::gs1ElementString(data), texts.front().substr(bar + 1));
        // The joined quad spans both parts on the page: top corners on the
        // component's first row, bottom ones on the linear part's last.
        cv::Mat ink;
        cv::findNonZero(gray < 128, ink);
        const cv::Rect symbol = cv::boundingRect(ink);
        for (int k = 0; k < output->GetResultCount(); ++k) {
            const VTRef<VTRegionObject>& region = output->GetTaskResult(k)->GetRegion();
            if (!region || region->GetRegionType() != ROET_DECODED_BARCODE)
                continue;
            for (int v = 0; v < 4; ++v) {
                const VTPoint_<int> corner = region->GetVertex(v);
                const int edge = v < 2 ? symbol.y : symbol.y + symbol.height;
                EXPECT_NEAR(edge, corner.y, symbol.height / 5) << v;
                EXPECT_TRUE(corner.x > symbol.x - symbol.width / 5 && corner.x < symbol.x + symbol.width * 6 / 5) << v;
            }
        }
    }
}

// The linear text ZXingReader reads from a plain DataBar Omnidirectional
// symbol of primary drawn in dir; empty when it reads none.
std::string peerDataBarText(const std::string& dir, const std::string& primary)
{
    const std::string file = dir + "/peer.png";
    symboltools::run("zint --notext --scale=2 -b 29 -d " + primary + " -o " + symboltools::shellQuote(file));
    const std::string peer = symboltools::run("ZXingReader -1 -format DataBar " + symboltools::shellQuote(file));
    const std::size_t open = peer.find('"'), close = peer.rfind('"');
    return open != std::string::npos && close > open ? peer.substr(open + 1, close - open - 1) : std::string();
}

// A DataBar Stacked composite whose component reads on its own: the
// linear part's short rows touch the component, so no zone of its own is
// made, and the component's linkage flag sends the search beyond its last
// row. The joined result spans both parts and ends at the bars.
TEST_F(BarcodeTaskRun, LoneStackedComponentsFindTheirLinearParts)
{
    const std::string data = "[21]A12345678";
    const std::string linear = peerDataBarText(m_dir, "0123456789012");
    ASSERT_FALSE(linear.empty());
    const std::string expected = linear + "|" + symboltools::gs1ElementString(data);
    const std::string primary = "0123456789012";
    struct Case {
        int scale, turn;
    } const cases[] = {{2, 90}, {2, 180}, {3, 180}, {3, 270}, {4, 0}, {4, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE("scale " + std::to_string(c.scale) + " turned " + std::to_string(c.turn));
        const std::string file = m_dir + "/stacked.png";
        symboltools::run("zint --notext --scale=" + std::to_string(c.scale) + " --rotate=" + std::to_string(c.turn) +
                         " -b 137 --mode=2 --primary=" + primary + " -d " + symboltools::shellQuote(data) +
                         " --direct --filetype=png | convert - -bordercolor white -border 30 -depth 8 "
                         "-type Grayscale " + symboltools::shellQuote(file));
        const cv::Mat gray = cv::imread(file, cv::IMREAD_GRAYSCALE);
        ASSERT_FALSE(gray.empty()) << "a symbol generator failed";
        ASSERT_EQ(0, RunAfresh(gray, R"({"Name": "t", "LocalizationModes": [{"Mode": "LM_CONNECTED_BLOCKS"},
                                        {"Mode": "LM_LINES"}], "BarcodeFormatIds": ["BF_GS1_COMPOSITE",
                                        "BF_GS1_DATABAR_STACKED", "BF_MICRO_PDF417", "BF_PDF417"]})"));
        VTDataManagerPool::GetInstance()->GetCacheManager()->CleanAllCacheMap(this);
        EXPECT_EQ(std::vector<std::string>{expected}, DecodedTexts());

        // Each side of the joined quad's box within a few modules of the ink.
        cv::Mat ink;
        cv::findNonZero(gray < 128, ink);
        const cv::Rect symbol = cv::boundingRect(ink);
        const int slack = 4 * 2 * c.scale;
        for (int k = 0; k < output->GetResultCount(); ++k) {
            const VTRef<VTRegionObject>& region = output->GetTaskResult(k)->GetRegion();
            if (!region || region->GetRegionType() != ROET_DECODED_BARCODE)
                continue;
            int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
            for (int v = 0; v < 4; ++v) {
                const VTPoint_<int> corner = region->GetVertex(v);
                left = std::min(left, corner.x);
                right = std::max(right, corner.x);
                top = std::min(top, corner.y);
                bottom = std::max(bottom, corner.y);
            }
            EXPECT_NEAR(symbol.x, left, slack);
            EXPECT_NEAR(symbol.y, top, slack);
            EXPECT_NEAR(symbol.x + symbol.width - 1, right, slack);
            EXPECT_NEAR(symbol.y + symbol.height - 1, bottom, slack);
        }
    }
}

// A DataBar Limited composite (with its human-readable text) at 6 and 8
// pixels a module: the direct scan finds its linear part under the
// component's touching rows, and the component, as long as the linear part,
// is read to its last column even where the bounds found again over it end
// short.
TEST_F(BarcodeTaskRun, LimitedCompositesReadWithTheirComponentsAtLargerModules)
{
    // The peer reads no Limited symbol, but the same primary's element
    // string.
    const std::string primary = "0331234567890";
    const std::string linear = peerDataBarText(m_dir, primary);
    ASSERT_FALSE(linear.empty());
    struct Case {
        int mode, scale, turn;
        const char* data;
    } const cases[] = {{1, 3, 0, "[21]ABC123"}, {1, 3, 90, "[90]XYZ[91]12345678"}, {1, 4, 0, "[21]ABC123"},
                       {1, 4, 180, "[10]LOT42[17]261231"}, {2, 4, 180, "[90]XYZ[91]12345678"}};
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " scale " + std::to_string(c.scale) + " turned " +
                     std::to_string(c.turn) + " " + c.data);
        const std::string file = m_dir + "/limited.png";
        symboltools::run("zint --scale=" + std::to_string(c.scale) + " --rotate=" + std::to_string(c.turn) +
                         " -b 133 --mode=" + std::to_string(c.mode) + " --primary=" + primary + " -d " +
                         symboltools::shellQuote(c.data) +
                         " --direct --filetype=png | convert - -bordercolor white -border 40 -depth 8 "
                         "-type Grayscale " + symboltools::shellQuote(file));
        const cv::Mat gray = cv::imread(file, cv::IMREAD_GRAYSCALE);
        ASSERT_FALSE(gray.empty()) << "a symbol generator failed";
        ASSERT_EQ(0, RunAfresh(gray, R"({"Name": "t", "LocalizationModes": [{"Mode": "LM_SCAN_DIRECTLY"}],
                                        "BarcodeFormatIds": ["BF_GS1_COMPOSITE", "BF_GS1_DATABAR_LIMITED",
                                        "BF_MICRO_PDF417", "BF_PDF417"]})"));
        VTDataManagerPool::GetInstance()->GetCacheManager()->CleanAllCacheMap(this);
        EXPECT_EQ(std::vector<std::string>{linear + "|" + symboltools::gs1ElementString(c.data)}, DecodedTexts());
    }
}

}  // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "falvex/VTContourImg.h"
#include "scanlocators/KJQ1DDirectScanLocator.h"
#include "testsupport/ShellTools.h"
#include "testsupport/SymbolPage.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

// The binarised ink box of a zint symbol, blurred and noisy.
cv::Mat InkBox(const char* data, int ppm, const char* options = "-b 20 --notext --height=10")
{
    symboltools::SymbolPageRequest request;
    request.tool = "zint";
    request.options = options;
    request.data = data;
    request.moduleSize = ppm;
    request.pageWidth = 1200;
    request.pageHeight = 200;
    request.left = 40;
    request.top = 40;
    request.blurSigma = 0.7;
    request.noise = 0.1;
    const symboltools::SymbolPage page = symboltools::makeSymbolPage(request);
    if (page.page.empty())
        return cv::Mat();
    const cv::Rect box(static_cast<int>(std::lround(page.corners[0].x)), static_cast<int>(std::lround(page.corners[0].y)),
                       page.inkSize.width, page.inkSize.height);
    return symboltools::binarize(page.page)(box).clone();
}

// Symbols stacked at column left, gap rows apart, each row's top row kept.
struct Stack {
    cv::Mat bin;
    std::vector<cv::Rect> rows;
};

Stack MakeStack(const std::vector<cv::Mat>& boxes, int left, int gap)
{
    Stack s;
    int width = 0, height = 2 * 30 - gap;
    for (const cv::Mat& b : boxes) {
        width = std::max(width, b.cols);
        height += b.rows + gap;
    }
    s.bin = cv::Mat(height, left + width + 80, CV_8U, cv::Scalar(0));
    int y = 30;
    for (const cv::Mat& b : boxes) {
        const cv::Rect at(left, y, b.cols, b.rows);
        b.copyTo(s.bin(at));
        s.rows.push_back(at);
        y += b.rows + gap;
    }
    return s;
}

// The row scanner's hand-over for eight runs from the first bar after the
// middle column, so that both ends have runs to follow; with more attempts
// the window moves on by a bar and a space until one verifies.
CodeCharactersEnum ScanRow(KJQ1DDirectScanLocator& locator, const cv::Mat& bin, int row, int middle, int attempts = 1)
{
    const unsigned char* p = bin.ptr<unsigned char>(row);
    int x = middle;
    while (x < bin.cols && p[x] == 255)
        ++x;
    CodeCharactersEnum found = CC_None;
    for (int attempt = 0; attempt < attempts && found == CC_None; ++attempt) {
        while (x < bin.cols && p[x] != 255)
            ++x;
        const int first = x;
        int ring[8], sum = 0;
        for (int& r : ring) {
            const int start = x;
            while (x < bin.cols && p[x] == p[start])
                ++x;
            r = x - start;
            sum += r;
        }
        found = locator.VerifyIsOneD(ring, first, 0, 0, sum, row, true, false);
        x = first + ring[0] + ring[1];
    }
    return found;
}

}  // namespace

TEST(OneDDirectScanStacked, OneZonePerStackedRow)
{
    const int ppm = 3;
    const cv::Mat a = InkBox("STACK A1", ppm), b = InkBox("ROW B22", ppm);
    ASSERT_FALSE(a.empty() || b.empty()) << "zint failed";
    const Stack s = MakeStack({a, b}, 80, 8);
    VTContourImg image(MakeRef<VTMatrix>(s.bin));
    KJQ1DDirectScanLocator locator(&image, false, false);
    locator.isOneDStacked = true;
    for (const cv::Rect& r : s.rows) {
        SCOPED_TRACE(r.y);
        ASSERT_EQ(ScanRow(locator, s.bin, r.y + r.height / 2, r.x + r.width / 2), CC_OneDCode);
        const KJQ_CodeArea& zone = *locator.initCodeArea;
        for (int v = 0; v < 4; ++v) {
            const VTPoint_<int> at = zone.GetVertex(v);
            const int end = v == 0 || v == 3 ? r.x : r.x + r.width - 1;
            EXPECT_LE(std::abs(at.x - end), ppm) << "vertex " << v;
            EXPECT_GE(at.y, r.y - 1) << "vertex " << v;
            EXPECT_LE(at.y, r.y + r.height) << "vertex " << v;
        }
        ASSERT_EQ(locator.directDecodeRowEnds.size(), 2u);
        for (const auto& ends : locator.directDecodeRowEnds) {
            EXPECT_LE(std::abs(ends.first.x - r.x), ppm);
            EXPECT_LE(std::abs(ends.second.x - (r.x + r.width - 1)), ppm);
        }
        ASSERT_EQ(zone.oneDInfo.decodedRows.size(), 2u);
    }
}

TEST(OneDDirectScanStacked, DataBarStackedGivesAZonePerRow)
{
    const char* data = "0123456789012";
    bool ok = false;
    const std::string dump = symboltools::run(std::string("zint -b 79 --dump -d ") + data, &ok);
    ASSERT_TRUE(ok) << "zint failed";
    // First and last bar (modules) of the top row and of the bottom row;
    // the separator between them is the dump's middle line.
    std::vector<std::pair<int, int>> bars;
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);) {
        std::string bits;
        for (char c : line)
            if (std::isxdigit(static_cast<unsigned char>(c))) {
                const int v = std::stoi(std::string(1, c), nullptr, 16);
                for (int b = 3; b >= 0; --b)
                    bits += (v >> b) & 1 ? '1' : '0';
            }
        bars.emplace_back(static_cast<int>(bits.find('1')), static_cast<int>(bits.rfind('1')));
    }
    ASSERT_EQ(bars.size(), 3u);
    const int inkLeft = std::min({bars[0].first, bars[1].first, bars[2].first});
    // At 3 pixels per module; from 4 on, the finder pattern's widest run
    // exceeds the quiet-zone threshold of the windows first verified.
    const int ppm = 3;
    const cv::Mat box = InkBox(data, ppm, "-b 79");
    ASSERT_FALSE(box.empty());
    const Stack s = MakeStack({box}, 80, 0);
    VTContourImg image(MakeRef<VTMatrix>(s.bin));
    KJQ1DDirectScanLocator locator(&image, false, true);
    locator.isOneDStacked = true;
    // The top row is 5 modules high, the separator 1, the bottom row 7.
    const int tops[2] = {0, 6}, heights[2] = {5, 7};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const std::pair<int, int>& ends = bars[k == 0 ? 0 : 2];
        const cv::Rect r(80 + (ends.first - inkLeft) * ppm, s.rows[0].y + tops[k] * ppm,
                         (ends.second - ends.first + 1) * ppm, heights[k] * ppm);
        // Rows from the middle down, each from its start, as the driver
        // goes; the short top row is confirmed only from its lower rows, on
        // rows above.
        CodeCharactersEnum found = CC_None;
        for (int row = r.y + r.height / 2; row < r.y + r.height && found == CC_None; ++row)
            found = ScanRow(locator, s.bin, row, r.x - 1, 8);
        EXPECT_EQ(found, CC_OneDCode);
        if (found != CC_OneDCode)
            continue;
        const KJQ_CodeArea& zone = *locator.initCodeArea;
        EXPECT_TRUE(zone.formatContainer.locatedType & LBF_GS1_DATABAR);
        for (int v = 0; v < 4; ++v) {
            const VTPoint_<int> at = zone.GetVertex(v);
            const int end = v == 0 || v == 3 ? r.x : r.x + r.width - 1;
            EXPECT_LE(std::abs(at.x - end), ppm) << "vertex " << v;
            EXPECT_GE(at.y, r.y - ppm) << "vertex " << v;
            EXPECT_LE(at.y, r.y + r.height + ppm) << "vertex " << v;
        }
    }
}

TEST(OneDDirectScanStacked, ShortProbeLineToTheBorderFails)
{
    const cv::Mat a = InkBox("STACK A1", 3);
    ASSERT_FALSE(a.empty()) << "zint failed";
    // A symbol on the left border: the fan from the start of the scanned
    // window needs 15 pixels before the border.
    const Stack s = MakeStack({a}, 0, 8);
    const cv::Rect r = s.rows[0];
    struct Case {
        int windowFrom;
        CodeCharactersEnum found;
    };
    for (const Case& c : {Case{30, CC_OneDCode}, Case{6, CC_None}}) {
        SCOPED_TRACE(c.windowFrom);
        VTContourImg image(MakeRef<VTMatrix>(s.bin));
        KJQ1DDirectScanLocator locator(&image, false, false);
        locator.isOneDStacked = true;
        EXPECT_EQ(ScanRow(locator, s.bin, r.y + r.height / 2, c.windowFrom), c.found);
    }
}

TEST(OneDDirectScanStacked, NineRowsPassOnlyInStackedMode)
{
    // At 2 pixels per module the probe step is 6: confirmed 6 and 9 rows
    // above but not below, with nothing left to grow into, the zone is 9
    // rows high.
    const cv::Mat a = InkBox("STACK A1", 2);
    ASSERT_FALSE(a.empty()) << "zint failed";
    Stack s = MakeStack({a}, 80, 8);
    const int row = s.rows[0].y + 10;
    s.bin(cv::Rect(0, row + 2, s.bin.cols, s.bin.rows - row - 2)).setTo(0);
    for (const bool stacked : {false, true}) {
        SCOPED_TRACE(stacked);
        VTContourImg image(MakeRef<VTMatrix>(s.bin));
        KJQ1DDirectScanLocator locator(&image, false, false);
        locator.isOneDStacked = stacked;
        EXPECT_EQ(ScanRow(locator, s.bin, row, s.rows[0].x + s.rows[0].width / 2), stacked ? CC_OneDCode : CC_None);
    }
}

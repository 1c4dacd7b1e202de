#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "falvex/VTContourImg.h"
#include "scanlocators/KJQ1DDirectScanLocator.h"
#include "testsupport/SymbolPage.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

// The binarised ink box of a short zint symbol, blurred and noisy.
cv::Mat InkBox(const char* data, int ppm)
{
    symboltools::SymbolPageRequest request;
    request.tool = "zint";
    request.options = "-b 20 --notext --height=10";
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
// middle column, so that both ends have runs to follow.
CodeCharactersEnum ScanRow(KJQ1DDirectScanLocator& locator, const cv::Mat& bin, int row, int middle)
{
    const unsigned char* p = bin.ptr<unsigned char>(row);
    int x = middle;
    while (x < bin.cols && p[x] == 255)
        ++x;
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
    return locator.VerifyIsOneD(ring, first, 0, 0, sum, row, true, false);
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

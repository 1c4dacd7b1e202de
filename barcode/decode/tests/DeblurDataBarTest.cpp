// DataBar zones of zint symbols blurred by ImageMagick, handed to the
// driver's DataBar deblurring with the zone's corners and row records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "api/CImageParameters.h"
#include "api/KJQ_CodeArea.h"
#include "classification/DataBarPatternTables.h"
#include "decode/KJQBarcodeDecoder.h"
#include "decode/DecodeUnitSettings.h"
#include "falvex/BarcodeFormats.h"
#include "DataBarSymbolRows.h"
#include "testsupport/ScratchDirTest.h"
#include "testsupport/ShellTools.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

constexpr double kPixelsPerModule = 3.0;
constexpr int kBorderModules = 6;
constexpr int kSeparatorModules = 3;

struct Page {
    VTRef<VTMatrix> grey;
    VTPoint_<int> corners[4];
    int rows = 0;
    int rowPercents[11][2] = {};
    std::vector<DataBarFindPattern> finders[11];  // per row, left to right
};

struct Symbol {
    std::string options;
    std::string data;
    std::string text;
    std::uint64_t format;
    int rowModules;  // height of one symbol row
};

class DeblurDataBar : public symboltools::ScratchDirTest {
protected:
    // Whether the five runs from at form a finder pattern, either way round.
    static bool IsFinder(const std::vector<int>& runs, size_t at)
    {
        if (at + 5 > runs.size())
            return false;
        auto fits = [&](const int (*table)[5], int patterns) {
            for (int p = 0; p < patterns; ++p) {
                bool forward = true;
                bool backward = true;
                for (size_t k = 0; k < 5; ++k) {
                    forward = forward && runs[at + k] == table[p][k];
                    backward = backward && runs[at + k] == table[p][4 - k];
                }
                if (forward || backward)
                    return true;
            }
            return false;
        };
        return fits(DATABAR_FINDER_PATTERNS, 9) || fits(DATABAR_EXPANDED_FINDER_PATTERNS, 6);
    }

    // zint draws ten pixels a module; the page shrinks it to three, with a
    // border of white around, and blurs it.
    Page Render(const Symbol& s, double sigmaModules)
    {
        Page page;
        const std::string raw = m_dir + "/raw.png";
        const std::string out = m_dir + "/page.png";
        if (!symboltools::run("zint " + s.options + " --notext --scale=5 -o " + symboltools::shellQuote(raw) +
                              " -d " + symboltools::shellQuote(s.data))
                 .empty())
            return page;
        const cv::Mat symbol = cv::imread(raw, cv::IMREAD_GRAYSCALE);
        if (symbol.empty())
            return page;
        char blur[64];
        snprintf(blur, sizeof blur, "0x%.3f", sigmaModules * kPixelsPerModule);
        bool ok = false;
        symboltools::run("convert " + symboltools::shellQuote(raw) + " -colorspace Gray -bordercolor white -border " +
                             std::to_string(kBorderModules * 10) + " -filter Box -resize 30% -blur " + blur +
                             " -depth 8 " + symboltools::shellQuote(out),
                         &ok);
        const cv::Mat grey = cv::imread(out, cv::IMREAD_GRAYSCALE);
        if (!ok || grey.empty())
            return page;
        page.grey = MakeRef<VTMatrix>(grey);
        const int b = static_cast<int>(kBorderModules * kPixelsPerModule);
        const int w = static_cast<int>(symbol.cols / 10 * kPixelsPerModule);
        const int h = static_cast<int>(symbol.rows / 10 * kPixelsPerModule);
        page.corners[0] = {b, b};
        page.corners[1] = {b + w - 1, b};
        page.corners[2] = {b + w - 1, b + h - 1};
        page.corners[3] = {b, b + h - 1};
        const int total = symbol.rows / 10;
        page.rows = (total + kSeparatorModules) / (s.rowModules + kSeparatorModules);
        for (int r = 0; r < page.rows && r < 11; ++r) {
            const int top = r * (s.rowModules + kSeparatorModules);
            page.rowPercents[r][0] = top * 100 / total;
            page.rowPercents[r][1] = (top + s.rowModules) * 100 / total;
        }
        // The first finder follows the row's guard (one or two elements) and
        // its first character, the next ones two characters after each. A
        // hint marks the finder's widest element and holds the centres of
        // all five, as the locator records them.
        const std::vector<decodetest::SymbolRow> rows = decodetest::StackedSymbolRows(s.options, s.data);
        for (size_t r = 0; r < rows.size() && r < 11; ++r) {
            const std::vector<int>& runs = rows[r].runs;
            size_t first = IsFinder(runs, 9) ? 9 : 10;
            for (; IsFinder(runs, first) && page.finders[r].size() < 11; first += 21) {
                int at = rows[r].leadingSpace;
                for (size_t k = 0; k < first; ++k)
                    at += runs[k];
                DataBarFindPattern hint;
                int widest = 0;
                for (int k = 0; k < 5; ++k) {
                    const int width = runs[first + static_cast<size_t>(k)];
                    if (width > runs[first + static_cast<size_t>(widest)])
                        widest = k;
                    hint.rowPositions[k] =
                        static_cast<std::uint8_t>((at + width / 2.0) * 100.0 / rows[r].modules + 0.5);
                    at += width;
                }
                hint.selectedRowIndex = static_cast<std::uint8_t>(widest);
                page.finders[r].push_back(hint);
            }
        }
        return page;
    }

    static KJQ_CodeArea Zone(const Page& page, std::uint64_t format)
    {
        KJQ_CodeArea zone(page.grey->cols(), page.grey->rows());
        zone.SetVertices(page.corners);
        zone.moduleSize = static_cast<float>(kPixelsPerModule);
        zone.dataBarInfo.isDataBar = true;
        zone.formatContainer.locatedType |= LBF_GS1_DATABAR;
        zone.dataBarInfo.isStacked = page.rows > 1;
        zone.dataBarInfo.rowCount = static_cast<std::uint8_t>(page.rows);
        zone.dataBarInfo.groupFormat = format;
        for (int r = 0; r < page.rows && r < 11; ++r) {
            zone.dataBarInfo.rowPatterns[r].startPercent = static_cast<std::uint8_t>(page.rowPercents[r][0]);
            zone.dataBarInfo.rowPatterns[r].endPercent = static_cast<std::uint8_t>(page.rowPercents[r][1]);
            DataBarRow& row = zone.dataBarInfo.rowPatterns[r];
            for (const DataBarFindPattern& finder : page.finders[r])
                row.patterns[row.count++] = finder;
        }
        return zone;
    }
};

// Zones the deblurring must not read: not marked DataBar, or reaching
// outside the image.
TEST_F(DeblurDataBar, ZonesNotMarkedOrOutsideReadNothing)
{
    const Symbol s{"-b 80", "0950110153000", "", BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL, 33};
    const Page page = Render(s, 0.8);
    ASSERT_TRUE(page.grey);
    CImageParameters params;
    DecodeUnitSettings settings;
    settings.formats = s.format;
    KJQ_CodeArea unmarked = Zone(page, s.format);
    unmarked.dataBarInfo.isDataBar = false;
    EXPECT_FALSE(KJQBarcodeDecoder::DeblurDataBar(page.grey.get(), &params, unmarked, 1, settings));
    KJQ_CodeArea outside = Zone(page, s.format);
    EXPECT_FALSE(KJQBarcodeDecoder::DeblurDataBar(page.grey.get(), &params, outside, 3, settings));
}

// Stacked symbols sharp and blurred up to sigma 0.8 module: each symbol row
// is deblurred from its own band, the rows are chained by their finders, and
// the whole symbol is read from the rows' module counts. At 0.8 the blur
// moves a module between a finder's wide elements and its one-module pair,
// and pattern F holds a nine-module space (third case, last row).
TEST_F(DeblurDataBar, StackedRowsReadAsOneSymbol)
{
    const Symbol symbols[] = {
        {"-b 80", "0950110153000", "09501101530003", BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL, 33},
        {"-b 81 --cols=2", "[01]98898765432106[3202]012345[15]991231", "0198898765432106320201234515991231",
         BF_GS1_DATABAR_EXPANDED_STACKED, 34},
        // Three full symbol rows. A row with a single finder (a short last
        // row, or one pair a row) does not decode as a line of its own.
        {"-b 81 --cols=2", "[01]98898765432106[3202]012345[15]991231[10]A", "019889876543210632020123451599123110A",
         BF_GS1_DATABAR_EXPANDED_STACKED, 34},
        // A symbol whose data fit one row.
        {"-b 81 --cols=4", "[01]98898765432106[15]991231", "019889876543210615991231",
         BF_GS1_DATABAR_EXPANDED_STACKED, 34},
    };
    for (const Symbol& s : symbols) {
        for (double sigma : {0.0, 0.5, 0.8}) {
            const Page page = Render(s, sigma);
            ASSERT_TRUE(page.grey) << s.data;
            CImageParameters params;
            DecodeUnitSettings settings;
            settings.formats = s.format;
            KJQ_CodeArea zone = Zone(page, s.format);
            VTRef<zxing::Result> read = KJQBarcodeDecoder::DeblurDataBar(page.grey.get(), &params, zone, 1, settings);
            const std::string what = s.options + " " + s.data + " sigma " + std::to_string(sigma);
            ASSERT_TRUE(read) << what;
            EXPECT_EQ(read->getText(), s.text) << what;
            EXPECT_EQ(static_cast<std::uint64_t>(read->getBarcodeFormat()), s.format) << what;
            EXPECT_EQ(read->getConfScore(), 100) << what;
            // The corners are the zone's in the handed-in image.
            ASSERT_EQ(read->getResultPoints().size(), 4u) << what;
            EXPECT_EQ(read->getResultPoints()[0]->getX(), page.corners[0].x) << what;
            EXPECT_EQ(read->getResultPoints()[2]->getY(), page.corners[2].y) << what;
        }
    }
}

}  // namespace


// The driver's decodes of width vectors: the scan rows a fast locator
// recorded on a code area, and rows given with the formats to try.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oned/KJQOnedDecoder.h"

#include "api/KJQ_CodeArea.h"
#include "decode/KJQBarcodeDecoder.h"
#include "falvex/BarcodeFormats.h"
#include "oned/tests/FragmentRowFixtures.h"
#include "oned/tests/LinearResultFixtures.h"
#include "testsupport/ScratchDirTest.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace onedtest;

// The widths of image rows y of binary from the first bar to the last, with
// their end points.
void RecordRows(const VTMatrix& binary, const std::vector<int>& ys, KJQ_CodeArea& area)
{
    // Bars are 255 here and the background is 0. The pixels 0 0 255 255 0 255 0 give the runs 2,
    // 1, 1 with end points at x = 2 and x = 5.
    const cv::Mat& m = binary.GetMat();
    for (int y : ys) {
        std::vector<int> runs;
        int first = -1, last = -1;
        for (int x = 0; x < m.cols; ++x) {
            const bool bar = m.at<unsigned char>(y, x) == 255;
            // Background before the first bar is skipped, so the first run is always a bar.
            if (runs.empty() && !bar)
                continue;
            if (runs.empty())
                first = x;
            // An odd number of runs means that the current one is a bar. A new run begins when the
            // pixel does not match that, which keeps bars at even indices.
            if (runs.empty() || bar != (runs.size() % 2 == 1))
                runs.push_back(0);
            ++runs.back();
            if (bar)
                last = x;
        }
        // An even count means that the row ended in background; that last run is the margin and is
        // taken off.
        if (runs.size() % 2 == 0 && !runs.empty())
            runs.pop_back();
        // Widths and end points are pushed together, so the same index means the same row in both
        // lists. A row without a bar still adds an empty entry with x = -1.
        area.oneDInfo.decodedRows.push_back(runs);
        area.oneDInfo.pointPairs.emplace_back(VTPoint_<int>(first, y), VTPoint_<int>(last, y));
    }
}

class OnedFastLocation : public symboltools::ScratchDirTest {};

TEST_F(OnedFastLocation, RecordedScanRowsReadWithTheCodesCorners)
{
    // The types are zint's numbers for the symbologies. Interleaved 2 of 5 codes digits in pairs,
    // hence the even number of digits.
    const struct {
        int type;
        std::uint64_t format;
        const char* data;
        const char* text;
    } cases[] = {
        {20, BF_CODE_128, "Fast 128", "Fast 128"},
        {8, BF_CODE_39, "FAST39", "FAST39"},
        {3, BF_ITF, "24681357", "24681357"},
    };
    for (const auto& c : cases) {
        const LinearSymbol symbol = RenderLinear(m_dir, c.type, c.data, 3.0);
        ASSERT_TRUE(symbol.binary) << c.data;
        const std::vector<VTPoint_<int>> box = BarBox(*symbol.binary);
        KJQ_CodeArea area(symbol.binary->cols(), symbol.binary->rows());
        area.SetVertices(box.data());
        area.moduleSize = 3.0f;
        area.angle = 0;
        std::vector<int> ys;
        // Six rows at 1/7 to 6/7 of the bar height, so none lies on the upper or lower edge, where
        // a row could miss the bars.
        for (int k = 1; k <= 6; ++k)
            ys.push_back(box[0].y + (box[3].y - box[0].y) * k / 7);
        RecordRows(*symbol.binary, ys, area);
        const VTRef<zxing::Result> result =
            KJQBarcodeDecoder::DecodeOneDForFastLocation(symbol.binary.get(), &area, c.format, nullptr);
        ASSERT_TRUE(result) << c.data;
        EXPECT_EQ(result->getText(), c.text) << c.data;
        EXPECT_EQ(result->getBarcodeFormat(), c.format) << c.data;
        ASSERT_EQ(result->getResultPoints().size(), 4u) << c.data;
        // The area now holds the code's corners.
        for (int k = 0; k < 4; ++k) {
            // The area stores whole pixels, so the result's float coordinates are cut to int
            // before they are compared.
            EXPECT_EQ(area.GetVertex(k).x, static_cast<int>(result->getResultPoints()[static_cast<size_t>(k)]->getX()))
                << c.data;
        }
        // The tolerance of 12 pixels is four modules at 3 pixels per module.
        ExpectCornersNear(*result, box, 12.0f, false);
    }
}

TEST_F(OnedFastLocation, RowsOfAnotherFormatReadNothing)
{
    const LinearSymbol symbol = RenderLinear(m_dir, 20, "Fast 128", 3.0);
    ASSERT_TRUE(symbol.binary);
    const std::vector<VTPoint_<int>> box = BarBox(*symbol.binary);
    KJQ_CodeArea area(symbol.binary->cols(), symbol.binary->rows());
    area.SetVertices(box.data());
    // The rows themselves are good Code 128 scans, so the empty result is down to the formats
    // asked for.
    RecordRows(*symbol.binary, {box[0].y + 5, box[0].y + 10, box[0].y + 15}, area);
    EXPECT_FALSE(KJQBarcodeDecoder::DecodeOneDForFastLocation(symbol.binary.get(), &area, BF_CODE_39 | BF_CODE_93,
                                                              nullptr));
    // An area on which no rows were recorded gives an empty result, even though the image shows
    // the symbol and the format is right.
    KJQ_CodeArea empty(symbol.binary->cols(), symbol.binary->rows());
    EXPECT_FALSE(KJQBarcodeDecoder::DecodeOneDForFastLocation(symbol.binary.get(), &empty, BF_CODE_128, nullptr));
}

TEST(OnedVectorRowsForSure, TheFirstFormatThatReadsWins)
{
    const std::vector<int> runs = ZintModuleRuns(20, "Sure 128");
    std::vector<std::vector<int>> rows;
    std::vector<int> lengths;
    // Every third width is one pixel too wide, and the place shifts with k: row 0 widens elements
    // 0, 3, 6 and row 1 widens 2, 5, 8. No row has exact widths, yet a module stays near 3 pixels.
    for (int k = 0; k < 6; ++k) {
        std::vector<int> widths;
        int length = 0;
        for (size_t i = 0; i < runs.size(); ++i) {
            widths.push_back(3 * runs[i] + ((i + static_cast<size_t>(k)) % 3 == 0 ? 1 : 0));
            length += widths.back();
        }
        rows.push_back(widths);
        // Each length is the sum of the widths as widened, so it has to be added up after the
        // extra pixel.
        lengths.push_back(length);
    }
    // The formats are tried in the given order. In the first case Code 39 does not read and the 0
    // must not stop the search before Code 128; an empty list reads nothing.
    const struct {
        std::vector<std::uint64_t> formats;
        bool reversed;
        bool reads;
    } cases[] = {
        {{BF_CODE_39, 0, BF_CODE_128}, false, true},
        {{BF_CODE_128}, false, true},
        {{BF_CODE_39, BF_CODE_93}, false, false},
        {{}, false, false},
    };
    for (const auto& c : cases) {
        int best[2] = {0, 0};
        const VTRef<zxing::Result> result =
            KJQBarcodeDecoder::Decode1DByVecDataForSure(rows, lengths, c.formats, c.reversed, nullptr, best);
        ASSERT_EQ(static_cast<bool>(result), c.reads) << c.formats.size();
        if (!result)
            continue;
        EXPECT_EQ(result->getText(), "Sure 128");
        EXPECT_EQ(result->getBarcodeFormat(), static_cast<std::uint64_t>(BF_CODE_128));
        // The second slot reports the format that read, which tells the caller which entry of the
        // list won.
        EXPECT_EQ(best[1], static_cast<int>(BF_CODE_128));
    }
}

}  // namespace

// Rows handed to the driver as width lists or as contour lines along the
// bar edges of zint symbols.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "oned/KJQOnedDecoder.h"

#include "api/CImageParameters.h"
#include "decode/KJQBarcodeDecoder.h"
#include "decode/OnedRowSegments.h"
#include "decode/OnedSingleRow.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/VT_ContourLine.h"
#include "oned/tests/DataBarRowFixtures.h"
#include "oned/tests/FragmentRowFixtures.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace onedtest;

struct RowCase {
    int zintType;
    const char* data;
    std::uint64_t formats;
    std::string text;
};

CImageParameters ParamsFor(std::uint64_t formats)
{
    CImageParameters params;
    params.setBarcodeFormat(static_cast<int>(formats));
    return params;
}

// Edge positions of the runs at ppm pixels a module, the first at x0.
std::vector<double> Edges(const std::vector<int>& runs, double ppm, double x0)
{
    std::vector<double> edges = {x0};
    for (int r : runs)
        edges.push_back(edges.back() + r * ppm);
    return edges;
}

// The bar edges of a code whose bars are height tall, turned by degrees
// about the first edge's top. Contour lines of a bar's two edges run
// opposite ways: leading edges downward, trailing ones upward.
std::vector<VT_ContourLine> EdgeLines(const std::vector<double>& edges, double height, double degrees)
{
    const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    const auto at = [&](double x, double y) {
        return VTPoint_<int>(static_cast<int>(std::lround(100 + c * x - s * y)),
                             static_cast<int>(std::lround(100 + s * x + c * y)));
    };
    std::vector<VT_ContourLine> lines;
    for (size_t i = 0; i < edges.size(); ++i) {
        VTPoint_<int> top = at(edges[i], 0), bottom = at(edges[i], height);
        lines.emplace_back(i % 2 == 0 ? top : bottom, i % 2 == 0 ? bottom : top, 0, 0, 0);
    }
    return lines;
}

std::vector<int> RoundedWidths(const std::vector<double>& edges)
{
    std::vector<int> widths;
    for (size_t i = 1; i < edges.size(); ++i)
        widths.push_back(static_cast<int>(std::lround(edges[i])) - static_cast<int>(std::lround(edges[i - 1])));
    return widths;
}

void ExpectCorner(const zxing::Result& result, size_t k, const VTPoint_<int>& at, float tolerance)
{
    ASSERT_LT(k, result.getResultPoints().size());
    EXPECT_NEAR(result.getResultPoints()[k]->getX(), at.x, tolerance) << k;
    EXPECT_NEAR(result.getResultPoints()[k]->getY(), at.y, tolerance) << k;
}

// Width lists from outside the image are read by the DataBar rows only,
// whatever unit they come in and whichever end comes first.
TEST(OnedVectorRows, OnlyDataBarWidthListsRead)
{
    const RowCase cases[] = {
        {29, "0950110153000", BF_GS1_DATABAR_OMNIDIRECTIONAL,
         "0950110153000" + std::string(1, CheckDigitOf("0950110153000"))},
        {20, "Vector 128", BF_CODE_128, ""},
        {8, "VECTOR39", BF_CODE_39, ""},
    };
    for (const RowCase& c : cases) {
        std::vector<int> runs = ZintModuleRuns(c.zintType, c.data);
        // A DataBar row opens with its guard's space; the lists begin with a bar.
        if (c.formats == BF_GS1_DATABAR_OMNIDIRECTIONAL)
            runs.erase(runs.begin());
        CImageParameters params = ParamsFor(BF_ONED | BF_GS1_DATABAR);
        KJQBarcodeDecoder decoder(nullptr, false, &params, "", "");
        for (int unit : {3, 7}) {
            for (bool backwards : {false, true}) {
                SCOPED_TRACE(std::string(c.data) + " unit " + std::to_string(unit) + (backwards ? " backwards" : ""));
                std::vector<int> widths;
                for (size_t i = 0; i < runs.size(); ++i)
                    widths.push_back(runs[i] * unit + (i % 5 == 2 ? 1 : 0));
                if (backwards)
                    std::reverse(widths.begin(), widths.end());
                const VTRef<zxing::Result> result = decoder.Decode1DByVecData(widths);
                ASSERT_EQ(static_cast<bool>(result), !c.text.empty());
                if (!result)
                    continue;
                EXPECT_EQ(result->getText(), c.text);
                EXPECT_EQ(result->getOndDReverse(), backwards);
            }
        }
    }
}

const RowCase kLinearRows[] = {
    {20, "Lines 128", BF_CODE_128, "Lines 128"},
    {8, "LINES39", BF_CODE_39, "LINES39"},
    {13, "5901234123457", BF_EAN_13, "5901234123457"},
    {18, "A1234B", BF_CODABAR, "1234"},  // read without its start and stop letters
};

// Widths between the contour lines of the bar edges, zeros and negative
// values among them: the read's corners are the ends of the start and
// stop lines, in reading order, whichever way the code runs.
TEST(OnedLineRows, WidthsBetweenLinesReadOnTheirLines)
{
    for (const RowCase& c : kLinearRows) {
        const std::vector<int> runs = ZintModuleRuns(c.zintType, c.data);
        const std::vector<double> edges = Edges(runs, 4.0, 0.0);
        for (bool backwards : {false, true}) {
            SCOPED_TRACE(std::string(c.data) + (backwards ? " backwards" : ""));
            std::vector<double> placed = edges;
            if (backwards)
                for (double& e : placed)
                    e = edges.back() - e;
            if (backwards)
                std::reverse(placed.begin(), placed.end());
            std::vector<VT_ContourLine> lines = EdgeLines(placed, 60.0, 0.0);
            std::vector<int> widths = RoundedWidths(placed);
            widths.insert(widths.begin() + 3, 0);
            widths.insert(widths.begin() + 7, -2);
            std::vector<int> indices;
            for (size_t i = 0; i < lines.size(); ++i)
                indices.push_back(static_cast<int>(i));
            const CImageParameters params = ParamsFor(c.formats);
            const VTRef<zxing::Result> result = KJQBarcodeDecoder::DecodeOneRow(&params, widths, lines, indices);
            ASSERT_TRUE(result);
            EXPECT_EQ(result->getText(), c.text);
            EXPECT_EQ(widths.size(), runs.size());  // the zero and negative widths are gone
            EXPECT_EQ(result->getOndDReverse(), backwards);
            const VTPoint_<int> left = lines.front().startPoint, right = lines.back().endPoint;
            const VTPoint_<int> leftTop(left.x, 100), leftBottom(left.x, 160);
            const VTPoint_<int> rightTop(right.x, 100), rightBottom(right.x, 160);
            // Reading order: from the start pattern's top corner along the code.
            const VTPoint_<int> expect[4] = {backwards ? rightBottom : leftTop, backwards ? leftBottom : rightTop,
                                             backwards ? leftTop : rightBottom, backwards ? rightTop : leftBottom};
            for (size_t k = 0; k < 4; ++k)
                ExpectCorner(*result, k, expect[k], 1.0f);
            EXPECT_NEAR(result->getWidth(), right.x - left.x, 1);
            EXPECT_EQ(result->getHeight(), 60);
        }
    }
}

// Line indices that leave out the end lines cannot place the read: it
// keeps its text with four default points.
TEST(OnedLineRows, MissingEndLinesLeaveDefaultPoints)
{
    const std::vector<int> runs = ZintModuleRuns(20, "Short list");
    const std::vector<double> edges = Edges(runs, 4.0, 0.0);
    std::vector<VT_ContourLine> lines = EdgeLines(edges, 40.0, 0.0);
    const CImageParameters params = ParamsFor(BF_CODE_128);
    const std::vector<std::vector<int>> indexLists = {{}, {0}, {0, 999}};
    for (const std::vector<int>& list : indexLists) {
        std::vector<int> widths = RoundedWidths(edges);
        std::vector<int> indices = list;
        const VTRef<zxing::Result> result = KJQBarcodeDecoder::DecodeOneRow(&params, widths, lines, indices);
        ASSERT_TRUE(result) << list.size();
        EXPECT_EQ(result->getText(), "Short list");
        ASSERT_EQ(result->getResultPoints().size(), 4u);
        for (const auto& p : result->getResultPoints())
            EXPECT_TRUE(p->getX() == 0 && p->getY() == 0) << list.size();
    }
}

// The axis from the first line's middle to the last's cuts the inner
// lines; the code reads at any turn and its corners are the end lines'.
TEST(OnedLineRows, AxisAcrossTurnedLinesReads)
{
    for (const RowCase& c : kLinearRows) {
        const std::vector<int> runs = ZintModuleRuns(c.zintType, c.data);
        const std::vector<double> edges = Edges(runs, 5.0, 0.0);
        for (double degrees : {0.0, 30.0, 90.0, 200.0}) {
            SCOPED_TRACE(std::string(c.data) + " turned " + std::to_string(degrees));
            const std::vector<VT_ContourLine> lines = EdgeLines(edges, 50.0, degrees);
            CImageParameters params = ParamsFor(c.formats);
            KJQBarcodeDecoder decoder(nullptr, false, &params, "", "");
            const VTRef<zxing::Result> result = decoder.Decode1DByExtractedLines(lines);
            ASSERT_TRUE(result);
            EXPECT_EQ(result->getText(), c.text);
            ASSERT_FALSE(result->getOndDReverse());
            const VT_ContourLine& s = lines.front();
            const VT_ContourLine& e = lines.back();
            // Leading edges run down, trailing ones up.
            const VTPoint_<int> expect[4] = {s.startPoint, e.endPoint, e.startPoint, s.endPoint};
            for (size_t k = 0; k < 4; ++k)
                ExpectCorner(*result, k, expect[k], 1.0f);
            EXPECT_NEAR(result->getAngle(), std::fmod(degrees, 360.0), 2);
        }
    }
    CImageParameters params = ParamsFor(BF_ONED);
    KJQBarcodeDecoder decoder(nullptr, false, &params, "", "");
    EXPECT_FALSE(decoder.Decode1DByExtractedLines({}));
}

// A zint width list (bar first) judged in either direction as the first format
// of the trial order it passes: EAN-13 rows are judged when only UPC-A is
// asked for, and a row that passes only reversed is left reversed.
TEST(OnedLineRows, RowsAreJudgedInEitherDirection)
{
    const struct {
        int zintType;
        const char* data;
        std::uint64_t enabled;
        int judged;
    } cases[] = {
        {34, "01234567890", BF_UPC_A, BF_EAN_13},
        {13, "590123412345", BF_EAN_13 | BF_CODE_128, BF_EAN_13},
        {20, "Judge 128", BF_CODE_128 | BF_CODE_39, BF_CODE_128},
        {8, "JUDGE39", BF_CODE_39, 0x401},
        {20, "Judge 128", BF_CODE_39 | BF_CODE_93, -1},
    };
    for (const auto& c : cases) {
        const std::vector<int> runs = ZintModuleRuns(c.zintType, c.data);
        CImageParameters params = ParamsFor(c.enabled);
        for (bool backwards : {false, true}) {
            SCOPED_TRACE(std::string(c.data) + (backwards ? " backwards" : ""));
            std::vector<int> widths;
            for (size_t i = 0; i < runs.size(); ++i)
                widths.push_back(3 * runs[i] + (i % 4 == 1 ? 1 : 0));
            if (backwards)
                std::reverse(widths.begin(), widths.end());
            std::vector<VT_BinaryImageProbeLine::SegmentInfo> segments;
            int total = 0;
            RowToSegmentsForExtractedLines(widths, segments, total, 100);
            bool reversed = !backwards;
            EXPECT_EQ(JudgeOneRow(&params, segments, total, nullptr, reversed, 100), c.judged);
            if (c.judged == -1)
                continue;
            EXPECT_EQ(reversed, backwards);
            // Judged reversed, the row stays reversed.
            EXPECT_EQ(segments.front().length, backwards ? widths.back() : widths.front());
            CImageParameters asked = ParamsFor(c.enabled);
            KJQBarcodeDecoder decoder(nullptr, false, &asked, "", "");
            EXPECT_EQ(decoder.JudgeOneDFormatByVecData(widths), c.judged);
        }
    }
}

}  // namespace

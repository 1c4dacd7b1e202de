// The finders of a deblurred DataBar row set from their five widths.
#include <vector>

#include <gtest/gtest.h>

#include "api/KJQ_CodeArea.h"
#include "falvex/BarcodeFormats.h"
#include "oned/OneD_Debluring.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

struct Case {
    const char* what;
    std::uint64_t format;
    std::vector<int> widths;  // pixels: one element, the five of the finder, one element
    std::vector<int> counts;  // the counts the deblurring gave
    std::vector<int> expected;
};

// The zone spans columns 0..400, so a hint at p percent lies at column 4 p.
void MatchFinders(const Case& c)
{
    KJQ_CodeArea zone(400, 40);
    const VTPoint_<int> corners[4] = {{0, 0}, {400, 0}, {400, 40}, {0, 40}};
    zone.SetVertices(corners);
    zone.dataBarInfo.isDataBar = true;
    zone.dataBarInfo.rowCount = 1;
    zone.dataBarInfo.groupFormat = c.format;
    OneD_Debluring d(MakeRef<VTMatrix>(cv::Mat(40, 400, CV_8UC1, cv::Scalar(255))));
    d.codeArea = &zone;
    d.dataBarRow = 0;
    int at = 40;
    int widest = 1;
    for (size_t i = 0; i < c.widths.size(); ++i) {
        Bar b;
        b.startPos = at;
        b.endPos = at + c.widths[i] - 1;
        b.barSize = b.computedBarSize = c.counts[i];
        d.segments.push_back(b);
        at += c.widths[i];
        if (i >= 1 && i <= 5 && c.widths[i] > c.widths[static_cast<size_t>(widest)])
            widest = static_cast<int>(i);
    }
    d.segments.push_back(Bar());
    DataBarFindPattern& hint = zone.dataBarInfo.rowPatterns[0].patterns[0];
    hint.selectedRowIndex = static_cast<std::uint8_t>(widest - 1);
    const Bar& marked = d.segments[static_cast<size_t>(widest)];
    hint.rowPositions[widest - 1] = static_cast<std::uint8_t>((marked.startPos + marked.endPos) / 8);
    zone.dataBarInfo.rowPatterns[0].count = 1;

    d.MatchDataBarFinders();
    for (size_t i = 0; i < c.expected.size(); ++i)
        EXPECT_EQ(d.segments[i].barSize, c.expected[i]) << c.what << ", element " << i;
}

TEST(OnedDeblurDataBarFinders, BlurredFindersTakeTheirPattern)
{
    const Case cases[] = {
        // Widths of a zint Stacked Omnidirectional row blurred by 0.8 module
        // at 6 px a module: the 3-module bar beside the 8-module space read 4.
        {"omnidirectional 3 8 2 1 1", BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL, {9, 17, 47, 13, 8, 9, 25},
         {1, 4, 8, 2, 1, 1, 4}, {1, 3, 8, 2, 1, 1, 4}},
        // Pattern F reversed: its space of nine modules is beyond the
        // counts a row element may take.
        {"expanded 1 1 9 2 2", BF_GS1_DATABAR_EXPANDED_STACKED, {12, 7, 7, 55, 13, 13, 12},
         {2, 1, 1, 8, 2, 2, 2}, {2, 1, 1, 9, 2, 2, 2}},
        // Limited symbols have no such finder; widths like no finder at all
        // are not forced into one.
        {"limited", BF_GS1_DATABAR_LIMITED, {9, 17, 47, 13, 8, 9, 25}, {1, 4, 8, 2, 1, 1, 4}, {1, 4, 8, 2, 1, 1, 4}},
        {"no finder", BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL, {9, 19, 19, 19, 19, 19, 25}, {1, 3, 3, 3, 3, 3, 4},
         {1, 3, 3, 3, 3, 3, 4}},
    };
    for (const Case& c : cases)
        MatchFinders(c);
}

}  // namespace

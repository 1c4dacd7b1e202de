// The linear entry functions on zint symbols: the row summary through the
// entry table, decoding an area with the judged format, and the entries
// that leave their result empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "ZoneFixtures.h"
#include "api/KJQModuleLoader.h"
#include "decode/CodeAreaDecodeUnit.h"
#include "decode/OnedEntryFunctions.h"
#include "falvex/BarcodeFormats.h"
#include "oned/tests/DataBarRowFixtures.h"
#include "oned/tests/ZintLinearSymbols.h"
#include "testsupport/ScratchDirTest.h"
#include "testsupport/Gs1ElementString.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

class OnedEntryFunctions : public symboltools::ScratchDirTest {};

TEST_F(OnedEntryFunctions, RowSummaryThroughTheEntryTableCountsEachRowsElementsAndBars)
{
    constexpr double kPixelsPerModule = 3.0;
    const onedtest::LinearSymbol symbol = onedtest::RenderLinear(m_dir, 20, "ROWS 42", kPixelsPerModule);
    ASSERT_TRUE(symbol.binary);
    int barModules = 0;
    // The runs alternate and start with a bar, so the even indices add up to the black modules of
    // one row.
    for (std::size_t i = 0; i < symbol.moduleRuns.size(); i += 2)
        barModules += symbol.moduleRuns[i];

    // The entry table is filled by Init, so it has to run before an entry is called through the
    // table.
    KJQModuleLoader::m_Instance.Init();
    // The -7 marks what was there before: it must still be in front afterwards, and the results of
    // row r are then found at index r, counted from 1.
    std::vector<int> elements = {-7}, bars = {-7};  // appended after what is there
    int rows = -1;
    KJQModuleLoader::m_Instance.KJQ_GetOneDAllDecodeRowInfo(elements, bars, rows, symbol.binary.get(), nullptr,
                                                            nullptr);
    ASSERT_GT(rows, 0);
    EXPECT_LE(rows, 8);
    ASSERT_EQ(elements.size(), static_cast<std::size_t>(rows) + 1);
    ASSERT_EQ(bars.size(), elements.size());
    EXPECT_EQ(elements.front(), -7);
    // Counts the rows that really cross the symbol. Without the check after the loop, a summary
    // made of border rows alone would skip every comparison and still pass.
    int crossing = 0;
    for (int r = 1; r <= rows; ++r) {
        // Rows through the white border hold one run; the others every run
        // of the symbol with a quiet zone on either side.
        if (elements[r] <= 1)
            continue;
        ++crossing;
        EXPECT_EQ(elements[r], static_cast<int>(symbol.moduleRuns.size()) + 2) << r;
        // Thresholding can shift bar edges a little, so the black width in pixels is allowed to be
        // off by a tenth.
        EXPECT_NEAR(bars[r], barModules * kPixelsPerModule, 0.1 * barModules * kPixelsPerModule) << r;
    }
    EXPECT_GT(crossing, 0);
}

TEST_F(OnedEntryFunctions, AreaDecodeKeepsItsInputsAndHandsBackTheDataBarState)
{
    const onedtest::LinearSymbol symbol = onedtest::RenderLinear(m_dir, 20, "STATE 7", 3.0);
    ASSERT_TRUE(symbol.binary);
    const int w = symbol.binary->cols(), h = symbol.binary->rows();
    KJQ_CodeArea area(w, h);
    // Corners are the last valid pixels, hence the - 1, and go round from the top left. Here the
    // area spans the whole image, quiet zones included.
    const VTPoint_<int> corners[4] = {{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}};
    area.SetVertices(corners);
    area.moduleSize = 3.0f;
    // Settings, state and result are made anew for each candidate, so nothing carries over from
    // one call to the next.
    for (int candidate : {-1, 0, 2, 3}) {
        DecodeUnitSettings settings;
        settings.formats = BF_CODE_128;
        DataBarInfo state;
        int passes[2] = {0, 1};
        VTRef<zxing::Result> result;
        DecodeOneDAndDatabarNormal(result, nullptr, nullptr, nullptr, &area, symbol.binary.get(), false, state, 0, 77,
                                   candidate, passes, settings);
        EXPECT_EQ(settings.formats, BF_CODE_128);
        // The value passed as an argument has to come back in the state whether or not a result
        // was read.
        EXPECT_EQ(state.decoderValue1, 77) << candidate;
        // A candidate may read nothing, but a result that does come back must hold the right text.
        if (result) {
            EXPECT_EQ(result->getText(), "STATE 7");
        }
    }
}

TEST_F(OnedEntryFunctions, AreaDecodeReadsDataBarExpandedAndExpandedStacked)
{
    struct Case {
        int type;
        const char* options;
        std::uint64_t format;
    };
    // Brackets mark the application identifiers for zint. The reader does not return them, so the
    // expected text is built from the same string by gs1ElementString.
    const char* data = "[01]90012345678908[3103]001750";
    const Case cases[] = {{31, "", BF_GS1_DATABAR_EXPANDED}, {81, "--cols=2", BF_GS1_DATABAR_EXPANDED_STACKED}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const onedtest::LinearSymbol symbol =
            onedtest::RenderLinear(m_dir, c.type, data, 2.0, "", 20, 30, c.options);
        ASSERT_TRUE(symbol.binary);
        const int w = symbol.binary->cols(), h = symbol.binary->rows();
        KJQ_CodeArea area(w, h);
        const int b = symbol.border;
        // These corners are moved in by the border on every side, so the area holds the symbol
        // without its margin.
        const VTPoint_<int> corners[4] = {{b, b}, {w - 1 - b, b}, {w - 1 - b, h - 1 - b}, {b, h - 1 - b}};
        area.SetVertices(corners);
        area.moduleSize = 2.0f;
        DecodeUnitSettings settings;
        settings.formats = c.format;
        DataBarInfo state;
        int passes[2] = {0, 1};
        VTRef<zxing::Result> result;
        DecodeOneDAndDatabarNormal(result, nullptr, nullptr, nullptr, &area, symbol.binary.get(), false, state, 0, 31,
                                   0, passes, settings);
        EXPECT_EQ(state.decoderValue1, 31);
        ASSERT_TRUE(result);
        // The single-row and the stacked form carry the same data, so the text is the same and the
        // reported format tells them apart.
        EXPECT_EQ(result->getText(), symboltools::gs1ElementString(data));
        EXPECT_EQ(result->getBarcodeFormat(), c.format);
    }
}

// The DataBar formats reach their own decoders and character decoders;
// Truncated and Stacked are read as their taller forms and told apart by
// height, and the caller's format is given back.
TEST_F(OnedEntryFunctions, DataBarFormatsReachTheDataBarDecoders)
{
    struct Case {
        int type;
        int height;
        std::uint64_t asked;
        std::uint64_t reported;
    };
    // The first two rows use the same zint type and differ in height alone: 33 must be reported as
    // Omnidirectional and 13 as Truncated.
    const Case cases[] = {
        {29, 33, BF_GS1_DATABAR_OMNIDIRECTIONAL, BF_GS1_DATABAR_OMNIDIRECTIONAL},
        {29, 13, BF_GS1_DATABAR_TRUNCATED, BF_GS1_DATABAR_TRUNCATED},
        {30, 10, BF_GS1_DATABAR_LIMITED, BF_GS1_DATABAR_LIMITED},
        {79, 13, BF_GS1_DATABAR_STACKED, BF_GS1_DATABAR_STACKED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // DataBar Limited can only hold numbers that start with 0 or 1. Both strings have 13
        // digits and lack the check digit, which the decoded text includes: 0950110153000 has the
        // weighted sum 47, so a 3 is added.
        const std::string data = c.type == 30 ? "1501234567890" : "0950110153000";
        const onedtest::LinearSymbol symbol = onedtest::RenderLinear(m_dir, c.type, data, 3.0, "", 20, c.height, "", 72);
        ASSERT_TRUE(symbol.binary);
        const int w = symbol.binary->cols(), h = symbol.binary->rows();
        KJQ_CodeArea area(w, h);
        const VTPoint_<int> corners[4] = {{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}};
        area.SetVertices(corners);
        area.moduleSize = 3.0f;
        DecodeUnitSettings settings;
        settings.formats = c.asked;
        DataBarInfo state;
        int passes[2] = {0, 1};
        VTRef<zxing::Result> result;
        DecodeOneDAndDatabarNormal(result, nullptr, nullptr, nullptr, &area, symbol.binary.get(), false, state, 0, 0,
                                   0, passes, settings);
        // The caller's settings have to hold the asked format again after the call, even where a
        // taller form was read in its place.
        EXPECT_EQ(settings.formats, c.asked);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->getText(), data + onedtest::CheckDigitOf(data));
        EXPECT_EQ(static_cast<std::uint64_t>(result->getBarcodeFormat()), c.reported);
    }
}

TEST_F(OnedEntryFunctions, FastLocationEntryLeavesItsResultEmpty)
{
    const onedtest::LinearSymbol symbol = onedtest::RenderLinear(m_dir, 8, "FAST", 3.0);
    ASSERT_TRUE(symbol.binary);
    KJQ_CodeArea area(symbol.binary->cols(), symbol.binary->rows());
    // One recorded row of ten widths is supplied, so the empty result does not come from an area
    // without rows.
    area.oneDInfo.decodedRows = {{30, 10, 10, 30, 10, 30, 30, 10, 10, 30}};
    KJQModuleLoader::m_Instance.Init();
    entry::PointPairs ends;
    const entry::ResultRef result =
        KJQModuleLoader::m_Instance.KJQ_DecodeOneDForFastLocation(nullptr, nullptr, symbol.binary.get(), &area, ends);
    EXPECT_FALSE(result);
}

// The row summary of each binary image is kept under its key; an image
// that probes like one kept before is dropped, an entry already under the
// key stays as it was.
TEST_F(OnedEntryFunctions, RepeatedImagesAreDropped)
{
    KJQModuleLoader::m_Instance.Init();
    const onedtest::LinearSymbol symbol = onedtest::RenderLinear(m_dir, 20, "REPEAT 1", 3.0);
    ASSERT_TRUE(symbol.binary);
    VTRef<KJQ_CodeArea> zone = BoxZone(LBF_ONED, 0, 0, symbol.binary->cols(), symbol.binary->rows());
    zone->moduleSize = 3;
    std::map<int, oneDAllDecodeRowInfo> infos;
    // An entry put under key 5 beforehand, with values that the symbol would not give, so that any
    // overwriting shows up in the checks at the end.
    oneDAllDecodeRowInfo earlier;
    earlier.count = 1;
    earlier.rows = {100};
    earlier.decodeRows = {30};
    infos[5] = earlier;
    DecodeUnitSettings settings;
    // One bar two pixels wider on every row: each row's bars grow by less
    // than two modules and keep their element count, so the rows still
    // probe alike.
    VTRef<VTMatrix> wider = MakeRef<VTMatrix>(symbol.binary->Clone());
    // The edit is made on a clone, because the steps below still need the symbol's own image
    // unchanged.
    cv::Mat& m = wider->GetMat();
    const int mid = m.rows / 2;
    int x = m.cols / 2;
    // Bars are 255 in this image. The search looks in the middle row for the right edge of a bar
    // with background at x + 1 and x + 3, so that after two columns are filled a gap remains and
    // the bar does not merge with the next one.
    while (x + 3 < m.cols && !(m.at<uchar>(mid, x) == 255 && m.at<uchar>(mid, x + 1) == 0 && m.at<uchar>(mid, x + 3) == 0))
        ++x;
    // If no such gap exists the loop runs out at the right border, and filling there would not
    // give the image this test needs.
    ASSERT_LT(x + 3, m.cols);
    m.colRange(x + 1, x + 3).setTo(255);
    struct Step {
        int key;
        VTRef<VTMatrix> image;
        bool kept;
    };
    // The order matters, since every step is compared with what the earlier ones left in infos.
    // The noise image comes last to show that a new image is still kept after several were
    // dropped.
    const Step steps[] = {
        {3, symbol.binary, true},
        {4, MakeRef<VTMatrix>(symbol.binary->Clone()), false},  // the same rows again
        {5, symbol.binary, false},
        {6, wider, false},
        {7, NoiseImage(symbol.binary->cols(), symbol.binary->rows()), true},
    };
    for (const Step& step : steps) {
        // The call empties the reference it is given to drop an image, so it gets a copy and the
        // step keeps its own.
        VTRef<VTMatrix> bin = step.image;
        CodeAreaDecodeUnit::GetDecodeRowsInfo(bin, zone, zone->formatContainer, step.key, settings, infos);
        EXPECT_EQ(static_cast<bool>(bin), step.kept) << step.key;
    }
    EXPECT_GT(infos[3].count, 0);
    EXPECT_EQ(infos[3].rows.size(), static_cast<std::size_t>(infos[3].count));
    EXPECT_EQ(1, infos[5].count);
    EXPECT_EQ(infos[5].rows, std::vector<int>{100});
    // An empty image must not leave an entry behind, not even one with a count of 0.
    VTRef<VTMatrix> none;
    CodeAreaDecodeUnit::GetDecodeRowsInfo(none, zone, zone->formatContainer, 9, settings, infos);
    EXPECT_EQ(0u, infos.count(9));
}

}  // namespace

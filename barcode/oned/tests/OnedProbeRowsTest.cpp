// Probe-row order, the same-bar test and the repair of bars broken by
// small holes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "decode/DecodeUnitSettings.h"
#include "falvex/BarcodeFormats.h"
#include "oned/tests/OnedTestDecoder.h"
#include "ostrune/VTLineSteps.h"
#include "oned/tests/ScanZoneFixture.h"
#include "testsupport/ScratchDirTest.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

VTRef<VTMatrix> Blank(int rows, int cols)
{
    return MakeRef<VTMatrix>(rows, cols, CV_8UC1, 0, true);
}

TEST(OnedProbeRows, RowsStartInTheMiddleAndBisectTheLargestGapsFirst)
{
    VTRef<KJQOnedDecoder> tall = onedtest::DecoderOver(Blank(100, 40), BF_CODE_128);
    tall->CalcAllProbeLineRowNo();
    EXPECT_EQ(tall->mProbeLineRowNos,
              (std::vector<int>{50, 28, 72, 17, 39, 61, 83, 11, 22, 33, 44, 55, 66, 77, 88, 6, 94}));

    VTRef<KJQOnedDecoder> flat = onedtest::DecoderOver(Blank(1, 40), BF_CODE_128);
    flat->CalcAllProbeLineRowNo();
    flat->CalcAllProbeLineRowNo();
    EXPECT_EQ(flat->mProbeLineRowNos, std::vector<int>{0});

    // A concave zone keeps whatever rows it had.
    KJQ_CodeArea area(40, 100);
    const VTPoint_<int> dart[4] = {{0, 0}, {39, 0}, {10, 50}, {0, 99}};
    area.SetVertices(dart);
    VTRef<KJQOnedDecoder> concave = onedtest::DecoderOver(Blank(100, 40), BF_CODE_128, &area);
    concave->mProbeLineRowNos = {7};
    concave->CalcAllProbeLineRowNo();
    EXPECT_EQ(concave->mProbeLineRowNos, std::vector<int>{7});
}

// The rows above and below a row with each side known are those the search
// in one direction finds, for rows sharing a number and for a number no row has.
TEST(OnedProbeRows, NeighboursBothWaysAreThoseOfEachWay)
{
    VTRef<KJQOnedDecoder> decoder = onedtest::DecoderOver(Blank(100, 40), BF_CODE_128);
    decoder->CalcAllProbeLineRowNo();
    decoder->CreateDecodeRows(false, 17);
    std::vector<VTRef<KJQOnedRowDecoder>>& rows = decoder->mRowsByRowNo;
    ASSERT_GE(rows.size(), 8u);
    rows[4]->rowNo = rows[3]->rowNo;
    // Known sides: none near the ends, a gap in the middle, the shared number's rows apart.
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i]->startKnown = i % 3 != 0 && i != rows.size() - 1;
        rows[i]->endKnown = i % 2 == 1 && i != 3;
    }
    std::vector<int> rowNos = {-1};
    for (const auto& row : rows)
        rowNos.push_back(row->rowNo);
    for (int side = 0; side < 2; ++side)
        for (int rowNo : rowNos) {
            const auto both = decoder->SeekNeighbourNormalizedRefRows(rowNo, side);
            EXPECT_EQ(both.first, decoder->SeekNeighbourNormalizedRefRow(rowNo, true, side))
                << "row " << rowNo << ", side " << side;
            EXPECT_EQ(both.second, decoder->SeekNeighbourNormalizedRefRow(rowNo, false, side))
                << "row " << rowNo << ", side " << side;
        }
}

// Each thread keeps the rows it laid out last; zones of other heights and
// formats in turns get the rows a thread of their own lays out afresh.
TEST(OnedProbeRows, ZonesLaidOutInTurnsGetTheRowsOfAFreshLayout)
{
    struct Zone {
        int height;
        std::uint64_t format;
    };
    const Zone zones[] = {{100, BF_CODE_128},
                          {100, BF_GS1_DATABAR_EXPANDED_STACKED},
                          {100, BF_CODE_128},
                          {700, BF_ITF},
                          {60, BF_ITF},
                          {700, BF_ITF},
                          {1, BF_ITF},
                          {60, BF_ITF}};
    for (const Zone& zone : zones) {
        VTRef<KJQOnedDecoder> inTurn = onedtest::DecoderOver(Blank(zone.height, 40), zone.format);
        inTurn->CalcAllProbeLineRowNo();
        std::vector<int> rowNos, positions;
        std::thread([&] {
            VTRef<KJQOnedDecoder> fresh = onedtest::DecoderOver(Blank(zone.height, 40), zone.format);
            fresh->CalcAllProbeLineRowNo();
            rowNos = fresh->mProbeLineRowNos;
            positions = fresh->mProbeLinePositions;
        }).join();
        EXPECT_EQ(inTurn->mProbeLineRowNos, rowNos) << zone.height << " rows, format " << zone.format;
        EXPECT_EQ(inTurn->mProbeLinePositions, positions) << zone.height << " rows, format " << zone.format;
    }
}

TEST(OnedProbeRows, SameBarForgivesATenthOfTheLineOff)
{
    // A bar three pixels wide over 20 rows; the test line runs down its middle.
    struct Case {
        std::vector<int> offRows;
        bool lenient;
        bool same;
    };
    const Case cases[] = {
        {{}, false, true},
        {{3, 11}, false, true},
        {{3, 9, 15}, false, false},
        {{3, 9, 15}, true, true},  // the neighbours beside each hole are bar
    };
    for (const Case& c : cases) {
        VTRef<VTMatrix> image = Blank(20, 30);
        for (int y = 0; y < 20; ++y)
            for (int x = 10; x <= 12; ++x)
                image->GetMat().at<unsigned char>(y, x) = 255;
        for (int y : c.offRows)
            image->GetMat().at<unsigned char>(y, 11) = 0;
        VTRef<KJQOnedDecoder> decoder = onedtest::DecoderOver(image, BF_CODE_128);
        EXPECT_EQ(decoder->IsSameBar({11, 0}, {11, 19}, c.lenient), c.same) << c.offRows.size() << c.lenient;
    }
    VTRef<KJQOnedDecoder> decoder = onedtest::DecoderOver(Blank(20, 30), BF_CODE_128);
    EXPECT_FALSE(decoder->IsSameBar({11, 0}, {11, 19}, true));

    // Pixels off the image are off the bar: two of 22 are within a tenth, three of 23 are not.
    VTRef<VTMatrix> bar = Blank(20, 30);
    for (int y = 0; y < 20; ++y)
        bar->GetMat().at<unsigned char>(y, 11) = 255;
    VTRef<KJQOnedDecoder> over = onedtest::DecoderOver(bar, BF_CODE_128);
    for (bool lenient : {false, true}) {
        EXPECT_TRUE(over->IsSameBar({11, -2}, {11, 19}, lenient));
        EXPECT_TRUE(over->IsSameBar({11, 21}, {11, 0}, lenient));
        EXPECT_FALSE(over->IsSameBar({11, -3}, {11, 19}, lenient));
        EXPECT_FALSE(over->IsSameBar({11, 0}, {11, 22}, lenient));
    }
}

TEST(OnedProbeRows, SameBarFollowsSlantedLinesBothWays)
{
    // A bar three pixels wide slanting by one pixel every `run` steps along
    // its length, steep (along y) or shallow (along x); holes cut it across
    // its whole width, so the line meets each hole at one pixel whatever its
    // rasterisation. 30 pixels long: three off are a tenth, four too many.
    struct Case {
        bool steep;
        int holes;
        bool lenient;
        bool same;
    };
    const Case cases[] = {
        {true, 0, false, true},  {true, 3, false, true},  {true, 4, false, false}, {true, 4, true, false},
        {false, 0, false, true}, {false, 3, false, true}, {false, 4, false, false},
    };
    for (const Case& c : cases) {
        const int run = c.steep ? 2 : 4;
        VTRef<VTMatrix> image = Blank(40, 40);
        cv::Mat& m = image->GetMat();
        auto set = [&](int along, int across, unsigned char v) {
            (c.steep ? m.at<unsigned char>(along, across) : m.at<unsigned char>(across, along)) = v;
        };
        for (int t = 0; t < 30; ++t)
            for (int d = -1; d <= 1; ++d)
                set(t, 5 + t / run + d, 255);
        for (int h = 0; h < c.holes; ++h)
            for (int d = -1; d <= 1; ++d)
                set(4 + 7 * h, 5 + (4 + 7 * h) / run + d, 0);
        VTRef<KJQOnedDecoder> decoder = onedtest::DecoderOver(image, BF_CODE_128);
        const VTPoint_<int> first = c.steep ? VTPoint_<int>(5, 0) : VTPoint_<int>(0, 5);
        const int end = 5 + 29 / run;
        const VTPoint_<int> last = c.steep ? VTPoint_<int>(end, 29) : VTPoint_<int>(29, end);
        EXPECT_EQ(decoder->IsSameBar(first, last, c.lenient), c.same) << c.steep << c.holes;
        EXPECT_EQ(decoder->IsSameBar(last, first, c.lenient), c.same) << c.steep << c.holes;
        // A line leaving the bar halfway is off it for far more than a tenth.
        const VTPoint_<int> away = c.steep ? VTPoint_<int>(35, 29) : VTPoint_<int>(29, 35);
        EXPECT_FALSE(decoder->IsSameBar(first, away, c.lenient));
        EXPECT_FALSE(decoder->IsSameBar(away, first, c.lenient));
    }
}

// Over bars of ragged edges and holes, a line stays on a bar when at most
// a tenth of its pixels (Bresenham's, from the first end) are off it; with
// lenience a pixel after the first is forgiven where the pixel beside it
// is bar and touches the pixel before. Lines of every slant, inside the
// image and reaching out of it.
TEST(OnedProbeRows, SameBarCountsThePixelsOfTheWalkOffTheBar)
{
    VTRef<VTMatrix> image = Blank(60, 70);
    cv::Mat& m = image->GetMat();
    cv::RNG rng(38);
    for (int y = 0; y < m.rows; ++y)
        for (int x = 0; x < m.cols; ++x)
            m.at<unsigned char>(y, x) = (x + y / 9) % 7 < 4 && rng.uniform(0, 10) > 0 ? 255 : 0;
    VTRef<KJQOnedDecoder> decoder = onedtest::DecoderOver(image, BF_CODE_128);
    const auto isBar = [&m](int x, int y) {
        return x >= 0 && x < m.cols && y >= 0 && y < m.rows && m.at<unsigned char>(y, x) == 255;
    };
    for (int t = 0; t < 3000; ++t) {
        const VTPoint_<int> a(rng.uniform(-3, m.cols + 3), rng.uniform(-3, m.rows + 3));
        const VTPoint_<int> b(a.x + rng.uniform(-12, 13), a.y + rng.uniform(-40, 41));
        for (bool lenient : {false, true}) {
            VTLineSteps walk(a, b);
            int off = 0;
            int previousX = a.x;
            for (int i = 0; i <= walk.Steps(); ++i, walk.Advance()) {
                const int x = walk.Point().x, y = walk.Point().y;
                if (!isBar(x, y) && !(lenient && i > 0 &&
                                      ((isBar(x - 1, y) && std::abs(x - 1 - previousX) <= 1) ||
                                       (isBar(x + 1, y) && std::abs(x + 1 - previousX) <= 1))))
                    ++off;
                previousX = x;
            }
            const bool expected = static_cast<float>(off) <= 0.1f * static_cast<float>(walk.Steps() + 1);
            EXPECT_EQ(decoder->IsSameBar(a, b, lenient), expected)
                << a.x << "," << a.y << " -> " << b.x << "," << b.y << " lenient " << lenient;
        }
    }
}

// Every field of two rows' runs, in order.
void ExpectSameRuns(const KJQOnedRowDecoder& a, const KJQOnedRowDecoder& b)
{
    ASSERT_EQ(a.segments.size(), b.segments.size());
    for (size_t i = 0; i < a.segments.size(); ++i) {
        const auto& x = a.segments[i];
        const auto& y = b.segments[i];
        EXPECT_TRUE(x.index == y.index && x.length == y.length && x.normalizedLength == y.normalizedLength &&
                    x.startPosition == y.startPosition && x.normalizedStart == y.normalizedStart &&
                    x.startPixel == y.startPixel && x.color == y.color && x.endPosition == y.endPosition &&
                    x.endPixel == y.endPixel)
            << "run " << i;
    }
}

class OnedRepeatedRows : public symboltools::ScratchDirTest {};

TEST_F(OnedRepeatedRows, RowsOverTheSamePixelsGetTheRunsAFreshDecoderCuts)
{
    struct Case {
        int zintType;
        const char* data;
        int ppm;
        std::uint64_t format;
    };
    // At 2 pixels a module rows of the quiet border come between rows
    // across the symbol, which take the runs kept before the border's. The
    // EAN-13 guards reach below the digits: a row across their feet and a
    // border row come between the symbol's rows.
    const Case cases[] = {
        {20, "Same rows 42", 3, BF_CODE_128},
        {3, "12345678901234", 2, BF_ITF},
        {13, "590123412345", 2, BF_EAN_13},
    };
    for (const Case& c : cases) {
        // Upright, every row of the symbol crosses the same pixels; turned, none does.
        for (const char* magick : {"", "-background white -rotate 4"}) {
            SCOPED_TRACE(std::to_string(c.zintType) + magick);
            onedtest::LinearSymbol symbol = onedtest::RenderLinear(m_dir, c.zintType, c.data, c.ppm, magick);
            ASSERT_TRUE(symbol.binary);
            const float module = static_cast<float>(c.ppm);
            onedtest::ScanZone zone = onedtest::ZoneOver(symbol, c.format, module);
            KJQOnedDecoder& decoder = *zone.decoder;
            decoder.CalcAllProbeLineRowNo();
            for (bool reversed : {false, true}) {
                decoder.CreateDecodeRows(reversed, 0);
                ASSERT_EQ(decoder.mProbeRows.size(), decoder.mProbeLineRowNos.size());
                std::vector<VTRef<KJQOnedRowDecoder>> expected;
                for (const auto& row : decoder.mProbeRows) {
                    onedtest::ScanZone fresh = onedtest::ZoneOver(symbol, c.format, module);
                    expected.push_back(fresh.decoder->CreateRowDecoder(row->rowNo, reversed));
                    ExpectSameRuns(*row, *expected.back());
                }
                // Rows made later take what the memo kept of the rows made
                // together, which are written over and dropped first.
                for (const auto& row : decoder.mProbeRows)
                    for (auto& run : row->segments)
                        run.length = run.normalizedLength = -7;
                decoder.mProbeRows.clear();
                decoder.mRowsByRowNo.clear();
                for (const auto& row : expected)
                    ExpectSameRuns(*decoder.CreateRowDecoder(row->rowNo, reversed), *row);
            }
        }
    }
}

TEST_F(OnedRepeatedRows, ARowChangedInPlaceIsCutAgain)
{
    onedtest::LinearSymbol symbol = onedtest::RenderLinear(m_dir, 20, "Same rows 42", 3);
    ASSERT_TRUE(symbol.binary);
    onedtest::ScanZone zone = onedtest::ZoneOver(symbol, BF_CODE_128, 3.0f);
    KJQOnedDecoder& decoder = *zone.decoder;
    cv::Mat& m = symbol.binary->GetMat();
    const int y = m.rows / 2;
    ASSERT_TRUE(symbol.CrossedBy(y));
    VTRef<KJQOnedRowDecoder> before = decoder.CreateRowDecoder(y, false);
    // A bar pixel turned white splits its bar: the same row has two runs more.
    int x = 0;
    while (x < m.cols && !(m.at<unsigned char>(y, x) == 255 && x > 0 && m.at<unsigned char>(y, x - 1) == 255 &&
                           x + 1 < m.cols && m.at<unsigned char>(y, x + 1) == 255))
        ++x;
    ASSERT_LT(x, m.cols);
    m.at<unsigned char>(y, x) = 0;
    VTRef<KJQOnedRowDecoder> after = decoder.CreateRowDecoder(y, false);
    EXPECT_EQ(after->segments.size(), before->segments.size() + 2);
    onedtest::ScanZone fresh = onedtest::ZoneOver(symbol, BF_CODE_128, 3.0f);
    ExpectSameRuns(*after, *fresh.decoder->CreateRowDecoder(y, false));
}

// Rows measured on grey keep their runs for later rows of the same pixels:
// once measurement is off, a row repeating one made before takes the runs
// that one had when made, though the rows made have been written over and dropped.
TEST_F(OnedRepeatedRows, ARowAfterGreyRowsTakesTheRunsARowOfItsPixelsWasMadeWith)
{
    onedtest::LinearSymbol symbol = onedtest::RenderLinear(m_dir, 13, "590123412345", 3);
    ASSERT_TRUE(symbol.binary);
    onedtest::ScanZone zone = onedtest::ZoneOver(symbol, BF_EAN_13, 3.0f);
    KJQOnedDecoder& decoder = *zone.decoder;
    // Dark bars a pixel narrower each side than the binary ones, blurred.
    cv::Mat grey = 255 - symbol.binary->GetMat();
    cv::dilate(grey, grey, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 1)));
    cv::GaussianBlur(grey, grey, cv::Size(0, 0), 0.8);
    const VTMatrix gray(grey);
    DecodeUnitSettings settings;
    settings.rowsOnGray = true;
    settings.grayImage = &gray;
    decoder.mDecodeUnitSettings = &settings;
    ASSERT_TRUE(decoder.MeasuresRowsOnGrey());
    decoder.CalcAllProbeLineRowNo();
    // The middle row, then one of the border.
    decoder.CreateDecodeRows(false, 2);
    ASSERT_EQ(decoder.mProbeRows.size(), 2u);
    const KJQOnedRowDecoder& last = *decoder.mProbeRows.front();
    const int y = last.rowNo;
    ASSERT_TRUE(symbol.CrossedBy(y));
    const std::vector<VT_BinaryImageProbeLine::SegmentInfo> made = last.segments;
    for (const auto& row : decoder.mProbeRows)
        for (auto& run : row->segments)
            run.length = run.startPosition = -7;
    decoder.mProbeRows.clear();
    decoder.mRowsByRowNo.clear();

    settings.rowsOnGray = false;
    VTRef<KJQOnedRowDecoder> after = decoder.CreateRowDecoder(y, false);
    ASSERT_EQ(after->segments.size(), made.size());
    for (size_t i = 0; i < made.size(); ++i) {
        const auto &a = after->segments[i], &b = made[i];
        EXPECT_TRUE(a.index == b.index && a.length == b.length && a.normalizedLength == b.normalizedLength &&
                    a.startPosition == b.startPosition && a.normalizedStart == b.normalizedStart &&
                    a.startPixel == b.startPixel && a.color == b.color && a.endPosition == b.endPosition &&
                    a.endPixel == b.endPixel)
            << "run " << i;
    }
    // The grey runs, not those of the binary row.
    onedtest::ScanZone fresh = onedtest::ZoneOver(symbol, BF_EAN_13, 3.0f);
    const VTRef<KJQOnedRowDecoder> binary = fresh.decoder->CreateRowDecoder(y, false);
    ASSERT_EQ(binary->segments.size(), made.size());
    EXPECT_FALSE(std::equal(made.begin(), made.end(), binary->segments.begin(),
                            [](const auto& a, const auto& b) { return a.length == b.length; }));
}

// A thread keeps the divisions of the narrow widths it normalises rows with:
// rows of zones of other spans, made in turns, each get the runs of a row
// made first on a thread of its own.
TEST_F(OnedRepeatedRows, RowsOfZonesOfOtherSpansInTurnsGetTheRunsOfAFirstRow)
{
    struct Zone {
        onedtest::LinearSymbol symbol;
        int y;
    };
    std::vector<Zone> zones;
    for (const char* data : {"Span 1", "A wider span 22", "The widest of three spans 333"}) {
        onedtest::LinearSymbol symbol = onedtest::RenderLinear(m_dir, 20, data, 3);
        ASSERT_TRUE(symbol.binary);
        const int y = symbol.binary->rows() / 2;
        ASSERT_TRUE(symbol.CrossedBy(y));
        zones.push_back({symbol, y});
    }
    const auto runsOf = [](const Zone& zone) {
        onedtest::ScanZone scan = onedtest::ZoneOver(zone.symbol, BF_CODE_128, 3.0f);
        return scan.decoder->CreateRowDecoder(zone.y, false)->segments;
    };
    for (int turn = 0; turn < 2; ++turn)
        for (const Zone& zone : zones) {
            std::vector<VT_BinaryImageProbeLine::SegmentInfo> first;
            std::thread([&] { first = runsOf(zone); }).join();
            const std::vector<VT_BinaryImageProbeLine::SegmentInfo> inTurn = runsOf(zone);
            ASSERT_EQ(inTurn.size(), first.size());
            for (size_t i = 0; i < first.size(); ++i)
                EXPECT_TRUE(inTurn[i].normalizedLength == first[i].normalizedLength &&
                            inTurn[i].normalizedStart == first[i].normalizedStart)
                    << "run " << i;
        }
}

// The probe rows' guard search and re-anchoring made row by row, as the
// loop over them makes them where no row repeats the runs of the one before.
void SearchEveryRow(KJQOnedDecoder& decoder, bool reversed)
{
    decoder.StatisticProbeLineStartEndPattern(reversed, true);
    for (auto& row : decoder.mProbeRows) {
        VTPoint_<int> pts[2];
        decoder.FindStartAndEndPoint(row, pts[0], pts[1], reversed);
        if (pts[0].x >= pts[1].x)
            continue;
        const bool hadStart = row->startUnitIdx >= 0;
        const bool hadStop = row->endUnitIdx >= 0;
        row->ResetSegment(pts, decoder.mStartPatternBound, decoder.mEndPatternBound, true, reversed);
        if (hadStart)
            row->startFree = false;
        if (hadStop)
            row->endFree = false;
    }
}

void ExpectSameUnit(const OnedUnit& a, const OnedUnit& b)
{
    const OnedPattern& x = a.candidates[0];
    const OnedPattern& y = b.candidates[0];
    EXPECT_TRUE(a.startIdx == b.startIdx && a.endIdx == b.endIdx && a.score == b.score && a.status == b.status &&
                a.poolIndex == b.poolIndex && a.insertOutcome == b.insertOutcome && a.rowNumber == b.rowNumber &&
                x.charIdx == y.charIdx && x.score == y.score && x.matchScore == y.matchScore &&
                x.startIdx == y.startIdx && x.endIdx == y.endIdx && x.moduleSize == y.moduleSize &&
                x.elementCount == y.elementCount && x.refPattern == y.refPattern &&
                std::equal(x.widths, x.widths + OnedPattern::kMaxElements, y.widths))
        << "unit " << a.poolIndex;
}

TEST_F(OnedRepeatedRows, RowsOfOneKeepingOfRunsFindTheGuardsASearchOfEachRowFinds)
{
    struct Case {
        int zintType;
        const char* data;
        std::uint64_t format;
    };
    const Case cases[] = {
        {3, "12345678901234", BF_ITF},
        {47, "1234567890123", BF_MSI_CODE},
        {7, "1234567", BF_INDUSTRIAL_25},
        {13, "590123412345", BF_EAN_13},
        {8, "1234567", BF_EAN_8},
        {34, "01234567890", BF_UPC_A},
        // Searched afresh on every row, but re-anchored as the row before.
        {20, "Same rows 42", BF_CODE_128},
    };
    for (const Case& c : cases) {
        // Upright, every row repeats the runs of the one before; turned, a few do.
        for (const char* magick : {"", "-background white -rotate 3"}) {
            SCOPED_TRACE(std::to_string(c.zintType) + magick);
            onedtest::LinearSymbol symbol = onedtest::RenderLinear(m_dir, c.zintType, c.data, 2, magick);
            ASSERT_TRUE(symbol.binary);
            for (bool reversed : {false, true}) {
                onedtest::ScanZone looped = onedtest::ZoneOver(symbol, c.format, 2.0f);
                onedtest::ScanZone searched = onedtest::ZoneOver(symbol, c.format, 2.0f);
                looped.decoder->CalcAllProbeLineRowNo();
                searched.decoder->CalcAllProbeLineRowNo();
                looped.decoder->StatisticProbeLineStartEndPattern(reversed, false);
                SearchEveryRow(*searched.decoder, reversed);

                const auto& rows = looped.decoder->mProbeRows;
                const auto& expected = searched.decoder->mProbeRows;
                ASSERT_EQ(rows.size(), expected.size());
                int repeats = 0;
                for (size_t i = 0; i < rows.size(); ++i) {
                    const KJQOnedRowDecoder& a = *rows[i];
                    const KJQOnedRowDecoder& b = *expected[i];
                    repeats += i > 0 && a.keptRunsSerial != 0 && a.keptRunsSerial == rows[i - 1]->keptRunsSerial;
                    ExpectSameRuns(a, b);
                    // Screened or taken as clean, the runs stand numbered in order.
                    for (size_t k = 0; k < a.segments.size(); ++k)
                        ASSERT_EQ(a.segments[k].index, static_cast<int>(k)) << "row " << i;
                    EXPECT_EQ(a.unitSet, b.unitSet) << "row " << i;
                    EXPECT_TRUE(a.startUnitIdx == b.startUnitIdx && a.endUnitIdx == b.endUnitIdx &&
                                a.triedMarkers[0] == b.triedMarkers[0] && a.triedMarkers[3] == b.triedMarkers[3] &&
                                a.firstSeg == b.firstSeg && a.lastSeg == b.lastSeg && a.startPt == b.startPt &&
                                a.endPt == b.endPt && a.startFree == b.startFree && a.endFree == b.endFree)
                        << "row " << i;
                }
                if (magick[0] == '\0') {
                    EXPECT_GT(repeats, 0);
                }
                ASSERT_EQ(looped.decoder->mUsedUnitCount, searched.decoder->mUsedUnitCount);
                for (int u = 0; u < looped.decoder->mUsedUnitCount; ++u)
                    ExpectSameUnit(looped.decoder->mUnitPool[static_cast<size_t>(u)],
                                   searched.decoder->mUnitPool[static_cast<size_t>(u)]);
            }
        }
    }
}

class OnedSmallHoles : public symboltools::ScratchDirTest {
protected:
    // Code 128 at ppm pixels a module with white holes of holeHeight pixels
    // punched into the bars every 3 pixels along x: down each such column
    // holes alternate with one or two bar pixels from a seeded phase, in
    // the top share of the image.
    onedtest::ScanZone Punched(int ppm, int holeHeight, double share)
    {
        onedtest::LinearSymbol symbol = onedtest::RenderLinear(m_dir, 20, "Small holes here", ppm);
        if (!symbol.binary)
            return {};
        cv::Mat& m = symbol.binary->GetMat();
        unsigned state = 2463534242u;
        const auto next = [&state]() {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            return state;
        };
        const int holed = static_cast<int>(share * m.rows);
        for (int x = 0; x < m.cols; x += 3) {
            int y = -static_cast<int>(next() % static_cast<unsigned>(holeHeight + 2));
            while (y < holed) {
                for (int k = 0; k < holeHeight; ++k, ++y)
                    if (y >= 0 && y < holed && m.at<unsigned char>(y, x) == 255)
                        m.at<unsigned char>(y, x) = 0;
                y += 1 + static_cast<int>(next() % 2u);
            }
        }
        return onedtest::ZoneOver(symbol, BF_CODE_128, static_cast<float>(ppm));
    }
};

TEST(OnedSmallHoleRepair, KernelsGrowFromTheModuleAndTheBandFollowsIt)
{
    struct Case {
        float module;
        int kernels[3];
        int band;
    };
    const Case cases[] = {{4.0f, {3, 4, 6}, 4}, {20.0f, {6, 9, 13}, 22}, {1.0f, {3, 4, 6}, 1}, {9.0f, {4, 6, 9}, 10}};
    for (const Case& c : cases) {
        int k = 0;
        for (int expected : c.kernels) {
            k = SmallHoleKernelHeight(c.module, k);
            EXPECT_EQ(k, expected) << c.module;
        }
        EXPECT_EQ(SmallHoleBandHeight(c.module, 200), c.band) << c.module;
    }
    EXPECT_EQ(SmallHoleBandHeight(20.0f, 15), 15);
}

TEST_F(OnedSmallHoles, DottedBarsAreDetectedAndClosed)
{
    for (int ppm : {4, 20}) {
        SCOPED_TRACE(std::to_string(ppm) + " px a module");
        onedtest::ScanZone zone = Punched(ppm, 1, 1.0);
        ASSERT_TRUE(zone.decoder);
        KJQOnedDecoder& decoder = *zone.decoder;
        decoder.CalcAllProbeLineRowNo();
        decoder.CreateDecodeRows(false, 0);
        ASSERT_TRUE(decoder.JudgeIfSmallHoleImage());
        EXPECT_NE(decoder.mModuleSizeStatus & kSmallHoleImageStatus, 0);
        decoder.MorphologySmallHoleImage(false, 0);
        EXPECT_EQ(decoder.mModuleSizeStatus & kSmallHoleImageStatus, 0);
        ASSERT_EQ(decoder.mProbeRows.size(), decoder.mProbeLineRowNos.size());
        // The rows run from the white border over the symbol's runs to the border.
        for (const auto& row : decoder.mProbeRows)
            if (zone.symbol.CrossedBy(row->rowNo)) {
                EXPECT_EQ(row->segments.size(), zone.symbol.moduleRuns.size() + 2) << row->rowNo;
            }
    }
}

// The small-hole judge counts a band's runs rather than make its rows: the
// count must be that of the row made, on holed and clear rows, either way.
TEST_F(OnedSmallHoles, RunsCountedAreThoseOfTheRowMade)
{
    for (int ppm : {4, 20})
        for (double share : {1.0, 0.55}) {
            SCOPED_TRACE(std::to_string(ppm) + " px a module, holed over " + std::to_string(share));
            onedtest::ScanZone zone = Punched(ppm, 1, share);
            ASSERT_TRUE(zone.decoder);
            KJQOnedDecoder& decoder = *zone.decoder;
            const int rows = decoder.mBinImage->rows();
            for (bool reversed : {false, true})
                for (int y = 0; y < rows; ++y) {
                    const int counted = decoder.CountRowDecoderRuns(y, reversed);
                    const VTRef<KJQOnedRowDecoder> row = decoder.CreateRowDecoder(y, reversed);
                    EXPECT_EQ(counted, static_cast<int>(row->segments.size())) << y << (reversed ? " reversed" : "");
                }
        }
}

TEST_F(OnedSmallHoles, HolesInFewerThanSixRowsInTenAreLeftAlone)
{
    onedtest::ScanZone zone = Punched(4, 1, 0.55);
    ASSERT_TRUE(zone.decoder);
    KJQOnedDecoder& decoder = *zone.decoder;
    decoder.CalcAllProbeLineRowNo();
    decoder.mProbeRowRatio = 1.0f;
    const VTMatrix* before = decoder.mBinImage.get();
    decoder.StatisticProbeLineStartEndPattern(false, true);
    EXPECT_EQ(decoder.mBinImage.get(), before);
    EXPECT_EQ(decoder.mModuleSizeStatus & kSmallHoleImageStatus, 0);

    // The same dots in every row are repaired on the way.
    onedtest::ScanZone all = Punched(4, 1, 1.0);
    ASSERT_TRUE(all.decoder);
    all.decoder->CalcAllProbeLineRowNo();
    all.decoder->StatisticProbeLineStartEndPattern(false, true);
    EXPECT_NE(all.decoder->mBinImage.get(), all.symbol.binary.get());
    for (const auto& row : all.decoder->mProbeRows)
        if (all.symbol.CrossedBy(row->rowNo)) {
            EXPECT_EQ(row->segments.size(), all.symbol.moduleRuns.size() + 2) << row->rowNo;
        }
}

}  // namespace

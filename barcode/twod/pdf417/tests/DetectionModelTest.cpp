/*
 * Checks PDF417 and MicroPDF417 reading stage by stage, from votes on a single codeword up to
 * finding a symbol on a page. Vote, bounding box and column tests build their inputs by hand with
 * values small enough to work out on paper. Decoding tests take a module grid from Zint, trim and
 * render it, and compare the decoded text with what was encoded. decodeRendered goes through an
 * image with corner points computed from the grid, while VotedSymbol decodes once and then lets a
 * test change the votes of chosen cells before decoding again. The detector tests place rendered
 * symbols at known pixels and check the points that come back.
 */
#include <gtest/gtest.h>

#include <set>

#include "TestSampler.h"
#include "ZintSymbols.h"
#include "falvex/VTDataPriorIterater.h"
#include "twod/pdf417/AmbiguousCodewordSearch.h"
#include "twod/pdf417/BarcodeValue.h"
#include "twod/pdf417/Detector.h"
#include "twod/pdf417/MicroPDF417Common.h"
#include "twod/pdf417/MicroPDF417ScanningDecoder.h"
#include "twod/pdf417/PDF417ScanningDecoder.h"

using namespace zxing::pdf417;
using namespace pdf417test;
using veltrosan::MakeRef;
using veltrosan::kjq::DecodeUnitSettings;
using veltrosan::kjq::KJQ_CodeArea;
using veltrosan::VTRef;

namespace {

// Builds a cell from pairs of value and number of votes. The pattern 0x10000 + value is never
// zero, so these votes count as having a known pattern, and the i-th vote of a value sits at
// position (i, i), which makes the number of positions equal the number of votes.
BarcodeValue votes(const std::vector<std::pair<int, int>>& counts)
{
    BarcodeValue v;
    for (const auto& c : counts)
        for (int i = 0; i < c.second; ++i)
            v.setValue({c.first, 0x10000 + c.first}, i, i);
    return v;
}

// The map is sorted by key, so the result is ascending and can be compared with a literal list
// whatever the order of voting.
std::vector<int> keys(const std::map<int, std::pair<int, int>>& m)
{
    std::vector<int> out;
    for (const auto& e : m)
        out.push_back(e.first);
    return out;
}

TEST(BarcodeValueVotes, CandidateValuesNeedMoreThanHalfOfTheBestCount)
{
    struct Case {
        std::vector<std::pair<int, int>> counts;
        std::vector<int> expected;
    };
    // One vote alone gives no candidate at all. A rival with 1 vote beside 2, or 2 beside 3, is
    // dropped, while 3 beside 4 is kept, so both values come back in the last case only.
    for (const Case& c : {Case{{{5, 1}}, {}}, Case{{{5, 2}, {7, 1}}, {5}}, Case{{{5, 3}, {7, 2}}, {5}},
                          Case{{{5, 4}, {7, 3}}, {5, 7}}}) {
        BarcodeValue v = votes(c.counts);
        EXPECT_EQ(c.expected, keys(v.getCandidateValue()));
    }
}

TEST(BarcodeValueVotes, ValuesOrderedByVotesThenValue)
{
    // 9 and 12 tie at four votes and come back with the smaller value first, although 12 was voted
    // first. 30 has one vote against four and is left out.
    BarcodeValue v = votes({{12, 4}, {9, 4}, {30, 1}});
    std::vector<std::pair<int, int>> got = v.getValue(nullptr, nullptr);
    ASSERT_EQ(2u, got.size());
    EXPECT_EQ(9, got[0].first);
    EXPECT_EQ(12, got[1].first);
    // Given output lists, getValue fills them and returns an empty vector, so a caller has to read
    // one or the other. Entry i of positions belongs to entry i of out.
    CandidateList out;
    std::vector<PositionList> positions;
    EXPECT_TRUE(v.getValue(&out, &positions).empty());
    ASSERT_EQ(2u, out.size());
    EXPECT_EQ(4, out[0].second.first);
    ASSERT_EQ(2u, positions.size());
    EXPECT_EQ(4u, positions[0].size());
    // The score is a whole percentage: 4 votes of the 8 passed in give 50. Without a total, all 9
    // votes in the cell are the base, and 400 / 9 is cut to 44.
    EXPECT_EQ(50, v.getScore(12, 8));
    EXPECT_EQ(44, v.getScore(12));

    // A single entry counts only with a pattern; a vote without one stays out.
    BarcodeValue single;
    single.setValue({77, 0}, 1, 1);
    EXPECT_TRUE(single.getValue(nullptr, nullptr).empty());
}

TEST(BarcodeValueVotes, RunOfReadingsCountsAsEachReading)
{
    // Readings in runs, a pattern first unknown (0) and then known, and a
    // value coming back after another one.
    struct Run {
        std::pair<int, int> value;
        PositionList positions;
    };
    // Value 5 collects 2 + 3 + 1 = 6 votes over three runs. Its pattern starts at 0, becomes
    // 0x10005 with the second run and is not overwritten by the later 0x10055. The last run has no
    // positions, so it must add no vote to 7.
    const std::vector<Run> runs = {{{5, 0}, {{1, 10}, {1, 11}}},
                                   {{5, 0x10005}, {{2, 12}, {2, 13}, {2, 14}}},
                                   {{7, 0x10007}, {{3, 15}}},
                                   {{5, 0x10055}, {{4, 16}}},
                                   {{7, 0x10007}, {}}};
    BarcodeValue oneByOne;
    BarcodeValue inRuns;
    for (const Run& run : runs) {
        // An empty run makes no setValue call at all, which is the behaviour setValues has to
        // match.
        for (const auto& p : run.positions)
            oneByOne.setValue(run.value, p.first, p.second);
        inRuns.setValues(run.value, run.positions);
    }
    EXPECT_EQ(oneByOne.getVotes(), inRuns.getVotes());
    EXPECT_EQ(std::make_pair(6, 0x10005), inRuns.getVotes().at(5));
    for (int value : {5, 7})
        EXPECT_EQ(oneByOne.getPositions(value), inRuns.getPositions(value));
    EXPECT_EQ(6u, inRuns.getPositions(5).size());
}

TEST(BarcodeValueVotes, CombineAndReplace)
{
    BarcodeValue v = votes({{5, 2}, {7, 1}});
    // In a cell that already has votes, combining strengthens only the values it holds: 5 goes
    // from 2 to 22, and 8 is not taken in although it arrives with three votes.
    v.combineValues({{5, {1, 0}}, {8, {3, 0}}});
    EXPECT_EQ(22, v.getConfidence(5));
    EXPECT_EQ(0, v.getConfidence(8));

    // A cell without votes has nothing to strengthen, so it takes over the incoming value with its
    // count of 3.
    BarcodeValue empty;
    empty.combineValues({{4, {3, 0x10004}}});
    EXPECT_EQ(3, empty.getConfidence(4));

    BarcodeValue r = votes({{5, 3}});
    // The new value inherits the three votes and gains one, giving 4. The three positions move
    // along unchanged, so votes and positions no longer match in number, and the old value
    // disappears.
    r.replaceMaxValue(5, 6);
    EXPECT_EQ(4, r.getConfidence(6));
    EXPECT_EQ(3u, r.getPositions(6).size());
    EXPECT_EQ(0u, r.getVotes().count(5));

    // A replacement that sorts before the other values takes its place in
    // value order, with the replaced value's positions.
    BarcodeValue several = votes({{9, 3}, {4, 1}, {7, 1}});
    several.replaceMaxValue(9, 2);
    std::vector<int> order;
    for (const auto& entry : several.votes())
        order.push_back(entry.first);
    EXPECT_EQ((std::vector<int>{2, 4, 7}), order);
    EXPECT_EQ(4, several.getConfidence(2));
    EXPECT_EQ(3u, several.getPositions(2).size());
    EXPECT_EQ(nullptr, several.findVote(9));
}

TEST(BoundingBoxGeometry, CompletionValidityAndMissingRows)
{
    // The matrix takes rows before columns: this image is 100 high and 200 wide, so the last valid
    // row is 99.
    auto image = MakeRef<veltrosan::VTMatrix>(100, 200, CV_8UC1, 0, true);
    auto p = [](float x, float y) { return MakeRef<zxing::ResultPoint>(x, y); };
    // With only the right side known, the left side is put on the image edge at x = 0 and takes
    // the right side's rows 10 and 60.
    BoundingBox right(image, nullptr, nullptr, p(150, 10), p(150, 60));
    ASSERT_TRUE(right.isValid());
    EXPECT_EQ(0, right.getMinX());
    EXPECT_EQ(0.0f, right.getTopLeft()->getX());
    EXPECT_EQ(10, right.getMinY());
    EXPECT_EQ(60, right.getMaxY());
    // A side needs both of its corners or neither. One left corner alone makes the box invalid,
    // even with a complete right side.
    BoundingBox broken(image, p(5, 5), nullptr, p(150, 10), p(150, 60));
    EXPECT_FALSE(broken.isValid());
    BoundingBox box(image, p(5, 5), p(5, 89), p(150, 10), p(150, 60));
    // Growing the left side by 50 rows at the end would reach 89 + 50 = 139, so it is cut to the
    // last image row, 99. The right side keeps its 60, because the flag selects one side.
    VTRef<BoundingBox> grown = box.addMissingRows(0, 50, true);
    EXPECT_EQ(99.0f, grown->getBottomLeft()->getY());
    EXPECT_EQ(60.0f, grown->getBottomRight()->getY());
}

TEST(DetectionResultColumns, NearbyCodewordsAndIndicatorVotes)
{
    auto image = MakeRef<veltrosan::VTMatrix>(100, 200, CV_8UC1, 0, true);
    auto box = MakeRef<BoundingBox>(image, MakeRef<zxing::ResultPoint>(0.0f, 0.0f),
                                    MakeRef<zxing::ResultPoint>(0.0f, 20.0f), nullptr, nullptr);
    // The column covers image rows 0 to 20. Each slot first gets a default codeword, so the
    // searches below run over present but empty entries and not over null ones.
    DetectionResultColumn column(box, 0, 20);
    for (int y = 0; y <= 20; ++y)
        column.setCodeword(y, MakeRef<Codeword>());
    auto found = MakeRef<Codeword>(0, 16, 0, 9, 5, 90.0f, true, 0x1025e);
    column.setCodeword(5, found);
    // The search reaches four rows either way: from 9 and from 1 the codeword at 5 is exactly four
    // away and is found, from 10 it is five away and is not.
    EXPECT_EQ(found.get(), column.getCodewordNearby(9).get());
    EXPECT_EQ(found.get(), column.getCodewordNearby(1).get());
    EXPECT_NE(found.get(), column.getCodewordNearby(10).get());
    auto above = MakeRef<Codeword>(0, 16, 0, 7, 3, 90.0f, true, 0x1027a);
    column.setCodeword(3, above);
    EXPECT_EQ(above.get(), column.getCodewordNearby(4).get());  // upper side first

    // Right indicator codewords: value 36 in cluster 3 is row 4, whose
    // (4 + 2) mod 3 = 0 makes it vote for the upper row count 6 * 3 + 1.
    DetectionResultRowIndicatorColumn indicator(box, false, 0, 20);
    for (int y = 0; y <= 20; ++y)
        indicator.setCodeword(y, MakeRef<Codeword>());
    // Each indicator is placed on two image rows because a value with a single vote gives no
    // candidate. The other slots keep default codewords, which must not vote.
    for (int y : {0, 1})
        indicator.setCodeword(y, MakeRef<Codeword>(0, 16, 3, 36, y, 90.0f, true, 0x1025e));
    for (int y : {2, 3})  // row 5: value 40 mod 30 = 10 gives EC level 3 and lower row count 1
        indicator.setCodeword(y, MakeRef<Codeword>(0, 16, 6, 40, y, 90.0f, true, 0x1027a));
    for (int y : {4, 5})  // row 3: value 37 mod 30 = 7 gives 8 columns
        indicator.setCodeword(y, MakeRef<Codeword>(0, 16, 0, 37, y, 90.0f, true, 0x1029e));
    // The four maps hold, in order, the candidates for the column count, the upper row count, the
    // lower row count and the error correction level.
    std::vector<std::map<int, std::pair<int, int>>> meta = indicator.getCandidateBarcodeMetadata();
    // The row number follows from value and cluster: 36 / 30 * 3 + 3 / 3 = 4. It is not one of the
    // constructor's arguments, so it is checked after the votes have been gathered.
    EXPECT_EQ(4, indicator.getCodewords()[0]->rowNumber);
    ASSERT_EQ(4u, meta.size());
    EXPECT_EQ(std::vector<int>{8}, keys(meta[0]));
    EXPECT_EQ(std::vector<int>{19}, keys(meta[1]));
    EXPECT_EQ(std::vector<int>{1}, keys(meta[2]));
    EXPECT_EQ(std::vector<int>{3}, keys(meta[3]));
}

// Decodes a rendered grid whose rows are rowHeight image rows tall.
VTRef<zxing::DecoderResult> decodeRendered(const Grid& grid, int rowHeight, const DecodeUnitSettings* settings)
{
    // Light border in modules around the symbol. One module is one pixel wide here, so the same
    // number shifts the corner points both across and down.
    const int quiet = 2;
    const int w = static_cast<int>(grid[0].size());
    const int h = static_cast<int>(grid.size());
    auto image = render(grid, 1, rowHeight, quiet);
    // Only points 4 to 7, the corners of the codeword area, are filled in. The first four stay
    // null, as when a symbol's outer edges were not found.
    Points v(8);
    // The last image row that still belongs to the symbol: ten symbol rows of height 3 after a
    // border of 2 end at 2 + 30 - 1 = 31.
    const float bottom = static_cast<float>(quiet + rowHeight * h - 1);
    // The start pattern is 17 modules wide and the stop pattern 18, so the area runs from the
    // first module of the left row indicator to the first module of the stop pattern.
    v[4] = MakeRef<zxing::ResultPoint>(static_cast<float>(quiet + 17), static_cast<float>(quiet));
    v[5] = MakeRef<zxing::ResultPoint>(static_cast<float>(quiet + 17), bottom);
    v[6] = MakeRef<zxing::ResultPoint>(static_cast<float>(quiet + w - 18), static_cast<float>(quiet));
    v[7] = MakeRef<zxing::ResultPoint>(static_cast<float>(quiet + w - 18), bottom);
    // No detection ends the helper with null, the same answer as a failed decode. Tests that
    // expect null therefore pair it with a readable case or a stop flag.
    VTRef<DetectionResult> detection = samplePdf417(image, v);
    if (!detection)
        return nullptr;
    CodewordList codewords;
    auto info = MakeRef<zxing::PDF417DecodeInfo>();
    return PDF417ScanningDecoder::decode(image, v, detection, codewords, info, nullptr, settings, nullptr);
}

TEST(RowNumberRepair, SymbolRowsShorterThanAnImageRowFailTheDecode)
{
    Grid grid = trimPdf417(zintDump("-b 55", "Row height"), false);
    // One image row per symbol row leaves the indicator span below the row
    // count; the decode must fail instead of dividing by zero.
    EXPECT_FALSE(decodeRendered(grid, 1, nullptr));
    // The same grid at two image rows per symbol row reads correctly, which shows that the height
    // alone caused the failure above.
    VTRef<zxing::DecoderResult> ok = decodeRendered(grid, 2, nullptr);
    ASSERT_TRUE(ok);
    EXPECT_EQ("Row height", ok->getText());
}

TEST(ScanningDecoder, StopFlagEndsTheDecode)
{
    Grid grid = trimPdf417(zintDump("-b 55", "Stop"), false);
    DecodeUnitSettings settings;
    // The flag is set before decoding starts, on an otherwise readable symbol of row height 3, so
    // the null result can be put down to the flag.
    settings.needToStop = true;
    EXPECT_FALSE(decodeRendered(grid, 3, &settings));
}

TEST(ScanningDecoder, CorrectsDamagedCodewords)
{
    // Level 4 gives 32 check codewords, plenty for three damaged cells. Start pattern and left
    // indicator take 34 modules, so modules 34 to 50 are the first data codeword of a row. Filling
    // them with one-module stripes leaves no valid pattern of four bars and four spaces there.
    Grid grid = trimPdf417(zintDump("-b 55 --secure=4", "Damaged but readable"), false);
    // Blot one data codeword in three different rows.
    for (std::size_t row : {0u, 3u, 5u})
        for (std::size_t x = 34; x < 51; ++x)
            grid[row][x] = (x % 2) == 0;
    VTRef<zxing::DecoderResult> r = decodeRendered(grid, 3, nullptr);
    ASSERT_TRUE(r);
    EXPECT_EQ("Damaged but readable", r->getText());
    EXPECT_GE(r->getErrorsCorrected(), 1);
}

TEST(ModuleGrids, SizesAndInvalidSlotCounts)
{
    // Six codewords fill two columns by three rows. Pattern 0 means unknown, so the grid has to be
    // drawn from the value.
    CodewordList codewords(6, {0, 0});
    VTRef<zxing::BitMatrix> grid = PDF417Common::GenBitMatrixByCodewords(nullptr, CandidateRows(), codewords, 2, 3, 0);
    ASSERT_TRUE(grid);
    // The width is 17 for the start pattern, 17 for each of two indicators and two data columns,
    // and 18 for the stop pattern: 17 + 68 + 18 = 103. The start pattern opens with an
    // eight-module bar and module 102 is the closing bar.
    EXPECT_EQ(103u, grid->getWidth());
    EXPECT_EQ(3u, grid->getHeight());
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 8; ++x)
            EXPECT_TRUE(grid->get(x, y));
        EXPECT_TRUE(grid->get(102, y));
    }
    // A known pattern is written as given even when it is not the value's.
    codewords[0] = {5, 0x1025e};
    grid = PDF417Common::GenBitMatrixByCodewords(nullptr, CandidateRows(), codewords, 2, 3, 0);
    // Reads the first data codeword back, leftmost module as the highest bit. All 17 modules are
    // needed because patterns such as 0x1025e have bit 16 set.
    int written = 0;
    for (int x = 0; x < 17; ++x)
        written = written << 1 | (grid->get(34 + x, 0) ? 1 : 0);
    EXPECT_EQ(0x1025e, written);

    // Four slots by eight rows give a width of 82: three codewords of 17, three row address
    // patterns of 10 and a closing bar. The centre pattern thus takes up one of the four slots. A
    // single slot gives 17 + 20 + 1 = 38.
    CodewordList micro(4 * 8, {0, 0});
    EXPECT_EQ(82u, MicroPDF417Common::GenBitMatrixByCodewords(nullptr, CandidateRows(), micro, 4, 8, 0, 0x010101)
                       ->getWidth());
    EXPECT_EQ(38u, MicroPDF417Common::GenBitMatrixByCodewords(nullptr, CandidateRows(), micro, 1, 11, 0, 0x010101)
                       ->getWidth());
    // Slot counts no symbol has would write past the grid's rows.
    for (int slots : {0, 3, 6, 9})
        EXPECT_FALSE(MicroPDF417Common::GenBitMatrixByCodewords(nullptr, CandidateRows(), micro, slots, 8, 0, 0x010101));
    VTRef<zxing::BitMatrix> start = MicroPDF417Common::GenBitMatrixByCodewords(nullptr, CandidateRows(), micro, 1, 11, 0,
                                                                               0x010101);
    int left = 0;
    int right = 0;
    // The left row address pattern covers modules 0 to 9. One 17-module codeword follows, so the
    // right one starts at 27 and the closing bar is module 37.
    for (int x = 0; x < 10; ++x) {
        left = left << 1 | (start->get(x, 0) ? 1 : 0);
        right = right << 1 | (start->get(27 + x, 0) ? 1 : 0);
    }
    EXPECT_EQ(MicroPDF417Common::LR_RAP_TABLE[0], left);
    EXPECT_EQ(MicroPDF417Common::LR_RAP_TABLE[0], right);
    EXPECT_TRUE(start->get(37, 0));

    // An empty matrix offers no cells to read, whatever sizes are passed beside it, so the call
    // must return null.
    zxing::PDF417DecodeInfo info;
    CodewordList out;
    MicroPDF417ScanningDecoder::Matrix none;
    EXPECT_FALSE(MicroPDF417ScanningDecoder::createDecoderResult(info, out, 8, 5, 14, nullptr, nullptr, &none, nullptr,
                                                                 nullptr, false));
}

TEST(Pdf417Detector, FindsASymbolInTheRightHalfOfAWideImage)
{
    Grid grid = trimPdf417(zintDump("-b 55", "Right half"), false);
    // Three pixels per module and a border of four modules put the first bar 12 pixels from the
    // edge of the rendered image. The expected coordinates below all start from that 12.
    VTRef<veltrosan::VTMatrix> symbol = render(grid, 3, 3, 4);
    auto wide = MakeRef<veltrosan::VTMatrix>(symbol->rows(), symbol->cols() * 4, CV_8UC1, 0, true);
    // The page is four symbols wide and the symbol fills the last quarter, so x coordinates
    // counted from the area and from the page differ by this offset.
    const int offset = symbol->cols() * 3;
    for (int y = 0; y < symbol->rows(); ++y)
        for (int x = 0; x < symbol->cols(); ++x)
            wide->GetMat().at<std::uint8_t>(y, offset + x) = symbol->GetMat().at<std::uint8_t>(y, x);
    KJQ_CodeArea area(symbol->cols() + offset, symbol->rows());
    // Corners go clockwise from the top left and name the last pixel inside the symbol, hence the
    // - 1.
    const veltrosan::VTPoint_<int> vertices[4] = {
        {offset, 0}, {offset + symbol->cols() - 1, 0}, {offset + symbol->cols() - 1, symbol->rows() - 1},
        {offset, symbol->rows() - 1}};
    area.SetVertices(vertices);
    VTRef<PDF417DetectorResult> found = Detector::detect(wide, false, nullptr, &area, nullptr);
    ASSERT_TRUE(found);
    EXPECT_FALSE(found->getIsRotated());
    Points v = found->getPoints().front();
    ASSERT_TRUE(v[0] && v[2] && v[4] && v[6]);
    // Points 0 and 4 mark the two sides of the start pattern, 17 modules or 51 pixels apart. Point
    // 2 lies just past the stop pattern, a full grid width from point 0. All are in page
    // coordinates.
    EXPECT_EQ(static_cast<float>(offset + 12), v[0]->getX());
    EXPECT_EQ(static_cast<float>(offset + 12 + 17 * 3), v[4]->getX());
    EXPECT_EQ(static_cast<float>(offset + 12 + static_cast<int>(grid[0].size()) * 3), v[2]->getX());
}

TEST(Pdf417Detector, FindsAnUpsideDownSymbolWhereverItsAreaLiesOnThePage)
{
    Grid grid = trimPdf417(zintDump("-b 55 --cols=3", "Upside down, off the middle"), false);
    VTRef<veltrosan::VTMatrix> symbol = render(grid, 3, 3, 4);
    const int sw = symbol->cols();
    const int sh = symbol->rows();
    struct Place {
        int x;
        int y;
    };
    // Corners of a page three symbols wide and tall, and its middle.
    for (const Place& at : {Place{0, 0}, Place{2 * sw, 2 * sh}, Place{5, 2 * sh - 3}, Place{2 * sw - 7, 4},
                            Place{sw, sh}}) {
        SCOPED_TRACE(testing::Message() << "symbol at " << at.x << "," << at.y);
        // The page is created anew for each place, so that no earlier symbol remains on it.
        // Copying each pixel to the mirrored row and column turns the symbol by half a turn.
        auto page = MakeRef<veltrosan::VTMatrix>(3 * sh, 3 * sw, CV_8UC1, 0, true);
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw; ++x)
                page->GetMat().at<std::uint8_t>(at.y + sh - 1 - y, at.x + sw - 1 - x) =
                    symbol->GetMat().at<std::uint8_t>(y, x);
        KJQ_CodeArea area(page->cols(), page->rows());
        const veltrosan::VTPoint_<int> vertices[4] = {
            {at.x, at.y}, {at.x + sw - 1, at.y}, {at.x + sw - 1, at.y + sh - 1}, {at.x, at.y + sh - 1}};
        area.SetVertices(vertices);
        VTRef<PDF417DetectorResult> found = Detector::detect(page, false, nullptr, &area, nullptr);
        ASSERT_TRUE(found);
        // A rotated result gives its points in the coordinates of the turned page, so they cannot
        // be compared with at.x and at.y directly.
        EXPECT_TRUE(found->getIsRotated());
        Points v = found->getPoints().front();
        ASSERT_TRUE(v[0] && v[2] && v[4] && v[6]);
        // Where the symbol stands upright in the turned page.
        const int left = page->cols() - at.x - sw;
        // With a page three symbols high, a symbol at the very top (at.y = 0) lands at 2 * sh
        // after the turn, and one at 2 * sh lands at 0.
        const int top = page->rows() - at.y - sh;
        EXPECT_EQ(static_cast<float>(left + 12), v[0]->getX());
        EXPECT_EQ(static_cast<float>(left + 12 + static_cast<int>(grid[0].size()) * 3), v[2]->getX());
        // The vertical points are only required to lie within the rendered symbol, border
        // included. The horizontal ones above must be exact.
        EXPECT_LE(static_cast<float>(top), v[0]->getY());
        EXPECT_GE(static_cast<float>(top + sh), v[1]->getY());
    }
}

TEST(Pdf417Detector, RejectsSymbolsTooShortToTrack)
{
    Grid grid = trimPdf417(zintDump("-b 55 --rows=3", "Short"), false);
    ASSERT_EQ(3u, grid.size());
    // Three rows of three image rows each: 9 rows between top and bottom.
    VTRef<veltrosan::VTMatrix> image = render(grid, 3, 1, 4);
    // At one image row per symbol row the three rows are too few to follow. The next line renders
    // the same grid at three image rows each, nine in all, and that is enough.
    EXPECT_FALSE(Detector::detect(image, false, nullptr, nullptr, nullptr));
    EXPECT_TRUE(Detector::detect(render(grid, 3, 3, 4), false, nullptr, nullptr, nullptr));
}

}  // namespace

namespace {

// A symbol's codewords voted three times into a matrix of its own, so that
// cells can be given other readings.
struct VotedSymbol {
    // The codewords of the undamaged symbol, used both to fill the matrix and as the expected
    // answer. Tests assert that it is not empty before they touch a cell, because a failed setup
    // leaves the matrix without rows.
    CodewordList truth;
    int rows = 0;
    int columns = 0;
    // Owns the cells, while matrix holds only row pointers into it. Resizing the store after
    // construction, or copying the struct, would leave those pointers aimed at the wrong memory.
    std::vector<BarcodeValue> store;
    PDF417ScanningDecoder::Matrix matrix;

    VotedSymbol(const std::string& options, const std::string& data)
    {
        Grid grid = trimPdf417(zintDump(options, data), false);
        VTRef<veltrosan::VTMatrix> image = render(grid, 1, 3, 2);
        const int w = static_cast<int>(grid[0].size());
        const float bottom = static_cast<float>(2 + 3 * static_cast<int>(grid.size()) - 1);
        Points v = {nullptr, nullptr, nullptr, nullptr, MakeRef<zxing::ResultPoint>(19.0f, 2.0f),
                    MakeRef<zxing::ResultPoint>(19.0f, bottom),
                    MakeRef<zxing::ResultPoint>(static_cast<float>(w - 16), 2.0f),
                    MakeRef<zxing::ResultPoint>(static_cast<float>(w - 16), bottom)};
        VTRef<DetectionResult> detection = samplePdf417(image, v);
        auto info = MakeRef<zxing::PDF417DecodeInfo>();
        if (!detection || !PDF417ScanningDecoder::decode(image, v, detection, truth, info, nullptr, nullptr, nullptr))
            return;
        rows = detection->getBarcodeRowCount();
        // The matrix has a column for each of the two row indicators beside the data columns.
        columns = detection->getBarcodeColumnCount() + 2;
        store.assign(static_cast<std::size_t>(rows * columns), BarcodeValue());
        for (int r = 0; r < rows; ++r)
            matrix.push_back(store.data() + r * columns);
        // Three votes make the true value a solid candidate, yet five votes for another value can
        // still push it to second place.
        for (std::size_t k = 0; k < truth.size(); ++k)
            vote(k, truth[k].first, 3);
    }
    // Maps a codeword index to its cell, skipping the left indicator column. With three data
    // columns, index 7 is row 7 / 3 = 2, column 7 % 3 + 1 = 2.
    BarcodeValue& cell(std::size_t k)
    {
        const std::size_t dataColumns = static_cast<std::size_t>(columns - 2);
        return matrix[k / dataColumns][static_cast<int>(k % dataColumns) + 1];
    }
    // Adds to the votes already in the cell, so calling it with a wrong value makes the cell
    // ambiguous and does not replace its reading.
    void vote(std::size_t k, int value, int times)
    {
        for (int i = 0; i < times; ++i)
            cell(k).setValue({value, 0x10000 + value}, 1, 1);
    }
    // The cell read as value alone, or not read at all for a negative value.
    void replace(std::size_t k, int value)
    {
        // Clears the true value's votes first. Without this, a wrong value with three votes would
        // only tie with the truth and the cell would be ambiguous, not wrong.
        cell(k) = BarcodeValue();
        if (value >= 0)
            vote(k, value, 3);
    }
    VTRef<zxing::DecoderResult> decode(zxing::PDF417DecodeInfo& info, CodewordList& codewords, int ecLevel)
    {
        return PDF417ScanningDecoder::createDecoderResult(nullptr, info, codewords, rows, columns, ecLevel, nullptr, -1,
                                                          nullptr, &matrix, nullptr, nullptr, false, nullptr);
    }
    // Decodes at level 0 and expects the text and every codeword of the symbol.
    void expectRead(const std::string& text, zxing::PDF417DecodeInfo& info)
    {
        CodewordList codewords;
        VTRef<zxing::DecoderResult> result = decode(info, codewords, 0);
        ASSERT_TRUE(result);
        EXPECT_EQ(text, result->getText());
        for (std::size_t k = 0; k < truth.size(); ++k)
            EXPECT_EQ(truth[k].first, codewords[k].first) << k;
    }
};

TEST(ScanningDecoder, TriesOtherCandidatesOfAmbiguousCodewords)
{
    // Level 0 has two check codewords, enough to mend one unknown error, so a symbol with three
    // wrong cells reads only if other candidates are tried.
    VotedSymbol symbol("-b 55 --secure=0 --cols=3", "Ambiguous votes");
    ASSERT_FALSE(symbol.truth.empty());
    const CodewordList& truth = symbol.truth;
    // Three cells whose best vote is wrong, more than two check codewords mend.
    for (std::size_t k : {3u, 7u, 11u})
        symbol.vote(k, (truth[k].first + 1) % 900, 5);
    zxing::PDF417DecodeInfo fresh;
    symbol.expectRead("Ambiguous votes", fresh);
    // The decode information keeps both readings of an ambiguous cell, best first.
    const int dataColumns = symbol.columns - 2;
    // Candidate rows are laid out like the matrix, indicator column included: with three data
    // columns, codeword 3 is found in row 1, column 1.
    const CandidateList& kept = fresh.candidateRows[3 / dataColumns][3 % dataColumns + 1];
    ASSERT_EQ(2u, kept.size());
    EXPECT_EQ((truth[3].first + 1) % 900, kept[0].first);
    EXPECT_EQ(truth[3].first, kept[1].first);
}

TEST(ScanningDecoder, CombinesSecondAndThirdCandidates)
{
    VotedSymbol symbol("-b 55 --secure=0 --cols=3", "Two ambiguity levels");
    ASSERT_FALSE(symbol.truth.empty());
    const CodewordList& truth = symbol.truth;
    // Two cells read right only at their third candidate, two at their
    // second: every reading from one level alone leaves two errors.
    for (std::size_t k : {4u, 9u}) {
        // Counts of 5, 4 and the original 3 fix the ranking: truth + 1 first, truth + 2 second and
        // the truth third. The modulus keeps the wrong values below 900.
        symbol.vote(k, (truth[k].first + 1) % 900, 5);
        symbol.vote(k, (truth[k].first + 2) % 900, 4);
    }
    for (std::size_t k : {6u, 13u})
        symbol.vote(k, (truth[k].first + 1) % 900, 5);
    zxing::PDF417DecodeInfo info;
    symbol.expectRead("Two ambiguity levels", info);
}

// A reading mended with nearly all of its check codewords may be a
// miscorrection: it decodes but stays below the reader's default confidence
// of 30. Level 2 has eight check codewords; with two errors or fewer the
// reading is trusted while erasures + 2 * errors stays at five or less, with
// three errors at six or less.
TEST(ScanningDecoder, ReadingsThatSpendNearlyAllCheckCodewordsAreNotTrusted)
{
    struct Case {
        int erasures;
        int errors;
        bool trusted;
    };
    // The sum erasures + 2 * errors is at most 8 in each case, so all of them can be mended and
    // only the trust differs: (1, 2) gives 5 and passes, (3, 2) gives 7 and does not, (0, 3) gives
    // 6 and passes thanks to the wider limit for three errors.
    const Case cases[] = {{0, 0, true},  {5, 0, true},  {3, 1, true},  {1, 2, true},  {0, 3, true},
                          {6, 0, false}, {3, 2, false}, {4, 2, false}, {2, 3, false}};
    const std::string text = "Spent check codewords, level two";
    for (const Case& c : cases) {
        // Built anew for each case, since damage to the cells stays in the symbol.
        VotedSymbol symbol("-b 55 --secure=2 --cols=3", text);
        ASSERT_GT(symbol.truth.size(), 24u);
        // Damage on every other data codeword after the length descriptor.
        std::size_t k = 2;
        // k runs on into the next loop, so an error never lands on an erased cell. Six damaged
        // cells reach index 12 at most, well inside the 24 asserted above.
        for (int e = 0; e < c.erasures; ++e, k += 2)
            symbol.replace(k, -1);
        for (int e = 0; e < c.errors; ++e, k += 2)
            symbol.replace(k, (symbol.truth[k].first + 7) % 900);
        zxing::PDF417DecodeInfo info;
        CodewordList codewords;
        VTRef<zxing::DecoderResult> result = symbol.decode(info, codewords, 2);
        const std::string label = std::to_string(c.erasures) + " erasures, " + std::to_string(c.errors) + " errors";
        ASSERT_TRUE(result) << label;
        EXPECT_EQ(text, result->getText()) << label;
        // An erasure and an error each count as one corrected codeword, though an error costs
        // twice as many check codewords.
        EXPECT_EQ(c.erasures + c.errors, result->getErrorsCorrected()) << label;
        EXPECT_EQ(c.trusted, result->getFinalScore() >= 30.0f) << label << ", score " << result->getFinalScore();
    }
}

TEST(AmbiguousSearch, VisitsEveryMixOfTwoLevelsInPriorityOrder)
{
    // Three codewords with three candidates each, the most confident last.
    std::vector<veltrosan::AmbiguousIndexValuesInfo> infos;
    std::vector<int> positions = {0, 1, 2};
    // The last digit of a value is the index of its candidate, so 12 is the third candidate of
    // codeword 1. Position and confidence are both p, which makes the last codeword the most
    // confident.
    for (int p = 0; p < 3; ++p)
        infos.emplace_back(std::vector<int>{10 * p, 10 * p + 1, 10 * p + 2}, p, p);
    std::sort(infos.begin(), infos.end(), veltrosan::CmpByAmbiguousIndexValuesInfoConfidenceLargeToSmall);
    CodewordList codewords = {{0, 7}, {10, 7}, {20, 7}};
    std::vector<std::string> seen;
    // Stands in for the decoder. It reads codewords by reference while the search is changing them
    // and returns null, which tells the search to go on, so every combination tried is recorded.
    auto record = [&]() {
        std::string candidates;
        for (const auto& c : codewords)
            candidates += static_cast<char>('0' + c.first % 10);
        seen.push_back(candidates);
        return VTRef<zxing::DecoderResult>();
    };
    EXPECT_FALSE(AmbiguousCodewordSearch::run(2, codewords, positions, infos, nullptr, record));
    // Every assignment but the first reading, singles before pairs, the most
    // confident codeword (the last) first; the eighth mixes both levels.
    ASSERT_EQ(26u, seen.size());
    // Three candidates for three codewords give 27 assignments, 26 without the first reading. The
    // set shows that none is tried twice.
    EXPECT_EQ((std::set<std::string>(seen.begin(), seen.end()).size()), 26u);
    EXPECT_EQ("001", seen[0]);
    EXPECT_EQ("010", seen[1]);
    EXPECT_EQ("012", seen[7]);
    EXPECT_EQ("222", seen[25]);
    // After a search without success the codewords hold their first readings again.
    EXPECT_EQ((CodewordList{{0, 7}, {10, 7}, {20, 7}}), codewords);
}

TEST(ScanningDecoder, RefusesMoreCheckCodewordsThanCodewords)
{
    // Level 8 has 512 check codewords: no symbol of 203 codewords has them.
    CodewordList zeros(203, {0, 0});
    // A sequence of zeros satisfies every check, so the outcome depends on the counts alone: 128
    // check codewords among 203 pass, but 203 would leave no data and are refused as well.
    int corrected = 0;
    EXPECT_FALSE(PDF417ScanningDecoder::correctErrors(zeros, {}, 512, corrected));
    EXPECT_FALSE(PDF417ScanningDecoder::correctErrors(zeros, {}, 203, corrected));
    EXPECT_TRUE(PDF417ScanningDecoder::correctErrors(zeros, {}, 128, corrected));

    VotedSymbol symbol("-b 55 --secure=0 --cols=3", "Misread level");
    ASSERT_FALSE(symbol.truth.empty());
    // A copy, because correctErrors may write to its argument and symbol.truth is needed again
    // below.
    CodewordList truth = symbol.truth;
    EXPECT_TRUE(PDF417ScanningDecoder::correctErrors(truth, {}, 2, corrected));
    EXPECT_FALSE(PDF417ScanningDecoder::correctErrors(truth, {}, static_cast<int>(truth.size()), corrected));
    // The same symbol said to carry more check codewords than it has
    // codewords fails at once, ambiguous cells or not.
    symbol.vote(5, (symbol.truth[5].first + 1) % 900, 5);
    CodewordList codewords;
    zxing::PDF417DecodeInfo info;
    const int level = 5;
    // Guards the premise: level 5 stands for 2 << 5 = 64 check codewords, which must be at least
    // as many as the symbol has codewords in total.
    ASSERT_LE(static_cast<int>(symbol.truth.size()), 2 << level);
    EXPECT_FALSE(symbol.decode(info, codewords, level));
}

}  // namespace

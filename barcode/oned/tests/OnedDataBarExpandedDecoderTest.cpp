// The DataBar Expanded and Expanded Stacked multi-row decoders on zint
// symbols placed on a page, rectified and binarised as the decode unit
// does, and the rules their decoding rests on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "classification/DataBarPatternTables.h"
#include "falvex/BarcodeFormats.h"
#include "oned/KJQDataBarExpandedStackedDecoder.h"
#include "oned/KJQDatabarExpandedDecoder.h"
#include "oned/KJQDatabarExpandedFragmentDecoder.h"
#include "oned/tests/DataBarRowFixtures.h"
#include "oned/tests/DataBarZoneFixture.h"
#include "oned/tests/LinearResultFixtures.h"
#include "oned/tests/ScanZoneFixture.h"
#include "oned/tests/TurnedZoneFixture.h"
#include "testsupport/ScratchDirTest.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace onedtest;

namespace {

// Each sample of Cases() goes to zint, and what the decoders return is compared with
// gs1ElementString of the same data, so zint is the reference for text and module rows. The
// fixture tests draw a page into m_dir, cut the symbol's zone from it and decode that, with zbar
// as a second reader where the page is degraded. The plain tests below need no page: one feeds
// module runs straight to the single-line decoder, and the others set up decoder state or call the
// finder rules directly. Stacked samples whose data fit one row are skipped or expected to fail,
// so SymbolRows is asked for the row count first.
class OnedDataBarExpandedDecoder : public symboltools::ScratchDirTest {};

// The text without the separators that end variable-length fields, as
// zbar's text writes it.
std::string Plain(const std::string& text)
{
    std::string plain = text;
    plain.erase(std::remove(plain.begin(), plain.end(), '\x1D'), plain.end());
    return plain;
}

// The data is in zint's bracketed form, which gs1ElementString turns into the expected text. For
// type 31 cols is 0 and has no effect, since ZintOptions looks at the type first.
struct ExpandedCase {
    int type;  // 31 Expanded, 81 Expanded Stacked
    int cols;  // segment pairs per row of the stacked form
    const char* data;
};

std::string ZintOptions(const ExpandedCase& c)
{
    // Type 81 with 2 pairs gives "--cols=2"; type 31 gives an empty string, which leaves the zint
    // command unchanged.
    return c.type == 81 ? "--cols=" + std::to_string(c.cols) : std::string();
}

std::uint64_t FormatOf(const ExpandedCase& c)
{
    return c.type == 81 ? BF_GS1_DATABAR_EXPANDED_STACKED : BF_GS1_DATABAR_EXPANDED;
}

// zint's symbol rows (separator rows left out) as strings of 0 and 1.
std::vector<std::string> SymbolRows(const ExpandedCase& c)
{
    const std::string dump = symboltools::runChecked("zint -b " + std::to_string(c.type) + " " + ZintOptions(c) +
                                                     " --dump -d " + symboltools::shellQuote(c.data));
    // The row width is taken from the dump itself, as it differs with the data and with cols.
    const symboltools::Grid grid = symboltools::parseZintDump(dump, symboltools::dumpRowBits(dump));
    std::vector<std::string> rows;
    // Three separator rows lie between two symbol rows, so the symbol rows are grid rows 0, 4, 8
    // and so on. A grid of 5 rows gives two strings, and a one-row symbol gives one.
    for (size_t r = 0; r < grid.size(); r += 4) {
        std::string bits;
        for (bool b : grid[r])
            bits.push_back(b ? '1' : '0');
        rows.push_back(bits);
    }
    return rows;
}

std::string ZbarText(const std::string& page)
{
    // zbarimg ends with a non-zero status when it finds no symbol, which is an ordinary outcome on
    // a degraded page, so this goes through run and not runChecked.
    const std::string out =
        symboltools::run("zbarimg -q --nodbus " + symboltools::shellQuote(page) + " 2>/dev/null");
    const std::string name = "DataBar-Exp:";
    const size_t at = out.find(name);
    // The empty string stands for "not read". It equals no sample's element string, so the
    // comparison with zbar then demands nothing of our decoder.
    if (at == std::string::npos)
        return std::string();
    const size_t end = out.find('\n', at);
    // The length is counted from behind the name: the newline's position less the start and the
    // name's size. Output without a final newline is taken to its end.
    return out.substr(at + name.size(), end == std::string::npos ? std::string::npos : end - at - name.size());
}

const std::vector<ExpandedCase>& Cases()
{
    // The order matters to the tests that derive module size and rotation from a running index: a
    // sample inserted in the middle shifts these for every sample after it. The 3103 sample has
    // six characters, thus three pairs, so it stacks to three rows at one pair per row and to two
    // rows at two pairs, the last of them half filled.
    static const std::vector<ExpandedCase> cases = {
        {31, 0, "[01]90012345678908[3103]001750"},
        {31, 0, "[01]12345678901231"},
        {31, 0, "[21]abc-123"},
        {31, 0, "[10]12A"},
        {31, 0, "[10]1ABCDEF;:/1234567"},
        {31, 0, "[01]90012345678908[3202]001234[13]100224"},
        {81, 1, "[01]90012345678908[3103]001750"},
        {81, 2, "[01]90012345678908[3103]001750"},
        {81, 2, "[01]42345678901232[10]ABC123"},
        {81, 3, "[01]42345678901232[10]ABC123[21]XYZ"},
        {81, 4, "[10]12345[21]XY/z[240]ABCDEFGHIJKL"},
    };
    return cases;
}

TEST_F(OnedDataBarExpandedDecoder, TurnedAndMirroredSymbolsGiveTheirElementString)
{
    // Mirrored, a stacked symbol keeps its rows top down while each reads
    // right to left.
    std::vector<Degradation> placements;
    // This gives seven placements: five rotations as printed, and the mirrored symbol at 0 and 90
    // degrees only.
    for (double rotate : {0.0, 3.0, 90.0, 180.0, 357.0})
        for (bool mirror : {false, true})
            if (!mirror || rotate == 0.0 || rotate == 90.0) {
                placements.emplace_back();
                placements.back().rotate = rotate;
                placements.back().mirror = mirror;
            }
    int index = 0;
    for (const ExpandedCase& c : Cases())
        for (const Degradation& d : placements) {
            // The size runs through 2, 3 and 4 pixels per module. Seven placements leave a
            // remainder of 1 when divided by 3, so the same placement moves on one size with each
            // sample: the first placement has index 0, 7 and 14 for the first three samples, hence
            // 2, 3 and 4.
            const int ppm = 2 + index++ % 3;
            SCOPED_TRACE(std::string(c.data) + " b" + std::to_string(c.type) + " cols " + std::to_string(c.cols) +
                         " turned " + std::to_string(d.rotate) + (d.mirror ? " mirrored" : "") + " at " +
                         std::to_string(ppm));
            TurnedZone turned = MakeTurnedZone(m_dir, c.type, c.data, ppm, d, ZintOptions(c));
            ASSERT_TRUE(turned.zone.binary);
            VTRef<zxing::Result> result = ReadDataBarZone(turned, FormatOf(c));
            if (c.type == 81 && SymbolRows(c).size() == 1) {
                // A stacked symbol of one row is left to the Expanded decoder.
                EXPECT_FALSE(result);
                continue;
            }
            ASSERT_TRUE(result);
            EXPECT_EQ(symboltools::gs1ElementString(c.data), result->getText());
            EXPECT_EQ(FormatOf(c), result->getBarcodeFormat());
            EXPECT_FALSE(result->getIsCompositeCode());
        }
}

TEST_F(OnedDataBarExpandedDecoder, DegradedSymbolsAreReadWhereZbarReadsThem)
{
    int index = 0;
    for (const ExpandedCase& c : Cases())
        for (int kind = 0; kind < 3; ++kind, ++index) {
            Degradation d;
            // With three kinds per sample the parity of the index flips for a given kind from one
            // sample to the next: blur has index 0 for the first sample and 3 for the second, so
            // it is met both upright and half turned. The module size below hangs on the same
            // parity, so upright symbols have 3 pixels per module and turned ones 4.
            d.rotate = index % 2 == 0 ? 0.0 : 180.0;
            // Each page carries a single kind of damage, so a failure's "kind" in the trace names
            // its cause.
            d.blur = kind == 0 ? 0.8 : 0.0;
            d.noise = kind == 1 ? 0.4 : 0.0;
            d.perspective = kind == 2;
            const int ppm = 3 + index % 2;
            SCOPED_TRACE(std::string(c.data) + " b" + std::to_string(c.type) + " kind " + std::to_string(kind) +
                         " at " + std::to_string(ppm));
            TurnedZone turned = MakeTurnedZone(m_dir, c.type, c.data, ppm, d, ZintOptions(c));
            ASSERT_TRUE(turned.zone.binary);
            VTRef<zxing::Result> result = ReadDataBarZone(turned, FormatOf(c));
            const std::string peer = ZbarText(turned.pagePath);
            // A missed read is tolerated here, but a wrong text fails whatever zbar makes of the
            // page.
            if (result) {
                EXPECT_EQ(symboltools::gs1ElementString(c.data), result->getText());
            }
            // zbar's misreads are left out.
            if (Plain(peer) == Plain(symboltools::gs1ElementString(c.data)) && !(c.type == 81 && SymbolRows(c).size() == 1)) {
                EXPECT_TRUE(result) << "zbar read " << peer;
            }
        }
}

TEST_F(OnedDataBarExpandedDecoder, ModuleMatrixIsZintsSymbolRows)
{
    for (const ExpandedCase& c : Cases()) {
        const std::vector<std::string> rows = SymbolRows(c);
        // This drops the type 31 samples as well as stacked ones that fit a single row.
        if (rows.size() < 2)
            continue;
        SCOPED_TRACE(std::string(c.data) + " cols " + std::to_string(c.cols));
        TurnedZone turned = MakeTurnedZone(m_dir, c.type, c.data, 3, Degradation(), ZintOptions(c));
        ASSERT_TRUE(turned.zone.binary);
        VTRef<zxing::Result> result = ReadDataBarZone(turned, FormatOf(c));
        ASSERT_TRUE(result);
        const VTRef<zxing::BitMatrix> matrix = result->getSamplingResult();
        ASSERT_TRUE(matrix);
        // The matrix has one line per symbol row, without separators and without repeating a row
        // for its printed height.
        ASSERT_EQ(rows.size(), static_cast<size_t>(matrix->getHeight()));
        for (size_t r = 0; r < rows.size(); ++r) {
            std::string bits;
            for (int x = 0; x < static_cast<int>(matrix->getWidth()); ++x)
                bits.push_back(matrix->get(x, static_cast<int>(r)) ? '1' : '0');
            // zint's row holds the guards and, on the last row, blank pairs;
            // the matrix row is its pairs, padded with spaces.
            const std::string pairs = bits.substr(0, bits.find_last_of('1') + 1);
            // The pairs are searched for anywhere in zint's row because they begin behind its left
            // guard. No row is reversed before the comparison, so the matrix must hold the rows as
            // printed from left to right.
            EXPECT_NE(rows[r].find(pairs), std::string::npos) << r << ": " << pairs << " in " << rows[r];
        }
    }
}

// After a stacked decode the record holds each symbol row in reading order,
// with its share of the height and the finders it shows: every row but the
// last one finder a pair.
TEST_F(OnedDataBarExpandedDecoder, GroupRecordHoldsEachSymbolRowAndItsFinders)
{
    for (const ExpandedCase& c : Cases()) {
        const size_t rows = SymbolRows(c).size();
        if (c.type != 81 || rows < 2)
            continue;
        for (double rotate : {0.0, 180.0}) {
            SCOPED_TRACE(std::string(c.data) + " cols " + std::to_string(c.cols) + " turned " +
                         std::to_string(rotate));
            Degradation d;
            d.rotate = rotate;
            TurnedZone turned = MakeTurnedZone(m_dir, c.type, c.data, 3, d, ZintOptions(c));
            ASSERT_TRUE(turned.zone.binary);
            // The decode unit's two binarisations in turn; the zone outlives
            // its decoder's use.
            ScanZone zone = DataBarZoneFor(turned.zone, turned.moduleSize, FormatOf(c));
            // The second binarisation is tried only when the first gives no result. The zone is
            // then replaced as a whole, so the decoder asked for its rows below is the one that
            // succeeded.
            if (!DecodeDataBarZone(zone, FormatOf(c))) {
                ASSERT_TRUE(turned.thresholded.binary);
                zone = DataBarZoneFor(turned.thresholded, turned.moduleSize, FormatOf(c));
                ASSERT_TRUE(DecodeDataBarZone(zone, FormatOf(c)));
            }
            // Turned half round, the symbol is read backwards.
            ASSERT_TRUE(zone.decoder->UpdateGroupRowsInfo(rotate != 0.0));
            // The record belongs to the zone's decoder and is read by reference, so the zone has
            // to stay as it is until the checks are done. It is read after UpdateGroupRowsInfo,
            // which must have succeeded.
            const DataBarInfo& info = zone.decoder->mDataBarInfo;
            ASSERT_EQ(rows, static_cast<size_t>(info.rowCount));
            EXPECT_EQ(FormatOf(c), info.groupFormat);
            for (size_t r = 0; r < rows; ++r) {
                const DataBarGroupInfo& group = info.rowPatterns[r];
                // The shares must ascend without touching each other, and for the half-turned
                // symbol too, whose first row in reading order lies at the bottom of the image.
                EXPECT_LE(group.startPercent, group.endPercent) << r;
                if (r > 0) {
                    EXPECT_LT(info.rowPatterns[r - 1].endPercent, group.startPercent) << r;
                }
                // Three pairs at two per row give counts of 2 and 1. The last row may be full or
                // hold a single pair, so only its range is checked.
                if (r + 1 < rows) {
                    EXPECT_EQ(c.cols, group.count) << r;
                } else {
                    EXPECT_GE(group.count, 1) << r;
                    EXPECT_LE(group.count, c.cols) << r;
                }
            }
        }
    }
}

// A stacked symbol turned a few degrees, decoded where it lies on the page
// with the code area on its ink: the corners' top and bottom edges run as
// the symbol's do.
TEST_F(OnedDataBarExpandedDecoder, StackedCornersFollowASlightlyTurnedSymbol)
{
    const ExpandedCase c{81, 2, "[01]42345678901232[10]ABC123"};
    for (double rotate : {0.0, 3.0, 4.0, 356.0, 357.0}) {
        SCOPED_TRACE(rotate);
        Degradation d;
        d.rotate = rotate;
        const int ppm = 3;
        TurnedZone turned = MakeTurnedZone(m_dir, c.type, c.data, ppm, d, ZintOptions(c));
        ASSERT_FALSE(turned.pagePath.empty());
        const cv::Mat grey = cv::imread(turned.pagePath, cv::IMREAD_GRAYSCALE);
        ASSERT_FALSE(grey.empty());
        // The page cut round the ink as it lies, with the zone's margin.
        const cv::Rect around = cv::boundingRect(std::vector<cv::Point2f>(turned.pageCorners, turned.pageCorners + 4));
        // Adding the size widens the box to the right and downwards, and subtracting the point
        // moves it left and up, which leaves one margin on each side. With a margin of 10, a box
        // from 100 with width 50 becomes one from 90 with width 70. The intersection keeps it on
        // the page, since OpenCV refuses a region that reaches outside the image.
        const cv::Rect cut = (around + cv::Size(2 * kTurnedZoneMargin, 2 * kTurnedZoneMargin) -
                              cv::Point(kTurnedZoneMargin, kTurnedZoneMargin)) &
                             cv::Rect(0, 0, grey.cols, grey.rows);
        cv::Point2f t[4];
        VTPoint_<int> ink[4];
        for (int k = 0; k < 4; ++k) {
            // Corners are moved from page to cut coordinates. The unrounded ones are kept for the
            // expected slope, and the decoder gets the rounded ones as its code area.
            t[k] = turned.pageCorners[k] - cv::Point2f(static_cast<float>(cut.x), static_cast<float>(cut.y));
            ink[k] = VTPoint_<int>(static_cast<int>(std::lround(t[k].x)), static_cast<int>(std::lround(t[k].y)));
        }
        // The decode unit's two binarisations in turn.
        VTMatrix source(grey(cut).clone());
        LinearSymbol page;
        // BinarizeImage writes into this matrix, so it has to exist before the call; the threshold
        // variant further down returns a new one instead.
        page.binary = MakeRef<VTMatrix>();
        VT_ImageProcess::BinarizeImage(&source, page.binary.get(), 0, 0, 10, 0, 0, 0, nullptr, nullptr);
        VTRef<zxing::Result> result = ReadDataBarBinary(page, static_cast<float>(ppm), FormatOf(c), ink);
        if (!result) {
            const int threshold = VT_ImageProcess::CalcGrayImageBinarizationThresholdVaule(&source, -1, -1, -1, -1);
            page.binary =
                VT_ImageProcess::BinarizeImageByThresholdValue(&source, static_cast<unsigned char>(threshold), -1);
            result = ReadDataBarBinary(page, static_cast<float>(ppm), FormatOf(c), ink);
        }
        ASSERT_TRUE(result);
        EXPECT_EQ(symboltools::gs1ElementString(c.data), result->getText());
        const auto& points = result->getResultPoints();
        ASSERT_EQ(4u, points.size());
        // The division relies on edges that run nearly level, which holds for the turns tried
        // here, at most 4 degrees either way.
        const auto slope = [](float x0, float y0, float x1, float y1) { return (y1 - y0) / (x1 - x0); };
        const float expected = slope(t[0].x, t[0].y, t[1].x, t[1].y);
        // The tolerance is tight enough to tell a turned edge from a level one: 3 degrees is a
        // slope of about 0.052, so corners of an upright box would miss by more than 0.02.
        EXPECT_NEAR(expected, slope(points[0]->getX(), points[0]->getY(), points[1]->getX(), points[1]->getY()), 0.02);
        // Points 3 and 2 are taken in this order so that both edges are measured from the same
        // side; corner 0 lies over 3, and 1 over 2.
        EXPECT_NEAR(expected, slope(points[3]->getX(), points[3]->getY(), points[2]->getX(), points[2]->getY()), 0.02);
        // The top edge stays above the bottom one.
        for (int k = 0; k < 2; ++k)
            EXPECT_LT(points[k]->getY(), points[3 - k]->getY()) << k;
    }
}

TEST(OnedDataBarExpandedSingleLine, ZintRowsGiveTheirElementString)
{
    for (const ExpandedCase& c : Cases()) {
        if (c.type != 31)
            continue;
        const std::vector<int> runs = DataBarModuleRuns(31, c.data);
        for (double ppm : {2.0, 3.0}) {
            SCOPED_TRACE(std::string(c.data) + " at " + std::to_string(ppm));
            // Segment 0 is the quiet zone, segment 1 the guard bar.
            DataBarWidthRow row(BF_GS1_DATABAR_EXPANDED, runs, ppm, 0.1, 3);
            // Dropping three segments takes away the quiet zone, the guard bar and the first
            // element of the check character. The first finder, normally at segment 10 behind
            // eight check elements, then has only seven segments in front of it.
            for (int dropped : {0, 3}) {
                std::vector<KJQOnedDecoderBase::SegmentInfo> segments(row.segments.begin() + dropped,
                                                                      row.segments.end());
                KJQDatabarExpandedDecoder decoder(nullptr, nullptr);
                decoder.mFragmentDecoder = DatabarExpandedFragmentDecoder;
                oneDIntermediateResultInfo info;
                const VTRef<zxing::Result> result = decoder.DecodeSingleLine(
                    segments, {}, false, 40, BF_GS1_DATABAR_EXPANDED, info, false, 1);
                if (dropped > 0) {
                    // The first finder now starts at segment 7: no check character.
                    EXPECT_FALSE(result);
                    continue;
                }
                ASSERT_TRUE(result);
                EXPECT_EQ(symboltools::gs1ElementString(c.data), result->getText());
                // The widths are counted in modules, so the same list is expected at 2 and at 3
                // pixels per module. runs[0] is the quiet zone and is not part of the symbol.
                const int elements = RowElements(runs);
                EXPECT_EQ(std::vector<int>(runs.begin() + 1, runs.begin() + 1 + elements),
                          result->getOneDElementWidths());
            }
        }
    }
}

TEST(OnedDataBarExpandedRules, ConsecutiveFindersOfEverySequenceAreConnected)
{
    KJQDataBarExpandedStackedDecoder decoder(nullptr, nullptr);
    // Table rows have 11 entries, and a shorter sequence is closed by a negative one. The bound on
    // k is tested before the entry is read, as the full sequence of 11 finders has no closing
    // entry.
    for (const auto& sequence : FINDER_PATTERN_SEQUNECE)
        for (int k = 0; k + 1 < 11 && sequence[k + 1] >= 0; ++k) {
            EXPECT_TRUE(decoder.IsConnected(sequence[k], sequence[k + 1])) << sequence[k] << " " << sequence[k + 1];
            // Nothing follows a finder by itself or by its mirror.
            EXPECT_FALSE(decoder.IsConnected(sequence[k], sequence[k]));
        }
    // Neither the table's filler -1 nor 12 counts as a finder, so nothing connects to them.
    EXPECT_FALSE(decoder.IsConnected(-1, 0));
    EXPECT_FALSE(decoder.IsConnected(12, 0));
}

// A result list of data characters and finders (a finder at every third
// position from the second), decoded, with the finder values unknown.
void FillResult(KJQDatabarExpandedDecoder& decoder, int characters)
{
    // The tests reuse one decoder, so both its state and the list of unit indexes have to be
    // emptied before the new units are placed.
    decoder.ResetAllDecodeInfo(false);
    decoder.mDecodeResultUnitIndexes.clear();
    // A last pair without its right character still holds its finder.
    for (int placed = 0, k = 0; placed < characters || k % 3 == 1; ++k) {
        // Three characters give five units: character, finder, character, character, finder. The
        // fourth character completes the second pair and makes it six.
        int index = -1;
        OnedUnit* unit = decoder.GetFirstFreeOnedUnit(index);
        unit->status = OUS_CHARACTER;
        unit->score = 150;
        unit->candidates[0].score = 90;
        // A finder has 5 elements and a data character 8. The value -1 marks a finder whose
        // pattern was read but not yet identified.
        unit->candidates[0].elementCount = k % 3 == 1 ? 5 : 8;
        unit->candidates[0].value = -1;
        if (k % 3 != 1)
            ++placed;
        decoder.mDecodeResultUnitIndexes.push_back(index);
    }
}

std::vector<int> FinderValues(KJQDatabarExpandedDecoder& decoder)
{
    std::vector<int> values;
    // Finders sit at positions 1, 4, 7 and so on, in the middle of each pair.
    for (size_t k = 1; k < decoder.mDecodeResultUnitIndexes.size(); k += 3) {
        const OnedUnit& finder = decoder.mUnitPool[static_cast<size_t>(decoder.mDecodeResultUnitIndexes[k])];
        values.push_back(finder.candidates[0].value);
    }
    return values;
}

TEST(OnedDataBarExpandedRules, FinderValuesComeFromTheSequenceOfTheCharacterCount)
{
    KJQDatabarExpandedDecoder decoder(nullptr, nullptr);
    // The range goes one past the permitted 4 to 22 characters on either side.
    for (int characters = 3; characters <= 23; ++characters) {
        SCOPED_TRACE(characters);
        FillResult(decoder, characters);
        const size_t finders = (static_cast<size_t>(characters) + 1) / 2;
        // The second finder was never read.
        OnedUnit& missing = decoder.mUnitPool[static_cast<size_t>(decoder.mDecodeResultUnitIndexes[4])];
        missing.status = OUS_UNDECODED;
        // The fresh pattern must carry the value -1, because the refused cases below expect it
        // from this finder as well.
        missing.candidates[0] = OnedPattern();
        missing.candidates[0].elementCount = 5;
        decoder.CompleteDecodeResult();
        const std::vector<int> values = FinderValues(decoder);
        ASSERT_EQ(finders, values.size());
        // The units at either end must have been read.
        const bool nearEnd = decoder.mDecodeResultUnitIndexes.size() <= 6;
        // Index 4 is the last of 5 units with three characters and the last but one of 6 with
        // four, so four characters are refused although their number is allowed. Five characters
        // make 8 units, so the finders are filled in from 5 to 22.
        if (characters < 4 || characters > 22 || nearEnd) {
            EXPECT_EQ(std::vector<int>(finders, -1), values);
            EXPECT_EQ(OUS_UNDECODED, missing.status);
            continue;
        }
        // An odd count is rounded up to whole pairs, and the table starts with the sequence of two
        // finders. Five and six characters both give row 1 with three finders, and 22 gives row 9
        // with eleven.
        const int* sequence = FINDER_PATTERN_SEQUNECE[(characters + characters % 2 - 4) / 2];
        EXPECT_EQ(std::vector<int>(sequence, sequence + finders), values);
        EXPECT_EQ(OUS_CHARACTER, missing.status);
        // A finder supplied from the sequence scores 60 where the units set up as read have 150,
        // so it weighs less than one seen in the row.
        EXPECT_EQ(60, missing.score);
        EXPECT_TRUE(decoder.IsDecodeComplete());
    }
    // An undecoded data character leaves the finders alone.
    FillResult(decoder, 6);
    // Position 2 is the right character of the first pair. Finder values can be inferred from the
    // sequence but data cannot, so the result stays incomplete.
    decoder.mUnitPool[static_cast<size_t>(decoder.mDecodeResultUnitIndexes[2])].status = OUS_UNDECODED;
    decoder.CompleteDecodeResult();
    EXPECT_EQ(std::vector<int>(3, -1), FinderValues(decoder));
    EXPECT_FALSE(decoder.IsDecodeComplete());
}

TEST(OnedDataBarExpandedRules, FinderCountFollowsTheLastFinderAndTheRowSpan)
{
    struct Case {
        int lastFinder;
        int span;
        int finders;  // 0: no symbol ends so
    };
    // Finders 7, 10 and 11 each end two sequences, and there the span decides: 7 closes four
    // finders up to 99 and eight from 100, 10 switches from seven to eleven at 153, and 11 from
    // six to ten at 130. Each pair of cases sits on both sides of its limit. The other finders
    // settle the count by themselves, so their span of 50 has no bearing.
    const std::vector<Case> cases = {
        {1, 50, 2},    {2, 50, 3},    {4, 50, 5},    {7, 99, 4},    {7, 100, 8},   {8, 50, 9},
        {10, 152, 7},  {10, 153, 11}, {11, 129, 6},  {11, 130, 10}, {0, 50, 0},    {3, 50, 0},
        {5, 50, 0},    {6, 50, 0},    {9, 50, 0},    {-1, 50, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lastFinder) + " span " + std::to_string(c.span));
        const int finders = ExpandedFinderCount(c.lastFinder, c.span);
        EXPECT_EQ(c.finders, finders);
        // A count of 0 has no row in the table and would index it at -2. For 7 with span 99 the
        // count is 4, so row 2, entry 3 must be 7.
        if (finders > 0) {
            // The sequence of that many finders ends with that finder.
            EXPECT_EQ(c.lastFinder, FINDER_PATTERN_SEQUNECE[finders - 2][finders - 1]);
        }
    }
}

}  // namespace

/*
 * Renders DataBar symbols with zint, decodes them and checks the text, the reported format and the
 * records the decoder keeps about its rows. An image comes from RenderLinear or MakeTurnedZone,
 * DataBarZone wraps it in a zone with a configured decoder, and DecodeZone runs the read. Several
 * tests then go on to call the decoder's own steps and to overwrite its members. Those tests need
 * a successful decode first, because the rows, the unit pool and the markers they work on are left
 * behind by it. The zone has to outlive such calls, since it owns the decoder and the code area.
 * The single-line test needs no zone and feeds segments straight to a bare decoder.
 */
#include <gtest/gtest.h>

#include "falvex/BarcodeFormats.h"
#include "oned/KJQDataBarOmnidirectionalFragmentDecoder.h"
#include "oned/KJQDataBarStackedDecoder.h"
#include "oned/KJQDatabarLimitedFragmentDecoder.h"
#include "oned/tests/DataBarRowFixtures.h"
#include "oned/tests/LinearResultFixtures.h"
#include "oned/tests/TurnedZoneFixture.h"
#include "testsupport/ScratchDirTest.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace onedtest;

namespace {

// A DataBar zone set up as the decode driver sets it up: the format the
// decoder reads with and its fragment decoder.
template <typename Decoder>
ScanZone DataBarZone(LinearSymbol symbol, std::uint64_t format, float moduleSize,
                     const VTPoint_<int>* corners = nullptr)
{
    // The symbol is moved into the zone, so from here on the image is reached through zone.symbol.
    ScanZone zone = ZoneOver(std::move(symbol), format, moduleSize, corners);
    // Without an image the zone goes back without a DataBar decoder. Callers therefore test the
    // binary before they decode.
    if (!zone.symbol.binary)
        return zone;
    // The decoder gets a plain pointer to the area that the zone owns, so it must not be used once
    // the zone is gone.
    auto decoder = VTRef<Decoder>(new Decoder(nullptr, zone.area.get(), nullptr));
    decoder->mBinImage = zone.symbol.binary;
    decoder->mBarcodeFormat = format;
    // Only Limited has a fragment decoder of its own here; the omnidirectional and stacked formats
    // share the other one. The cast gives both arms of the conditional one common pointer type.
    decoder->mFragmentDecoder = format == BF_GS1_DATABAR_LIMITED
                                    ? static_cast<KJQIFragmentDecoder*>(DatabarLimitedFragmentDecoder)
                                    : DataBarOmnidirectionalFragmentDecoder;
    zone.decoder = decoder;
    return zone;
}

// Binarisation blocks wider than DataBar's widest bar (8 modules).
int BlockFor(double pixelsPerModule)
{
    // 24 modules is three times that widest bar. At 2 pixels per module the block is 48 pixels, at
    // 3 it is 72; a fractional product is cut down to a whole pixel.
    return static_cast<int>(24.0 * pixelsPerModule);
}

// One symbol to draw and what its read must give. The format handed to the decoder and the format
// it reports are kept apart because the decoder may settle on a related format from the height of
// the symbol.
struct DataBarCase {
    int type;
    const char* data;
    std::uint64_t decodeAs;
    int height;  // modules
    std::uint64_t reported;
};

// Reads a case with the decoder the driver picks for its format.
VTRef<zxing::Result> ReadCase(LinearSymbol symbol, const DataBarCase& c, float moduleSize)
{
    // Just one arm of the conditional runs, so the symbol is moved once. Both stacked kinds are
    // read as stacked omnidirectional and need the stacked decoder; the remaining formats go to
    // the plain one. No corners are passed, which leaves the choice of area to ZoneOver.
    ScanZone zone = c.decodeAs == BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL
                        ? DataBarZone<KJQDataBarStackedDecoder>(std::move(symbol), c.decodeAs, moduleSize)
                        : DataBarZone<KJQDatabarDecoder>(std::move(symbol), c.decodeAs, moduleSize);
    return zone.symbol.binary ? DecodeZone(zone) : VTRef<zxing::Result>();
}

// Supplies the scratch directory m_dir into which the symbols are rendered.
class OnedDataBarDecoder : public symboltools::ScratchDirTest {};

}  // namespace

TEST_F(OnedDataBarDecoder, ZintSymbolsGiveTheirGtinAndFormat)
{
    // Neighbouring heights pin the limits at which the reported format changes. The same data is
    // omnidirectional at 25 modules and truncated at 24, and for type 80 it is stacked
    // omnidirectional at 40 modules and plain stacked at 39. Changing a height here moves a case
    // across such a limit.
    const DataBarCase cases[] = {
        {29, "0950110153000", BF_GS1_DATABAR_OMNIDIRECTIONAL, 33, BF_GS1_DATABAR_OMNIDIRECTIONAL},
        {29, "2012345678901", BF_GS1_DATABAR_OMNIDIRECTIONAL, 26, BF_GS1_DATABAR_OMNIDIRECTIONAL},
        {29, "2012345678901", BF_GS1_DATABAR_OMNIDIRECTIONAL, 25, BF_GS1_DATABAR_OMNIDIRECTIONAL},
        {29, "2012345678901", BF_GS1_DATABAR_OMNIDIRECTIONAL, 24, BF_GS1_DATABAR_TRUNCATED},
        {29, "0000000000017", BF_GS1_DATABAR_OMNIDIRECTIONAL, 13, BF_GS1_DATABAR_TRUNCATED},
        {30, "1501234567890", BF_GS1_DATABAR_LIMITED, 10, BF_GS1_DATABAR_LIMITED},
        {79, "0950110153000", BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL, 13, BF_GS1_DATABAR_STACKED},
        {80, "0950110153000", BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL, 69, BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL},
        {80, "2012345678901", BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL, 38, BF_GS1_DATABAR_STACKED},
        {80, "2012345678901", BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL, 39, BF_GS1_DATABAR_STACKED},
        {80, "2012345678901", BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL, 40, BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL},
        {80, "2012345678901", BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL, 42, BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL},
    };
    for (const DataBarCase& c : cases) {
        // Three scales for each of the twelve cases make 36 reads. The reported format must not
        // depend on the scale, so the height has to be judged in modules and not in pixels.
        for (double ppm : {2.0, 3.0, 4.0}) {
            SCOPED_TRACE(std::string(c.data) + " h" + std::to_string(c.height) + " ppm " + std::to_string(ppm));
            LinearSymbol symbol = RenderLinear(m_dir, c.type, c.data, ppm, "", 20, c.height, "", BlockFor(ppm));
            ASSERT_TRUE(symbol.binary);
            VTRef<zxing::Result> result = ReadCase(symbol, c, static_cast<float>(ppm));
            ASSERT_TRUE(result);
            // The data has 13 digits and the decoder adds the GTIN check digit. For 0950110153000
            // the weights 3, 1, 3, ... give 47, so 3 is added to reach 50 and the text is
            // 09501101530003.
            EXPECT_EQ(result->getText(), std::string(c.data) + CheckDigitOf(c.data));
            EXPECT_EQ(static_cast<std::uint64_t>(result->getBarcodeFormat()), c.reported);
        }
    }
}

// The decode unit reads a zone binarised by local blocks, then by one
// threshold; the code area is the bar region.
template <typename Decoder>
VTRef<zxing::Result> ReadTurned(TurnedZone& turned, std::uint64_t format)
{
    // The locally binarised image is tried first and the first result wins, so the thresholded one
    // matters only when that read fails. An image that is absent is skipped, not counted as a
    // failure.
    for (LinearSymbol* binary : {&turned.zone, &turned.thresholded}) {
        if (!binary->binary)
            continue;
        // The corners go on as a bare pointer without a length, so the box must hold four points.
        // It is declared before the zone and thus outlives it.
        const std::vector<VTPoint_<int>> bars = BarBox(*binary->binary, true);
        // The symbol is copied here, not moved, so the turned zone stays intact for the caller.
        ScanZone zone = DataBarZone<Decoder>(*binary, format, turned.moduleSize, bars.data());
        VTRef<zxing::Result> result = DecodeZone(zone);
        if (result)
            return result;
    }
    // An empty reference tells the caller that neither image could be read.
    return {};
}

// Reads an omnidirectional and a Limited symbol under six degradations at three scales, 36 reads
// in all. Only the text is compared, not the reported format.
TEST_F(OnedDataBarDecoder, TurnedBlurredNoisyAndDistortedSymbolsAreRead)
{
    struct Symbol {
        int type;
        const char* data;
        std::uint64_t format;
    };
    const Symbol symbols[] = {
        {29, "0950110153000", BF_GS1_DATABAR_OMNIDIRECTIONAL},
        {30, "1501234567890", BF_GS1_DATABAR_LIMITED},
    };
    // Entry 0 keeps its default values and serves as the plain reference. 357 degrees is a tilt of
    // 3 degrees the other way, so both directions of slant are covered.
    std::vector<Degradation> degradations(6);
    degradations[1].rotate = 3.0;
    degradations[2].rotate = 357.0;
    degradations[2].blur = 0.8;
    degradations[3].rotate = 180.0;
    degradations[3].noise = 0.4;
    degradations[4].rotate = 90.0;
    degradations[5].perspective = true;
    for (const Symbol& s : symbols)
        for (size_t k = 0; k < degradations.size(); ++k)
            for (int ppm = 2; ppm <= 4; ++ppm) {
                SCOPED_TRACE(std::string(s.data) + " degradation " + std::to_string(k) + " at " + std::to_string(ppm));
                TurnedZone turned = MakeTurnedZone(m_dir, s.type, s.data, ppm, degradations[k]);
                ASSERT_TRUE(turned.zone.binary);
                // Limited uses the same decoder class as the omnidirectional symbol; the format
                // passed along makes DataBarZone choose the matching fragment decoder.
                VTRef<zxing::Result> result = ReadTurned<KJQDatabarDecoder>(turned, s.format);
                ASSERT_TRUE(result);
                EXPECT_EQ(result->getText(), std::string(s.data) + CheckDigitOf(s.data));
            }
}

TEST_F(OnedDataBarDecoder, TurnedStackedSymbolsAreRead)
{
    std::vector<Degradation> degradations(4);
    degradations[1].rotate = 3.0;
    degradations[2].rotate = 357.0;
    degradations[2].blur = 0.8;
    degradations[3].rotate = 180.0;
    degradations[3].noise = 0.4;
    // Both stacked types are read with the stacked omnidirectional format. At 180 degrees the two
    // symbol rows also change places, and the text must still come out in the right order.
    for (int type : {79, 80})
        for (size_t k = 0; k < degradations.size(); ++k)
            for (int ppm = 2; ppm <= 4; ++ppm) {
                SCOPED_TRACE(std::to_string(type) + " degradation " + std::to_string(k) + " at " + std::to_string(ppm));
                TurnedZone turned = MakeTurnedZone(m_dir, type, "2012345678901", ppm, degradations[k]);
                ASSERT_TRUE(turned.zone.binary);
                VTRef<zxing::Result> result =
                    ReadTurned<KJQDataBarStackedDecoder>(turned, BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL);
                ASSERT_TRUE(result);
                EXPECT_EQ(result->getText(), "2012345678901" + std::string(1, CheckDigitOf("2012345678901")));
            }
}

namespace {

// The stacked zone of a zint symbol decoded by the stacked decoder, with
// the code area on the bars.
struct StackedRead {
    // Owns the decoder that the plain pointer below refers to. Keep the whole struct alive while
    // using that pointer; moving the struct is fine, as the decoder itself stays where it is on
    // the heap.
    ScanZone zone;
    VTRef<zxing::Result> result;
    // Stays null when no image was rendered. The result is empty then too, so a test that asserts
    // the result first may dereference this.
    KJQDataBarStackedDecoder* decoder = nullptr;
};

StackedRead ReadStacked(const std::string& dir, int type, const std::string& data, double ppm, int height)
{
    StackedRead out;
    LinearSymbol symbol = RenderLinear(dir, type, data, ppm, "", 20, height, "", BlockFor(ppm));
    if (!symbol.binary)
        return out;
    const std::vector<VTPoint_<int>> bars = BarBox(*symbol.binary, true);
    out.zone = DataBarZone<KJQDataBarStackedDecoder>(symbol, BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL,
                                                     static_cast<float>(ppm), bars.data());
    // The downcast holds because DataBarZone has just stored this very decoder type, which it does
    // only for a symbol with an image, as checked above.
    out.decoder = static_cast<KJQDataBarStackedDecoder*>(out.zone.decoder.get());
    out.result = DecodeZone(out.zone);
    return out;
}

// The bits of the 46 modules of each symbol row in zint's dump (its first
// and last rows; the separator between them is left out).
std::vector<std::vector<bool>> StackedRowsOfDump(int type, const std::string& data)
{
    const std::string dump = symboltools::runChecked("zint -b " + std::to_string(type) + " --dump -d " + data);
    const symboltools::Grid grid = symboltools::parseZintDump(dump, symboltools::dumpRowBits(dump));
    std::vector<std::vector<bool>> rows;
    // With fewer than two rows front and back would not be two symbol rows. The caller sees the
    // empty list through its size check.
    if (grid.size() < 2)
        return rows;
    // A stacked row is 50 modules wide: two guard modules, 46 of characters and finder, and two
    // more guard modules. Taking modules 2 to 47 leaves out the guards, which the decoder's matrix
    // does not hold either.
    for (const auto* bits : {&grid.front(), &grid.back()})
        rows.emplace_back(bits->begin() + 2, bits->begin() + 48);
    return rows;
}

}  // namespace

TEST_F(OnedDataBarDecoder, StackedModuleMatrixEqualsZintsRows)
{
    for (int type : {79, 80}) {
        for (const char* data : {"2012345678901", "0000000000017"}) {
            SCOPED_TRACE(std::to_string(type) + " " + data);
            StackedRead read = ReadStacked(m_dir, type, data, 3.0, type == 79 ? 13 : 69);
            ASSERT_TRUE(read.result);
            const VTRef<zxing::BitMatrix> matrix = read.result->getSamplingResult();
            ASSERT_TRUE(matrix);
            ASSERT_EQ(matrix->getWidth(), 46);
            ASSERT_EQ(matrix->getHeight(), 2);
            const auto expected = StackedRowsOfDump(type, data);
            // Checked before the loops, which index both rows without a test of their own.
            ASSERT_EQ(expected.size(), 2u);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 46; ++x)
                    EXPECT_EQ(matrix->get(x, y), expected[static_cast<size_t>(y)][static_cast<size_t>(x)])
                        << x << "," << y;
        }
    }
    // Only the 42 widths of a stacked symbol make a matrix.
    KJQDataBarStackedDecoder decoder(nullptr, nullptr);
    // Each of the two rows has 8 + 5 + 8 = 21 elements, hence 42 widths. One fewer must give no
    // matrix at all, not a partly filled one.
    EXPECT_FALSE(decoder.GetBitMatrix(std::vector<int>(41, 1)));
}

TEST_F(OnedDataBarDecoder, StackedGroupRecordPlacesEachSymbolRowAndItsFinder)
{
    StackedRead read = ReadStacked(m_dir, 79, "0950110153000", 4.0, 13);
    ASSERT_TRUE(read.result);
    KJQDataBarStackedDecoder& decoder = *read.decoder;
    ASSERT_TRUE(decoder.UpdateGroupRowsInfo(false));
    // Copied, not referenced, because the record is reset and filled again further down while
    // these values are still compared.
    const DataBarInfo forward = decoder.mDataBarInfo;
    ASSERT_EQ(forward.rowCount, 2);
    EXPECT_EQ(forward.groupFormat, static_cast<std::uint64_t>(BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL));
    const DataBarGroupInfo& upper = forward.rowPatterns[0];
    const DataBarGroupInfo& lower = forward.rowPatterns[1];
    // The upper group has to end before the lower one starts, so the ranges may not even touch. A
    // group may start and end on the same percent.
    EXPECT_LE(upper.startPercent, upper.endPercent);
    EXPECT_LT(upper.endPercent, lower.startPercent);
    EXPECT_LE(lower.startPercent, lower.endPercent);
    EXPECT_LE(lower.endPercent, 100);
    // Each symbol row holds its finder, whose wide elements stand inside it.
    for (int g = 0; g < 2; ++g) {
        const DataBarGroupInfo& group = forward.rowPatterns[g];
        ASSERT_EQ(group.count, 1) << g;
        const DataBarFindPattern& finder = group.patterns[0];
        // The index points at one of the finder's five elements, and the two outermost ones, 0 and
        // 4, are ruled out.
        EXPECT_GE(finder.selectedRowIndex, 1) << g;
        EXPECT_LE(finder.selectedRowIndex, 3) << g;
        for (int j = 1; j < 5; ++j)
            EXPECT_LT(finder.rowPositions[j - 1], finder.rowPositions[j]) << g << " " << j;
        // The finder stands between the outside and the inside character.
        EXPECT_GT(finder.rowPositions[0], 20) << g;
        EXPECT_LT(finder.rowPositions[4], 80) << g;
    }

    // A read from the other side records the mirrored finders; a grouping
    // that does not beat the best so far records nothing.
    EXPECT_FALSE(decoder.UpdateGroupRowsInfo(true));
    // Emptied so that the mirrored grouping has no earlier best to beat; with the old record in
    // place the call would be refused again, as just shown.
    decoder.mDataBarInfo = DataBarInfo();
    ASSERT_TRUE(decoder.UpdateGroupRowsInfo(true));
    for (int g = 0; g < 2; ++g) {
        const DataBarFindPattern& a = forward.rowPatterns[g].patterns[0];
        const DataBarFindPattern& b = decoder.mDataBarInfo.rowPatterns[g].patterns[0];
        // Index 1 becomes 3 and 3 becomes 1, while the middle one, 2, stays.
        EXPECT_EQ(b.selectedRowIndex, 4 - a.selectedRowIndex);
        // Only the order of the five positions turns round. The values are the same, not
        // subtracted from 100, so in a mirrored record they run downwards.
        for (int j = 0; j < 5; ++j)
            EXPECT_EQ(b.rowPositions[j], a.rowPositions[4 - j]);
    }
}

TEST_F(OnedDataBarDecoder, SimilaritySplitOfStackedRowsFormsTheSymbolRows)
{
    StackedRead read = ReadStacked(m_dir, 79, "0950110153000", 6.0, 13);
    ASSERT_TRUE(read.result);
    KJQOnedDecoderBase::RowGroups groups;
    const int score = read.decoder->JudgeSimilarityBySegment(groups);
    // Must stop the test on failure, as the front and back calls below need two groups that exist.
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_GE(score, 76);
    EXPECT_LE(score, 100);
    // The upper group lies wholly above the lower one.
    EXPECT_LT(groups[0].back()->rowNo, groups[1].front()->rowNo);
    // Four rows is the least a group may have; a run of three is dropped.
    for (const auto& g : groups)
        EXPECT_GE(g.size(), 4u);
}

TEST_F(OnedDataBarDecoder, SimilaritySplitDropsShortRunsAndRefusesTwelveGroups)
{
    StackedRead read = ReadStacked(m_dir, 79, "0950110153000", 6.0, 13);
    ASSERT_TRUE(read.result);
    KJQDataBarStackedDecoder& decoder = *read.decoder;
    KJQOnedDecoderBase::RowGroups symbolRows;
    decoder.JudgeSimilarityBySegment(symbolRows);
    ASSERT_EQ(symbolRows.size(), 2u);
    // These references keep one row of each kind alive when the decoder's own row list is replaced
    // below.
    const VTRef<KJQOnedRowDecoder> upper = symbolRows[0].front(), lower = symbolRows[1].front();

    // Run lengths of rows in row order, alternately like the upper and the
    // lower symbol row, so that each run starts a group.
    struct Case {
        // Traced for 4, 3, 4: four upper rows, three lower and four upper again make three runs.
        // The middle one is too short, and the two outer runs stay separate groups though they are
        // alike, which leaves two.
        std::vector<int> runs;
        size_t groups;  // what the split keeps
        bool recorded;  // the record takes the split
    } cases[] = {
        {{4, 3, 4}, 2, true},  // the run of three is dropped
        {{3, 3}, 0, false},
        {std::vector<int>(11, 4), 11, true},
        {std::vector<int>(12, 4), 12, false},  // a split of twelve is noise
    };
    for (Case& c : cases) {
        std::vector<VTRef<KJQOnedRowDecoder>> rows;
        // The same row object is repeated, so rows within a run match fully and the split can fall
        // only where the two kinds meet.
        for (size_t r = 0; r < c.runs.size(); ++r)
            rows.insert(rows.end(), static_cast<size_t>(c.runs[r]), r % 2 == 0 ? upper : lower);
        SCOPED_TRACE(rows.size());
        decoder.mRowsByRowNo = rows;
        KJQOnedDecoderBase::RowGroups groups;
        // The split itself still returns all twelve groups; it is the record step below that turns
        // them down.
        decoder.JudgeSimilarityBySegment(groups);
        EXPECT_EQ(groups.size(), c.groups);
        // Cleared for each case, since the record of an earlier one could otherwise keep a later
        // split from being taken.
        decoder.mDataBarInfo = DataBarInfo();
        KJQOnedDecoderBase::RowGroups split;
        EXPECT_EQ(decoder.UpdateGroupRowsInfoInner(split, true), c.recorded);
        EXPECT_EQ(decoder.mDataBarInfo.rowCount, c.recorded ? static_cast<int>(c.groups) : 0);
    }
}

TEST_F(OnedDataBarDecoder, CharacterSeenOnOneRowIsInsertedFromScore30)
{
    // 29 and 30 stand on either side of the limit; 80 shows that a higher score leads to the same
    // outcome as 30.
    for (int score : {29, 30, 80}) {
        SCOPED_TRACE(score);
        ScanZone zone = DataBarZone<KJQDatabarDecoder>(
            RenderLinear(m_dir, 29, "0950110153000", 3.0, "", 20, 33, "", BlockFor(3.0)), BF_GS1_DATABAR_OMNIDIRECTIONAL,
            3.0f);
        ASSERT_TRUE(DecodeZone(zone));
        auto& decoder = static_cast<KJQDatabarDecoder&>(*zone.decoder);
        // Only the first row still knows its left outside character.
        const int seen = decoder.mDecodeRows.front()->triedMarkers[0];
        ASSERT_GE(seen, 0);
        for (auto& row : decoder.mDecodeRows)
            std::fill(row->triedMarkers, row->triedMarkers + 4, -1);
        decoder.mDecodeRows.front()->triedMarkers[0] = seen;
        decoder.mUnitPool[static_cast<size_t>(seen)].score = score;
        // Both the slots and the result list still hold what the decode found. They are emptied so
        // that a unit found there afterwards can only come from the call under test.
        std::fill(decoder.mOutsideExtendUnits, decoder.mOutsideExtendUnits + 4, -1);
        decoder.mDecodeResultUnitIndexes.clear();
        int whole = -1;
        // Returns the unit and writes its pool index into whole, which is then the sole entry of
        // the result list.
        OnedUnit* gap = decoder.GetFirstFreeOnedUnit(whole);
        gap->endIdx = 10000;
        decoder.mDecodeResultUnitIndexes.push_back(whole);

        // True is expected even at score 29, so the return value does not tell whether a unit was
        // inserted; the slot and the list do.
        EXPECT_TRUE(decoder.GetUnitByLessRows());
        const int inserted = decoder.mOutsideExtendUnits[0];
        if (score < 30) {
            EXPECT_EQ(inserted, -1);
            EXPECT_EQ(decoder.mDecodeResultUnitIndexes, std::vector<int>{whole});
            continue;
        }
        ASSERT_GE(inserted, 0);
        // The inserted unit gets the same score of 116 whether the character was seen with 30 or
        // with 80.
        EXPECT_EQ(decoder.mUnitPool[static_cast<size_t>(inserted)].score, 116);
        const auto& list = decoder.mDecodeResultUnitIndexes;
        EXPECT_NE(std::find(list.begin(), list.end(), inserted), list.end());
    }
}

TEST_F(OnedDataBarDecoder, GroupingIsRecordedForDataBarOnly)
{
    // A Code 39 decode never records groups; a DataBar one records its rows
    // as one group spanning the code.
    for (const auto& c : {std::make_pair(8, BF_CODE_39), std::make_pair(29, BF_GS1_DATABAR_OMNIDIRECTIONAL)}) {
        SCOPED_TRACE(c.first);
        const bool dataBar = c.second == BF_GS1_DATABAR_OMNIDIRECTIONAL;
        LinearSymbol symbol = RenderLinear(m_dir, c.first, dataBar ? "0950110153000" : "CODE39", 3.0, "", 20, 33,
                                           "", BlockFor(3.0));
        ASSERT_TRUE(symbol.binary);
        const std::vector<VTPoint_<int>> bars = BarBox(*symbol.binary, true);
        ScanZone zone = dataBar ? DataBarZone<KJQDatabarDecoder>(symbol, c.second, 3.0f, bars.data())
                                : ZoneOver(symbol, c.second, 3.0f, bars.data());
        // ZoneOver does not go through DataBarZone, so the fragment decoder for Code 39 has to be
        // set here before the decode.
        if (!dataBar)
            zone.decoder->mFragmentDecoder = zone.decoder->GetFragmentDecoder(1);
        ASSERT_TRUE(DecodeZone(zone));
        KJQOnedDecoder& decoder = *zone.decoder;
        EXPECT_EQ(decoder.UpdateGroupRowsInfo(false), dataBar);
        EXPECT_EQ(decoder.mDataBarInfo.rowCount, dataBar ? 1 : 0);
        if (dataBar) {
            const DataBarGroupInfo& group = decoder.mDataBarInfo.rowPatterns[0];
            EXPECT_EQ(group.startPercent, 0);
            EXPECT_EQ(group.endPercent, 100);
            // Both finders, the left one before the right one.
            ASSERT_EQ(group.count, 2);
            // The last position of the left finder lies before the first of the right one, so the
            // two do not overlap.
            EXPECT_LT(group.patterns[0].rowPositions[4], group.patterns[1].rowPositions[0]);
        }
    }
}

TEST_F(OnedDataBarDecoder, DegenerateZoneRecordsNoGroups)
{
    StackedRead read = ReadStacked(m_dir, 79, "0950110153000", 4.0, 13);
    ASSERT_TRUE(read.result);
    // A copy of the area with all four corners on one point has neither width nor height, so no
    // row can be placed as a share of it. The copy must live as long as the decoder is called with
    // it.
    KJQ_CodeArea flat(*read.zone.area);
    const VTPoint_<int> point[4] = {{50, 30}, {50, 30}, {50, 30}, {50, 30}};
    flat.SetVertices(point);
    read.decoder->mCodeArea = &flat;
    EXPECT_FALSE(read.decoder->UpdateGroupRowsInfo(false));
    EXPECT_EQ(read.decoder->mDataBarInfo.rowCount, 0);
}

TEST_F(OnedDataBarDecoder, SingleLineNeedsBothFindersAndTheirCharacters)
{
    const std::string data = "0950110153000";
    const std::vector<int> runs = DataBarModuleRuns(29, data);
    ASSERT_FALSE(runs.empty());
    // A new decoder for each call keeps anything learned from the whole line out of the read of
    // the cut one.
    const auto read = [](Segments segments) {
        KJQDatabarDecoder decoder(nullptr, nullptr);
        decoder.mFragmentDecoder = DataBarOmnidirectionalFragmentDecoder;
        oneDIntermediateResultInfo info;
        return decoder.DecodeSingleLine(segments, {}, false, 40, BF_GS1_DATABAR_OMNIDIRECTIONAL, info, false, 0);
    };
    const Segments whole = SegmentsOf(PixelRow(runs, 3.0, 0.0, 1), OnedSegmentUnit::SpanTenThousandths);
    VTRef<zxing::Result> result = read(whole);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->getText(), data + CheckDigitOf(data));
    // Width and height both equal the 40 handed to DecodeSingleLine, and a single line yields no
    // result points.
    EXPECT_EQ(result->getWidth(), 40);
    EXPECT_EQ(result->getHeight(), 40);
    EXPECT_TRUE(result->getResultPoints().empty());

    // Without the quiet zone and the guard's first two elements the left
    // finder starts at segment 7: too little room for the outside character.
    std::vector<int> cut(runs.begin() + 2, runs.end());
    Segments shifted = SegmentsOf(PixelRow(cut, 3.0, 0.0, 1), OnedSegmentUnit::SpanTenThousandths);
    // Removes the leading segment. Segments 0 to 6 then precede the finder, seven in all, while
    // the outside character takes eight.
    shifted.erase(shifted.begin());
    EXPECT_FALSE(read(shifted));
}

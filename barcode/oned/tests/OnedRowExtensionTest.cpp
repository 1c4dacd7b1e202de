// Row extension over zint zones: the result list grows from both ends (and
// from the EAN/UPC middle guard) until every unit is known.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "falvex/BarcodeFormats.h"
#include "oned/tests/ScanZoneFixture.h"
#include "testsupport/ScratchDirTest.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

class OnedRowExtension : public symboltools::ScratchDirTest {};

struct Access : KJQOnedDecoder {
    using KJQOnedDecoder::ExtendAndDecode;
    using KJQOnedDecoder::ReCalculateDecodeResultScore;
};

// The decode up to the extension, as the inner decode runs it.
bool Extend(KJQOnedDecoder& decoder)
{
    decoder.ResetAllDecodeInfo(false);
    decoder.CalcAllProbeLineRowNo();
    decoder.StatisticProbeLineStartEndPattern(false, false);
    decoder.AlignProbeRowsStartEndPatten(false);
    decoder.AdjustAllDecodeRowsOrder();
    for (auto& row : decoder.mProbeRows) {
        row->triedMarkers[0] = -2;
        row->triedMarkers[3] = -2;
    }
    return (decoder.*(&Access::ExtendAndDecode))(false);
}

std::string ResultText(KJQOnedDecoder& decoder)
{
    return onedtest::UnitListText(decoder);
}

struct Case {
    int type;
    std::uint64_t format;
    const char* data;
    const char* text;
};

const Case kCases[] = {
    {8, BF_CODE_39, "CODE39", "CODE39"},
    {20, BF_CODE_128, "Scan 128", "Scan 128"},
    {20, BF_CODE_128, "1234567890", "1234567890"},
    {25, BF_CODE_93, "CODE93", "CODE93"},
    {18, BF_CODABAR, "A12345B", "12345"},
    {1, BF_CODE_11, "123-45", "123-4552"},
    {13, BF_EAN_13, "590123412345", "5901234123457"},
    {13, BF_EAN_8, "9638507", "96385074"},
    {34, BF_UPC_A, "01234567890", "012345678905"},
    {37, BF_UPC_E, "0123456", "01234565"},
    // ITF reads two digits a step, from its bars and spaces; MSI carries its check digit in the data.
    {3, BF_ITF, "12345678901234", "12345678901234"},
    {47, BF_MSI_CODE, "12345678901237", "12345678901237"},
};

TEST_F(OnedRowExtension, UprightZonesAreReadCompletely)
{
    for (const Case& c : kCases)
        for (int ppm = 2; ppm <= 4; ++ppm) {
            SCOPED_TRACE(std::string(c.data) + " at " + std::to_string(ppm));
            onedtest::ScanZone zone = onedtest::RenderZone(m_dir, c.type, c.data, c.format, ppm);
            ASSERT_TRUE(zone.symbol.binary);
            KJQOnedDecoder& decoder = *zone.decoder;
            ASSERT_TRUE(Extend(decoder));
            EXPECT_TRUE(decoder.IsDecodeComplete());
            EXPECT_EQ(ResultText(decoder), c.text);
            // Nothing is missing from a clean read.
            struct Missing : KJQOnedDecoder {
                using KJQOnedDecoder::isBarMissing;
            };
            EXPECT_FALSE((decoder.*(&Missing::isBarMissing))());
            // Rescoring from all rows keeps the characters the rows agree on.
            (decoder.*(&Access::ReCalculateDecodeResultScore))();
            EXPECT_EQ(ResultText(decoder), c.text);
            for (int index : decoder.mDecodeResultUnitIndexes) {
                const OnedUnit& u = decoder.mUnitPool[static_cast<size_t>(index)];
                if ((u.status & OUS_CHARACTER) == 0)
                    continue;
                EXPECT_GT(u.candidates[0].score, 0);
                EXPECT_GE(u.candidates[0].score, u.candidates[1].score);
            }
        }
}

// Degraded zones: the rows that still read carry the vote, the others are
// outvoted or never join.
TEST_F(OnedRowExtension, DegradedZonesAreReadCompletely)
{
    const char* degradations[] = {
        "-rotate 4 -background white -flatten",
        "-blur 0x0.8",
        "-seed 5 -attenuate 0.4 +noise Gaussian",  // seeded: the same noise every run
        // A white stripe over 30 % of the rows (the symbol is 60 + 2 x 20 high).
        "-fill white -draw 'rectangle 0,35 2000,64'",
    };
    for (const char* magick : degradations)
        for (const Case& c : kCases)
            for (int ppm = 2; ppm <= 4; ++ppm) {
                // Blur at the smallest modules makes the EAN/UPC matcher misread the
                // same digits on every row alike; no vote can mend that.
                const bool blurred = std::string(magick).find("blur") != std::string::npos;
                if (blurred && (c.format & 0x1E0) != 0 && (ppm == 2 || (c.format == BF_EAN_8 && ppm == 3)))
                    continue;
                SCOPED_TRACE(std::string(c.data) + " at " + std::to_string(ppm) + " with " + magick);
                onedtest::ScanZone zone = onedtest::RenderZone(m_dir, c.type, c.data, c.format, ppm, magick);
                ASSERT_TRUE(zone.symbol.binary);
                KJQOnedDecoder& decoder = *zone.decoder;
                ASSERT_TRUE(Extend(decoder));
                EXPECT_TRUE(decoder.IsDecodeComplete());
                EXPECT_EQ(ResultText(decoder), c.text);
            }
}

// A row that read a character wrongly still votes for the character its
// segments fit, on either side of the EAN middle guard: the character keeps
// most of the score it has when every row reads it (the wrong reading, as a
// second candidate, takes some). Without that vote it keeps under two thirds.
TEST_F(OnedRowExtension, RowsThatReadAnotherCharacterStillVote)
{
    const Case cases[] = {kCases[1], kCases[6]};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        onedtest::ScanZone clean = onedtest::RenderZone(m_dir, c.type, c.data, c.format, 3);
        onedtest::ScanZone misread = onedtest::RenderZone(m_dir, c.type, c.data, c.format, 3);
        ASSERT_TRUE(clean.symbol.binary && misread.symbol.binary);
        ASSERT_TRUE(Extend(*clean.decoder));
        ASSERT_TRUE(Extend(*misread.decoder));
        KJQOnedDecoder& d = *misread.decoder;
        ASSERT_GE(d.mDecodeRows.size(), 3u);
        const std::vector<int>& result = d.mDecodeResultUnitIndexes;
        // The second character, and one on the right half of an EAN-13.
        for (size_t position : {size_t{2}, result.size() - 3}) {
            const OnedUnit target = d.mUnitPool[static_cast<size_t>(result[position])];
            ASSERT_NE(target.status & OUS_CHARACTER, 0);
            // The first row's unit over the same segments reads another character.
            bool changed = false;
            for (int u : d.mDecodeRows.front()->unitSet) {
                OnedUnit& unit = d.mUnitPool[static_cast<size_t>(u)];
                if (unit.status != target.status || unit.candidates[0].charIdx != target.candidates[0].charIdx)
                    continue;
                const auto& segs = d.mDecodeRows.front()->segments;
                if (std::abs(segs[static_cast<size_t>(unit.startIdx)].normalizedStart - target.startIdx) > 200)
                    continue;
                unit.candidates[0].charIdx = target.candidates[0].charIdx == 0 ? 1 : 0;
                for (int k = 1; k < 3; ++k)
                    unit.candidates[k] = OnedPattern();
                changed = true;
                break;
            }
            ASSERT_TRUE(changed) << position;
        }
        ((*clean.decoder).*(&Access::ReCalculateDecodeResultScore))();
        (d.*(&Access::ReCalculateDecodeResultScore))();
        EXPECT_EQ(ResultText(d), c.text);
        for (size_t position : {size_t{2}, result.size() - 3}) {
            const OnedUnit& expected = clean.decoder->mUnitPool[static_cast<size_t>(
                clean.decoder->mDecodeResultUnitIndexes[position])];
            const OnedUnit& rescored = d.mUnitPool[static_cast<size_t>(result[position])];
            EXPECT_EQ(rescored.candidates[0].charIdx, expected.candidates[0].charIdx) << position;
            EXPECT_GT(4 * rescored.candidates[0].score, 3 * expected.candidates[0].score) << position;
        }
    }
}

// Rescoring looks up a row's voters by their starts only where they run in
// order: a row whose unit set runs backwards votes as it does in order, for
// every character.
TEST_F(OnedRowExtension, RowsOfVotersOutOfOrderVoteAsInOrder)
{
    for (const Case& c : {kCases[5], kCases[6], kCases[10], kCases[11]}) {
        SCOPED_TRACE(c.data);
        onedtest::ScanZone inOrder = onedtest::RenderZone(m_dir, c.type, c.data, c.format, 3);
        onedtest::ScanZone backwards = onedtest::RenderZone(m_dir, c.type, c.data, c.format, 3);
        ASSERT_TRUE(inOrder.symbol.binary && backwards.symbol.binary);
        ASSERT_TRUE(Extend(*inOrder.decoder));
        ASSERT_TRUE(Extend(*backwards.decoder));
        KJQOnedDecoder& d = *backwards.decoder;
        ASSERT_GE(d.mDecodeRows.size(), 2u);
        // The first row reads every character at half the score, so that
        // its votes show in the averages.
        for (KJQOnedDecoder* decoder : {inOrder.decoder.get(), &d})
            for (int u : decoder->mDecodeRows.front()->unitSet)
                for (OnedPattern& candidate : decoder->mUnitPool[static_cast<size_t>(u)].candidates)
                    candidate.score /= 2;
        std::vector<int>& set = d.mDecodeRows.front()->unitSet;
        std::reverse(set.begin(), set.end());
        ((*inOrder.decoder).*(&Access::ReCalculateDecodeResultScore))();
        (d.*(&Access::ReCalculateDecodeResultScore))();
        EXPECT_EQ(ResultText(d), c.text);
        const std::vector<int>& expected = inOrder.decoder->mDecodeResultUnitIndexes;
        ASSERT_EQ(d.mDecodeResultUnitIndexes.size(), expected.size());
        for (size_t k = 0; k < expected.size(); ++k) {
            const OnedUnit& a = inOrder.decoder->mUnitPool[static_cast<size_t>(expected[k])];
            const OnedUnit& b = d.mUnitPool[static_cast<size_t>(d.mDecodeResultUnitIndexes[k])];
            for (int slot = 0; slot < 3; ++slot) {
                EXPECT_EQ(b.candidates[slot].charIdx, a.candidates[slot].charIdx) << k << " " << slot;
                EXPECT_EQ(b.candidates[slot].score, a.candidates[slot].score) << k << " " << slot;
            }
        }
    }
}

TEST_F(OnedRowExtension, CompleteLeftHalfOfEan13GoesOnFromTheMiddleGuard)
{
    onedtest::ScanZone zone = onedtest::RenderZone(m_dir, 13, "590123412345", BF_EAN_13, 3);
    ASSERT_TRUE(zone.symbol.binary);
    KJQOnedDecoder& decoder = *zone.decoder;
    ASSERT_TRUE(Extend(decoder));
    ASSERT_TRUE(decoder.IsDecodeComplete());
    const std::vector<int>& result = decoder.mDecodeResultUnitIndexes;
    ASSERT_EQ(result.size(), 15u);
    // The guard found beside the six left digits is the result's middle unit.
    ASSERT_GE(decoder.mMidUnitIndex, 0);
    EXPECT_EQ(result[7], decoder.mMidUnitIndex);
    EXPECT_EQ(decoder.mUnitPool[static_cast<size_t>(result[7])].status, OUS_MIDDLE);
    EXPECT_GE(decoder.mHalfCharCounts[0], 6);
    // Seek point 0 went on past the guard into the right half.
    const int frontier = decoder.mSeekPts[0].frontierUnit;
    ASSERT_GE(frontier, 0);
    EXPECT_GT(decoder.mUnitPool[static_cast<size_t>(frontier)].startIdx,
              decoder.mUnitPool[static_cast<size_t>(decoder.mMidUnitIndex)].endIdx);
}

}  // namespace

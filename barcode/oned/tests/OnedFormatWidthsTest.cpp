// The widths and corrections a row's character searches take from the
// decoder's module statistics are kept between searches: a search after the
// statistics changed, in whatever field, must score as one that never saw
// the old statistics.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "falvex/BarcodeFormats.h"
#include "oned/KJQOnedDecoder.h"
#include "oned/UnitMatchFormat.h"
#include "oned/tests/FragmentRowFixtures.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

// Vectors of zint's runs at scale pixels a module, the first of each
// vector's elements one pixel wider in every other vector.
std::vector<std::vector<int>> Vectors(const std::vector<int>& runs, int scale, int count)
{
    std::vector<std::vector<int>> vectors;
    for (int v = 0; v < count; ++v) {
        std::vector<int> widths;
        for (size_t i = 0; i < runs.size(); ++i)
            widths.push_back(runs[i] * scale + (v % 2 == 1 && i % 3 == 0 ? 1 : 0));
        vectors.push_back(widths);
    }
    return vectors;
}

// The end points of each vector's line, the lines 4 pixels apart.
std::vector<std::pair<VTPoint_<int>, VTPoint_<int>>> LineEnds(const std::vector<std::vector<int>>& vectors)
{
    std::vector<std::pair<VTPoint_<int>, VTPoint_<int>>> ends;
    for (size_t i = 0; i < vectors.size(); ++i) {
        int length = 0;
        for (int w : vectors[i])
            length += w;
        const int y = 4 * static_cast<int>(i);
        ends.emplace_back(VTPoint_<int>(0, y), VTPoint_<int>(length - 1, y));
    }
    return ends;
}

// Every character unit of every decode row read again where it lies, with
// the scores of its candidates, and its score against its own best
// character as the rescoring of the result asks for it.
std::vector<int> CharacterScores(KJQOnedDecoder& decoder)
{
    std::vector<int> scores;
    for (const VTRef<KJQOnedRowDecoder>& row : decoder.mDecodeRows) {
        bool right = false;
        const std::vector<int> units = row->unitSet;
        for (int index : units) {
            const OnedUnit unit = decoder.mUnitPool[static_cast<size_t>(index)];
            if (unit.status == OUS_MIDDLE)
                right = true;
            if (unit.status != OUS_CHARACTER && unit.status != OUS_FURTHER_CHARACTER)
                continue;
            scores.push_back(row->MatchUnitAgainstPattern(unit, unit.candidates[0].charIdx, right));
            ContinousOnedUnit run;
            row->DecodeStretch(unit.startIdx, unit.endIdx, 1, 1, right, false, run, nullptr);
            scores.push_back(-static_cast<int>(run.units.size()));
            for (int decoded : run.units)
                for (const OnedPattern& c : decoder.mUnitPool[static_cast<size_t>(decoded)].candidates)
                    if (c.score > 0) {
                        scores.push_back(c.charIdx);
                        scores.push_back(c.score);
                    }
        }
    }
    return scores;
}

struct Change {
    const char* what;
    std::function<void(KJQOnedDecoder&)> apply;
};

TEST(OnedFormatWidths, SearchesFollowEveryChangeOfTheStatistics)
{
    const auto scaleQuarters = [](KJQOnedDecoder& d, float k) {
        for (auto& quarter : d.mQuarterModuleSizes)
            for (float& v : quarter)
                if (v > 0.0f)
                    v *= k;
    };
    const std::vector<Change> changes = {
        {"quarters wider", [&](KJQOnedDecoder& d) { scaleQuarters(d, 1.6f); }},
        {"quarters narrower", [&](KJQOnedDecoder& d) { scaleQuarters(d, 0.6f); }},
        // The quarters' record compared in blocks: a change in its last one only.
        {"last quarter's narrow bars", [](KJQOnedDecoder& d) { d.mQuarterModuleSizes[3][5] *= 1.7f; }},
        {"space correction", [](KJQOnedDecoder& d) { d.mBarSpaceAmendNormalized[0] += 120; }},
        {"bar correction",
         [](KJQOnedDecoder& d) {
             // A normalised space correction under 1 is worked out again,
             // with the bar correction beside it.
             d.mBarSpaceAmendNormalized[0] = std::max(d.mBarSpaceAmendNormalized[0], 1);
             d.mBarSpaceAmendNormalized[1] += 120;
         }},
        {"correction worked out again from other quarters",
         [](KJQOnedDecoder& d) {
             d.mModuleSizeStatus |= 1;
             d.mQuarterModuleSizes[0][0] *= 1.8f;
             d.mBarSpaceAmend[0] = d.mBarSpaceAmend[1] = 0.0f;
             d.mBarSpaceAmendNormalized[0] = d.mBarSpaceAmendNormalized[1] = 0;
         }},
    };
    const struct {
        int type;
        std::uint64_t format;
        const char* data;
        const char* text;
    } codes[] = {
        {8, BF_CODE_39, "WIDTH39", "WIDTH39"},
        {13, BF_EAN_13, "590123412345", "5901234123457"},
        {20, BF_CODE_128, "Widths 128", "Widths 128"},
    };
    for (const Change& change : changes) {
        bool changedSomewhere = false;
        for (const auto& code : codes) {
            const std::string where = std::string(code.data) + ", " + change.what;
            const std::vector<int> runs = onedtest::ZintModuleRuns(code.type, code.data);
            ASSERT_FALSE(runs.empty()) << where;
            std::vector<std::vector<int>> vectors = Vectors(runs, 3, 4);
            KJQOnedDecoder decoder(nullptr, nullptr);
            const VTRef<zxing::Result> result =
                decoder.DecodeVectorData(vectors, LineEnds(vectors), code.format, ~0ULL);
            ASSERT_TRUE(result) << where;
            EXPECT_EQ(result->getText(), code.text) << where;
            const std::vector<int> before = CharacterScores(decoder);
            ASSERT_FALSE(before.empty()) << where;
            change.apply(decoder);
            const std::vector<int> after = CharacterScores(decoder);
            // The same statistics worked out afresh, with nothing kept.
            decoder.mFormatWidthsMemo = FormatWidthsMemo();
            const std::vector<int> fresh = CharacterScores(decoder);
            EXPECT_EQ(after, fresh) << where;
            // And once more with what the fresh searches kept.
            EXPECT_EQ(CharacterScores(decoder), fresh) << where;
            changedSomewhere = changedSomewhere || after != before;
        }
        // Otherwise the change would show nothing kept too long.
        EXPECT_TRUE(changedSomewhere) << change.what;
    }
}

// The rescoring reads a row's widths once for all its cross matches, and a
// unit's widths once for all the characters it is matched against: each
// character unit scored against every row of its table, with the widths kept
// from the row's first match or the unit's widths read before, scores as
// with the widths read afresh.
TEST(OnedFormatWidths, WidthsKeptForARowsUnitMatchesScoreAsFreshOnes)
{
    const struct {
        int type;
        std::uint64_t format;
        const char* data;
    } codes[] = {
        {25, BF_CODE_93, "WIDTH93"},
        {13, BF_EAN_13, "590123412345"},
        {20, BF_CODE_128, "Widths 128"},
    };
    for (const auto& code : codes) {
        const std::vector<int> runs = onedtest::ZintModuleRuns(code.type, code.data);
        ASSERT_FALSE(runs.empty()) << code.data;
        std::vector<std::vector<int>> vectors = Vectors(runs, 3, 4);
        KJQOnedDecoder decoder(nullptr, nullptr);
        ASSERT_TRUE(decoder.DecodeVectorData(vectors, LineEnds(vectors), code.format, ~0ULL)) << code.data;
        int matched = 0;
        for (const VTRef<KJQOnedRowDecoder>& row : decoder.mDecodeRows) {
            UnitMatchFormat kept;
            bool right = false;
            for (int index : std::vector<int>(row->unitSet)) {
                const OnedUnit unit = decoder.mUnitPool[static_cast<size_t>(index)];
                right = right || unit.status == OUS_MIDDLE;
                if (unit.status != OUS_CHARACTER && unit.status != OUS_FURTHER_CHARACTER)
                    continue;
                const PatternTable* table = decoder.GetCurrentPatternTable(right, 0, -1);
                ASSERT_NE(table, nullptr) << code.data;
                UnitMatchWidths read;
                const bool readable = row->ReadUnitMatchWidths(unit, right, kept, read);
                for (int p = 0; p < table->patternCount; ++p) {
                    const int fresh = row->MatchUnitAgainstPattern(unit, p, right);
                    EXPECT_EQ(row->MatchUnitAgainstPattern(unit, p, right, &kept), fresh) << code.data << " row " << p;
                    EXPECT_EQ(readable ? row->MatchReadWidths(unit, read, p, kept) : 0, fresh)
                        << code.data << " row " << p << " from the widths read once";
                    matched += fresh > 0 ? 1 : 0;
                }
            }
        }
        EXPECT_GT(matched, 0) << code.data;
    }
}

}  // namespace

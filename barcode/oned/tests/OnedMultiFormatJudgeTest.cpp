// The multi-format judge on zint symbols: which format it ranks first, in
// which direction, and the table rules around DataBar and pharmacodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "api/KJQ_CodeArea.h"
#include "decode/OnedEntryFunctions.h"
#include "decode/OnedFormatFunctions.h"
#include "falvex/BarcodeFormats.h"
#include "oned/KJQOnedMultiFormatDecoder.h"
#include "oned/tests/ZintLinearSymbols.h"
#include "testsupport/ScratchDirTest.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

// Judge collects the raw candidate list for one zone and Best picks a winner from a copy of it, so
// a test can rank the entries and still look through the list in the order in which the judge
// filled it.
class OnedMultiFormatJudge : public symboltools::ScratchDirTest {
protected:
    // Holds both results of one call. The flag and the list are independent: a zone can be
    // unusable and still have a filled list, as the blank zone below shows.
    struct Judged {
        std::vector<OnedFormatInfo> candidates;
        bool unusable = false;
    };

    // Judges a zone covering the whole rendering.
    static Judged Judge(const onedtest::LinearSymbol& symbol, float moduleSize, int locatedType,
                        std::uint64_t enabled = ~0ULL)
    {
        Judged out;
        const int w = symbol.binary->cols(), h = symbol.binary->rows();
        KJQ_CodeArea area(w, h);
        // The corners are inclusive pixel positions, hence w - 1 and h - 1, and go round from the
        // top left. A corner at w or h would lie outside the image.
        const VTPoint_<int> corners[4] = {{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}};
        area.SetVertices(corners);
        area.moduleSize = moduleSize;
        VTRef<VTMatrix> binary = symbol.binary;
        // The default of enabled has every bit set, so unless a test passes a mask, no format is
        // switched off by it.
        JudgeMultiFormatOneDandDatabar(out.candidates, nullptr, &area, nullptr, nullptr, binary,
                                       BarcodeFormatContainer(locatedType), enabled, out.unusable);
        return out;
    }

    static OnedFormatInfo Best(std::vector<OnedFormatInfo> candidates)
    {
        // The list comes in by value, so sorting leaves the caller's order alone. The stable sort
        // keeps entries that CompareFormatInfo ranks equal in the judge's order, which makes the
        // winner repeatable. front() needs at least one candidate.
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const OnedFormatInfo& a, const OnedFormatInfo& b) { return CompareFormatInfo(a, b); });
        return candidates.front();
    }
};

TEST_F(OnedMultiFormatJudge, RanksTheTrueFormatFirstInTheScanDirection)
{
    struct Case {
        int type;
        const char* data;
        std::uint64_t format;  // the true format (a bit of the winning entry)
        // Cases that leave this out are judged as plain linear codes. The DataBar symbol is listed
        // twice, once with both type bits and once with its own alone, since the type decides
        // which table is used.
        int locatedType = LBF_ONED;
    };
    const Case cases[] = {
        {8, "CODE39", BF_CODE_39},
        {25, "CODE93", BF_CODE_93},
        {20, "Scan 128", BF_CODE_128},
        {18, "A12345B", BF_CODABAR},
        {37, "0123456", BF_UPC_E},
        {13, "590123412345", BF_EAN_13},
        {13, "9638507", BF_EAN_8},
        {34, "01234567890", BF_UPC_A},
        {1, "123-45", BF_CODE_11},
        {3, "12345678", BF_ITF},
        {7, "1234567", BF_INDUSTRIAL_25},
        {2, "1234567", BF_MATRIX_25},
        {47, "1234567", BF_MSI_CODE},
        {29, "0123456789012", BF_GS1_DATABAR_OMNIDIRECTIONAL, LBF_ONED | LBF_GS1_DATABAR},
        {29, "0123456789012", BF_GS1_DATABAR_OMNIDIRECTIONAL, LBF_GS1_DATABAR},
    };
    // Fifteen cases in two positions give thirty renderings, and the trace names the one that
    // failed.
    for (const Case& c : cases)
        for (const char* turn : {"", "-rotate 180"}) {
            SCOPED_TRACE(std::to_string(c.type) + " " + c.data + " " + turn);
            // The 3.0 pixels a module drawn here must agree with the module size handed to Judge
            // below.
            const onedtest::LinearSymbol symbol = onedtest::RenderLinear(m_dir, c.type, c.data, 3.0, turn);
            ASSERT_TRUE(symbol.binary);
            const Judged judged = Judge(symbol, 3.0f, c.locatedType);
            ASSERT_FALSE(judged.unusable);
            const OnedFormatInfo best = Best(judged.candidates);
            // One entry may stand for several formats, such as the 0xE0 entry in the table test
            // below, so the check asks for a shared bit. Comparing for equality would fail for a
            // format that shares its entry.
            EXPECT_NE(best.format & c.format, 0u) << std::hex << best.format;
            // Index 0 of directionScore is the direction as drawn and index 1 the opposite one.
            // Upright, score 0 must lead score 1; turned by 180 degrees, score 1 must lead score
            // 0.
            const int ahead = turn[0] == '\0' ? 0 : 1;
            // EAN/UPC guards read the same both ways; the others' start and
            // stop patterns tell the direction.
            if ((c.format & 0xE0) != 0)
                EXPECT_GE(best.directionScore[ahead], best.directionScore[1 - ahead]);
            else
                EXPECT_GT(best.directionScore[ahead], best.directionScore[1 - ahead]);
        }
}

// Limited has no finder, and the short UPC-E guards match its edges too: it
// must score close to the best in the direction it reads in. Mirrored, its
// windows have no guards at their ends and score nothing.
TEST_F(OnedMultiFormatJudge, LimitedScoresCloseToTheBest)
{
    for (const char* turn : {"", "-rotate 180"}) {
        SCOPED_TRACE(turn);
        const onedtest::LinearSymbol symbol = onedtest::RenderLinear(m_dir, 30, "0123456789012", 3.0, turn);
        ASSERT_TRUE(symbol.binary);
        const Judged judged = Judge(symbol, 3.0f, LBF_ONED);
        // The entry is looked up by its format, because another format may rank above it and Best
        // would then return that one.
        const auto limited = std::find_if(judged.candidates.begin(), judged.candidates.end(),
                                          [](const OnedFormatInfo& i) { return i.format == BF_GS1_DATABAR_LIMITED; });
        ASSERT_NE(limited, judged.candidates.end());
        const OnedFormatInfo best = Best(judged.candidates);
        const int ahead = turn[0] == '\0' ? 0 : 1;
        // Close means at least half of the winner's better direction: with a best score of 90,
        // Limited needs 45. Doubling the left side avoids rounding from an integer division.
        EXPECT_GE(2 * limited->directionScore[ahead], std::max(best.directionScore[0], best.directionScore[1]));
        EXPECT_EQ(limited->directionScore[1 - ahead], 0);
    }
}

// One DataBar symbol serves for the three calls, so a difference between the lists can come from
// the located type alone and not from the bars.
TEST_F(OnedMultiFormatJudge, TheLocatedTypeChoosesTheTable)
{
    const onedtest::LinearSymbol symbol = onedtest::RenderLinear(m_dir, 29, "0123456789012", 3.0);
    ASSERT_TRUE(symbol.binary);
    struct Case {
        int locatedType;
        std::vector<std::uint64_t> formats;
    };
    // With both type bits the list is not the sum of the other two. It is the linear table with
    // 0x800 and 0x8000 put in before 0x200000, while 0x4000 and 0x10000 appear for DataBar alone.
    const Case cases[] = {
        {LBF_GS1_DATABAR, {0x800, 0x4000, 0x8000, 0x10000}},
        {LBF_ONED,
         {0x1, 0x4, 0x2, 0x8, 0x100, 0xE0, 0x10, 0x200, 0x20000, 0x100000, 0x200000, 0x1000000000ULL, 0xC00000}},
        {LBF_ONED | LBF_GS1_DATABAR,
         {0x1, 0x4, 0x2, 0x8, 0x100, 0xE0, 0x10, 0x200, 0x20000, 0x100000, 0x800, 0x8000, 0x200000,
          0x1000000000ULL, 0xC00000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locatedType);
        const Judged judged = Judge(symbol, 3.0f, c.locatedType, ~BF_NONSTANDARD_BARCODE);
        std::vector<std::uint64_t> formats;
        // The pharmacode entry depends on what the rows look like, which the next test covers, so
        // it is left out of the comparison.
        for (const OnedFormatInfo& info : judged.candidates)
            if (info.format != BF_PHARMACODE_ONE_TRACK)
                formats.push_back(info.format);
        // Comparing vectors checks the order and any duplicates too. That order matters, because
        // Best keeps it between entries of equal rank.
        EXPECT_EQ(formats, c.formats);
    }
}

TEST_F(OnedMultiFormatJudge, PharmacodeCandidateOnlyOnPharmacodeRows)
{
    struct Case {
        int type;
        const char* data;
        bool pharmacode;
    };
    const Case cases[] = {{51, "1234", true}, {51, "117480", true}, {20, "Scan 128", false}, {8, "CODE39", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        const onedtest::LinearSymbol symbol = onedtest::RenderLinear(m_dir, c.type, c.data, 3.0);
        ASSERT_TRUE(symbol.binary);
        const Judged judged = Judge(symbol, 3.0f, LBF_ONED);
        // Found means an entry with the full score of 100 in both directions. An entry with a
        // lower score also counts as not found, so the false cases do not prove that the list has
        // no pharmacode entry.
        const bool found =
            std::any_of(judged.candidates.begin(), judged.candidates.end(), [](const OnedFormatInfo& i) {
                return i.format == BF_PHARMACODE_ONE_TRACK && i.directionScore[0] == 100 && i.directionScore[1] == 100;
            });
        EXPECT_EQ(found, c.pharmacode);
    }
}

TEST_F(OnedMultiFormatJudge, BlankZoneLeavesTheInitialScores)
{
    auto blank = MakeRef<VTMatrix>(60, 200, CV_8UC1, 0, true);
    onedtest::LinearSymbol symbol;
    // Judge reads nothing from the symbol but its binary image, so the other members can keep
    // their defaults.
    symbol.binary = blank;
    const Judged judged = Judge(symbol, 3.0f, LBF_ONED);
    // The flag is what reports a zone that could not be judged. The list is still filled, with
    // zero scores, so testing it for emptiness would miss this case.
    EXPECT_TRUE(judged.unusable);
    ASSERT_FALSE(judged.candidates.empty());
    for (const OnedFormatInfo& info : judged.candidates) {
        EXPECT_EQ(info.directionScore[0], 0);
        EXPECT_EQ(info.directionScore[1], 0);
    }
}

TEST(OnedMultiFormatJudgeRules, ExpandedStackedFollowsExpanded)
{
    struct Case {
        int expanded, bonus;
        int stackedAfter, expandedAfter;
    };
    // The bonus counts only while the expanded score lies strictly between 0 and 100. Expanded
    // then gains it, and stacked fits 100 - expanded + bonus: 100 - 70 + 20 = 50, and 100 - 90 +
    // 20 = 30. The expanded score is not capped here, so 90 + 20 stays 110.
    const Case cases[] = {{70, 20, 50, 90}, {70, 0, 0, 70}, {100, 20, 0, 100}, {0, 20, 0, 0}, {90, 20, 30, 110}};
    for (const Case& c : cases) {
        OnedFormatInfo expanded, stacked;
        expanded.directionScore[1] = c.expanded;
        expanded.expandedStartBonus[1] = c.bonus;
        // Starting from 7 shows that the zeros expected in the table are written by the call and
        // not left over.
        stacked.directionScore[1] = 7;
        KJQOnedMultiFormatDecoder::ScoreExpandedStacked(stacked, expanded, 1);
        EXPECT_EQ(stacked.directionScore[1], std::min(c.stackedAfter, 100)) << c.expanded << " " << c.bonus;
        EXPECT_EQ(expanded.directionScore[1], c.expandedAfter);
        // The call was made for direction 1, so direction 0 must stay untouched.
        EXPECT_EQ(stacked.directionScore[0], 0);
    }
}

TEST(OnedMultiFormatJudgeRules, NoRowsScoreZero)
{
    KJQOnedMultiFormatDecoder judge(nullptr, nullptr, 8);
    // CalFormatScore is called directly here, so the fragment decoder for the format has to be set
    // by hand first.
    judge.mFragmentDecoder = judge.SetFragmentDecoder(BF_CODE_128);
    ASSERT_NE(judge.mFragmentDecoder, nullptr);
    // Neither source of rows has been filled, so the score must be 0 whether the judge is set to
    // vector data or not.
    for (bool vector : {false, true}) {
        judge.mFromVectorData = vector;
        OnedFormatInfo c;
        c.format = BF_CODE_128;
        EXPECT_EQ(judge.CalFormatScore(false, c, BF_CODE_128, 1.08f, false), 0);
    }
    KJQOnedMultiFormatDecoder noRows(nullptr, nullptr, 0);
    noRows.mFragmentDecoder = noRows.SetFragmentDecoder(BF_CODE_39);
    OnedFormatInfo c;
    c.format = BF_CODE_39;
    EXPECT_EQ(noRows.CalFormatScore(false, c, BF_CODE_39, 1.15f, true), 0);
}

TEST_F(OnedMultiFormatJudge, WidthListsGiveTheFormatPerDirection)
{
    struct Case {
        int type;
        const char* data;
        std::uint64_t format;
    };
    const Case cases[] = {
        {20, "Scan 128", BF_CODE_128}, {8, "CODE39", BF_CODE_39},   {25, "CODE93", BF_CODE_93},
        {13, "590123412345", BF_EAN_13}, {13, "9638507", BF_EAN_8}, {18, "A12345B", BF_CODABAR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        const std::string dump =
            symboltools::runChecked("zint -b " + std::to_string(c.type) + " --notext --dump -d " + c.data);
        std::vector<int> widths = onedtest::ModuleRunsFromDump(dump);
        ASSERT_FALSE(widths.empty());
        // A bar two modules wide becomes 2 x 30 = 60, that is 6 pixels.
        for (int& w : widths)
            w *= 30;  // three pixels a module, in tenths
        for (bool reversed : {false, true}) {
            std::vector<int> row(widths);
            if (reversed)
                std::reverse(row.begin(), row.end());
            KJQOnedMultiFormatDecoder judge(nullptr, nullptr, 8);
            // The same row is passed three times, as three scan lines that agree. The first list
            // belongs to the order given and the second to the reverse, so a row turned round must
            // put its format at the head of the second list.
            const auto lists = judge.JudgeOnedBarcodeFormatByVecData({row, row, row}, BF_ONED);
            const std::vector<std::uint64_t>& ahead = reversed ? lists.second : lists.first;
            ASSERT_FALSE(ahead.empty()) << reversed;
            EXPECT_EQ(ahead.front(), c.format) << std::hex << ahead.front() << " reversed " << reversed;
        }
    }
    KJQOnedMultiFormatDecoder judge(nullptr, nullptr, 8);
    // Without rows both lists come back empty, so a caller has to test for that before taking
    // front().
    const auto none = judge.JudgeOnedBarcodeFormatByVecData({}, BF_ONED);
    EXPECT_TRUE(none.first.empty());
    EXPECT_TRUE(none.second.empty());
}

}  // namespace

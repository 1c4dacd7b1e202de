// Stacked DataBar symbols read from the module counts of their rows as
// the deblurring hands them over: certain rows, rows with alternatives,
// rows printed right to left, and formats that are not stacked DataBar.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "api/CImageParameters.h"
#include "api/KJQModuleLoader.h"
#include "decode/DataBarDeblurRows.h"
#include "falvex/BarcodeFormats.h"
#include "DataBarSymbolRows.h"
#include "testsupport/Gs1ElementString.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

using Rows = std::vector<std::vector<DeblurResultUnit>>;
using Alternatives = std::vector<std::vector<DeblurResultCandidateUnit>>;

// Weights run 3, 1, 3, 1 from the rightmost digit. For 0950110153000 the sum is 47, so the digit
// is 10 - 7 = 3. The outer modulo turns 10 into 0 when the sum is already a multiple of ten. The
// input must hold decimal digits only, without a check digit.
char CheckDigitOf(const std::string& digits)
{
    int sum = 0;
    for (size_t i = 0; i < digits.size(); ++i) {
        const int d = digits[digits.size() - 1 - i] - '0';
        sum += i % 2 == 0 ? 3 * d : d;
    }
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

std::vector<std::vector<int>> SymbolRowRuns(const std::string& options, const std::string& data)
{
    std::vector<std::vector<int>> runs;
    for (const decodetest::SymbolRow& row : decodetest::StackedSymbolRows(options, data))
        runs.push_back(row.runs);
    return runs;
}

// The second value of a unit is an index into the row's alternatives; -1 says the width is
// certain.
Rows CertainRows(const std::vector<std::vector<int>>& runs)
{
    Rows rows;
    for (const std::vector<int>& r : runs) {
        rows.emplace_back();
        for (int w : r)
            rows.back().push_back({w, -1});
    }
    return rows;
}

// Elements first..first+length-1 of row become one ambiguous run whose
// best alternative is wrong and whose second is right.
void MakeAmbiguous(Rows& rows, Alternatives& alternatives, size_t row, size_t first, size_t length)
{
    // first and length refer to the row as it is now and must lie inside it. A reference is enough
    // because the outer list is not resized here.
    std::vector<DeblurResultUnit>& units = rows[row];
    // Both bounds are inclusive and count positions before the run is collapsed.
    DeblurResultCandidateUnit c(static_cast<int>(first), static_cast<int>(first + length - 1));
    // The true widths have to be copied before the erase below removes them from the row.
    for (size_t k = 0; k < length; ++k)
        c.groups[1].barSizes.push_back(units[first + k].barSize);
    // The wrong one holds no finder: all elements of one module.
    c.groups[0].barSizes.assign(length, 1);
    // The lower score ranks first, so the wrong alternative is the preferred one and the decode
    // has to go on to the second.
    c.groups[0].score = 2;
    c.groups[1].score = 5;
    c.groupCount = 2;
    // Keeps one list per row, empty for the rows without ambiguity, so both containers share the
    // same row index.
    alternatives.resize(rows.size());
    alternatives[row].push_back(c);
    // length units give way to a single one, whose index points at the alternative just added.
    // Collapsing a whole row of 20 elements would leave one unit {0, 0}.
    units.erase(units.begin() + static_cast<long>(first), units.begin() + static_cast<long>(first + length));
    units.insert(units.begin() + static_cast<long>(first),
                 {0, static_cast<int>(alternatives[row].size()) - 1});
}


struct Symbol {
    std::string options;
    std::string data;
    std::string text;
    int format;
    size_t rows;
};

// The order matters: the entry table test takes element 1, the two-row Expanded Stacked symbol.
// The last entry has room for all its data in one row and still has to read under the stacked
// format.
std::vector<Symbol> Symbols()
{
    // Thirteen digits go to the encoder, while the expected text has fourteen, with the check
    // digit appended.
    const std::string omni = "0950110153000";
    const std::string expanded = "[01]98898765432106[3202]012345[15]991231";
    const std::string longer = "[01]42345678901232[10]ABC123[21]XYZ";
    return {
        {"-b 80", omni, omni + CheckDigitOf(omni), static_cast<int>(BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL), 2},
        {"-b 81 --cols=2", expanded, symboltools::gs1ElementString(expanded),
         static_cast<int>(BF_GS1_DATABAR_EXPANDED_STACKED), 2},
        {"-b 81 --cols=2", longer, symboltools::gs1ElementString(longer),
         static_cast<int>(BF_GS1_DATABAR_EXPANDED_STACKED), 3},
        {"-b 81 --cols=6", expanded, symboltools::gs1ElementString(expanded),
         static_cast<int>(BF_GS1_DATABAR_EXPANDED_STACKED), 1},
    };
}

TEST(DataBarDeblurRows, StackedSymbolsReadFromTheirRows)
{
    CImageParameters params;
    for (const Symbol& s : Symbols()) {
        const std::vector<std::vector<int>> runs = SymbolRowRuns(s.options, s.data);
        // Confirms that the column options gave the intended row count, on which the cases below
        // depend.
        ASSERT_EQ(runs.size(), s.rows) << s.options << " " << s.data;
        const std::string what = s.options + " " + s.data;

        Rows rows = CertainRows(runs);
        // One empty list per row, which fits units that all carry -1.
        Alternatives none(rows.size());
        VTRef<zxing::Result> result;
        std::vector<int> widths;
        DecodeDatabarDeblurResult(result, widths, nullptr, &params, rows, none, s.format);
        ASSERT_TRUE(result) << what;
        EXPECT_EQ(result->getText(), s.text) << what;
        EXPECT_EQ(static_cast<int>(result->getBarcodeFormat()), s.format) << what;
        EXPECT_EQ(result->getConfScore(), 100) << what;
        EXPECT_FALSE(widths.empty()) << what;

        // A last row measured as one ambiguous run is resolved by its second
        // alternative.
        Rows ambiguous = CertainRows(runs);
        Alternatives alternatives(rows.size());
        // Length is the full row, so the last row shrinks to one unit. For the one-row symbol that
        // is the entire symbol.
        MakeAmbiguous(ambiguous, alternatives, rows.size() - 1, 0, runs.back().size());
        VTRef<zxing::Result> resolved;
        DecodeDatabarDeblurResult(resolved, widths, nullptr, &params, ambiguous, alternatives, s.format);
        ASSERT_TRUE(resolved) << what;
        EXPECT_EQ(resolved->getText(), s.text) << what;

        // Only the wrong alternative: no text.
        alternatives.back().back().groupCount = 1;
        VTRef<zxing::Result> wrong;
        DecodeDatabarDeblurResult(wrong, widths, nullptr, &params, ambiguous, alternatives, s.format);
        EXPECT_FALSE(wrong) << what;

        // Other formats read nothing, the stacked format of the other kind neither.
        for (int other : {0, static_cast<int>(BF_GS1_DATABAR_EXPANDED), static_cast<int>(BF_GS1_DATABAR_STACKED),
                          s.format == static_cast<int>(BF_GS1_DATABAR_EXPANDED_STACKED)
                              ? static_cast<int>(BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL)
                              : static_cast<int>(BF_GS1_DATABAR_EXPANDED_STACKED)}) {
            // A fresh reference for each format, so that an earlier result cannot be mistaken for
            // this one.
            VTRef<zxing::Result> not_read;
            DecodeDatabarDeblurResult(not_read, widths, nullptr, &params, rows, none, other);
            EXPECT_FALSE(not_read) << what << " as " << std::hex << other;
        }
    }
}

// Rows measured right to left: all of them for Stacked Omnidirectional (the
// second pass), every second one for Expanded Stacked (chained through the
// reversed lists).
TEST(DataBarDeblurRows, RowsReadRightToLeftAreChained)
{
    CImageParameters params;
    for (const Symbol& s : Symbols()) {
        std::vector<std::vector<int>> runs = SymbolRowRuns(s.options, s.data);
        const bool omni = s.format == static_cast<int>(BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL);
        // With three Expanded rows only the middle one is turned. The one-row symbol has no odd
        // row and runs unchanged.
        for (size_t r = 0; r < runs.size(); ++r)
            if (omni || r % 2 == 1)
                std::reverse(runs[r].begin(), runs[r].end());
        Rows rows = CertainRows(runs);
        Alternatives none(rows.size());
        VTRef<zxing::Result> result;
        std::vector<int> widths;
        DecodeDatabarDeblurResult(result, widths, nullptr, &params, rows, none, s.format);
        ASSERT_TRUE(result) << s.options << " " << s.data;
        EXPECT_EQ(result->getText(), s.text);
    }
}

// The entry table reaches the decode with the rows as objects.
TEST(DataBarDeblurRows, TheEntryTableReadsRowGroups)
{
    const Symbol s = Symbols()[1];
    const std::vector<std::vector<int>> runs = SymbolRowRuns(s.options, s.data);
    std::vector<entry::ObjectRef> groups;
    // The temporary returned by CertainRows lives until the loop ends, so the row references stay
    // valid while their units are copied.
    for (const std::vector<DeblurResultUnit>& units : CertainRows(runs)) {
        VTRef<DeblurRowGroup> group(new DeblurRowGroup);
        group->units = units;
        groups.push_back(group);
    }
    // An empty list is enough here, since no unit refers to an alternative.
    std::vector<entry::ObjectRef> unused;
    CImageParameters params;
    // The table is a shared static instance, and Init runs before the call through its entry.
    KJQModuleLoader& table = KJQModuleLoader::m_Instance;
    table.Init();
    // Unlike the direct call, the entry returns the result instead of filling a reference, and it
    // takes no list for the widths.
    VTRef<zxing::Result> result =
        table.KJQ_DecodeDatabarDeblurResult(0, 0, nullptr, &params, groups, unused, s.format);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->getText(), s.text);
}

}  // namespace

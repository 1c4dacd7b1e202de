// Symbol sizes of MicroPDF417 and CC-A and how the sampler matches measured
// row address columns against them.
#include <algorithm>
#include <cstdlib>

#include "sampling/KJQ_MicroPDF417_ModuleSampler.h"

namespace veltrosan {
namespace kjq {

using zxing::pdf417::Codeword;

namespace {

// Each number gets eight bits, so a table entry carries all three starts in one integer. P(1, 0,
// 9) becomes 1 * 65536 + 0 + 9 = 65545. The table values stay at 52 or below, so the fields cannot
// run into each other.
constexpr std::int32_t P(int left, int centre, int right)
{
    return left << 16 | centre << 8 | right;
}

int leftStart(std::int32_t packed)
{
    return packed >> 16;
}

int rightStart(std::int32_t packed)
{
    return packed & 0xFF;
}

}  // namespace

// The row, start and error-correction tables run in parallel: the same column count and index mean
// the same size in each. A size added to one has to be added to the others at the same place, and
// element 0 raised with it.
const std::int32_t KJQ_MicroPDF417_ModuleSampler::ALL_POSSIBLE_ROW_NUMBER[4][12] = {
    {6, 11, 14, 17, 20, 24, 28},
    {7, 8, 11, 14, 17, 20, 23, 26},
    {10, 6, 8, 10, 12, 15, 20, 26, 32, 38, 44},
    {11, 4, 6, 8, 10, 12, 15, 20, 26, 32, 38, 44},
};

// The centre start is 0 for one and two data columns, where the symbol has no centre row address
// column.
const std::int32_t KJQ_MicroPDF417_ModuleSampler::LCR_RAP_START_NUM_TABLE[4][12] = {
    {6, P(1, 0, 9), P(8, 0, 8), P(36, 0, 36), P(19, 0, 19), P(9, 0, 17), P(25, 0, 33)},
    {7, P(1, 0, 1), P(1, 0, 9), P(8, 0, 8), P(36, 0, 36), P(19, 0, 19), P(9, 0, 17), P(27, 0, 35)},
    {10, P(1, 1, 1), P(7, 7, 7), P(15, 15, 15), P(25, 25, 25), P(37, 37, 37), P(1, 17, 33), P(1, 9, 17),
     P(21, 29, 37), P(15, 31, 47), P(1, 25, 49)},
    {11, P(47, 19, 43), P(1, 1, 1), P(7, 7, 7), P(15, 15, 15), P(25, 25, 25), P(37, 37, 37), P(1, 17, 33),
     P(1, 9, 17), P(21, 29, 37), P(15, 31, 47), P(1, 25, 49)},
};

const std::int32_t KJQ_MicroPDF417_ModuleSampler::EC_CWS_NUMBER[4][12] = {
    {6, 7, 7, 7, 8, 8, 8},
    {7, 8, 9, 9, 10, 11, 13, 15},
    {10, 12, 14, 16, 18, 21, 26, 32, 38, 44, 50},
    {11, 8, 12, 14, 16, 18, 21, 26, 32, 38, 44, 50},
};

const std::int32_t KJQ_MicroPDF417_ModuleSampler::CCA_ALL_POSSIBLE_ROW_NUMBER[3][8] = {
    {7, 5, 6, 7, 8, 9, 10, 12},
    {5, 4, 5, 6, 7, 8},
    {5, 3, 4, 5, 6, 7},
};

const std::int32_t KJQ_MicroPDF417_ModuleSampler::CCA_LCR_RAP_START_NUM_TABLE[3][8] = {
    {7, P(39, 0, 19), P(1, 0, 51), P(32, 0, 12), P(8, 0, 40), P(14, 0, 46), P(43, 0, 23), P(20, 0, 52)},
    {5, P(11, 43, 23), P(1, 33, 13), P(5, 37, 17), P(15, 47, 27), P(21, 1, 33)},
    {5, P(40, 20, 52), P(43, 23, 3), P(46, 26, 6), P(34, 14, 46), P(29, 9, 41)},
};

const std::int32_t KJQ_MicroPDF417_ModuleSampler::CCA_EC_CWS_NUMBER[3][8] = {
    {7, 4, 4, 5, 5, 6, 6, 7},
    {5, 4, 5, 6, 7, 7},
    {5, 4, 5, 6, 7, 8},
};

// CC-A tables begin at two data columns, hence the different offset. A column count outside the
// table gives null, which callers test before indexing.
const std::int32_t* KJQ_MicroPDF417_ModuleSampler::rowTable(int dataColumns, bool cca)
{
    if (cca)
        return dataColumns >= 2 && dataColumns <= 4 ? CCA_ALL_POSSIBLE_ROW_NUMBER[dataColumns - 2] : nullptr;
    return dataColumns >= 1 && dataColumns <= 4 ? ALL_POSSIBLE_ROW_NUMBER[dataColumns - 1] : nullptr;
}

const std::int32_t* KJQ_MicroPDF417_ModuleSampler::startTable(int dataColumns, bool cca)
{
    if (cca)
        return dataColumns >= 2 && dataColumns <= 4 ? CCA_LCR_RAP_START_NUM_TABLE[dataColumns - 2] : nullptr;
    return dataColumns >= 1 && dataColumns <= 4 ? LCR_RAP_START_NUM_TABLE[dataColumns - 1] : nullptr;
}

const std::int32_t* KJQ_MicroPDF417_ModuleSampler::ecTable(int dataColumns, bool cca)
{
    if (cca)
        return dataColumns >= 2 && dataColumns <= 4 ? CCA_EC_CWS_NUMBER[dataColumns - 2] : nullptr;
    return dataColumns >= 1 && dataColumns <= 4 ? EC_CWS_NUMBER[dataColumns - 1] : nullptr;
}

// From three columns on, one is taken off for the centre column, so 4 columns and 10 rows mean
// three data columns, index 3 and P(15, 15, 15).
std::int32_t KJQ_MicroPDF417_ModuleSampler::getRAPStartValue(int columnCount, int rowCount, bool isCCA)
{
    if (columnCount < (isCCA ? 2 : 1) || columnCount > 5)
        return 0;
    const int dataColumns = columnCount >= 3 ? columnCount - 1 : columnCount;
    const std::int32_t* rows = rowTable(dataColumns, isCCA);
    const std::int32_t* starts = startTable(dataColumns, isCCA);
    if (!rows || !starts)
        return 0;
    // A row count that matches no size falls back to the last size of that column count, not to 0.
    int index = rows[0];
    for (int i = 1; i <= rows[0]; ++i)
        if (rows[i] == rowCount) {
            index = i;
            break;
        }
    return starts[index];
}

std::int32_t KJQ_MicroPDF417_ModuleSampler::getECCodewordNumByRowsAndColumn(int sizeIndex, int dataColumns) const
{
    // The size index counts within one family, so isCCASymbol has to be settled before the index
    // is used here.
    const std::int32_t* ec = ecTable(dataColumns, isCCASymbol);
    if (!ec || sizeIndex < 0 || sizeIndex > ec[0])
        return 0;
    return ec[sizeIndex];
}

int KJQ_MicroPDF417_ModuleSampler::getRowCountInRAPColumn(const IndicatorRef& column, int& firstRapNumber)
{
    if (!column)
        return -1;
    // The bins are indexed by the numbers 1 to 52 themselves. Only whether a number was seen
    // counts, so misreads that repeat an address add nothing to a run.
    int bins[53] = {};
    for (const VTRef<Codeword>& c : column->getCodewords())
        if (c && c->pattern >= 0 && c->value >= 1 && c->value <= 52)
            ++bins[c->value];
    // The run that starts at number 1, for runs that wrap past 52.
    int headRun = 0;
    while (headRun < 52 && bins[headRun + 1] > 0)
        ++headRun;
    int best = 0;
    int bestFirst = 1;
    for (int number = 1; number <= 52;) {
        if (bins[number] == 0) {
            ++number;
            continue;
        }
        int first = number;
        while (number <= 52 && bins[number] > 0)
            ++number;
        int length = number - first;
        // Numbers 50, 51, 52, 1 and 2 form one run of five that starts at 50: three up to 52 plus
        // a head run of two. A run that starts at 1 is left out, since it is the head run and
        // would be counted twice.
        if (number > 52 && first > 1)
            length += headRun;
        if (length > best) {
            best = length;
            bestFirst = first;
        }
    }
    firstRapNumber = bestFirst;
    return std::min(best, 52);
}

int KJQ_MicroPDF417_ModuleSampler::getClosestRAPRowCountByColumnNum(int leftRows, int rightRows, int leftFirst,
                                                                    int rightFirst, int columns, int& sizeIndex)
{
    const std::int32_t* rows = rowTable(columns, isCCASymbol);
    if (!rows)
        return -1;
    // Sizes are matched to the nearest, with a tie going to the larger. For three data columns 16
    // measured rows give 15, since 20 is further off, while 7 gives 8. More rows than the largest
    // size give -1.
    auto firstAtLeast = [&](int measured) {
        for (int i = 1; i <= rows[0]; ++i)
            if (rows[i] >= measured) {
                // A smaller size that lies strictly closer wins.
                if (i > 1 && measured - rows[i - 1] < rows[i] - measured)
                    return i - 1;
                return i;
            }
        return -1;
    };
    int iL = firstAtLeast(leftRows);
    int iR = firstAtLeast(rightRows);
    bool cca = isCCASymbol;
    // A composite symbol is switched to CC-A only if neither side hits a regular size exactly and
    // at least one hits a CC-A size. With two data columns and nine rows on the left, no regular
    // size fits, but CC-A index 5 does.
    if (isCompositeSymbol && !isCCASymbol && !(iL > 0 && rows[iL] == leftRows) &&
        !(iR > 0 && rows[iR] == rightRows)) {
        const std::int32_t* ccaRows = rowTable(columns, true);
        int lastLeft = -1;
        int lastRight = -1;
        for (int i = 1; ccaRows && i <= ccaRows[0]; ++i) {
            if (ccaRows[i] == leftRows)
                lastLeft = i;
            if (ccaRows[i] == rightRows)
                lastRight = i;
        }
        if (lastLeft > 0 || lastRight > 0) {
            // The member is set as well as the local table, because later lookups of starts and
            // error correction follow it. Both indices are replaced together, so that none still
            // points into the regular table.
            isCCASymbol = true;
            cca = true;
            rows = ccaRows;
            iL = lastLeft;
            iR = lastRight;
        }
    }
    int chosen;
    if (iL < 0 && iR < 0)
        return -1;
    if (iL < 0 || iR < 0 || iL == iR) {
        chosen = iL < 0 ? iR : iL;
    } else {
        // The sides disagree, so the start numbers decide. With one data column, 11 rows on the
        // left and 14 on the right, the starts are 1 and 8. Measured first numbers 3 and 9 are off
        // by 2 and 1, so the right side wins with 14 rows.
        const std::int32_t* starts = startTable(columns, cca);
        const int L = leftStart(starts[iL]);
        const int R = rightStart(starts[iR]);
        if (L == leftFirst)
            chosen = iL;
        else if (R != rightFirst && std::abs(L - leftFirst) < std::abs(R - rightFirst))
            chosen = iL;
        else
            chosen = iR;
    }
    sizeIndex = chosen;
    return rows[chosen];
}

// Three clues are weighed, the row count and the left and right start numbers, and two of them
// have to agree with the same size.
int KJQ_MicroPDF417_ModuleSampler::CheckIsCCASymbol(int rows, int columns, int leftFirst, int rightFirst) const
{
    const std::int32_t* sizes = rowTable(columns, true);
    const std::int32_t* starts = startTable(columns, true);
    if (!sizes || !starts)
        return -1;
    int i = -1;
    for (int k = 1; k <= sizes[0] && i < 0; ++k)
        if (sizes[k] >= rows)
            i = k;
    if (i < 0)
        return -1;
    const bool exact = sizes[i] == rows;
    int points = exact ? 1 : 0;
    if (leftStart(starts[i]) == leftFirst) {
        ++points;
    } else if (!exact && i > 1 && leftStart(starts[i - 1]) == leftFirst) {
        --i;
        points = 1;
    }
    if (rightStart(starts[i]) == rightFirst)
        ++points;
    return points >= 2 ? i : -1;
}

void KJQ_MicroPDF417_ModuleSampler::setRowNumForCodewordsInLRRAPColumn(const IndicatorRef& left,
                                                                      const IndicatorRef& right, int sizeIndex,
                                                                      int columns)
{
    const std::int32_t* starts = startTable(columns, isCCASymbol);
    if (!starts || sizeIndex < 1 || sizeIndex > starts[0])
        return;
    // Kept as a member so that later steps can use the starts of the chosen size.
    rapStartValue = starts[sizeIndex];
    const int L = leftStart(rapStartValue);
    const int R = rightStart(rapStartValue);
    // No left column in the tables runs past 52, so a number below the start is a misread and
    // becomes row -1 without wrapping.
    if (left)
        for (const VTRef<Codeword>& c : left->getCodewords())
            if (c && c->pattern >= 0)
                c->rowNumber = std::max(-1, c->value - L);
    if (right)
        for (const VTRef<Codeword>& c : right->getCodewords())
            if (c && c->pattern >= 0) {
                int row = c->value - R;
                // Right columns can wrap from 52 to 1. With start 33 and 28 rows the last row
                // carries number 8, and 8 - 33 + 52 = 27.
                if (row < 0)
                    row += 52;
                c->rowNumber = row;
                // The cluster follows the left row address number of the same row. With L = 1,
                // rows 0, 1, 2 and 3 get buckets 0, 3, 6 and 0.
                c->bucket = ((L + row - 1) % 3) * 3;
            }
}

}  // namespace kjq
}  // namespace veltrosan

/*
 * Describes the ECC 200 symbol sizes and builds DMVersion objects from one static table. A row's
 * place in that table, counted from 1, is its version number, and the same number indexes the
 * separate table of region counts. Both ways in, the full list and the lookup by dimensions, go
 * through makeVersion, so they agree on numbers and block layout. Reordering or inserting rows
 * renumbers the versions and has to be matched in the region table.
 */
#include "twod/datamatrix/DMVersion.h"

#include <iterator>
#include <utility>

namespace zxing {
namespace datamatrix {

using veltrosan::MakeRef;
using veltrosan::VTRef;

// Indexed by version number, so the order follows kSizes: 24 squares, 6 rectangles, then 18 DMRE
// sizes. Entry 10 is 4 because 32 x 32 is made of 2 x 2 regions.
const int DATAMATRIX_DATAREGIONNUMBER[49] = {
    0,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 4, 4, 4, 4, 4, 16, 16, 16, 16, 16, 16, 36, 36, 36,
    1, 2, 1, 2, 2, 2,
    2, 4, 4, 4, 6, 6, 4, 4, 4, 2, 2, 4, 2, 2, 4, 2, 2, 4,
};

DMVersion::DMVersion(int versionNumber, int symbolSizeRows, int symbolSizeColumns, int dataRegionSizeRows,
                     int dataRegionSizeColumns, VTRef<ECBlocks> ecBlocks)
    : m_versionNumber(versionNumber),
      m_symbolSizeRows(symbolSizeRows),
      m_symbolSizeColumns(symbolSizeColumns),
      m_dataRegionSizeRows(dataRegionSizeRows),
      m_dataRegionSizeColumns(dataRegionSizeColumns),
      m_ecBlocks(ecBlocks),
      m_totalCodewords(0)
{
    // The check codeword count is per block, so it is added to each block's data before
    // multiplying. For 144 x 144 this gives 8 * (156 + 62) + 2 * (155 + 62) = 2178. The block
    // description is dereferenced here and must not be null.
    for (const VTRef<ECB>& group : m_ecBlocks->getECBlocks())
        m_totalCodewords += group->getCount() * (group->getDataCodewords() + m_ecBlocks->getECCodewords());
}

namespace {

// Region sizes leave out the two border modules each region has per direction: 32 rows are 2 * (14
// + 2). The counts are numbers of blocks, the data values are codewords per block, and ec applies
// to both groups alike.
struct SizeRow {
    int rows, columns, regionRows, regionColumns;
    int count1, data1, count2, data2, ec;
};

// ECC 200 attribute table rows 1-30, then the DMRE sizes.
const SizeRow kSizes[] = {
    {10, 10, 8, 8, 1, 3, 0, 0, 5},
    {12, 12, 10, 10, 1, 5, 0, 0, 7},
    {14, 14, 12, 12, 1, 8, 0, 0, 10},
    {16, 16, 14, 14, 1, 12, 0, 0, 12},
    {18, 18, 16, 16, 1, 18, 0, 0, 14},
    {20, 20, 18, 18, 1, 22, 0, 0, 18},
    {22, 22, 20, 20, 1, 30, 0, 0, 20},
    {24, 24, 22, 22, 1, 36, 0, 0, 24},
    {26, 26, 24, 24, 1, 44, 0, 0, 28},
    {32, 32, 14, 14, 1, 62, 0, 0, 36},
    {36, 36, 16, 16, 1, 86, 0, 0, 42},
    {40, 40, 18, 18, 1, 114, 0, 0, 48},
    {44, 44, 20, 20, 1, 144, 0, 0, 56},
    {48, 48, 22, 22, 1, 174, 0, 0, 68},
    {52, 52, 24, 24, 2, 102, 0, 0, 42},
    {64, 64, 14, 14, 2, 140, 0, 0, 56},
    {72, 72, 16, 16, 4, 92, 0, 0, 36},
    {80, 80, 18, 18, 4, 114, 0, 0, 48},
    {88, 88, 20, 20, 4, 144, 0, 0, 56},
    {96, 96, 22, 22, 4, 174, 0, 0, 68},
    {104, 104, 24, 24, 6, 136, 0, 0, 56},
    {120, 120, 18, 18, 6, 175, 0, 0, 68},
    {132, 132, 20, 20, 8, 163, 0, 0, 62},
    {144, 144, 22, 22, 8, 156, 2, 155, 62},
    {8, 18, 6, 16, 1, 5, 0, 0, 7},
    {8, 32, 6, 14, 1, 10, 0, 0, 11},
    {12, 26, 10, 24, 1, 16, 0, 0, 14},
    {12, 36, 10, 16, 1, 22, 0, 0, 18},
    {16, 36, 14, 16, 1, 32, 0, 0, 24},
    {16, 48, 14, 22, 1, 49, 0, 0, 28},
    {8, 48, 6, 22, 1, 18, 0, 0, 15},
    {8, 64, 6, 14, 1, 24, 0, 0, 18},
    {8, 80, 6, 18, 1, 32, 0, 0, 22},
    {8, 96, 6, 22, 1, 38, 0, 0, 28},
    {8, 120, 6, 18, 1, 49, 0, 0, 32},
    {8, 144, 6, 22, 1, 63, 0, 0, 36},
    {12, 64, 10, 14, 1, 43, 0, 0, 27},
    {12, 88, 10, 20, 1, 64, 0, 0, 36},
    {16, 64, 14, 14, 1, 62, 0, 0, 36},
    {20, 36, 18, 16, 1, 44, 0, 0, 28},
    {20, 44, 18, 20, 1, 56, 0, 0, 34},
    {20, 64, 18, 14, 1, 84, 0, 0, 42},
    {22, 48, 20, 22, 1, 72, 0, 0, 38},
    {24, 48, 22, 22, 1, 80, 0, 0, 41},
    {24, 64, 22, 14, 1, 108, 0, 0, 46},
    {26, 40, 24, 18, 1, 70, 0, 0, 38},
    {26, 48, 24, 22, 1, 90, 0, 0, 42},
    {26, 64, 24, 14, 1, 118, 0, 0, 50},
};

VTRef<DMVersion> makeVersion(int number, const SizeRow& row)
{
    // Only 144 x 144 has a second group.
    std::vector<VTRef<ECB>> groups{MakeRef<ECB>(row.count1, row.data1)};
    if (row.count2 > 0)
        groups.push_back(MakeRef<ECB>(row.count2, row.data2));
    VTRef<ECBlocks> blocks = MakeRef<ECBlocks>(row.ec, std::move(groups));
    return MakeRef<DMVersion>(number, row.rows, row.columns, row.regionRows, row.regionColumns, blocks);
}

}  // namespace

// Taken from the table itself, so it follows added rows; DATAMATRIX_DATAREGIONNUMBER needs one
// entry more than this because of its unused entry 0.
const int N_VERSIONS = static_cast<int>(std::size(kSizes));

std::vector<VTRef<DMVersion>> DMVersion::getVersions()
{
    // A function-local static is initialised once, even when several threads arrive together.
    static const std::vector<VTRef<DMVersion>> versions = [] {
        std::vector<VTRef<DMVersion>> all;
        all.reserve(std::size(kSizes));
        int number = 1;
        for (const SizeRow& row : kSizes)
            all.push_back(makeVersion(number++, row));
        return all;
    }();
    return versions;
}

VTRef<DMVersion> DMVersion::getVersionForDimensions(int rows, int columns)
{
    // Every size in the table is even in both directions, so an odd dimension can be turned away
    // without a search.
    if ((rows & 1) != 0 || (columns & 1) != 0)
        return nullptr;
    for (int i = 0; i < N_VERSIONS; ++i) {
        const SizeRow& row = kSizes[i];
        // Rows and columns are compared in that order. For 12 x 36 the match is at i = 27, giving
        // version 28, the number getVersions assigns too.
        if (row.rows == rows && row.columns == columns)
            return makeVersion(i + 1, row);
    }
    return nullptr;
}

}  // namespace datamatrix
}  // namespace zxing

/*
 * Holds the MicroPDF417 tables and draws the ideal module grid of a symbol from its codewords.
 * Each grid row is a left row address pattern, the data patterns with a centre address pattern
 * among them in the wider symbols, and a right address pattern closed by a stop bar. The row
 * address start numbers fix both the table entries and the cluster of the first row, and both
 * advance with the row. The C entry point wraps the same drawing and hands the grid over as a
 * counted reference.
 */
#include "twod/pdf417/MicroPDF417Common.h"

#include "twod/pdf417/DetectionResult.h"
#include "twod/pdf417/PDF417GridWriter.h"

namespace zxing {
namespace pdf417 {

using veltrosan::MakeRef;
using veltrosan::VTRef;

// The entries here begin with bits 11 and those of the centre table with 10, so the width of the
// first bar tells the tables apart. Both hold even numbers, so a pattern ends in a space.
const int MicroPDF417Common::LR_RAP_TABLE[RAP_COUNT] = {
    802, 930, 946, 818, 882, 890, 826, 954, 922, 986, 970, 906, 778,
    794, 786, 914, 978, 982, 980, 916, 948, 932, 934, 942, 940, 936,
    808, 812, 814, 806, 822, 950, 918, 790, 788, 820, 884, 868, 870,
    878, 876, 872, 840, 856, 860, 862, 846, 844, 836, 838, 834, 866,
};

const int MicroPDF417Common::CENTER_RAP_TABLE[RAP_COUNT] = {
    718, 590, 622, 558, 550, 566, 534, 530, 538, 570, 562, 546, 610,
    626, 634, 762, 754, 758, 630, 628, 612, 614, 582, 578, 706, 738,
    742, 740, 748, 620, 556, 552, 616, 744, 712, 716, 708, 710, 646,
    654, 652, 668, 664, 696, 688, 656, 720, 592, 600, 604, 732, 734,
};

// The first field counts data columns, so 3 and 4 here are the 4 and 5 slots of
// GenBitMatrixByCodewords. A centre number of 0 marks sizes without a centre column.
const MicroPDF417Common::SymbolSize MicroPDF417Common::SYMBOL_SIZES[34] = {
    {1, 11, 7, 1, 0, 9},
    {1, 14, 7, 8, 0, 8},
    {1, 17, 7, 36, 0, 36},
    {1, 20, 8, 19, 0, 19},
    {1, 24, 8, 9, 0, 17},
    {1, 28, 8, 25, 0, 33},
    {2, 8, 8, 1, 0, 1},
    {2, 11, 9, 1, 0, 9},
    {2, 14, 9, 8, 0, 8},
    {2, 17, 10, 36, 0, 36},
    {2, 20, 11, 19, 0, 19},
    {2, 23, 13, 9, 0, 17},
    {2, 26, 15, 27, 0, 35},
    {3, 6, 12, 1, 1, 1},
    {3, 8, 14, 7, 7, 7},
    {3, 10, 16, 15, 15, 15},
    {3, 12, 18, 25, 25, 25},
    {3, 15, 21, 37, 37, 37},
    {3, 20, 26, 1, 17, 33},
    {3, 26, 32, 1, 9, 17},
    {3, 32, 38, 21, 29, 37},
    {3, 38, 44, 15, 31, 47},
    {3, 44, 50, 1, 25, 49},
    {4, 4, 8, 47, 19, 43},
    {4, 6, 12, 1, 1, 1},
    {4, 8, 14, 7, 7, 7},
    {4, 10, 16, 15, 15, 15},
    {4, 12, 18, 25, 25, 25},
    {4, 15, 21, 37, 37, 37},
    {4, 20, 26, 1, 17, 33},
    {4, 26, 32, 1, 9, 17},
    {4, 32, 38, 21, 29, 37},
    {4, 38, 44, 15, 31, 47},
    {4, 44, 50, 1, 25, 49},
};

const MicroPDF417Common::SymbolSize* MicroPDF417Common::findSymbolSize(int columns, int rows)
{
    for (const SymbolSize& s : SYMBOL_SIZES)
        if (s.columns == columns && s.rows == rows)
            return &s;
    return nullptr;
}

VTRef<BitMatrix> MicroPDF417Common::GenBitMatrixByCodewords(DetectionResult* result, const CandidateRows& candidates,
                                                            const CodewordList& codewords, int columns, int rows, int,
                                                            int rapStartNumbers)
{
    // Only these slot counts exist; any other would write past the row.
    int centreSlot;
    int width;
    switch (columns) {
    case 1:
    case 2:
        centreSlot = 0;
        // The address patterns take 10 + 11 modules, so one data column gives 17 + 21 = 38.
        width = 17 * columns + 21;
        break;
    case 4:
        centreSlot = 2;
        // One slot holds the 10-module centre pattern: 3 * 17 + 10 + 21 = 82 = 17 * 4 + 14.
        width = 17 * columns + 14;
        break;
    case 5:
        centreSlot = 3;
        width = 17 * columns + 14;
        break;
    default:
        return nullptr;
    }
    const int dataColumns = centreSlot ? columns - 1 : columns;
    if (rows < 4 || rows > 44 || static_cast<int>(codewords.size()) < dataColumns * rows)
        return nullptr;
    if (result)
        rapStartNumbers = result->getRapStartNumbers();
    // The start numbers are packed as left, centre and right, one byte each from bit 16 down.
    const unsigned left = static_cast<unsigned>(rapStartNumbers) >> 16 & 0xFF;
    const unsigned centre = static_cast<unsigned>(rapStartNumbers) >> 8 & 0xFF;
    const unsigned right = static_cast<unsigned>(rapStartNumbers) & 0xFF;
    auto rapIndex = [](int row, unsigned start) {
        // Numbers count from 1 and wrap after 52: start 49 at row 5 gives 105 % 52 = 1, the entry
        // of number 2. Adding RAP_COUNT keeps a start of 0 from going below zero.
        return static_cast<int>((static_cast<unsigned long long>(row) + start + RAP_COUNT - 1) % RAP_COUNT);
    };
    auto grid = MakeRef<BitMatrix>(width, rows);
    // Left start 1 gives cluster 0, 8 gives 3 and 36 gives 6; the loop then steps through 0, 3, 6
    // and wraps.
    int cluster = static_cast<int>(((left + 2) % 3) * 3);
    std::size_t k = 0;
    for (int i = 0; i < rows; ++i, cluster = (cluster + 3) % 9) {
        int x = 0;
        putPattern(*grid, x, i, LR_RAP_TABLE[rapIndex(i, left)], 10);
        for (int slot = 1; slot <= columns; ++slot) {
            // Slots count from 1, so a centreSlot of 0 never matches. The centre column uses up no
            // codeword, and k stays where it is.
            if (slot == centreSlot) {
                putPattern(*grid, x, i, CENTER_RAP_TABLE[rapIndex(i, centre)], 10);
                continue;
            }
            putPattern(*grid, x, i, derivePattern(candidates, codewords, k, i, slot, cluster), 17);
            ++k;
        }
        // The appended 1 is the stop bar: 802 becomes 1605, eleven modules wide.
        putPattern(*grid, x, i, LR_RAP_TABLE[rapIndex(i, right)] << 1 | 1, 11);
    }
    return grid;
}

}  // namespace pdf417
}  // namespace zxing

extern "C" void GenMicroPDF417BitMatrixByCodewords(zxing::pdf417::DetectionResult* result,
                                                   const zxing::pdf417::CandidateRows* candidates,
                                                   const zxing::pdf417::CodewordList* codewords, int columns, int rows,
                                                   int ecLevel, int rapStartNumbers, veltrosan::VTObjectBase** out)
{
    if (!out || !candidates || !codewords)
        return;
    veltrosan::VTRef<zxing::BitMatrix> grid = zxing::pdf417::MicroPDF417Common::GenBitMatrixByCodewords(
        result, *candidates, *codewords, columns, rows, ecLevel, rapStartNumbers);
    // This reference belongs to the caller and outlives the local one. It is taken before the old
    // object is released, in case both are the same.
    if (grid)
        grid->retain();
    // *out must come in as null or as a reference the caller owns; when no grid could be made it
    // ends up null.
    if (*out)
        (*out)->release();
    *out = grid.get();
}

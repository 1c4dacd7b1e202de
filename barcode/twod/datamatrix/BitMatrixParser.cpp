/*
 * Turns a Data Matrix ECC 200 module grid into its codewords. Initialisation finds the version
 * from the grid size, strips the region borders into a compact mapping matrix and sets up an
 * equally large matrix that marks modules already read. readCodewords then walks the mapping
 * matrix diagonally, and the shape readers collect eight modules per codeword through readModule,
 * which sets those marks. Because the marks persist, one initialisation serves one full read;
 * SetMirror initialises again and so allows another.
 */
#include "twod/datamatrix/BitMatrixParser.h"

#include <algorithm>

namespace zxing {
namespace datamatrix {

using veltrosan::MakeRef;
using veltrosan::VTArrayRef;
using veltrosan::VTRef;

namespace {

// count (1 to 32) bits of a packed row from bit from on, first bit lowest.
std::uint32_t readBits(const std::uint32_t* row, int from, int count)
{
    // A run may straddle two words: from 30 with count 8 takes 2 bits from word 0 and 6 from word
    // 1. The second word is touched only when the run needs it, so a run ending in the last word
    // of a row stays inside the row.
    const int word = from >> 5;
    const int shift = from & 31;
    std::uint64_t value = row[word] >> shift;
    if (shift + count > 32)
        value |= static_cast<std::uint64_t>(row[word + 1]) << (32 - shift);
    // A count of 32 needs its own case, since shifting a 32-bit value by 32 is undefined.
    return count == 32 ? static_cast<std::uint32_t>(value)
                       : static_cast<std::uint32_t>(value) & ((1u << count) - 1u);
}

// Merges with OR, so the target bits must still be clear and bits must have nothing set above
// count; readBits masks its result accordingly. The shift by 32 - shift is reached only with a
// nonzero shift, so it stays below 32.
void orBits(std::uint32_t* row, int at, std::uint32_t bits, int count)
{
    const int word = at >> 5;
    const int shift = at & 31;
    row[word] |= bits << shift;
    if (shift + count > 32)
        row[word + 1] |= bits >> (32 - shift);
}

}  // namespace

BitMatrixParser::BitMatrixParser(VTRef<BitMatrix> bits) : m_bitMatrix(bits)
{
    m_invalid = !InitBitMatrixParser();
}

void BitMatrixParser::SetMirror(bool mirrored)
{
    m_mirrored = mirrored;
    // The version and the mapping matrix depend on the orientation, so both are rebuilt. This also
    // clears the read marks.
    m_invalid = !InitBitMatrixParser();
}

bool BitMatrixParser::InitBitMatrixParser()
{
    // Everything derived is dropped first, so that a failed run leaves no pointers into matrices
    // from an earlier one.
    m_version = nullptr;
    m_mappingBitMatrix = nullptr;
    m_readMappingMatrix = nullptr;
    m_mappingWords = nullptr;
    m_readWords = nullptr;
    m_wordsPerRow = 0;
    if (!m_bitMatrix)
        return false;
    const int width = static_cast<int>(m_bitMatrix->getWidth());
    const int height = static_cast<int>(m_bitMatrix->getHeight());
    // This is the symbol's column count in either orientation. A symbol of 8 rows and 18 columns
    // gives a grid 18 wide and 8 high, or 8 wide and 18 high when mirrored; the row count is
    // checked by the version lookup.
    const int dimension = m_mirrored ? height : width;
    if (dimension < 8 || dimension > 144 || (dimension & 1) != 0)
        return false;
    const int rows = m_mirrored ? width : height;
    const int columns = m_mirrored ? height : width;
    VTRef<DMVersion> version = DMVersion::getVersionForDimensions(rows, columns);
    if (!version)
        return false;
    // Must be set before the extraction, which takes its region sizes from m_version.
    m_version = version;
    m_mappingBitMatrix = extractDataRegion(*m_bitMatrix);
    if (!m_mappingBitMatrix) {
        m_version = nullptr;
        return false;
    }
    m_readMappingMatrix = MakeRef<BitMatrix>(static_cast<int>(m_mappingBitMatrix->getWidth()),
                                             static_cast<int>(m_mappingBitMatrix->getHeight()));
    // These raw pointers borrow storage owned by the two matrices, so they must be renewed
    // whenever either matrix is replaced. Both matrices have the same width, so one row size
    // serves both.
    m_mappingWords = m_mappingBitMatrix->getBits()->data();
    m_readWords = m_readMappingMatrix->getBits()->data();
    m_wordsPerRow = static_cast<int>(m_mappingBitMatrix->getRowSize());
    return true;
}

VTRef<DMVersion> BitMatrixParser::getVersion() const
{
    return m_invalid ? VTRef<DMVersion>() : m_version;
}

VTRef<BitMatrix> BitMatrixParser::extractDataRegion(const BitMatrix& bits) const
{
    if (!m_version)
        return nullptr;
    const int symbolRows = m_version->getSymbolSizeRows();
    const int symbolColumns = m_version->getSymbolSizeColumns();
    const int gridHeight = static_cast<int>(bits.getHeight());
    const int gridWidth = static_cast<int>(bits.getWidth());
    if ((m_mirrored ? symbolColumns : symbolRows) != gridHeight ||
        (m_mirrored ? symbolRows : symbolColumns) != gridWidth)
        return nullptr;
    const int regionRows = m_version->getDataRegionSizeRows();
    const int regionColumns = m_version->getDataRegionSizeColumns();
    // The division drops the border modules: 32 rows with regions of 14 give 2 regions, and the 4
    // left over are the borders. The mapping matrix is then 28 rows high.
    const int regionsDown = symbolRows / regionRows;
    const int regionsAcross = symbolColumns / regionColumns;
    VTRef<BitMatrix> result = MakeRef<BitMatrix>(regionColumns * regionsAcross, regionRows * regionsDown);
    // Straight on the packed words: this runs once per module of every grid.
    const VTArrayRef<std::uint32_t> sourceWords = bits.getBits();
    const std::uint32_t* source = sourceWords->data();
    const int sourceStride = static_cast<int>(bits.getRowSize());
    const VTArrayRef<std::uint32_t> targetWords = result->getBits();
    std::uint32_t* target = targetWords->data();
    const int targetStride = static_cast<int>(result->getRowSize());
    auto sourceBit = [&](int x, int y) { return (source[y * sourceStride + (x >> 5)] >> (x & 31)) & 1u; };
    for (int i = 0; i < regionsDown; ++i)
        for (int k = 0; k < regionRows; ++k) {
            // Each region is preceded by its own leading border and the two border rows of every
            // region above it. With 14-row regions, row 0 of the second region is grid row 1 + 16
            // = 17 and goes to mapping row 14.
            const int p = 1 + i * (regionRows + 2) + k;
            std::uint32_t* targetRow = target + (i * regionRows + k) * targetStride;
            if (!m_mirrored) {
                // As printed, each region row is a run of one grid row.
                for (int j = 0; j < regionsAcross; ++j)
                    for (int l = 0; l < regionColumns; l += 32) {
                        const int count = std::min(32, regionColumns - l);
                        orBits(targetRow, j * regionColumns + l,
                               readBits(source + p * sourceStride, 1 + j * (regionColumns + 2) + l, count), count);
                    }
                continue;
            }
            for (int j = 0; j < regionsAcross; ++j)
                for (int l = 0; l < regionColumns; ++l) {
                    const int q = 1 + j * (regionColumns + 2) + l;
                    // In a mirror image the symbol's rows run along the grid's x axis, both axes
                    // reversed: in a 10 x 10 symbol, row 1, column 2 is found at x = 8, y = 7. A
                    // region row is thus a grid column, which cannot be copied as packed words.
                    const std::uint32_t dark = sourceBit(symbolRows - 1 - p, symbolColumns - 1 - q);
                    const int x = j * regionColumns + l;
                    targetRow[x >> 5] |= dark << (x & 31);
                }
        }
    return result;
}

bool BitMatrixParser::readModule(int row, int column, int numRows, int numColumns)
{
    // Shapes that stick out at the top continue at the bottom with a column shift that depends on
    // the height. With 10 rows, (-1, 3) becomes row 9, column 3 + 4 - 6 = 1. The column is tested
    // afterwards because this shift can make it negative.
    if (row < 0) {
        row += numRows;
        column += 4 - ((numRows + 4) % 8);
    }
    if (column < 0) {
        column += numColumns;
        row += 4 - ((numColumns + 4) % 8);
    }
    // The left-edge wrap can move the row down by up to 4, as with 12 columns, where 4 - 16 % 8 =
    // 4, so the row may pass the bottom and has to wrap too.
    if (row >= numRows)
        row -= numRows;
    if (row < 0 || row >= numRows || column < 0 || column >= numColumns)
        return false;
    const int word = row * m_wordsPerRow + (column >> 5);
    const std::uint32_t mask = 1u << (column & 31);
    // Marking the module here is what lets readCodewords skip positions already covered by a
    // wrapped or corner shape.
    m_readWords[word] |= mask;
    return (m_mappingWords[word] & mask) != 0;
}

int BitMatrixParser::readShape(const int (*modules)[2], int numRows, int numColumns)
{
    // The first module listed becomes the highest bit, so the order of the shape tables decides
    // the codeword's value.
    int value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 1) | (readModule(modules[i][0], modules[i][1], numRows, numColumns) ? 1 : 0);
    return value;
}

int BitMatrixParser::readUtah(int row, int column, int numRows, int numColumns)
{
    // The given position is the lower right module of a 3 x 3 block that lacks its upper right
    // module, leaving eight.
    const int modules[8][2] = {{row - 2, column - 2}, {row - 2, column - 1}, {row - 1, column - 2},
                               {row - 1, column - 1}, {row - 1, column},     {row, column - 2},
                               {row, column - 1},     {row, column}};
    return readShape(modules, numRows, numColumns);
}

int BitMatrixParser::readCorner1(int nr, int nc)
{
    // Three modules lie along the bottom left edge and five around the top right corner. The
    // indices count from the matrix edges, so no wrapping is involved.
    const int modules[8][2] = {{nr - 1, 0},  {nr - 1, 1},  {nr - 1, 2},  {0, nc - 2},
                               {0, nc - 1},  {1, nc - 1},  {2, nc - 1},  {3, nc - 1}};
    return readShape(modules, nr, nc);
}

int BitMatrixParser::readCorner2(int nr, int nc)
{
    const int modules[8][2] = {{nr - 3, 0},  {nr - 2, 0},  {nr - 1, 0},  {0, nc - 4},
                               {0, nc - 3},  {0, nc - 2},  {0, nc - 1},  {1, nc - 1}};
    return readShape(modules, nr, nc);
}

int BitMatrixParser::readCorner3(int nr, int nc)
{
    const int modules[8][2] = {{nr - 1, 0},  {nr - 1, nc - 1}, {0, nc - 3},  {0, nc - 2},
                               {0, nc - 1},  {1, nc - 3},      {1, nc - 2},  {1, nc - 1}};
    return readShape(modules, nr, nc);
}

int BitMatrixParser::readCorner4(int nr, int nc)
{
    const int modules[8][2] = {{nr - 3, 0},  {nr - 2, 0},  {nr - 1, 0},  {0, nc - 2},
                               {0, nc - 1},  {1, nc - 1},  {2, nc - 1},  {3, nc - 1}};
    return readShape(modules, nr, nc);
}

// Returns an empty array when initialisation failed or the number of codewords does not match the
// version exactly.
VTArrayRef<std::uint8_t> BitMatrixParser::readCodewords()
{
    if (m_invalid || !m_version)
        return VTArrayRef<std::uint8_t>();
    const int total = m_version->getTotalCodewords();
    VTArrayRef<std::uint8_t> result(total);
    const int numRows = static_cast<int>(m_mappingBitMatrix->getHeight());
    const int numColumns = static_cast<int>(m_mappingBitMatrix->getWidth());
    int offset = 0;
    bool overflow = false;
    auto store = [&](int value) {
        if (offset < total)
            result[offset] = static_cast<std::uint8_t>(value);
        else
            overflow = true;
        ++offset;
    };
    // The bounds test comes first because the sweeps also step through positions outside the
    // matrix.
    auto unread = [&](int r, int c) {
        return r >= 0 && r < numRows && c >= 0 && c < numColumns &&
               !((m_readWords[r * m_wordsPerRow + (c >> 5)] >> (c & 31)) & 1u);
    };

    // A mapping matrix of 8 x 8 shows the path: up through (4, 0), (2, 2), (0, 4), down through
    // (1, 7), (3, 5), (5, 3), (7, 1), then up again to (6, 6). That makes 8 codewords, or 64
    // modules.
    int row = 4;
    int column = 0;
    bool corner1 = false, corner2 = false, corner3 = false, corner4 = false;
    while ((row < numRows || column < numColumns) && !overflow) {
        // The corner cases are tested before a sweep starts. Each flag admits its shape once, and
        // the step of -2 and +2 afterwards is the one an upward sweep would take.
        if (row == numRows && column == 0 && !corner1) {
            store(readCorner1(numRows, numColumns));
            corner1 = true;
            row -= 2;
            column += 2;
            continue;
        }
        // This shares its starting position with the fourth corner but cannot compete with it: 14
        // columns leave 2 modulo 4 and come here, while 12 leave 4 modulo 8 and go there.
        if (row == numRows - 2 && column == 0 && (numColumns & 3) != 0 && !corner2) {
            store(readCorner2(numRows, numColumns));
            corner2 = true;
            row -= 2;
            column += 2;
            continue;
        }
        if (row == numRows + 4 && column == 2 && (numColumns & 7) == 0 && !corner3) {
            store(readCorner3(numRows, numColumns));
            corner3 = true;
            row -= 2;
            column += 2;
            continue;
        }
        if (row == numRows - 2 && column == 0 && (numColumns & 7) == 4 && !corner4) {
            store(readCorner4(numRows, numColumns));
            corner4 = true;
            row -= 2;
            column += 2;
            continue;
        }
        do {
            if (unread(row, column))
                store(readUtah(row, column, numRows, numColumns));
            row -= 2;
            column += 2;
        } while (row >= 0 && column < numColumns);
        // Moves from beyond the end of the upward diagonal to the start of the downward one, for
        // instance from (-2, 6) to (-1, 9); the unread test skips starts that lie outside.
        row += 1;
        column += 3;
        do {
            if (unread(row, column))
                store(readUtah(row, column, numRows, numColumns));
            row += 2;
            column -= 2;
        } while (row < numRows && column >= 0);
        row += 3;
        column += 1;
    }
    if (overflow || offset != total)
        return VTArrayRef<std::uint8_t>();
    return result;
}

}  // namespace datamatrix
}  // namespace zxing

/*
 * Implements the packed module grid: construction and deep copy, filling of regions, row exchange
 * with BitArray, rotation, searches for dark modules and text output. Rows start on a word
 * boundary, so getRow() and setRow() move whole words and rotate180() is built on them. The three
 * searches also go word by word, skip zero words and store their result in fields that the getters
 * read later. Those fields are not updated when the grid changes, so a search has to be run again
 * after an edit.
 */
#include "twod/common/BitMatrix.h"

#include <algorithm>
#include <sstream>

namespace zxing {

using veltrosan::VTArrayRef;
using veltrosan::VTRef;

namespace {

// Negative sizes become 0, since a plain cast to size_t would turn -1 into a huge dimension.
std::size_t clampDimension(int n)
{
    return n > 0 ? static_cast<std::size_t>(n) : 0u;
}

int lowestBit(std::uint32_t word)
{
    return BitArray::numberOfTrailingZeros(word);
}

// Returns 0 for a zero word as well as for a word with only bit 0 set, so callers skip zero words
// first.
int highestBit(std::uint32_t word)
{
    int b = 31;
    while (b > 0 && !((word >> b) & 1u))
        --b;
    return b;
}

}  // namespace

BitMatrix::BitMatrix(int dimension) : BitMatrix(dimension, dimension) {}

BitMatrix::BitMatrix(int width, int height)
    : m_width(clampDimension(width)),
      m_height(clampDimension(height)),
      m_wordCount(0),
      m_rowSize((m_width + 31) / 32)
{
    // Worked out here because m_wordCount is declared before m_rowSize and is therefore
    // initialised first. A 33 by 10 grid has 2 words a row and 20 in all.
    m_wordCount = m_rowSize * m_height;
    m_bits = VTArrayRef<std::uint32_t>(static_cast<int>(m_wordCount));
}

BitMatrix::BitMatrix(const BitMatrix& other)
    : VTObjectBase(),
      m_width(other.m_width),
      m_height(other.m_height),
      m_wordCount(other.m_wordCount),
      m_rowSize(other.m_rowSize),
      m_bits(static_cast<int>(other.m_wordCount)),
      m_enclosingLeft(other.m_enclosingLeft),
      m_enclosingTop(other.m_enclosingTop),
      m_enclosingWidth(other.m_enclosingWidth),
      m_enclosingHeight(other.m_enclosingHeight),
      m_topLeftX(other.m_topLeftX),
      m_topLeftY(other.m_topLeftY),
      m_bottomRightX(other.m_bottomRightX),
      m_bottomRightY(other.m_bottomRightY)
{
    // The copy has words of its own, so setting a module in one matrix does not show in the other.
    std::copy(other.m_bits->begin(), other.m_bits->end(), m_bits->begin());
}

BitMatrix& BitMatrix::operator=(const BitMatrix& other)
{
    if (this == &other)
        return *this;
    m_width = other.m_width;
    m_height = other.m_height;
    m_wordCount = other.m_wordCount;
    m_rowSize = other.m_rowSize;
    // Takes a new array instead of writing into the old one, because the sizes may differ and a
    // handle from getBits() may still refer to the old words.
    m_bits = VTArrayRef<std::uint32_t>(static_cast<int>(m_wordCount));
    std::copy(other.m_bits->begin(), other.m_bits->end(), m_bits->begin());
    m_enclosingLeft = other.m_enclosingLeft;
    m_enclosingTop = other.m_enclosingTop;
    m_enclosingWidth = other.m_enclosingWidth;
    m_enclosingHeight = other.m_enclosingHeight;
    m_topLeftX = other.m_topLeftX;
    m_topLeftY = other.m_topLeftY;
    m_bottomRightX = other.m_bottomRightX;
    m_bottomRightY = other.m_bottomRightY;
    return *this;
}

void BitMatrix::clear()
{
    std::fill(m_bits->begin(), m_bits->end(), 0u);
}

bool BitMatrix::setRegion(std::uint32_t left, std::uint32_t top, std::uint32_t width, std::uint32_t height)
{
    // A negative int passed as unsigned arrives with its top bit set; seen as signed it is
    // negative again and is refused.
    if (static_cast<std::int32_t>(left) < 0 || static_cast<std::int32_t>(top) < 0)
        return false;
    if (width == 0 || height == 0)
        return false;
    // Added in 64 bits so the sum cannot wrap: left 10 with width 0xFFFFFFFF would come to 9 in 32
    // bits and pass the bounds test.
    std::uint64_t right = static_cast<std::uint64_t>(left) + width;
    std::uint64_t bottom = static_cast<std::uint64_t>(top) + height;
    if (right > m_width || bottom > m_height)
        return false;
    for (std::uint64_t y = top; y < bottom; ++y)
        for (std::uint64_t x = left; x < right; ++x)
            set(static_cast<int>(x), static_cast<int>(y));
    return true;
}

// Reuses the caller's row when it is long enough, so its earlier content is lost. Only the first
// m_rowSize words are overwritten; a longer row keeps what it held beyond them. The caller must
// pass a y inside the grid.
VTRef<BitArray> BitMatrix::getRow(int y, VTRef<BitArray>& row) const
{
    if (!row || row->getSize() < m_width)
        row = veltrosan::MakeRef<BitArray>(m_width);
    int offset = y * static_cast<int>(m_rowSize);
    for (std::size_t k = 0; k < m_rowSize; ++k)
        row->setBulk(k * 32, m_bits[offset + static_cast<int>(k)]);
    return row;
}

void BitMatrix::setRow(int y, const BitArray& row)
{
    const auto& words = row.getBitArray();
    int offset = y * static_cast<int>(m_rowSize);
    // Stops at the shorter of the two, so a short row leaves the remaining words of the grid row
    // as they were.
    for (std::size_t k = 0; k < m_rowSize && k < words.size(); ++k)
        m_bits[offset + static_cast<int>(k)] = words[k];
}

void BitMatrix::rotate180()
{
    int height = static_cast<int>(m_height);
    // Both buffers are exactly m_width bits long, which matters because reverse() mirrors about
    // the row's own size.
    VTRef<BitArray> top = veltrosan::MakeRef<BitArray>(m_width);
    VTRef<BitArray> bottom = veltrosan::MakeRef<BitArray>(m_width);
    // Rounding up includes the middle row of an odd height. With height 5, i = 2 loads row 2 into
    // both buffers and writes the same reversed row twice.
    for (int i = 0; i < (height + 1) / 2; ++i) {
        getRow(i, top);
        getRow(height - 1 - i, bottom);
        top->reverse();
        bottom->reverse();
        // Both rows were read before this first write, so neither is lost in the swap.
        setRow(i, *bottom);
        setRow(height - 1 - i, *top);
    }
}

bool BitMatrix::getEnclosingRectangleInner()
{
    int left = static_cast<int>(m_width);
    int top = static_cast<int>(m_height);
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < static_cast<int>(m_height); ++y) {
        for (int k = 0; k < static_cast<int>(m_rowSize); ++k) {
            std::uint32_t word = m_bits[y * static_cast<int>(m_rowSize) + k];
            if (word == 0)
                continue;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            // The bit search runs only if the word begins left of the best column so far;
            // otherwise it cannot improve the result. The test for right works the same way.
            if (k * 32 < left)
                left = std::min(left, k * 32 + lowestBit(word));
            if (k * 32 + 31 > right)
                right = std::max(right, k * 32 + highestBit(word));
        }
    }
    // In a blank grid right is still -1 and left is still m_width, so this returns false and the
    // results of an earlier search stay in place.
    if (right - left < 0 || bottom - top < 0)
        return false;
    m_enclosingLeft = left;
    m_enclosingTop = top;
    m_enclosingWidth = right - left;
    m_enclosingHeight = bottom - top;
    return true;
}

bool BitMatrix::getTopLeftOnBitInner()
{
    // Words are stored row by row, so the first non-zero one holds the leftmost dark module of the
    // topmost dark row. This need not be the corner of the enclosing rectangle. A row size of 0
    // means no words, so the division below is not reached.
    for (int k = 0; k < static_cast<int>(m_wordCount); ++k) {
        std::uint32_t word = m_bits[k];
        if (word == 0)
            continue;
        int rowSize = static_cast<int>(m_rowSize);
        m_topLeftY = k / rowSize;
        m_topLeftX = (k % rowSize) * 32 + lowestBit(word);
        return true;
    }
    return false;
}

bool BitMatrix::getBottomRightOnBitInner()
{
    // Runs backwards to find the rightmost dark module of the lowest dark row. With 2 words a row,
    // k = 5 is row 2 and columns 32 to 63.
    for (int k = static_cast<int>(m_wordCount) - 1; k >= 0; --k) {
        std::uint32_t word = m_bits[k];
        if (word == 0)
            continue;
        int rowSize = static_cast<int>(m_rowSize);
        m_bottomRightY = k / rowSize;
        m_bottomRightX = (k % rowSize) * 32 + highestBit(word);
        return true;
    }
    return false;
}

std::string BitMatrix::description() const
{
    std::ostringstream out;
    out << *this;
    return out.str();
}

std::ostream& operator<<(std::ostream& out, const BitMatrix& matrix)
{
    int width = static_cast<int>(matrix.getWidth());
    int height = static_cast<int>(matrix.getHeight());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            out << (matrix.get(x, y) ? "X " : "  ");
        out << "\n";
    }
    return out;
}

std::uint8_t shiftBit(std::uint8_t value)
{
    std::uint8_t out = 0;
    // Bit i moves to place 7 - i: 0x06 has bits 1 and 2 set, which give 0x40 and 0x20, together
    // 0x60.
    for (int i = 0; i < 8; ++i)
        if (value & (1u << i))
            out = static_cast<std::uint8_t>(out | (0x80u >> i));
    return out;
}

}  // namespace zxing

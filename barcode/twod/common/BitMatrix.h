#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

#include "ostrune/VTArray.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"
#include "twod/common/BitArray.h"

namespace zxing {

// A module grid packed into 32-bit words, row after row; a set bit is a dark
// module. Module (x, y) is bit x % 32 of word y * rowSize + x / 32.
class BitMatrix : public veltrosan::VTObjectBase {
public:
    explicit BitMatrix(int dimension);
    BitMatrix(int width, int height);
    BitMatrix(const BitMatrix& other);
    BitMatrix& operator=(const BitMatrix& other);

    bool get(int x, int y) const
    {
        return (m_bits[wordIndex(x, y)] >> (x & 31)) & 1u;
    }
    // Unchecked for speed; code that places sizes read from a symbol must
    // validate them before calling.
    void set(int x, int y)
    {
        assert(isPositionValid(static_cast<std::size_t>(x), static_cast<std::size_t>(y)));
        m_bits[wordIndex(x, y)] |= 1u << (x & 31);
    }
    void flip(int x, int y)
    {
        assert(isPositionValid(static_cast<std::size_t>(x), static_cast<std::size_t>(y)));
        m_bits[wordIndex(x, y)] ^= 1u << (x & 31);
    }
    void clear();

    bool isPositionValid(std::size_t x, std::size_t y) const { return x < m_width && y < m_height; }
    bool setRegion(std::uint32_t left, std::uint32_t top, std::uint32_t width, std::uint32_t height);

    veltrosan::VTRef<BitArray> getRow(int y, veltrosan::VTRef<BitArray>& row) const;
    void setRow(int y, const BitArray& row);
    void rotate180();

    bool getEnclosingRectangleInner();
    bool getTopLeftOnBitInner();
    bool getBottomRightOnBitInner();

    // Results of the last successful searches above.
    int getEnclosingLeft() const { return m_enclosingLeft; }
    int getEnclosingTop() const { return m_enclosingTop; }
    int getEnclosingWidth() const { return m_enclosingWidth; }
    int getEnclosingHeight() const { return m_enclosingHeight; }
    int getTopLeftOnBitX() const { return m_topLeftX; }
    int getTopLeftOnBitY() const { return m_topLeftY; }
    int getBottomRightOnBitX() const { return m_bottomRightX; }
    int getBottomRightOnBitY() const { return m_bottomRightY; }

    std::size_t getWidth() const { return m_width; }
    std::size_t getHeight() const { return m_height; }
    std::size_t getDimension() const { return m_width; }
    std::size_t getRowSize() const { return m_rowSize; }
    veltrosan::VTArrayRef<std::uint32_t> getBits() const { return m_bits; }

    std::string description() const;

private:
    int wordIndex(int x, int y) const
    {
        return y * static_cast<int>(m_rowSize) + (x >> 5);
    }

    std::size_t m_width;
    std::size_t m_height;
    std::size_t m_wordCount;
    std::size_t m_rowSize;
    veltrosan::VTArrayRef<std::uint32_t> m_bits;
    int m_enclosingLeft = 0;
    int m_enclosingTop = 0;
    int m_enclosingWidth = 0;
    int m_enclosingHeight = 0;
    int m_topLeftX = 0;
    int m_topLeftY = 0;
    int m_bottomRightX = 0;
    int m_bottomRightY = 0;
};

std::ostream& operator<<(std::ostream& out, const BitMatrix& matrix);

// Reverses the bit order of a byte (bit 0 becomes bit 7).
std::uint8_t shiftBit(std::uint8_t value);

}  // namespace zxing

/*
 * Pins down the bit containers: BitMatrix for grids, BitArray for rows and BitSource for reading
 * numbers out of bytes. The cases cluster around 32-bit word edges, where packing, reversal and
 * searches are easiest to break, and around arguments that must be refused without side effects.
 * Several tests compare the text from description before and after an operation, which covers a
 * whole grid at once.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "ostrune/VTArray.h"
#include "twod/common/BitArray.h"
#include "twod/common/BitMatrix.h"
#include "twod/common/BitSource.h"

namespace {

using veltrosan::MakeRef;
using veltrosan::VTArrayRef;
using veltrosan::VTRef;
using zxing::BitArray;
using zxing::BitMatrix;
using zxing::BitSource;

TEST(BitMatrixTest, RowsArePackedIntoWordsLowestBitFirst)
{
    // A row takes whole 32-bit words: 21 modules fit into one, 33 need two.
    BitMatrix small(21);
    EXPECT_EQ(small.getRowSize(), 1u);
    BitMatrix wide(33, 2);
    EXPECT_EQ(wide.getRowSize(), 2u);
    wide.set(32, 1);
    wide.set(0, 0);
    VTArrayRef<std::uint32_t> words = wide.getBits();
    EXPECT_EQ(words[0], 1u);
    // Row 1 starts at word 1 * 2 and module 32 adds 32 / 32 = 1, which gives index 3.
    EXPECT_EQ(words[3], 1u) << "module 32 of row 1 is bit 0 of its second word";
    EXPECT_TRUE(wide.get(32, 1));
    wide.flip(32, 1);
    EXPECT_FALSE(wide.get(32, 1));
    EXPECT_TRUE(wide.isPositionValid(32, 1));
    EXPECT_FALSE(wide.isPositionValid(33, 1));
    // The cast yields the largest size_t, so a negative coordinate has to fail the upper bound
    // check.
    EXPECT_FALSE(wide.isPositionValid(static_cast<std::size_t>(-1), 0));
}

TEST(BitMatrixTest, SetRegionReachesTheEdgesButNotBeyond)
{
    BitMatrix grid(10, 8);
    // Covers columns 6 to 9 and rows 5 to 7, ending exactly at the last column and row.
    EXPECT_TRUE(grid.setRegion(6, 5, 4, 3));
    EXPECT_TRUE(grid.get(9, 7));
    EXPECT_TRUE(grid.get(6, 5));
    EXPECT_FALSE(grid.get(5, 5));

    // Snapshot for the final comparison: a refused region must not have set any part of itself.
    BitMatrix before(grid);
    // Here 6 + 5 = 11 exceeds the width of 10, and in the next call 5 + 4 = 9 exceeds the height
    // of 8.
    EXPECT_FALSE(grid.setRegion(6, 5, 5, 3));
    EXPECT_FALSE(grid.setRegion(6, 5, 4, 4));
    EXPECT_FALSE(grid.setRegion(0, 0, 0, 1));
    // In 32 bits 0xFFFFFFFF + 1 wraps to 0, so a bounds check on the plain sum would let this
    // region through.
    EXPECT_FALSE(grid.setRegion(static_cast<std::uint32_t>(-1), 0, 1, 1));
    EXPECT_EQ(grid.description(), before.description());
}

TEST(BitMatrixTest, OnBitAndRectangleSearches)
{
    BitMatrix empty(40, 5);
    EXPECT_FALSE(empty.getEnclosingRectangleInner());
    EXPECT_FALSE(empty.getTopLeftOnBitInner());
    EXPECT_FALSE(empty.getBottomRightOnBitInner());

    // Column 35 sits in the second word of its row. The width and height of a single module are 0,
    // since they are differences of positions and not counts.
    BitMatrix one(40, 5);
    one.set(35, 2);
    ASSERT_TRUE(one.getEnclosingRectangleInner());
    EXPECT_EQ(one.getEnclosingLeft(), 35);
    EXPECT_EQ(one.getEnclosingTop(), 2);
    EXPECT_EQ(one.getEnclosingWidth(), 0);
    EXPECT_EQ(one.getEnclosingHeight(), 0);

    // The extent is 37 - 3 = 34 by 4 - 1 = 3. The module at (10, 2) lies inside and must not
    // affect any of the searches.
    BitMatrix grid(40, 6);
    grid.set(3, 1);
    grid.set(37, 4);
    grid.set(10, 2);
    ASSERT_TRUE(grid.getEnclosingRectangleInner());
    EXPECT_EQ(grid.getEnclosingLeft(), 3);
    EXPECT_EQ(grid.getEnclosingTop(), 1);
    EXPECT_EQ(grid.getEnclosingWidth(), 34);
    EXPECT_EQ(grid.getEnclosingHeight(), 3);
    ASSERT_TRUE(grid.getTopLeftOnBitInner());
    EXPECT_EQ(grid.getTopLeftOnBitX(), 3);
    EXPECT_EQ(grid.getTopLeftOnBitY(), 1);
    ASSERT_TRUE(grid.getBottomRightOnBitInner());
    EXPECT_EQ(grid.getBottomRightOnBitX(), 37);
    EXPECT_EQ(grid.getBottomRightOnBitY(), 4);
}

TEST(BitMatrixTest, RotateRowsAndCopies)
{
    BitMatrix grid(35, 3);
    grid.set(0, 0);
    grid.set(34, 0);
    grid.set(1, 0);
    grid.set(2, 1);
    grid.set(33, 2);
    // Each module (x, y) moves to (34 - x, 2 - y), so (2, 1) goes to (32, 1) and (33, 2) goes to
    // (1, 0).
    grid.rotate180();
    EXPECT_TRUE(grid.get(34, 2));
    EXPECT_TRUE(grid.get(0, 2));
    EXPECT_TRUE(grid.get(33, 2));
    EXPECT_TRUE(grid.get(32, 1)) << "the middle row is reversed in place";
    EXPECT_FALSE(grid.get(2, 1));
    EXPECT_TRUE(grid.get(1, 0));

    // The row reference starts out empty; getRow has to create the array, store it there and
    // return the same object.
    VTRef<BitArray> row;
    VTRef<BitArray> filled = grid.getRow(2, row);
    EXPECT_EQ(filled.get(), row.get());
    EXPECT_EQ(row->getSize(), 35u);
    EXPECT_TRUE(row->get(33));
    EXPECT_TRUE(row->get(34));

    BitMatrix copy(grid);
    copy.flip(5, 1);
    EXPECT_NE(copy.description(), grid.description()) << "copies are deep";
    BitMatrix assigned(1);
    assigned = grid;
    // Self-assignment has to leave the contents intact.
    assigned = assigned;
    EXPECT_EQ(assigned.description(), grid.description());
    BitMatrix target(35, 3);
    target.setRow(2, *row);
    EXPECT_TRUE(target.get(34, 2));

    BitMatrix text(2, 1);
    text.set(1, 0);
    // A clear module prints as two spaces and a set one as X and a space, with a newline after the
    // row.
    EXPECT_EQ(text.description(), "  X \n");
}

TEST(BitArrayTest, RunLengthConstructionAndSearches)
{
    // The runs alternate dark and light between margins of 16 clear bits: 16 + 3 + 2 + 4 + 16 =
    // 41. Dark bits are thus 16 to 18 and 21 to 24.
    BitArray bits(std::vector<int>{3, 2, 4});
    EXPECT_EQ(bits.getSize(), 41u);
    for (int i = 0; i < 41; ++i)
        EXPECT_EQ(bits.get(static_cast<std::size_t>(i)), (i >= 16 && i <= 18) || (i >= 21 && i <= 24)) << i;
    EXPECT_EQ(bits.getNextSet(0), 16);
    EXPECT_EQ(bits.getNextUnset(16), 19);
    EXPECT_EQ(bits.getNextSet(19), 21);
    // When nothing is found, or the start lies past the end, the search returns the size, 41.
    EXPECT_EQ(bits.getNextSet(25), 41);
    EXPECT_EQ(bits.getNextSet(100), 41);
    EXPECT_TRUE(bits.isRange(16, 19, true));
    EXPECT_FALSE(bits.isRange(16, 20, true));
    // An empty range matches either value.
    EXPECT_TRUE(bits.isRange(5, 5, true));
    std::ostringstream runs;
    runs << bits;
    // Output begins with the leading clear run and leaves out the trailing one.
    EXPECT_EQ(runs.str(), "16 3 2 4 ");
}

TEST(BitArrayTest, ReverseOfPartialWords)
{
    // The sizes lie on and around multiples of 32; 70 leaves 6 bits in its last word, so a
    // reversal by whole words must also shift.
    for (std::size_t size : {1u, 31u, 32u, 33u, 70u, 96u}) {
        BitArray bits(size);
        for (std::size_t i = 0; i < size; i += 3)
            bits.set(i);
        bits.set(size - 1);
        BitArray reversed(bits);
        reversed.reverse();
        for (std::size_t i = 0; i < size; ++i)
            EXPECT_EQ(reversed.get(i), bits.get(size - 1 - i)) << size << " " << i;
        // Nothing beyond the size is set.
        EXPECT_EQ(reversed.getNextSet(static_cast<int>(size)), static_cast<int>(size));
    }
    // Zero has no set bit, so the full word width is returned.
    EXPECT_EQ(BitArray::numberOfTrailingZeros(0), 32);
    EXPECT_EQ(BitArray::numberOfTrailingZeros(8), 3);
    BitArray ranged(40);
    // The end is exclusive: bits 30 to 34 are set, crossing a word boundary, and 35 stays clear.
    ranged.setRange(30, 35);
    EXPECT_EQ(ranged.getNextSet(0), 30);
    EXPECT_EQ(ranged.getNextUnset(30), 35);
    ranged.setRange(10, 10);
    EXPECT_EQ(ranged.getNextSet(0), 30);
}

TEST(BitSourceTest, ReadsMostSignificantBitFirstAndRefusesBadCounts)
{
    VTArrayRef<std::uint8_t> bytes(2);
    bytes[0] = 0xA5;
    bytes[1] = 0x0F;
    BitSource source(bytes);
    int value = 77;
    // Counts of 0, above 32, or beyond the 16 bits present must fail and leave both value and
    // position untouched.
    EXPECT_FALSE(source.readBits(0, value));
    EXPECT_FALSE(source.readBits(33, value));
    EXPECT_FALSE(source.readBits(17, value));
    EXPECT_EQ(value, 77);
    EXPECT_EQ(source.available(), 16);
    // The bits are 10100101 00001111: reading 3, 5, 6 and 2 of them gives 101, 00101, 000011 and
    // 11, that is 5, 5, 3 and 3.
    ASSERT_TRUE(source.readBits(3, value));
    EXPECT_EQ(value, 5);
    ASSERT_TRUE(source.readBits(5, value));
    EXPECT_EQ(value, 5);
    ASSERT_TRUE(source.readBits(6, value));
    EXPECT_EQ(value, 3);
    EXPECT_EQ(source.available(), 2);
    EXPECT_FALSE(source.readBits(3, value));
    ASSERT_TRUE(source.readBits(2, value));
    EXPECT_EQ(value, 3);

    VTArrayRef<std::uint8_t> four(4);
    for (int i = 0; i < 4; ++i)
        four[i] = 0xFF;
    BitSource all(four);
    // A full 32-bit read is the widest allowed; the cast compares the bit pattern, as value is a
    // signed int.
    ASSERT_TRUE(all.readBits(32, value));
    EXPECT_EQ(static_cast<std::uint32_t>(value), 0xFFFFFFFFu);
}

TEST(BitMatrixTest, ShiftBitReversesAByte)
{
    EXPECT_EQ(zxing::shiftBit(0x01), 0x80);
    // 10100000 read backwards is 00000101.
    EXPECT_EQ(zxing::shiftBit(0xA0), 0x05);
    EXPECT_EQ(zxing::shiftBit(0xFF), 0xFF);
}

}  // namespace

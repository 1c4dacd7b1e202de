/*
 * Supplies constant lookup data for the older DataMatrix levels; nothing here runs.
 */
#include "twod/datamatrix/DMM1Tables.h"

namespace zxing {
namespace datamatrix {

const std::uint16_t PLACEMENT7[49] = {
    2,  45, 10, 38, 24, 21, 1,  12, 40, 26, 5,  33, 19, 47, 22, 31, 29, 15, 43, 8,  36, 34, 20, 48, 13,
    41, 27, 6,  44, 9,  37, 23, 17, 30, 16, 39, 25, 4,  32, 18, 46, 11, 0,  28, 14, 42, 7,  35, 3,
};

const std::uint8_t MASTER_RANDOM_BITS[kMasterRandomBitsKnown] = {0x05, 0xFF, 0xC7, 0x31, 0x88, 0xA8, 0x83, 0x9C};

const int ECC_BIT_FIELD[5] = {126, 229432, 229831, 229887, 233023};

// A full group uses the fewest bits that hold its characters: base 11 packs six into 21, since
// 11^6 = 1771561 lies between 2^20 and 2^21. Zeros pad the rows of bases with shorter groups.
const std::uint8_t BITS_LENGTH[4][6] = {
    {21, 4, 7, 11, 14, 18},
    {24, 5, 10, 15, 20, 0},
    {21, 6, 11, 16, 0, 0},
    {22, 6, 11, 17, 0, 0},
};

const std::uint16_t CRC_HEADER[6] = {0x0100, 0x0200, 0x0300, 0x0400, 0x0500, 0x0600};

const int ECC_050_POLY[4] = {0x84b, 0x4a6, 0x3e4, 0xfd1};
const int ECC_080_POLY[3] = {0xa32b49, 0x61a4f8, 0xd46b11};
const int ECC_100_POLY[2] = {0xa7e1, 0xda17};
const int ECC_140_POLY[4] = {0x224b, 0x267d, 0x3b57, 0x3b5f};

}  // namespace datamatrix
}  // namespace zxing

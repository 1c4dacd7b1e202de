#pragma once

#include <cstdint>

namespace zxing {
namespace datamatrix {

// Error-checking levels of the older DataMatrix symbols.
enum ECC_LEVEL { ECC_000 = 1, ECC_050 = 2, ECC_080 = 3, ECC_100 = 4, ECC_140 = 5 };

// Module placement of the 7 x 7 data area (9 x 9 symbol): for each module,
// row by row, the index of the stream bit it carries.
extern const std::uint16_t PLACEMENT7[49];

// Leading bytes of the master random bit stream (enough for a 7 x 7 area).
constexpr int kMasterRandomBitsKnown = 8;
extern const std::uint8_t MASTER_RANDOM_BITS[kMasterRandomBitsKnown];

// Stream headers: 7 bits for ECC 000, 19 bits for the convolutional levels.
extern const int ECC_BIT_FIELD[5];

// Per base (11, 27, 37, 41): bits of a full group, then of a final group of
// 1 .. group size - 1 characters.
extern const std::uint8_t BITS_LENGTH[4][6];

extern const std::uint16_t CRC_HEADER[6];

extern const int ECC_050_POLY[4];
extern const int ECC_080_POLY[3];
extern const int ECC_100_POLY[2];
extern const int ECC_140_POLY[4];

}  // namespace datamatrix
}  // namespace zxing

#pragma once

#include <array>
#include <cstdint>

namespace zxing {
namespace datamatrix {

// Error-checking levels of the older DataMatrix symbols.
enum ECC_LEVEL { ECC_000 = 1, ECC_050 = 2, ECC_080 = 3, ECC_100 = 4, ECC_140 = 5 };

// Module placement of each n x n data area (n = 7, 9, ..., 47, symbols 9 x 9
// to 49 x 49): for each module, row by row, the index of the stream bit it
// carries.
extern const std::array<std::uint16_t, 49> PLACEMENT7;
extern const std::array<std::uint16_t, 81> PLACEMENT9;
extern const std::array<std::uint16_t, 121> PLACEMENT11;
extern const std::array<std::uint16_t, 169> PLACEMENT13;
extern const std::array<std::uint16_t, 225> PLACEMENT15;
extern const std::array<std::uint16_t, 289> PLACEMENT17;
extern const std::array<std::uint16_t, 361> PLACEMENT19;
extern const std::array<std::uint16_t, 441> PLACEMENT21;
extern const std::array<std::uint16_t, 529> PLACEMENT23;
extern const std::array<std::uint16_t, 625> PLACEMENT25;
extern const std::array<std::uint16_t, 729> PLACEMENT27;
extern const std::array<std::uint16_t, 841> PLACEMENT29;
extern const std::array<std::uint16_t, 961> PLACEMENT31;
extern const std::array<std::uint16_t, 1089> PLACEMENT33;
extern const std::array<std::uint16_t, 1225> PLACEMENT35;
extern const std::array<std::uint16_t, 1369> PLACEMENT37;
extern const std::array<std::uint16_t, 1521> PLACEMENT39;
extern const std::array<std::uint16_t, 1681> PLACEMENT41;
extern const std::array<std::uint16_t, 1849> PLACEMENT43;
extern const std::array<std::uint16_t, 2025> PLACEMENT45;
extern const std::array<std::uint16_t, 2209> PLACEMENT47;

// The master random bit stream, XORed onto the stream in placement order;
// enough for the largest data area.
constexpr int kMasterRandomBytes = 277;
extern const std::uint8_t MASTER_RANDOM_BITS[kMasterRandomBytes];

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

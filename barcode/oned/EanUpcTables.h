#pragma once

#include "oned/PatternTable.h"

namespace veltrosan {
namespace kjq {

// EAN/UPC digits: 4 elements of 1..4 modules, 7 modules a digit. The left
// table holds the odd-parity (L) digits 0..9 then the even-parity (G) ones,
// the right table the R digits (whose widths equal the L digits').
constexpr int kUpcEanLeftRows = 20;
constexpr int kUpcEanRightRows = 10;
constexpr int kUpcEanElements = 4;
constexpr int kUpcEanModules = 7;
// A digit's key has bit i set when element i is one module wide; the
// position hash maps a key 0..14 to a bucket (-1 none) of count then rows.
constexpr int kUpcEanKeyCount = 15;
constexpr int kUpcEanLeftBuckets = 14;
constexpr int kUpcEanRightBuckets = 9;
constexpr int kUpcEanBucketInts = 3;

extern const int UPCEAN_L_G_PATTERNS[kUpcEanLeftRows * kUpcEanElements];
extern const int UPCEAN_R_PATTERNS[kUpcEanRightRows * kUpcEanElements];
extern const int* const UPCEAN_L_POS_HASH;
extern const int* const UPCEAN_L_HASH;
extern const int* const UPCEAN_R_POS_HASH;
extern const int* const UPCEAN_R_HASH;
extern const PatternTable UPCEANLeftTable;
extern const PatternTable UPCEANRightTable;

// Parity patterns (bit 5 the first left digit, set for even parity): of
// EAN-13's first digit 0..9, and of UPC-E's check digit 0..9 in number system 0.
extern const int FIRST_DIGIT_ENCODINGS[10];
extern const int NUMSYS_AND_CHECK_DIGIT_PATTERNS[10];

}  // namespace kjq
}  // namespace veltrosan

#pragma once

#include <array>
#include <cstddef>

#include "ostrune/Avx2Target.h"
#include "sampling/MXTiltStepSum.h"

namespace veltrosan {
namespace kjq {

// The greedy picks of up to five rows of open [0, bins), scanned rows read,
// each the first maximum of the rows open, and the rows within apart of it
// blocked; the picks made returned. The rows past bins up to scanned are
// -1.
int pickRows(int* open, int scanned, int bins, int apart, std::array<int, 5>& slots);

#if KIT_AVX2_TARGET
// pickRows with the AVX2 scan and blocking inlined, of keys that carry
// their row in the low rowBits bits (of plain values when rowBits is 0).
// greatest is the greatest key of open, read where keys carry rows.
__attribute__((target("avx2"))) int pickRowsAvx2(int* open, int scanned, int bins, int apart, int rowBits,
                                                 int greatest, std::array<int, 5>& slots);

// The falling (polarity 0) or rising strengths of the cells of rows
// [0, n) into open as firstKeyAvx2 reads them, each row in the low rowBits
// bits (none when 0), eight at a time; the rows from n on to the next
// multiple of eight blocked (open has room for them); n returned. The last
// rows are one vector as well: the scans load whole vectors, and a load
// that spans smaller stores waits until they are written. greatest gets
// the greatest of the values stored, which spares the first pick its scan.
__attribute__((target("avx2"))) int strengthsAvx2(const StepSum* cells, int polarity, int n, int rowBits, int* open,
                                                  int& greatest);

// The picks of N sets at once, of angles [first, first + N / 2) of the
// cells acc, bins of angle k from acc + k * cellRow on: set s is polarity
// s % 2 of angle first + s / 2, its keys at open + s * scanned.
template <int N>
__attribute__((target("avx2"))) void pickAnglesAvx2(const StepSum* acc, std::size_t cellRow, int bins, int first,
                                                   int* open, int scanned, int apart, int rowBits,
                                                   std::array<int, 5> (&slots)[N], int (&filled)[N]);
#endif

}  // namespace kjq
}  // namespace veltrosan

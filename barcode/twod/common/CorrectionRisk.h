#pragma once

namespace zxing {

// The share of arbitrary words that a Reed-Solomon decoder would take to a
// codeword with a correction no larger than the one it made: corrected
// codewords out of length, flippedBits bits changed over all of them, with
// checkWords check words of symbolBits bits. A misread grid is such an
// arbitrary word, so this is the chance that a correction this size came
// from one. Few check words make it high even within their capacity.
double correctionRisk(int length, int checkWords, int symbolBits, int corrected, int flippedBits);

}  // namespace zxing

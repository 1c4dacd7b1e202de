#pragma once

#include <cstdint>
#include <vector>

#include "api/KJQ_CodeArea.h"

class CImageParameters;

namespace veltrosan {
namespace kjq {

class KJQIFragmentDecoder;

// The first located type of the container in the driver's order (1D, QR,
// DataMatrix, PDF417, Aztec, DataBar, MaxiCode, MicroPDF417, Micro QR,
// postal, DotCode); 0 when none.
int GetLocatedFormat(const BarcodeFormatContainer& container);

// Whether the run-time formats ask for UPC-A.
bool IsOptionExistUPCA(const CImageParameters* params);

// The index of the first candidate that stands for format, its two
// direction scores in scores; -1 (scores 0) when none, and always for the
// add-on pair.
int GetOnedFormatConfScore(std::uint64_t format, const std::vector<OnedFormatInfo>& candidates, int* scores);

// The formats worth trying on a deblurred row of widths: the wide/narrow
// symbologies when twoWidthKind is set, else the modular ones (EAN-8 and
// UPC-E only on rows of fewer than 50 widths).
std::uint64_t GetOnedDeblurPossibleFormats(std::uint64_t formats, const std::vector<int>& widths, int twoWidthKind);

// Candidate order: the larger direction score first; on a tie the whole
// EAN/UPC group goes last.
bool CompareFormatInfo(const OnedFormatInfo& a, const OnedFormatInfo& b);

// The outCount positions of the largest values (out zero-filled first).
void CalcPeakSamplePos(const std::vector<int>& positions, int* out, int outCount, const double* values);

// Fragment decoders of the single-row judge and of the area decoder. They
// differ on Code 32 (Code 39 only for the area decoder) and on a single
// add-on (the add-on decoder only for the single-row judge).
KJQIFragmentDecoder* SetFragmentDecoder2(std::uint64_t format);
KJQIFragmentDecoder* SetFragmentDecoder(std::uint64_t format);

}  // namespace kjq
}  // namespace veltrosan

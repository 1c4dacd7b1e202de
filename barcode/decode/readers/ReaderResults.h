#pragma once

#include <string>

#include "ostrune/VTRef.h"
#include "sampling/KJQSamplerResult.h"
#include "twod/common/BitMatrix.h"
#include "twod/common/DecoderResult.h"
#include "twod/common/Result.h"

namespace veltrosan {

class VTContourImg;

namespace kjq {

class KJQ_CodeArea;

// What the grid readers share when they turn a decoded grid into a result.

// Text and raw bytes of the decoding, the given corner points, format, the
// candidate's module size, width and height rounded half away from zero,
// the zone's angle (0 without a zone); the candidate's grid is attached
// and the decoding's mirrored flag copied.
VTRef<zxing::Result> BuildGridResult(const zxing::DecoderResult& decoded, const KJQSamplerResult& candidate,
                                     const ResultPointList& points, ALGBarcodeFormat format,
                                     const KJQ_CodeArea* area);

// The QR and Micro QR result: the candidate's corners reordered when the
// decoding's QR metadata says the symbol was mirrored, the grid result of
// BuildGridResult and the confidence of base with the corrected sampler
// confidence.
VTRef<zxing::Result> BuildQRFamilyResult(const zxing::DecoderResult& decoded, const KJQSamplerResult& candidate,
                                         ALGBarcodeFormat format, const KJQ_CodeArea* area, int base);

// The sampler side of the confidence: conf scaled by the share of codewords
// that needed no correction, in integers. A decoding that counted no
// codewords leaves conf as it is.
int CorrectedSamplerScore(int conf, const zxing::DecoderResult& decoded);
// The same in floating point, for the readers that score in it.
float CorrectedSamplerScore(float conf, const zxing::DecoderResult& decoded);

// GetFinalScore(base, samplerSide, weight, -, 70): the confidence of every
// grid reader.
int ReaderConfidence(int base, int samplerSide, float weight = 0.6f);

// Base scores per symbology.
// QR: L 70, M 80, Q 90, H 100, else 0; long symbols (L, M above 2500
// codewords, Q, H above 3500) scaled down.
int QRBaseScore(const std::string& level, int codewords);
// Micro QR: L 80, M 90, Q 100, anything else 70.
int MicroQRBaseScore(const std::string& level);
// DataMatrix ECC 200 by the mean side s: int(100 - (s - 10) / 134 * 30).
int DataMatrixBaseScore(int columns, int rows);
// DataMatrix ECC 000-140 by level digit and mean side s:
// int(T - (s - 7) / 45 * 20), T = 20, 70, 80, 90 for levels 0 to 3, else 100.
int DataMatrixEcc000BaseScore(int levelDigit, int columns, int rows);

// The first character of a decoder's level text as a digit; -1 when it is
// none (PDF417, MicroPDF417, DataMatrix ECC 000-140).
int LevelDigit(const std::string& level);

// The level value of a QR details record: L 1, M 2, Q 3, H 0; -1 for
// anything else.
int QRLevelValue(const std::string& level);

// True once the source image's time is spent: logs it at level 9 and
// records the time-out code on the contour image. False without one.
bool ReaderTimedOut(VTContourImg* contourImage);

// With level-5 image logging on, saves the grid at 5 x 5 pixels a module
// (dark 255) under name, and logs the name at level 5.
void WriteSampleImage(const zxing::BitMatrix* grid, const std::string& name);

}  // namespace kjq
}  // namespace veltrosan

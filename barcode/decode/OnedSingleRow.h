#pragma once

#include <cstdint>
#include <vector>

#include "api/KJQ_CodeAreaDetails.h"
#include "decode/DecodeUnitSettings.h"
#include "falvex/VT_BinaryImageProbeLine.h"
#include "oned/DeblurResultBar.h"
#include "oned/OneDIntermediateResultInfo.h"
#include "ostrune/VTRef.h"
#include "twod/common/Result.h"

class CImageParameters;

namespace veltrosan {
class VTContourImg;
namespace kjq {

class KJQOnedDecoder;

// One row given as segments, judged or decoded with each linear format in
// turn; the first that passes wins. Rows of 16 segments or fewer are refused
// before any decoder is built. lengthScale: 10 for pixel rows, 100 for
// width lists handed in from outside the image.

// The parameters' formats as the 64-bit mask the row decoders take (the
// 32-bit value sign-extended); 0 without parameters.
std::uint64_t RunTimeFormats(const CImageParameters* params);

// A fresh decoder for one trial of format: the DataBar Omnidirectional
// (and Truncated) and Expanded decoders read their own finders, the rest
// the common linear decoder.
VTRef<KJQOnedDecoder> RowDecoderFor(std::uint64_t format, VTContourImg* image, const CImageParameters* params);

// The first format the row passes, or -1.
int JudgeOneD(std::vector<VT_BinaryImageProbeLine::SegmentInfo>& segments, int rowLength,
              const CImageParameters* params, VTContourImg* image, int lengthScale);

// JudgeOneD forward, then on the row reversed in place (reversed set on
// success); reversed is left alone when neither passes.
int JudgeOneRow(const CImageParameters* params, std::vector<VT_BinaryImageProbeLine::SegmentInfo>& segments,
                int rowLength, VTContourImg* image, bool& reversed, int lengthScale);

// Decodes the row with each enabled format until one reads. The first
// candidate sharing a bit with a tried format keeps the best row score of
// the direction; a read appends an entry with the row's start and end
// elements.
VTRef<zxing::Result> decodeOneD(std::vector<VT_BinaryImageProbeLine::SegmentInfo>& segments, int rowLength,
                                const CImageParameters* params, bool rowFlag, VTContourImg* image,
                                const std::vector<DeblurResultBar>& bars, bool reversed,
                                std::vector<OnedFormatInfo>& candidates, DecodeUnitSettings& settings,
                                int lengthScale);

// One row with one format (no settings attached).
void DecodeSingleLineOneD(VTRef<zxing::Result>& result, std::vector<VT_BinaryImageProbeLine::SegmentInfo>& segments,
                          const std::vector<DeblurResultBar>& bars, bool reversed, int rowLength,
                          CImageParameters* params, bool rowFlag, VTContourImg* image, std::uint64_t format,
                          oneDIntermediateResultInfo& info);

}  // namespace kjq
}  // namespace veltrosan

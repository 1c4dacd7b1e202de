#pragma once

#include <array>
#include <vector>

#include "oned/KJQOnedDecoderBase.h"
#include "oned/KJQPatchCodeFragmentDecoder.h"

namespace veltrosan {
namespace kjq {

// One probe line that read a patch-code mark.
struct PatchCodeInfo {
    int row = -1;
    int score = 0;
    int lengths[kPatchCodeElements] = {};
    int border = 0;  // 0 left, 1 top, 2 right, 3 bottom
    float moduleEstimate = 0.0f;  // twice the module width, pixels
    int threshold = 0;
};

// Finds a patch-code sheet mark near an image border: short probe lines run
// from each border inward over a margin strip, and the lines' types and
// borders are voted over eight positions along the borders.
class KJQPatchCodeDecoder : public KJQOnedDecoderBase {
public:
    KJQPatchCodeDecoder(VTContourImg* contour, const CImageParameters* params);
    KJQPatchCodeDecoder(VTContourImg* contour, const KJQ_CodeArea* area, const CImageParameters* params);
    ~KJQPatchCodeDecoder() override = default;

    // Null when the image holds no patch code.
    VTRef<zxing::Result> Decode();
    // Normalised lengths and starts along the line; false for a line of no length.
    bool NormalizeSegments(std::vector<SegmentInfo>& segments) const;
    // The row in the low 32 bits and the score in the high ones, all bits
    // set when no window of seven segments reads.
    long long DecodeSegments(std::vector<SegmentInfo>& segments, int& from, int& to, int& threshold);

    KJQPatchCodeFragmentDecoder mPatchCodeFragmentDecoder;
    float mModuleEstimate = 0.0f;
    // The border the last found mark was chosen on, -1 for none.
    int mChosenPatchBorder = -1;
};

}  // namespace kjq
}  // namespace veltrosan

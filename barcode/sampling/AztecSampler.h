#pragma once

#include <vector>

#include "api/KJQ_CodeArea.h"
#include "falvex/VT_BinaryImageProbeLine.h"
#include "ostrune/VTArray.h"
#include "ostrune/VTPoint.h"
#include "sampling/KJQBarocdeModuleSampler.h"
#include "twod/aztec/AztecSamplerResult.h"
#include "twod/common/BitArray.h"

namespace veltrosan {
namespace kjq {

using AztecPoints = VTArrayRef<VTRef<zxing::ResultPoint>>;

// Aztec sampling: the bull's eye gives the centre, the ring count (compact or
// full range) and, through the mode message, the layer count, orientation and
// mirroring; the symbol corners are extrapolated from the bull's-eye corners.
// Corner lists run up-right, down-right, down-left, up-left in the image.
class AztecSampler : public KJQBarocdeModuleSampler {
public:
    AztecSampler(const VTRef<VTMatrix>& image, const VTRef<VTMatrix>& greyImage, const DecodeUnitSettings* settings);
    ~AztecSampler() override = default;

    // 4 symbol corners (compact) or those and the 4 bull's-eye corners (full
    // range); null on failure. dimension receives the modules per side.
    AztecPoints detect(const KJQ_CodeArea* area, const CImageParameters* params, int& dimension);

    VTRef<zxing::ResultPoint> getMatrixCenter(const KJQ_CodeArea* area, const CImageParameters* params);
    // The bull's-eye corners around centre with the mode message read in
    // the mirror mode of the settings; empty on failure.
    ResultPointList readBullEye(const VTRef<zxing::ResultPoint>& centre);
    bool isInside(const VTRef<zxing::ResultPoint>& p) const;
    ResultPointList getBullEyeCornerPoints(VTRef<zxing::ResultPoint> centre);
    bool isWhiteOrBlackRectangle(VTRef<zxing::ResultPoint> p1, VTRef<zxing::ResultPoint> p2,
                                 VTRef<zxing::ResultPoint> p3, VTRef<zxing::ResultPoint> p4);
    // 1 for a dark line, -1 for a light one, 0 for a mixed or empty one.
    int getColor(VTRef<zxing::ResultPoint> p1, VTRef<zxing::ResultPoint> p2);
    VTRef<zxing::ResultPoint> getFirstDifferent(VTRef<zxing::ResultPoint> init, unsigned char colour, int dx, int dy);
    // Row 0 is refused on purpose: no walk may end on it.
    bool isValid(int x, int y) const;
    static float distance(const VTRef<zxing::ResultPoint>& a, const VTRef<zxing::ResultPoint>& b);
    VTRef<zxing::BitArray> sampleLine(VTRef<zxing::ResultPoint> p1, VTRef<zxing::ResultPoint> p2, int size);

    bool extractParameters(ResultPointList corners);
    // True when the ring one module outside the mode message is light.
    bool quietRingAround(const ResultPointList& corners, int n);
    // Retries on corners moved onto the bull's eye's outer edge; replaces
    // the corners on success only.
    bool extractParametersEX(ResultPointList& corners);
    ResultPointList adjustBullEyeCornerPoints(const ResultPointList& corners);
    int getlineScore(VTPoint_<int>& a, VTPoint_<int>& b, int side);
    bool correctParameterData(VTRef<zxing::BitArray> bits, bool compact);
    void getParameters(VTRef<zxing::BitArray> bits);
    AztecPoints getMatrixCornerPoints(const ResultPointList& bull);

    // detect turned into a result with the grid-to-image transform.
    VTRef<AztecSamplerResult> SupplementLocationInfo(const KJQ_CodeArea* area, const CImageParameters* params);
    // A second location after a failed decoding, as a new 4-point result or
    // null: for a full-range symbol the transform rebuilt from the central
    // timing row and column; for a compact one, or when those are not found,
    // the corners refitted through the symbol's outer edges.
    VTRef<AztecSamplerResult> SupplementLocationInfoEx(VTRef<AztecSamplerResult>& first,
                                                       const CImageParameters* params);
    // Grid module centres onto the four corner points.
    VTRef<VTMatrix> createTransform(const VTRef<zxing::ResultPoint>& topLeft, const VTRef<zxing::ResultPoint>& topRight,
                                    const VTRef<zxing::ResultPoint>& bottomLeft,
                                    const VTRef<zxing::ResultPoint>& bottomRight, int dimension,
                                    int dimensionY) override;
    // Grid outer corners onto the four corner points.
    VTRef<VTMatrix> createTransformEx(const VTRef<zxing::ResultPoint>& topLeft,
                                      const VTRef<zxing::ResultPoint>& topRight,
                                      const VTRef<zxing::ResultPoint>& bottomLeft,
                                      const VTRef<zxing::ResultPoint>& bottomRight, int dimension, int dimensionY);
    bool BarcodeModuleSampling(VTRef<AztecSamplerResult> result, VTRef<VTMatrix>& greyOut);

    bool compact = false;
    int nbLayers = 0;
    int nbDataBlocks = 0;
    int nbCenterLayers = 0;
    float lineModuleSize = 0.0f;
    float areaModuleSize = 0.0f;
    bool mirrored = false;
    int imageWidth = 0;
    int imageHeight = 0;
    int shift = 0;

private:
    bool dark(int x, int y) const;
    // Moves the extrapolated symbol corners onto the symbol's border.
    void tightenSymbolCorners(const ResultPointList& bull, VTPoint_<int>* corners) const;
    // Replaces the bull's-eye corners by ones fitted through the edges of its
    // outermost light ring when they read the same mode message; false (the
    // corners unchanged) otherwise.
    bool refineBullEyeCorners(ResultPointList& bull);
    VTRef<zxing::ResultPoint> timingCentreFallback(int cx, int cy, int dx, int dy);
    // The grid-to-image transform of corners listed up-right, down-right,
    // down-left, up-left, turned by the mode message's orientation.
    VTRef<VTMatrix> orientedTransform(const AztecPoints& corners, int dimension);
    VTRef<AztecSamplerResult> timingLineLocation(const AztecSamplerResult& first);
    VTRef<AztecSamplerResult> borderLocation(const AztecSamplerResult& first);
    // Moves the outer corners of a dimension-module grid (up-left, up-right,
    // down-right, down-left of the grid) onto lines fitted through the
    // symbol's outer edges; a side not found keeps its line. False (corners
    // unchanged) when fewer than two sides are found.
    bool refitToBorder(std::vector<VTPoint_<float>>& corners, int dimension) const;
};

// Symbol side in modules for a layer count.
int AztecDimension(bool compact, int layers);

// The probe line across p1p2 (or of its tilted neighbours) that looks most
// like a timing line; moduleOut receives its module size, -1 when none does.
VT_BinaryImageProbeLine findTimingPattern(VTRef<VTMatrix> image, VTPoint_<int> p1, VTPoint_<int> p2,
                                          float& moduleOut, float moduleSize, bool alongY);
// Whether the runs alternate regularly; deviation receives the mean width
// deviation (-1 for an irregular line), moduleSize the running estimate.
bool isTimingPatternVec(const std::vector<VT_BinaryImageProbeLine::SegmentInfo>& runs, int& count,
                        float& moduleSize, float* deviation, int lineLength);
// Run widths with every run of at most minLength merged, with its follower,
// into the width before it.
void DeNoise(const std::vector<VT_BinaryImageProbeLine::SegmentInfo>& runs, std::vector<int>& widths, int minLength);

// Entries of the decoder entry-point table.
extern "C" {
void InitAztecSample(VTRef<VTObjectBase>& sampler, const VTRef<VTMatrix>& image, const VTRef<VTMatrix>& greyImage,
                     const DecodeUnitSettings* settings);
void AztecSupplementLocationInfo(VTRef<VTObjectBase> sampler, VTRef<KJQSamplerResult>& result,
                                 const KJQ_CodeArea* area, const CImageParameters* params);
void AztecSupplementLocationInfoEx(VTRef<VTObjectBase> sampler, VTRef<KJQSamplerResult>& result,
                                   VTRef<KJQSamplerResult> first, const CImageParameters* params);
bool AztecSampling(VTRef<VTObjectBase> sampler, VTRef<KJQSamplerResult> result, VTRef<VTMatrix>& greyOut);
void GetAztecSampleData(VTRef<KJQSamplerResult> result, bool& compact, int& nbDataBlocks, int& nbLayers,
                        float& moduleSize);
}

}  // namespace kjq
}  // namespace veltrosan

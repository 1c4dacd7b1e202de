#pragma once

#include <vector>

#include "api/KJQ_CodeArea.h"
#include "sampling/KJQBarocdeModuleSampler.h"

namespace veltrosan {
namespace kjq {

// Sizes of Micro QR symbols M1 to M4.
extern const int ALL_POSSIBLE_DIMENSION_IN_MICRO_QR[4];

// Micro QR sampling: the single finder pattern gives the module size, the
// symbol's box comes from a white-rectangle search around the image centre
// (or from growing a box out of the finder pattern), its size in modules
// gives the version, and one transform maps the box onto the grid; the
// outline of the dark modules gives further candidates for a symbol in
// perspective.
class KJQMicroQRModuleSampler : public KJQBarocdeModuleSampler {
public:
    KJQMicroQRModuleSampler(const VTRef<VTMatrix>& image, const VTRef<VTMatrix>& greyImage,
                            const DecodeUnitSettings* settings);
    ~KJQMicroQRModuleSampler() override = default;

    // The box's candidate first, then up to two from the outline of the
    // dark modules.
    std::vector<VTRef<KJQSamplerResult>> SupplementLocationInfo(const KJQ_CodeArea* area);
    // Samples each candidate, dropping those that fail.
    void BarcodeModuleSampling(std::vector<VTRef<KJQSamplerResult>>& results, VTRef<VTMatrix>& greyOut);

    // Grid (0, 0), (dimA, 0), (0, dimB), (dimA, dimB) onto the outer corners
    // top-left, top-right, bottom-left, bottom-right.
    VTRef<VTMatrix> createTransform(const VTRef<zxing::ResultPoint>& p0, const VTRef<zxing::ResultPoint>& p1,
                                    const VTRef<zxing::ResultPoint>& p2, const VTRef<zxing::ResultPoint>& p3,
                                    int dimA, int dimB) override;

    // Grows a box from the finder pattern's neighbourhood while the column
    // or row beyond each side still holds dark pixels.
    void findSymbolBorder(const VTRef<zxing::ResultPoint>& finder, float moduleSize, int& left, int& right, int& top,
                          int& bottom);

    // The symbol size for measured side lengths in modules; -1 when smaller
    // than any Micro QR symbol.
    static int dimensionForMeasuredSize(float modulesX, float modulesY);

private:
    // Corners top-left, top-right, bottom-left, bottom-right of the convex
    // hull of the dark modules near box; the far corner is where the right
    // and the bottom edge meet, since its own module may be light.
    bool findHullCorners(const std::vector<VTRef<zxing::ResultPoint>>& box, float moduleSize,
                         std::vector<VTRef<zxing::ResultPoint>>& corners) const;
    // The symbol size the top or the left timing pattern counts; -1 when
    // neither gives a Micro QR size.
    int timingPatternDimension(const std::vector<VTRef<zxing::ResultPoint>>& corners, float moduleSize) const;
};

// Creates a sampler, replaces results by the zone's candidate and samples it;
// an empty list means no Micro QR symbol was sampled.
void MicroQRSampling(std::vector<VTRef<KJQSamplerResult>>& results, const VTRef<VTMatrix>& image,
                     const VTRef<VTMatrix>& greyImage, VTRef<VTMatrix>& greyOut, const KJQ_CodeArea* area,
                     const DecodeUnitSettings* settings);

}  // namespace kjq
}  // namespace veltrosan

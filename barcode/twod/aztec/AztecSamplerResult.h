#pragma once

#include "ostrune/VTArray.h"
#include "ostrune/VTRef.h"
#include "sampling/KJQSamplerResult.h"
#include "twod/common/BitMatrix.h"
#include "twod/common/ResultPoint.h"

namespace veltrosan {
namespace kjq {

// What the Aztec module sampler hands the decoder: where the symbol lies and
// how its grid maps into the image, the sampled grid of the whole symbol
// (bull's-eye and mode message included) and what the mode message said.
class AztecSamplerResult : public KJQSamplerResult {
public:
    // From location data: the base module size is the measured one + 0.5;
    // width and height come from the first four points. The creator sets
    // transform and dimension.
    AztecSamplerResult(VTArrayRef<VTRef<zxing::ResultPoint>> points, bool compact, int nbDataBlocks, int nbLayers,
                       float moduleSize)
        : KJQSamplerResult(VTRef<zxing::BitMatrix>(), points), compact(compact), nbDataBlocks(nbDataBlocks),
          nbLayers(nbLayers), rawModuleSize(moduleSize)
    {
        this->moduleSize = moduleSize + 0.5f;
        if (this->points.size() > 4 && width == 0) {
            const ResultPointList& p = this->points;
            if (p[0] && p[1] && p[2] && p[3]) {
                using zxing::ResultPoint;
                width = static_cast<int>(0.5f * (ResultPoint::distance(*p[0], *p[1]) +
                                                 ResultPoint::distance(*p[2], *p[3])));
                height = static_cast<int>(0.5f * (ResultPoint::distance(*p[3], *p[0]) +
                                                  ResultPoint::distance(*p[1], *p[2])));
            }
        }
    }
    // From a finished grid (deblurring and tests build these).
    AztecSamplerResult(VTRef<zxing::BitMatrix> bits, bool compact, int nbDataBlocks, int nbLayers)
        : KJQSamplerResult(bits, VTArrayRef<VTRef<zxing::ResultPoint>>()), compact(compact),
          nbDataBlocks(nbDataBlocks), nbLayers(nbLayers)
    {
        if (bits)
            setDimension(bits->getWidth(), 0);
    }
    ~AztecSamplerResult() override = default;

    bool isCompact() const { return compact; }
    int getNBDatablocks() const { return nbDataBlocks; }
    int getNBLayers() const { return nbLayers; }
    // The measured module size, not the base record's one.
    float getModuleSize() const { return rawModuleSize; }

    bool compact;
    int nbDataBlocks;
    int nbLayers;
    float rawModuleSize = 0.0f;
    bool mirrored = false;  // read in mirrored corner order
};

}  // namespace kjq
}  // namespace veltrosan

namespace zxing {
namespace aztec {
// The decoder's name for the record.
using veltrosan::kjq::AztecSamplerResult;
}  // namespace aztec
}  // namespace zxing

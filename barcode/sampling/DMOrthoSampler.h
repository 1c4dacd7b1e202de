#pragma once

#include <utility>
#include <vector>

#include "sampling/DMSampler.h"

namespace veltrosan {
namespace kjq {

// DataMatrix sampler for straightened zones: the timing and solid edges are
// whole image rows and columns near the zone's bounds, the module counts of
// the timing edges give the size, the corners sit on the found lines.
class DMOrthoSampler : public DMSampler {
public:
    using EdgeHint = std::pair<bool, int>;  // known, position

    DMOrthoSampler(const VTRef<VTMatrix>& binaryImage, const VTRef<VTMatrix>& grayImage,
                   const DecodeUnitSettings* decodeUnitSettings, VTContourImg* contourImage, bool isEcc000_140);
    ~DMOrthoSampler() override = default;

    // The zone's completed module counts and found edges serve as hints.
    VTRef<KJQSamplerResult> SupplementLocationInfo(const KJQ_CodeArea* area, const CImageParameters* params);
    // edges: top row y, right column x, bottom row y, left column x (may be
    // null without hints). Corners TL, TR, BL, BR or an empty list.
    ResultPointList findCornersAndDimension(int& dimX, int& dimY, int moduleSize, const CImageParameters* params,
                                            const EdgeHint* edges, bool edgesGiven, const KJQ_CodeArea* area);
    // Runs of row (alongRow) or column position between from and to,
    // exclusive: a solid edge (mostly dark) or a timing edge of even runs.
    bool calcVaildTransitionsBetween(int from, int to, int position, bool alongRow, bool solid, int& count,
                                     double& period, bool keepParity);

    // Splits the runs of two or more modules (by the neighbouring pairs'
    // module) of a timing edge into single modules; unchanged for fewer than
    // six runs or when it would add more than a quarter as many.
    static void splitMergedRuns(std::vector<int>& runs);

    // Module corners (0, 0), (dimX, 0), (0, dimY), (dimX, dimY).
    VTRef<VTMatrix> createTransform(const VTRef<zxing::ResultPoint>& p0, const VTRef<zxing::ResultPoint>& p1,
                                    const VTRef<zxing::ResultPoint>& p2, const VTRef<zxing::ResultPoint>& p3,
                                    int dimX, int dimY) override;

    float horizontalPeriod = 0.0f;
    float verticalPeriod = 0.0f;
};

}  // namespace kjq
}  // namespace veltrosan

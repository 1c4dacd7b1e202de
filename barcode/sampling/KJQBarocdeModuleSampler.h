#pragma once

#include <vector>

#include "falvex/VTMatrix.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTPoint.h"
#include "ostrune/VTRef.h"
#include "sampling/KJQSamplerResult.h"
#include "twod/common/BitMatrix.h"
#include "twod/common/ResultPoint.h"
#include "twod/pdf417/DecodeUnitSettings.h"

namespace veltrosan {
namespace kjq {

// Base of every two-dimensional module sampler: a format's location
// supplement builds KJQSamplerResult candidates with a grid-to-image
// transform, and the shared grid sampling here reads their modules from the
// binary image (255 dark). Readers, deblurring and module splitting call the
// grid sampling and its score directly on images of their own.
class KJQBarocdeModuleSampler : public VTObjectBase {
public:
    KJQBarocdeModuleSampler(const VTRef<VTMatrix>& image, const VTRef<VTMatrix>& greyImage,
                            const DecodeUnitSettings* settings);
    ~KJQBarocdeModuleSampler() override = default;

    // The grid-to-image transform from four reference points; each sampler
    // says which grid points they stand for.
    virtual VTRef<VTMatrix> createTransform(const VTRef<zxing::ResultPoint>& p1, const VTRef<zxing::ResultPoint>& p2,
                                            const VTRef<zxing::ResultPoint>& p3, const VTRef<zxing::ResultPoint>& p4,
                                            int dimension, int dimensionY) = 0;

    // Samples width x height module centres of the grid block at (startX,
    // startY) through transform. With a grey image, greyOut receives the grey
    // value of every module and score the contrast score. With a target the
    // bits land at their absolute grid positions in it (or, with keepTarget,
    // the target is scored and returned unchanged). Null when the size is
    // empty or a centre lies over a pixel outside the image (unless
    // tolerateOutside: such modules are light). Without scored the score is
    // left to the caller (getSamplingScore of greyOut and the grid).
    VTRef<zxing::BitMatrix> GridSampling(const VTRef<VTMatrix>& binary, VTRef<VTMatrix>& greyOut, int width,
                                         int height, VTRef<VTMatrix> transform, int& score, bool majorityVote,
                                         bool truncate, bool tolerateOutside, int startX, int startY,
                                         VTRef<zxing::BitMatrix> target, bool keepTarget, bool scored = true);
    // The given cells of the whole width x height grid (no target) as
    // GridSampling reads them, in a grid that is light elsewhere; cells come
    // row by row. greyOut is sized as GridSampling sizes it; its values are
    // left alone. Null when GridSampling would give no grid for a reason
    // these cells show, or when a cell lies off the grid.
    VTRef<zxing::BitMatrix> GridSamplingAt(const VTRef<VTMatrix>& binary, VTRef<VTMatrix>& greyOut, int width,
                                           int height, const VTRef<VTMatrix>& transform, bool majorityVote,
                                           bool truncate, bool tolerateOutside,
                                           const std::vector<VTPoint_<int>>& cells);
    // Samples through one reference point per column and per row (their grid
    // positions found through the inverse transform). Null when the lists are
    // shorter than the grid or a centre lies outside the image.
    VTRef<zxing::BitMatrix> GridSamplingEx(const VTRef<VTMatrix>& binary, int width, int height,
                                           VTRef<VTMatrix> transform, const ResultPointList& columnPoints,
                                           const ResultPointList& rowPoints);

    // 0..100: how well each module's grey value stands apart from its
    // neighbours of the other colour; 0 for a missing or mismatched matrix.
    static int getSamplingScore(VTRef<VTMatrix>& greyModules, VTRef<zxing::BitMatrix>& bits);
    // Moves points at most one pixel off the image onto its border. A point
    // farther out fails the call, or with markOutside gets x = -1.
    static bool checkAndNudgePointsForDMMatrix(const VTRef<VTMatrix>& image, std::vector<VTPoint_<float>>& points,
                                               bool truncate, bool markOutside);

    VTRef<VTMatrix> image;               // the binary image that is sampled
    VTRef<VTMatrix> greyImage;           // its grey source; may be null
    const VTMatrix* greyTransform = nullptr;  // image to grey coordinates where they differ
    const DecodeUnitSettings* settings;

protected:
    // Maps the module centres (xFrom + i + 0.5, y + 0.5), i < count, of one
    // grid row through the 3x3 transform into out (replaced); false for a
    // transform that is not 3x3.
    static bool mapGridRow(const VTMatrix& transform, int xFrom, int count, int y, std::vector<VTPoint_<float>>& out);
    // Whether the grey image can give module grey values.
    bool hasGrey() const { return greyImage && !greyImage->empty() && greyImage->GetMat().depth() == CV_8U; }
    // A zeroed grey output of at least rows x cols, kept when large enough.
    void prepareGreyOut(VTRef<VTMatrix>& greyOut, int rows, int cols) const;
    // Per-module contrast score over greyOut's modules without a size check.
    static int contrastScore(const VTMatrix& greyModules, const zxing::BitMatrix& bits, int width, int height);
};

}  // namespace kjq
}  // namespace veltrosan

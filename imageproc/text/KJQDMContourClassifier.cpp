/*
 * Marks a contour as a possible Data Matrix symbol when it is large enough, not too thin, and has
 * a ragged outline. Raggedness is judged by comparing the number of outline points with the length
 * of two sides.
 */
#include "falvex/KJQDMContourClassifier.h"

#include <algorithm>

#include "ClassifierGeometry.h"

namespace veltrosan {
namespace kjq {

using namespace classifier_geometry;

namespace {

// The rectangular extension reaches 8 x 144 modules; a box thinner than
// that, with some room for the blocks' rough edges, is no symbol.
constexpr float kThinnestSideRatio = 0.05f;

}  // namespace

void KJQDMContourClassifier::VerifyDataMatrixBlock(ContourInfo& r, const std::vector<VTPoint_<int>>& points)
{
    const int n = static_cast<int>(points.size());
    const int w = r.boundBox.width, h = r.boundBox.height;
    // Zero means that no minimum side has been set, and the test is skipped.
    const int m = contourImg->GetSmallDatamatrixWidthOrHeight();
    bool pass = n >= contourImg->GetMinimalDataMatrixSize() && !(m != 0 && (h < m || w < m)) &&
                !(static_cast<float>(std::min(w, h)) / static_cast<float>(std::max(w, h)) < kThinnestSideRatio);
    if (pass) {
        EnsureSides(r);
        const float* s = r.sideLengths;
        const float p = std::min(s[0], s[2]) / std::max(s[0], s[2]);
        const float q = std::min(s[1], s[3]) / std::max(s[1], s[3]);
        int len = 0;
        // One uneven pair beside an even one points to a badly fitted corner, so the two middle
        // lengths are used. Sides 100, 95, 30 and 98 give 95 + 98 = 193.
        if ((p < 0.4f && q > 0.7f) || (q < 0.4f && p > 0.7f)) {
            int sorted[4] = {static_cast<int>(s[0]), static_cast<int>(s[1]), static_cast<int>(s[2]),
                             static_cast<int>(s[3])};
            std::sort(sorted, sorted + 4);
            len = sorted[1] + sorted[2];
        } else {
            len = static_cast<int>(std::max(s[0], s[2])) + static_cast<int>(std::max(s[1], s[3]));
        }
        // Two sides adding up to 200 need at least 380 points.
        pass = len > 0 && static_cast<float>(n) / static_cast<float>(len) >= 1.9f;
    }
    SetFlag(r, CTF_DATAMATRIX, pass);
}

}  // namespace kjq
}  // namespace veltrosan

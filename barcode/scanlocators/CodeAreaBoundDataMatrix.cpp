// DataMatrix rule of the bound detection: a side not yet sure is walked to
// where the symbol's dashed border runs, and the module size is taken from
// the dashes.

#include <algorithm>
#include <cstdlib>

#include "api/BarcodeModes.h"
#include "classification/DataMatrixClassifier.h"
#include "scanlocators/BoundPointInImage.h"
#include "scanlocators/CodeAreaBoundDetector.h"

namespace veltrosan {
namespace kjq {

// Sides 2 and 3 only get single-pixel steps. Sides 0 and 1 are tested at offsets from four steps
// inward up to top, all counted from the present edge, which is moved just once, after the walk,
// by the last accepted offset that scored above 74.
void CodeAreaBoundDetector::AdjustBoundsByFormatFeature_DM(int side)
{
    const int mode = codeArea->locationMode;
    if (mode != LM_LINES && mode != LM_CONNECTED_BLOCKS)
        return;
    if (side >= 2) {
        smallStepAmount[side] = 1;
        return;
    }
    if (codeArea->boundStates[side] == BCS_CONFIRMED)
        return;
    float longest = 0.0f;
    for (int k = 0; k < 4; ++k)
        longest = std::max(longest, codeArea->GetEdge(k).GetRealLength());
    // This is the neighbouring edge that grows as the side moves out, and it may reach 1.4 times
    // the longest edge: with a longest of 100 and 90 here, the limit is 50.
    const int o = static_cast<int>(codeArea->GetEdge(side == 0 ? 3 : 2).GetRealLength());
    const int a = side == 0 ? avgHeight : avgWidth;
    const int limit = static_cast<int>(1.4f * longest) - o;
    const int step = std::max(1, static_cast<int>(0.1f * static_cast<float>(a)) >> 2);
    // Once a small-step round is done the walk no longer goes outward, so repeated rounds cannot
    // push the side further and further out.
    const int top = smallStepsDone ? std::min(limit, 0) : limit;
    float negativeSum = 0.0f, acceptedSum = 0.0f, threshold = -1.0f;
    int negativeCount = 0, acceptedCount = 0, remembered = 0;
    for (int offset = -4 * step; offset <= top; offset += step) {
        VT_LineSegment moved;
        codeArea->GetTranslatedEdge(static_cast<VT_Quad_Edge_Index>(side),
                                    offset >= 0 ? VQETD_OUTWARD : VQETD_INWARD, std::abs(offset), moved);
        if (!inImage(moved.startPoint, imageWidth, imageHeight) || !inImage(moved.endPoint, imageWidth, imageHeight))
            continue;
        VT_BinaryImageProbeLine probe(VT_BinaryImageProbeLine::ParameterObject(binImage, moved), 0);
        const auto& runs = probe.GetSegmentInfoVector();
        // A line of a single colour ends the walk, while a position outside the image is only
        // skipped.
        if (runs.size() <= 1)
            break;
        // Set once, on reaching offset 0. Inward modules averaging 4 pixels give 2, which dashes
        // from here on must exceed unless edge 1 is more than 1.4 times as long as edge 0.
        if (offset >= 0 && threshold < 0.0f)
            threshold = negativeCount > 0 ? 0.5f * negativeSum / static_cast<float>(negativeCount) : 0.0f;
        float moduleSize = -1.0f;
        int coverage = 0, score = 0;
        const auto judged = DataMatrixClassifier::JudgeSegmentBorder(
            &runs, probe.GetFirstSegmentColor() == VBC_WHITE, probe.GetPixelLength(), moduleSize, coverage, score);
        moduleSize = DataMatrixClassifier::ModuleAlongLine(probe, moduleSize);
        if (offset < 0 && moduleSize > 0.0f) {
            negativeSum += moduleSize;
            ++negativeCount;
        }
        const bool accepted =
            judged == BORDER_DASHED &&
            (offset < 0 || moduleSize > threshold ||
             codeArea->GetEdge(0).GetRealLength() * 1.4f < codeArea->GetEdge(1).GetRealLength());
        if (!accepted)
            continue;
        acceptedSum += moduleSize;
        ++acceptedCount;
        if (score > 74)
            remembered = offset;
        if (score > 85)
            break;
    }
    // A score above 74 at offset 0 overwrites an earlier inward hit, so the side then stays where
    // it is.
    if (remembered != 0) {
        codeArea->TranslateEdge(static_cast<VT_Quad_Edge_Index>(side), remembered > 0 ? VQETD_OUTWARD : VQETD_INWARD,
                                std::abs(remembered));
        smallStepAmount[side] = 1;
    }
    // The mean covers the accepted offsets, whether or not the side was moved.
    if (acceptedCount > 0)
        codeArea->moduleSize = acceptedSum / static_cast<float>(acceptedCount);
}

}  // namespace kjq
}  // namespace veltrosan

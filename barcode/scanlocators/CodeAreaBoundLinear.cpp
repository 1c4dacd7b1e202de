// Linear rule of the bound detection: the half of a tall zone that reads
// better as a linear code, and the sides along the bars refitted from it.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ostrune/MathUtils.h"
#include "scanlocators/CodeAreaBoundDetector.h"

namespace veltrosan {
namespace kjq {

// Each half is classified on a throwaway zone, and the half with the clearly higher linear score
// lends codeArea its outline while sides 1 and 3 are adjusted again. The adjuster works on
// codeArea in place, so the old edges are saved first and come back if no accepted side turns by
// more than one degree. The early returns come before codeArea's outline is touched. RecalcQuad
// comes last because the edges are set directly.
void CodeAreaBoundDetector::AdjustBoundsByBarcodeFormatFeature_1D()
{
    if (!smallStepAdjuster)
        smallStepAdjuster = MakeRef<SmallStepBoundAdjuster>(boundsInfo, binImage);
    if (codeArea->boundStates[1] == BCS_CONFIRMED && codeArea->boundStates[3] == BCS_CONFIRMED)
        return;
    const int h = static_cast<int>((codeArea->GetEdge(1).GetRealLength() + codeArea->GetEdge(3).GetRealLength()) / 2);
    // At least 20 modules are needed along sides 1 and 3: with modules of 3 pixels, 59 pixels stop
    // here and 60 go on. A module size below 1 counts as 1.
    if (static_cast<float>(h) / std::max(1.0f, codeArea->moduleSize) < 20.0f)
        return;
    const int cut = static_cast<int>(h * 0.5);
    KJQ_CodeArea halves[2] = {*codeArea, *codeArea};
    halves[0].TranslateEdge(VQEI_EDGE_0, VQETD_INWARD, cut);  // lower half
    halves[1].TranslateEdge(VQEI_EDGE_2, VQETD_INWARD, cut);  // upper half
    // Moving an edge leaves the corners where they were.
    for (KJQ_CodeArea& half : halves)
        half.CalcIntersectionsOfEdges();
    int scores[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        KJQ_CodeArea probe(imageWidth, imageHeight);
        probe.SetVertices(halves[k].GetVertices());
        probe.formatContainer.locatedType = LBF_ONED;
        probe.locationMode = codeArea->locationMode;
        BarcodeFormatClassifier half(image, &probe, formatMask, taskSetting, CurrentClassifierFactory());
        half.Classify(allowedFormats);
        // A half the classifier moved to another type counts as 0.
        scores[k] = probe.formatContainer.locatedType == LBF_ONED ? probe.formatContainer.GetFormatScore(LBF_ONED) : 0;
    }
    // Scores of 60 and 50 are too close to choose by; 61 and 50 pick a half.
    if (std::abs(scores[0] - scores[1]) <= 10)
        return;
    const KJQ_CodeArea& better = halves[scores[0] > scores[1] ? 0 : 1];
    VT_LineSegmentEnhanced kept[4];
    VT_LineSegmentEnhanced* edges = codeArea->GetEdges();
    std::copy(edges, edges + 4, kept);
    codeArea->SetVertices(better.GetVertices());
    const VTPoint_<int> m0 = better.GetEdge(0).CalcMiddlePointCoord(), m2 = better.GetEdge(2).CalcMiddlePointCoord();
    const int d = MathUtils::round(std::hypot(static_cast<float>(m0.x - m2.x), static_cast<float>(m0.y - m2.y)));
    bool changed = false;
    for (int s = 1; s <= 3; s += 2) {
        const int o = (s + 2) % 4;
        VT_LineSegmentEnhanced cand[2];
        int score[2] = {-1, -1};
        edges[s] = better.GetEdge(s);
        smallStepAdjuster->AdjustTargetBound(s, smallStepAmount[s], -1);
        cand[0] = edges[s];
        // Read before the second try, whose score is taken from the same slot.
        score[0] = codeArea->boundStates[4 + s];
        if (codeArea->boundStates[o] == BCS_CONFIRMED) {
            VT_LineSegmentEnhanced across = better.GetEdge(o);
            across.TranslateBasedOnDirection(LSTD_LEFT_NORMAL, d);
            across.SwapVertices();
            edges[s] = across;
            smallStepAdjuster->AdjustTargetBound(s, smallStepAmount[s], -1);
            cand[1] = edges[s];
            score[1] = codeArea->boundStates[4 + s];
        }
        // A tie keeps the first candidate, and so does an unconfirmed opposite side, which leaves
        // score[1] at -1.
        const int pick = score[1] > score[0] ? 1 : 0;
        if (score[pick] >= 165) {
            edges[s] = cand[pick];
            // Folded, so that sides either side of 0 degrees compare by their turn.
            changed = changed || cand[pick].CalcAngleBetweenLines(kept[s], VAD_180) > 1;
        } else {
            // edges[s] still holds the last try here, so the half's own side is put back.
            edges[s] = better.GetEdge(s);
        }
    }
    if (!changed)
        std::copy(kept, kept + 4, edges);
    RecalcQuad();
}

}  // namespace kjq
}  // namespace veltrosan

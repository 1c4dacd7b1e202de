// Format rules of the bound detection: step sizes and the stop test by
// format, and the choice of rule where a symbology has a recognisable
// structure (linear halves, DataBar finder patterns, DataMatrix dashes,
// MaxiCode bullseye, QR finder patterns) that places the sides better.

#include <algorithm>
#include <cmath>

#include "api/BarcodeModes.h"
#include "ostrune/FunctionLogScope.h"
#include "scanlocators/CodeAreaBoundDetector.h"

namespace veltrosan {
namespace kjq {

// Pulls sides 0 and 2 inward when the zone was located from connected blocks or lines and linear
// is among its formats. The shift is an eighth of the mean length of sides 1 and 3: two sides of
// 40 pixels give a = 80 and a shift of 5. Below 16 it would be zero.
void CodeAreaBoundDetector::AdjustInitBounds_1D()
{
    const int mode = codeArea->locationMode;
    if ((mode != LM_CONNECTED_BLOCKS && mode != LM_LINES) || !(Formats() & LBF_ONED))
        return;
    const int a = static_cast<int>(codeArea->GetEdge(1).GetRealLength() + codeArea->GetEdge(3).GetRealLength());
    if (a > 15) {
        codeArea->TranslateEdge(VQEI_EDGE_0, VQETD_INWARD, a >> 4);
        codeArea->TranslateEdge(VQEI_EDGE_2, VQETD_INWARD, a >> 4);
    }
}

void CodeAreaBoundDetector::CalcSingleSmallStepAmount()
{
    const int f = Formats();
    const float m = codeArea->moduleSize;
    if (f == LBF_MAXICODE) {
        // Half a module, rounded, but at least 2 pixels, which also covers a module size of 0; a
        // module of 6 gives 3. The return keeps the common amounts from replacing it.
        const int step = std::max(2, static_cast<int>(0.5f * m + 0.5f));
        std::fill(smallStepAmount, smallStepAmount + 4, step);
        std::fill(maxStepAmount, maxStepAmount + 4, step);
        return;
    }
    // Must run first: without a module size, QR sides that no pattern places keep this common
    // step.
    CalcSingleSmallStepAmount_Common();
    if (IsSimilarQRBarcodeFormat(codeArea->formatContainer)) {
        const int valid = codeArea->GetValidQRPatternNumber();
        bool fixedSide[4] = {false, false, false, false};
        // Sides placed by finder patterns take 2-pixel steps: all four with three patterns, sides
        // 0 and 3 for Micro QR with its single one. The others step 1.3 modules, cut to whole
        // pixels, so a module of 4 gives 5.
        if (valid == 3)
            std::fill(fixedSide, fixedSide + 4, true);
        else if (f == LBF_MICRO_QR && valid == 1)
            fixedSide[0] = fixedSide[3] = true;
        for (int k = 0; k < 4; ++k) {
            if (fixedSide[k])
                smallStepAmount[k] = 2;
            else if (m > 0.0f)
                smallStepAmount[k] = static_cast<int>(1.3f * m);
            maxStepAmount[k] = smallStepAmount[k];
        }
    } else if (f == LBF_AZTEC && m > 0.0f) {
        std::fill(smallStepAmount, smallStepAmount + 4, static_cast<int>(1.3f * m));
        std::copy(smallStepAmount, smallStepAmount + 4, maxStepAmount);
    } else if (IsSimilar1DBarcodeFormat(codeArea->formatContainer)) {
        int ceiling = static_cast<int>(std::ceil(m));
        if (m <= 0.0f) {
            const int across[2] = {1, 3};
            ceiling = std::max(1, static_cast<int>(std::ceil(CalcSimilar1DModuleSize(across, nullptr))));
        }
        // Only the limits of sides 1 and 3 are raised, to one module rounded up (2.3 gives 3); a
        // larger common limit stays.
        maxStepAmount[1] = std::max(maxStepAmount[1], ceiling);
        maxStepAmount[3] = std::max(maxStepAmount[3], ceiling);
    }
}

bool CodeAreaBoundDetector::IfNeedStopSmallStepIter(const int prevConf[4])
{
    const int f = Formats();
    if (f == LBF_QR_CODE && codeArea->GetValidQRPatternNumber() == 3)
        return true;
    if (f == LBF_MAXICODE) {
        if (smallStepIter >= 3)
            return true;
        return std::all_of(codeArea->boundStates, codeArea->boundStates + 4,
                           [](int c) { return c == BCS_CONFIRMED; });
    }
    return IfNeedStopSmallStepIter_Common(prevConf);
}

void CodeAreaBoundDetector::AdjustBoundsByFormatFeature(int side)
{
    if (Formats() == LBF_DATAMATRIX)
        AdjustBoundsByFormatFeature_DM(side);
}

void CodeAreaBoundDetector::AdjustBoundsByBarcodeFormatFeature(const VT_LineSegmentEnhanced* prevEdges)
{
    const int f = Formats();
    // The mask must equal one format exactly, so a zone that still has several candidates gets no
    // rule.
    if (f != LBF_GS1_DATABAR && f != LBF_QR_CODE)
        return;
    FunctionLogScope scope(1, "AdjustBoundsByBarcodeFormatFeature");
    if (f == LBF_GS1_DATABAR)
        AdjustBoundsByDataBarFeature(prevEdges);
    else
        AdjustBoundsForCompleteCode_QR();
}

}  // namespace kjq
}  // namespace veltrosan

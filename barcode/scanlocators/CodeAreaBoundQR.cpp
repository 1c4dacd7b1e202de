// QR rule of the bound detection: with three finder patterns found, the
// fourth corner where their outer sides meet, and the sides through it
// chosen to hold the whole code.

#include "scanlocators/CodeAreaBoundDetector.h"

namespace veltrosan {
namespace kjq {

void CodeAreaBoundDetector::AdjustBoundsForCompleteCode_QR()
{
    const QRLocationPattern* qr = codeArea->qrFinderPatterns;
    int strong = 0, missing = -1;
    for (int i = 0; i < 4; ++i) {
        if (qr[i].score > 50)
            ++strong;
        if (qr[i].score < 1)
            missing = i;
    }
    if (strong < 3 || missing < 0)
        return;
    auto corner = [&](int i, int k) { return qr[i].vertices[(qr[i].innerVertexIndex + k) % 4]; };
    const int next = (missing + 1) % 4, prev = (missing + 3) % 4;
    VTPoint_<int> outer[4];
    for (int i = 0; i < 4; ++i)
        outer[i] = i == missing ? VTPoint_<int>() : corner(i, 2);
    const VT_LineSegmentEnhanced a(corner(next, 2), corner(next, 1));
    const VT_LineSegmentEnhanced b(corner(prev, 2), corner(prev, 3));
    VTPoint_<int> meet;
    if (!a.CalcIntersectionOfTwoLines(b, meet, imageWidth, imageHeight, 0.1f))
        return;
    outer[missing] = meet;
    if (!smallStepAdjuster)
        smallStepAdjuster = MakeRef<SmallStepBoundAdjuster>(boundsInfo, binImage);
    for (int side = 1; side <= 2; ++side) {
        VT_LineSegmentEnhanced line(outer[side], outer[(side + 1) % 4]);
        smallStepAdjuster->ChooseBestBdForCompleteQR(side, &line);
    }
    RecalcQuad();
}

}  // namespace kjq
}  // namespace veltrosan

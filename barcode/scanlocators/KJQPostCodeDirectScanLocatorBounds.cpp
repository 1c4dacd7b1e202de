// The bounds of the postal code's tracker band around the line over its bars.
#include "scanlocators/KJQPostCodeDirectScanLocator.h"

#include <cstdlib>

#include "scanlocators/PostCodeBarProbes.h"

namespace veltrosan {
namespace kjq {

// The bar probes' helpers, shared with the verifier's other files.
using namespace postalscan;

// Each side starts again from line and pushes it outwards along the normal in steps of 8 pixels,
// halved to 4, 2 and 1 as moves fail, so the bound is the last position accepted. A side that
// never moves gives back line itself. barCount is only read, as the yardstick for the bars still
// crossed, and bounds is filled in even when the result is false.
bool KJQPostCodeDirectScanLocator::LocateBoundOfPostCodeMiddleArea(VTPoint_<int> bounds[2][2],
                                                                   const VTPoint_<int> line[2], int& barCount)
{
    const VTMatrix* bin = BinaryImage();
    int angles[2] = {0, 0};
    for (int side = 0; side < 2; ++side) {
        const VT_LS_Translating_Direction dir = side == 0 ? LSTD_RIGHT_NORMAL : LSTD_LEFT_NORMAL;
        VT_LineSegmentEnhanced current(line[0], line[1]);
        int step = 8;
        for (int guard = 0; guard < 4096; ++guard) {
            VT_LineSegmentEnhanced moved = current;
            moved.TranslateBasedOnDirection(dir, step);
            const VT_BinaryImageProbeLine probe(BarParameters(bin, moved), 0);
            if (probe.GetSegmentInfoVector().size() < 20) {
                if (step <= 1)
                    break;
                step /= 2;
                continue;
            }
            const VTPoint_<int> mid = moved.CalcMiddlePointCoord();
            bool half[2];
            for (int k = 0; k < 2; ++k) {
                const VT_LineSegmentEnhanced part(k == 0 ? moved.startPoint : moved.endPoint, mid);
                const Measure m = Judge(VT_BinaryImageProbeLine(BarParameters(bin, part), 0).GetSegmentInfoVector());
                // The halves are judged apart so that a tilt shows as one of them failing. With 62
                // bars each half must show 27, a little under half of them.
                half[k] = m.similar && m.bars >= static_cast<int>(0.45f * static_cast<float>(barCount));
            }
            if (half[0] && half[1]) {
                current = moved;
                continue;
            }
            if (!half[0] && !half[1]) {
                if (step <= 1)
                    break;
                step /= 2;
                continue;
            }
            // One half still on the band: turn the line back onto it.
            VT_LineSegmentEnhanced turned = moved;
            turned.RotateBasedOnDistance(step, side == 0 ? half[0] : half[1], LSPA_MIDDLE_POINT);
            const Measure m = Judge(VT_BinaryImageProbeLine(BarParameters(bin, turned), 0).GetSegmentInfoVector());
            // The turned line is judged whole: of 62 bars it must keep 43. The step stays as it is
            // on success.
            if (m.similar && m.bars >= static_cast<int>(0.7f * static_cast<float>(barCount))) {
                current = turned;
                continue;
            }
            if (step < 2)
                break;
            step /= 2;
        }
        bounds[side][0] = current.startPoint;
        bounds[side][1] = current.endPoint;
        angles[side] = current.CalcAngle();
    }
    return postalscan::AreBoundsParallel(angles[0], angles[1]);
}

namespace postalscan {

bool AreBoundsParallel(int first, int second)
{
    // Angles wrap at 360: 355 and 2 differ by 353 but lie 7 degrees apart, so they pass. Opposite
    // directions such as 10 and 190 fail.
    const int difference = std::abs(first - second);
    return difference <= 9 || difference > 350;
}

}  // namespace postalscan

}  // namespace kjq
}  // namespace veltrosan

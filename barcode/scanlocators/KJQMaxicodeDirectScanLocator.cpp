#include "scanlocators/KJQMaxicodeDirectScanLocator.h"

namespace veltrosan {
namespace kjq {

KJQMaxicodeDirectScanLocator::KJQMaxicodeDirectScanLocator(VTContourImg* image) : KJQDirectScanLocatorBase(image)
{
    isAztecMode = false;
}

KJQMaxicodeDirectScanLocator::~KJQMaxicodeDirectScanLocator() = default;

bool KJQMaxicodeDirectScanLocator::StrengthenVerificationOfCodeCharacterOfMaxicodeByNonEqualRatio(int centreX, int row,
                                                                                                 int halfLength)
{
    VT_LineSegmentEnhanced line(VTPoint_<int>(centreX, row - halfLength), VTPoint_<int>(centreX, row + halfLength));
    return VerifyMaxicode(line);
}

bool KJQMaxicodeDirectScanLocator::StrengthenVerificationOfCodeCharacterOfMaxicodeByEqualRatio(
    int row, int from, int /*to*/, const int* runs, int s, const std::vector<int>& extraRuns, int n, float module)
{
    const std::vector<int> seq = RunSequence(runs, s, extraRuns);
    const int size = static_cast<int>(seq.size());
    const int x = from + seq[0] + seq[1] + seq[2] + seq[3] + seq[4] / 2;
    const int h = static_cast<int>(5.0f * module + 0.5f);
    VT_LineSegmentEnhanced line(VTPoint_<int>(x, row - h), VTPoint_<int>(x, row + h));
    for (int i = -1, t = 0; i <= (n - 2) / 2 - 1; ++i, ++t) {
        if (VerifyMaxicode(line))
            return true;
        // Two rings further right: within the window, then over the extension.
        int a, b, c;
        if (t == 0) {
            a = 4;
            b = 5;
            c = 6;
        } else if (t == 1) {
            a = 6;
            b = 7;
            c = 0;
        } else if (t == 2) {
            a = 0;
            b = 9;
            c = 10;
        } else {
            a = 2 * t + 4;
            b = a + 1;
            c = a + 2;
        }
        if (b >= size || c >= size)
            break;
        const int shift = (seq[static_cast<size_t>(a)] + 1) / 2 + seq[static_cast<size_t>(b)] +
                          seq[static_cast<size_t>(c)] / 2;
        line.SetVertices(VTPoint_<int>(line.startPoint.x + shift, line.startPoint.y),
                         VTPoint_<int>(line.endPoint.x + shift, line.endPoint.y));
    }
    return false;
}

}  // namespace kjq
}  // namespace veltrosan

/*
 * Checks a bull's-eye suspected on an image row by laying a vertical line through its presumed
 * centre and passing it to VerifyMaxicode. One method gets the centre directly; the other derives
 * it from the row's runs and tries further centres to the right when the first fails. The run
 * buffer is a member refilled on each such call, so one instance must not run two of these checks
 * at once.
 */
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
    RunSequence(runs, s, extraRuns, m_sequence);
    const std::vector<int>& seq = m_sequence;
    // The middle of the fifth run is taken as centre: from 100 with runs of 4, x is 100 + 16 + 2 =
    // 118.
    const int x = from + seq[0] + seq[1] + seq[2] + seq[3] + seq[4] / 2;
    const int h = static_cast<int>(5.0f * module + 0.5f);
    VT_LineSegmentEnhanced line(VTPoint_<int>(x, row - h), VTPoint_<int>(x, row + h));
    // Makes (n - 2) / 2 + 1 attempts for n of 2 or more, so 3 when n is 6, unless the line can no
    // longer be shifted.
    for (int i = -1, t = 0; i <= (n - 2) / 2 - 1; ++i, ++t) {
        if (VerifyMaxicode(line))
            return true;
        // Two rings further right: within the window, then over the extension.
        static const int kFirstSteps[3][3] = {{4, 5, 6}, {6, 7, 0}, {0, 9, 10}};
        if (!ShiftOverRuns(line, seq, t, kFirstSteps))
            break;
    }
    return false;
}

}  // namespace kjq
}  // namespace veltrosan

/*
 * Decides whether one contour looks like a barcode bar, rejecting on cheap side and outline tests
 * before it walks the contour's children. What survives gets a weighted score from its diagonals,
 * side ratio and share of child points. The verdict is left in the record's typeFlags, where a
 * squat or sparse contour can earn only the short-bar flag.
 */
#include "falvex/KJQ1DContourClassifier.h"

#include <climits>

#include "ClassifierGeometry.h"

namespace veltrosan {

using namespace classifier_geometry;

namespace {

// A bar's opposite sides must be about as long as each other.
bool PairBalanced(float a, float b, float otherLonger)
{
    // The allowed gap shrinks from half the longer side to a fifth of it, with a floor of 2
    // pixels. Ends of 20 and 12 differ by 8 and exceed their own limit of 4, but pass beside a bar
    // 160 long, since 160 / 16 allows 10.
    const float m = std::max(a, b), d = m - std::min(a, b);
    const float f = m <= 5 ? 0.5f : std::max(0.2f, 0.5f - (m - 5) * 0.06f);
    const float tolerance = std::max(std::max(m * f, 2.0f), otherLonger * 0.0625f);
    return d <= tolerance;
}

}  // namespace

void KJQ1DContourClassifier::VerifyOneDBlock(std::vector<ContourInfo>& records, int i,
                                             const std::vector<std::vector<VTPoint_<int>>>& contours,
                                             std::vector<cv::Vec4i>& hierarchy, void* context)
{
    ContourInfo& r = records[i];
    if (!FirstVerification(r, CVF_ONED) || (r.typeFlags & CTF_TABLE))
        return;
    float shortSide = 0, longSide = 0;
    CalculateShortAndLongOppositeSides(r, shortSide, longSide);
    const float ratio = shortSide / longSide;
    auto fail = [&r] { r.typeFlags &= ~CTF_ONED_BAR; };
    // Written as a negated range so that a NaN ratio, as from 0 / 0, is rejected too.
    if (!(ratio <= 0.85f && ratio >= 0.005f))
        return fail();
    const int n = static_cast<int>(contours[i].size());
    const bool stubby = n < 16 || ratio > 0.4f;
    const float* s = r.sideLengths;
    if (!PairBalanced(s[0], s[2], std::max(s[1], s[3])) || !PairBalanced(s[1], s[3], std::max(s[0], s[2])))
        return fail();
    const float q = static_cast<float>(r.pointCount) / (s[0] + s[1] + s[2] + s[3]);
    if (q < 0.6f || q > 1.3f)
        return fail();
    // A childCount of -1 marks children not yet counted, so the walk is done once and its totals
    // are reused.
    if (r.childCount == -1)
        TraverseChildContour(records, i, contours, hierarchy, INT_MAX);
    float childShare = 0.0f;
    if (r.childCount > 0) {
        if (r.childPointSum >= r.pointCount)
            return fail();
        childShare = static_cast<float>(r.childPointSum) / static_cast<float>(r.pointsWithChildren);
        // The integer average per child is held to a sixteenth of the outline: with 400 points,
        // children averaging 26 points reject the bar.
        if (childShare > 0.3f || r.childPointSum / r.childCount > (r.pointCount >> 4))
            return fail();
        GetChildrenArea(records, i, static_cast<char*>(context));
        const float a = std::max(s[0], s[2]), b = std::max(s[1], s[3]);
        if ((static_cast<int>(static_cast<float>(static_cast<int>(a)) * b) >> 1) < r.childrenArea)
            return fail();
    }
    const VTRect_<int>& box = r.boundBox;
    const double diag = std::sqrt(static_cast<double>(box.width + 1) * (box.width + 1) +
                                  static_cast<double>(box.height + 1) * (box.height + 1));
    const float e02 = static_cast<float>(Distance(r.quadVertices[0], r.quadVertices[2]) / diag * 125);
    const float e13 = static_cast<float>(Distance(r.quadVertices[1], r.quadVertices[3]) / diag * 125);
    // Slim shapes gain and squat ones lose: a ratio of 0.2 gives about 100, 0.85 about -100. With
    // full diagonals and few child points the totals are about 103 and 70, so the second gets no
    // flag.
    const float z = static_cast<float>(ratio * -307.7 + 161.5);
    const float k = childShare < 0.1f ? 100.0f : 0.0f;
    float acc = e13 * 0.08f;
    acc += e02 * 0.08f;
    acc += z * 0.167f;
    acc += 16.7f;
    acc += 16.7f;
    acc += k * 0.167f;
    acc += 16.7f;
    const int score = static_cast<int>(acc);
    if (score >= 81) {
        r.typeFlags |= stubby ? CTF_SHORT_BAR : CTF_ONED_BAR;
    } else if (score >= 71 && stubby) {
        r.typeFlags |= CTF_SHORT_BAR;
    } else {
        r.typeFlags &= ~(CTF_ONED_BAR | CTF_SHORT_BAR);
    }
}

}  // namespace veltrosan

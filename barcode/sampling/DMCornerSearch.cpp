#include <algorithm>
#include <array>
#include <cmath>

#include "sampling/DMSampler.h"

namespace veltrosan {
namespace kjq {

using zxing::ResultPoint;

namespace {

// Unit vector from a to b; (0, 0) for coincident points.
void unitFrom(const ResultPoint& a, const ResultPoint& b, float& x, float& y)
{
    const float dx = b.getX() - a.getX(), dy = b.getY() - a.getY();
    const float n = std::sqrt(dx * dx + dy * dy);
    x = n > 0.0f ? dx / n : 0.0f;
    y = n > 0.0f ? dy / n : 0.0f;
}

}  // namespace

int DMSampler::lookUpMeasured(int dimX, int dimY)
{
    // The table keeps rows <= columns: a tall pair is looked up exchanged.
    return dimX < dimY ? findSize(dimX, dimY) : findSize(dimY, dimX);
}

int DMSampler::timingEdgeTransitions(const VTRef<ResultPoint>& from, const VTRef<ResultPoint>& to, float outX,
                                     float outY, float moduleSize) const
{
    // Blur merges the inner half of a timing row with the data next to it
    // and a corner a little inside tilts the line across it: the row's own
    // count is the largest along the edge and its outward parallels (the
    // quiet zone does not alternate; inward lines would meet the data).
    // The far end runs on into the light corner module, so that dark
    // bleeding past the corner's centre still counts its change.
    static const float offsets[] = {0.0f, 0.25f, 0.5f};
    float ux = 0.0f, uy = 0.0f;
    unitFrom(*from, *to, ux, uy);
    const float endX = to->getX() + 0.4f * moduleSize * ux, endY = to->getY() + 0.4f * moduleSize * uy;
    int best = 0;
    for (float o : offsets) {
        const float dx = o * moduleSize * outX, dy = o * moduleSize * outY;
        const int t = transitionsBetween(image, MakeRef<ResultPoint>(from->getX() + dx, from->getY() + dy),
                                         MakeRef<ResultPoint>(endX + dx, endY + dy));
        best = std::max(best, t);
    }
    return best;
}

bool DMSampler::searchTopRightByTimingEdges(const VTRef<ResultPoint>& tl, const VTRef<ResultPoint>& bl,
                                            const VTRef<ResultPoint>& br, const ResultPointList& candidates,
                                            float moduleSize, VTRef<ResultPoint>& tr, int& dimX, int& dimY) const
{
    if (!tl || !bl || !br)
        return false;
    // Outward: the top edge away from the bottom one, the right edge away
    // from the solid left one, whichever way the symbol lies or is mirrored.
    float topOutX = 0.0f, topOutY = 0.0f, rightOutX = 0.0f, rightOutY = 0.0f;
    unitFrom(*bl, *tl, topOutX, topOutY);
    unitFrom(*bl, *br, rightOutX, rightOutY);
    // Between the corner-module centres of an even count of modules an
    // intact timing edge changes colour an odd number of times, and a
    // square's two edges count alike: the most odd counts win, then the
    // closer square counts, then the higher total; ties the earlier one.
    // Straight lines along bent edges can count any size: each side of the
    // solid L, averaged with the timing edge facing it, must span about the
    // modules the pair claims (a slant shortens one of the two, lengthens
    // the other).
    const float bottom = ResultPoint::distance(*bl, *br), left = ResultPoint::distance(*bl, *tl);
    auto spans = [moduleSize](float length, int modules) {
        return std::fabs(static_cast<float>(modules - 1) * moduleSize - length) <= 0.25f * length;
    };
    bool any = false;
    std::array<int, 3> best{};
    for (const VTRef<ResultPoint>& c : candidates) {
        if (!c || !isValid(c))
            continue;
        const int top = timingEdgeTransitions(tl, c, topOutX, topOutY, moduleSize);
        const int right = timingEdgeTransitions(br, c, rightOutX, rightOutY, moduleSize);
        int x = 0, y = 0;
        pairFromCounts(top, right, x, y);
        const std::array<int, 3> score = {(top & 1) + (right & 1), x == y ? -std::abs(top - right) : 0, top + right};
        const float across = 0.5f * (bottom + ResultPoint::distance(*tl, *c));
        const float down = 0.5f * (left + ResultPoint::distance(*br, *c));
        if ((!any || score > best) && lookUpMeasured(x, y) >= 0 && spans(across, x) && spans(down, y)) {
            any = true;
            best = score;
            tr = c;
            dimX = x;
            dimY = y;
        }
    }
    return any;
}

ResultPointList DMSampler::topRightCandidates(const VTRef<ResultPoint>& tl, const VTRef<ResultPoint>& bl,
                                              const VTRef<ResultPoint>& br, const VTRef<ResultPoint>& first,
                                              const VTRef<ResultPoint>& r, const VTRef<ResultPoint>& rOut,
                                              float moduleSize) const
{
    // The detected corner sits up to a module inside along one of the two
    // timing edges: push it out along each by a module; the parallelogram
    // corner covers a corner lost further in.
    ResultPointList out = {first};
    float ux = 0.0f, uy = 0.0f;
    for (const VTRef<ResultPoint>& back : {tl, br}) {
        unitFrom(*back, *r, ux, uy);
        out.push_back(MakeRef<ResultPoint>(r->getX() + moduleSize * ux, r->getY() + moduleSize * uy, true));
    }
    out.push_back(r);
    out.push_back(rOut);
    out.push_back(MakeRef<ResultPoint>(tl->getX() + br->getX() - bl->getX(), tl->getY() + br->getY() - bl->getY(),
                                       true));
    return out;
}

}  // namespace kjq
}  // namespace veltrosan

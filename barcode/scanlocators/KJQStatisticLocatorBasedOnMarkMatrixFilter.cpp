// The zones found filtered: the good ones kept (the best alone when none
// is good), zones of one round parted by their centres, DotCode zones far
// larger and sparser than their round's smallest dropped, and of zones
// overlapping on one lattice only the better kept.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "scanlocators/KJQStatisticLocatorBasedOnMarkMatrix.h"
#include "scanlocators/MarkMatrixLocatorRules.h"

namespace veltrosan {
namespace kjq {

// Tests on which side of each edge the point lies. It is inside when no two edges disagree, so
// either vertex order works and a point on the border counts as inside. This holds for convex
// quads.
bool KJQStatisticLocatorBasedOnMarkMatrix::isPointInQuad(int x, int y, const VTPoint_<int>* quad)
{
    bool nonNegative = true, nonPositive = true;
    for (int i = 0; i < 4; ++i) {
        const VTPoint_<int>& a = quad[i];
        const VTPoint_<int>& b = quad[(i + 1) % 4];
        // Widened to long long before multiplying, so the products don't overflow int.
        const long long cross = static_cast<long long>(b.x - a.x) * (y - a.y) - static_cast<long long>(b.y - a.y) * (x - a.x);
        nonNegative = nonNegative && cross >= 0;
        nonPositive = nonPositive && cross <= 0;
    }
    return nonNegative || nonPositive;
}

// Reduces the list in place; the steps build on each other, since later ones compare only zones
// that survived. A single zone is kept even when it isn't good.
void KJQStatisticLocatorBasedOnMarkMatrix::CodeAreaListFilter(std::vector<VTRef<KJQ_CodeArea>>& zones)
{
    if (zones.size() < 2)
        return;
    auto good = [](const VTRef<KJQ_CodeArea>& z) { return IsGood(z->markMatrixInfo, 34); };
    if (std::none_of(zones.begin(), zones.end(), good)) {
        size_t keep = 0;
        for (size_t i = 1; i < zones.size(); ++i)
            if (zones[i]->markMatrixInfo.latticeScore > zones[keep]->markMatrixInfo.latticeScore)
                keep = i;
        // Copied out first, because assign overwrites the element it would otherwise read from. On
        // equal scores the earliest zone is kept.
        VTRef<KJQ_CodeArea> only = zones[keep];
        zones.assign(1, only);
        return;
    }
    zones.erase(std::remove_if(zones.begin(), zones.end(), [&](const VTRef<KJQ_CodeArea>& z) { return !good(z); }),
                zones.end());
    if (zones.size() < 2)
        return;
    // Zones of the base's round whose quad doesn't contain the base's centre move to a new round.
    // The counter rises once per base, so all zones parted from one base share a number.
    for (size_t b = 0; b + 1 < zones.size(); ++b) {
        ++roundCount;
        const MarkMatrixBarcodeInfo& base = zones[b]->markMatrixInfo;
        const int id = base.roundId;
        const VTPoint_<int> centre((base.areaVertices[0].x + base.areaVertices[2].x) / 2,
                                   (base.areaVertices[0].y + base.areaVertices[2].y) / 2);
        for (size_t l = b + 1; l < zones.size(); ++l) {
            MarkMatrixBarcodeInfo& later = zones[l]->markMatrixInfo;
            if (later.roundId > id)
                break;
            if (later.roundId == id && !isPointInQuad(centre.x, centre.y, later.areaVertices))
                later.roundId = roundCount;
        }
    }
    if (targetType == TCT_DOTCODE)
        for (size_t start = 0; start < zones.size();) {
            size_t end = start + 1;
            // A group is a run of neighbours with the same round id.
            while (end < zones.size() && zones[end]->markMatrixInfo.roundId == zones[start]->markMatrixInfo.roundId)
                ++end;
            if (end - start > 1) {
                std::vector<int> areas;
                std::vector<double> densities;
                size_t smallest = start;
                for (size_t k = start; k < end; ++k) {
                    const int area = zones[k]->GetArea();
                    areas.push_back(area);
                    densities.push_back(
                        area > 0 ? static_cast<double>(zones[k]->markMatrixInfo.markCentres.size()) / area : 0.0);
                    if (area < areas[smallest - start])
                        smallest = k;
                }
                const int a = areas[smallest - start];
                const double d = densities[smallest - start];
                size_t kept = start;
                // With a smallest zone of area 1000 and 50 marks, one of area 2000 is dropped with
                // 50 marks (density 0.025, below 0.03) but kept with 70. The smallest zone can't
                // fail the area test, so each group keeps at least one zone and the outer loop
                // moves on.
                for (size_t k = start; k < end; ++k)
                    if (!(areas[k - start] > static_cast<int>(1.3 * a) && densities[k - start] < 0.6 * d))
                        zones[kept++] = zones[k];
                zones.erase(zones.begin() + static_cast<long>(kept), zones.begin() + static_cast<long>(end));
                end = kept;
            }
            start = end;
        }
    auto project = [](const VTPoint_<int>* v, int direction, int& low, int& high) {
        low = INT_MAX, high = INT_MIN;
        const double t = std::tan(direction * 3.141592653 / 180.0);
        for (int i = 0; i < 4; ++i) {
            // Each corner is reduced to where the line through it in this direction cuts the y
            // axis, or to its x for a vertical direction, where the tangent is unusable. At 45
            // degrees the corner (10, 30) gives 20.
            const double c = direction == 90 ? v[i].x : v[i].y - v[i].x * t;
            // Steep directions give huge values, so they are clamped before the conversion to int.
            const int value = static_cast<int>(std::max(-1e9, std::min(1e9, c)));
            low = std::min(low, value);
            high = std::max(high, value);
        }
    };
    for (size_t k = 0; k < zones.size(); ++k)
        for (size_t g = k + 1; g < zones.size();) {
            const MarkMatrixBarcodeInfo& a = zones[k]->markMatrixInfo;
            const MarkMatrixBarcodeInfo& o = zones[g]->markMatrixInfo;
            // The two lattice directions may be swapped between zones, and angles near 0 and 180
            // mean the same line. Angles 2 and 92 match 90 and 179, with differences of 177 and 2.
            const int cross1 = std::abs(a.pitchAngle - o.pitchAngleB), cross2 = std::abs(a.pitchAngleB - o.pitchAngle);
            const bool same = (std::abs(a.pitchAngle - o.pitchAngle) < 4 && std::abs(a.pitchAngleB - o.pitchAngleB) <= 3) ||
                              ((cross1 <= 3 || cross1 >= 177) && (cross2 <= 3 || cross2 >= 177));
            bool overlap = same;
            // Zones overlap only if their projections meet along both directions of the first
            // zone; touching ends count.
            for (int direction : {a.pitchAngle, a.pitchAngleB}) {
                if (!overlap)
                    break;
                int kl, kh, gl, gh;
                project(a.areaVertices, direction, kl, kh);
                project(o.areaVertices, direction, gl, gh);
                overlap = gh >= kl && kh >= gl;
            }
            if (!overlap) {
                ++g;
                continue;
            }
            // The higher lattice score wins, then the larger number of marks; on a full tie the
            // earlier zone stays.
            if (o.latticeScore > a.latticeScore ||
                (o.latticeScore == a.latticeScore && a.markCentres.size() < o.markCentres.size())) {
                zones.erase(zones.begin() + static_cast<long>(k));
                // A different zone now stands at k, so it is compared with all those after it from
                // the start.
                g = k + 1;
            } else {
                zones.erase(zones.begin() + static_cast<long>(g));
            }
        }
}

}  // namespace kjq
}  // namespace veltrosan

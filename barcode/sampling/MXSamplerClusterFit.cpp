#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

#include "falvex/VTDataPriorIterater.h"
#include "ostrune/PerThread.h"
#include "sampling/MXCandidateKeys.h"
#include "sampling/MXNearPoints.h"
#include "sampling/MXPerspectiveMap.h"
#include "sampling/MXPositionScores.h"
#include "sampling/MXSampler.h"
#include "sampling/MaxiCodeReferencePoints.h"

namespace veltrosan {
namespace kjq {

namespace {

VTPoint_<float> apply(const cv::Matx33d& m, float x, float y)
{
    const double w = m(2, 0) * x + m(2, 1) * y + m(2, 2);
    if (w == 0.0)
        return VTPoint_<float>(0.0f, 0.0f);
    return VTPoint_<float>(static_cast<float>((m(0, 0) * x + m(0, 1) * y + m(0, 2)) / w),
                           static_cast<float>((m(1, 0) * x + m(1, 1) * y + m(1, 2)) / w));
}

// The room the choice among candidate lists works in, kept by each thread:
// a location chooses among six lists for each of its turns.
struct SortRoom {
    // The rankKeys of each list's candidates and their first points.
    std::vector<std::uint64_t> keys[6];
    std::vector<int> xs[6];
    std::vector<int> ys[6];
    // The first points of the lists past the four combined, searched near
    // each combination's prediction.
    NearPoints near[2];
    // The places of the candidates of those lists, best first: their
    // searches stop on the first few.
    std::vector<int> ranks[2];
    // The rankKeys of the candidates near a prediction, before those lists
    // are ordered.
    std::vector<std::uint64_t> found;
    // The candidates of the four clusters combined, refilled per location.
    std::vector<AmbiguousIndexValuesInfo> choices = std::vector<AmbiguousIndexValuesInfo>(4);
    // Their walk, reset per location.
    VTDataPriorIterater combinations;
};

}  // namespace

int MXSampler::calCenterScore(const VTPoint_<float>& centre, const VTPoint_<float>& p, const VTPoint_<float>& q, int s,
                              int t)
{
    const double dx = q.x - p.x;
    const double dy = q.y - p.y;
    const double length = std::hypot(dx, dy);
    const double e = length > 0.0 ? std::fabs(dy * (centre.x - p.x) - dx * (centre.y - p.y)) / length
                                   : std::hypot(centre.x - p.x, centre.y - p.y);
    return static_cast<int>(1000.0 - 1000.0 * e * e / static_cast<double>(s * s + t * t));
}

int MXSampler::findRealLocPoints(ModuleList lists[6], const VTPoint_<int>& centre, int a, int b,
                                 LocationModule* best, int* order, bool* found) const
{
    int n = 0;
    for (int i = 0; i < 6; ++i) {
        found[i] = false;
        n += lists[i].empty() ? 0 : 1;
    }
    if (n < 4)
        return 0;
    SortRoom& room = PerThread<SortRoom>();
    // Each list's best candidate: the largest of its rankKeys.
    std::uint64_t top[6];
    for (int i = 0; i < 6; ++i)
        top[i] = candidateKeys(lists[i], room.keys[i], room.xs[i], room.ys[i]);
    const auto first = [&](int i) -> const LocationModule& { return lists[i][placeOf(top[i])]; };
    int ranked[6];
    int count = 0;
    for (int i = 0; i < 6; ++i)
        if (!lists[i].empty())
            ranked[count++] = i;
    // Stable, by insertion: six at most, and no room taken as a library
    // stable sort takes.
    for (int x = 1; x < count; ++x) {
        const int cluster = ranked[x];
        int y = x;
        for (; y > 0 && first(ranked[y - 1]).share < first(cluster).share; --y)
            ranked[y] = ranked[y - 1];
        ranked[y] = cluster;
    }
    for (int k = 0; k < 6; ++k)
        order[k] = k < n ? ranked[k] : 0;
    // Each found cluster's place among the ranked.
    int rankOf[6] = {0, 0, 0, 0, 0, 0};
    for (int k = 0; k < n; ++k)
        rankOf[ranked[k]] = k;
    for (int k = 0; k < n; ++k) {
        found[ranked[k]] = true;
        best[ranked[k]] = first(ranked[k]);
    }
    bool pairComplete[3];
    int completePairs = 0;
    for (int p = 0; p < 3; ++p) {
        pairComplete[p] = found[p] && found[p + 3];
        completePairs += pairComplete[p] ? 1 : 0;
    }

    cv::Point2f grid[4];
    cv::Point2f grid10[4];
    std::vector<AmbiguousIndexValuesInfo>& choices = room.choices;
    for (int k = 0; k < 4; ++k) {
        const VTPoint_<int>& g = gridPoint(ranked[k], 0);
        grid[k] = cv::Point2f(static_cast<float>(g.x), static_cast<float>(g.y));
        grid10[k] = cv::Point2f(10.0f * g.x, 10.0f * g.y);
        choices[k].position = k;
        const int i = ranked[k];
        distinctModules(room.keys[i], lists[i].size(), room.xs[i], room.ys[i], top[i], a, b, choices[k].values);
    }
    // Every combination maps the same grid points onto its own.
    const PerspectiveMapFrom fromGrid(grid);
    VTDataPriorIterater& combinations = room.combinations;
    combinations.Reset();
    combinations.Init(static_cast<int>(lists[ranked[3]].size()) - 1, &choices, true, false);

    // The lists past the four are searched near each combination's
    // predictions, best candidates first. The first combination orders the
    // few near its predictions; a second one orders the whole lists, once
    // for all after it. Turns settled by their first combination, as clear
    // symbols are, never order them.
    bool nearRanked = false;
    for (int k = 4; k < n; ++k) {
        const ModuleList& list = lists[ranked[k]];
        room.near[k - 4].assign(list.size(), [&](std::size_t v) -> const VTPoint_<int>& { return list[v].points[0]; });
    }
    const auto rankNear = [&] {
        for (int k = 4; k < n; ++k) {
            const ModuleList& list = lists[ranked[k]];
            std::vector<int>& byRank = room.ranks[k - 4];
            byScoreDescending(room.keys[ranked[k]], list.size(), byRank);
            room.near[k - 4].assign(list.size(), [&](std::size_t v) -> const VTPoint_<int>& {
                return list[static_cast<std::size_t>(byRank[v])].points[0];
            });
        }
        nearRanked = true;
    };
    int extraBound = 0;
    for (int k = 4; k < n; ++k) {
        int top = 0;
        for (const LocationModule& m : lists[ranked[k]])
            top = std::max(top, m.baseScore);
        extraBound += 1000 + top / n;
    }
    const PositionScores position(a / 4, b / 4);
    int bestTotal = 0;
    int tried = 0;
    do {
        ++tried;
        const std::vector<int>& pick = combinations.curWords;
        cv::Point2f image[4];
        // The candidates combined, read where they stand: only the best
        // combination's are copied out.
        const LocationModule* chosen[6];
        for (int k = 0; k < 4; ++k) {
            chosen[k] = &lists[ranked[k]][static_cast<std::size_t>(pick[static_cast<std::size_t>(k)])];
            image[k] = cv::Point2f(static_cast<float>(chosen[k]->points[0].x),
                                   static_cast<float>(chosen[k]->points[0].y));
        }
        int avg = 0;
        for (int k = 0; k < 4; ++k)
            avg += chosen[k]->baseScore / n;
        // Each further cluster adds at most 1000 and its best pattern score:
        // a combination that cannot beat the best even so needs no maps.
        if ((7000 + avg + extraBound) / 10 <= bestTotal)
            continue;
        cv::Matx33d toImage;
        cv::Matx33d toGrid;
        // The map predicts the clusters past the four alone.
        if (n > 4)
            fromGrid.map(image, toImage);
        if (n > 4 && tried > 1 && !nearRanked)
            rankNear();
        int extraScores = 0;
        for (int k = 4; k < n; ++k) {
            const ModuleList& list = lists[ranked[k]];
            const VTPoint_<int>& g = gridPoint(ranked[k], 0);
            const VTPoint_<float> pf = apply(toImage, static_cast<float>(g.x), static_cast<float>(g.y));
            // A wild combination can map the cluster far off (or to no
            // number): no candidate lies near it, and its offsets would not
            // fit an int.
            const bool near = std::fabs(pf.x) < 1.0e6f && std::fabs(pf.y) < 1.0e6f;
            const VTPoint_<int> predicted = near ? VTPoint_<int>(static_cast<int>(pf.x), static_cast<int>(pf.y))
                                                 : VTPoint_<int>(0, 0);
            int hits = 0;
            int bestScore = 0;
            std::size_t bestPlace = placeOf(top[ranked[k]]);
            bool hit = false;
            const auto consider = [&](std::size_t place) {
                ++hits;
                const int score = position.of(predicted, list[place].points[0]);
                if (!hit || score > bestScore) {
                    bestScore = score;
                    bestPlace = place;
                    hit = true;
                }
            };
            // The candidates near the prediction, best first.
            const NearPoints& points = room.near[k - 4];
            if (nearRanked) {
                const std::vector<int>& byRank = room.ranks[k - 4];
                for (std::size_t v = near ? points.next(0, predicted, a / 16, b / 16) : points.end();
                     v < points.end() && hits < 11 && bestScore <= 980;
                     v = points.next(v + 1, predicted, a / 16, b / 16))
                    consider(static_cast<std::size_t>(byRank[v]));
            } else {
                const std::vector<std::uint64_t>& keys = room.keys[ranked[k]];
                std::vector<std::uint64_t>& found = room.found;
                found.clear();
                for (std::size_t v = near ? points.next(0, predicted, a / 16, b / 16) : points.end();
                     v < points.end(); v = points.next(v + 1, predicted, a / 16, b / 16))
                    found.push_back(keys[v]);
                while (!found.empty() && hits < 11 && bestScore <= 980) {
                    const auto most = std::max_element(found.begin(), found.end());
                    consider(placeOf(*most));
                    *most = found.back();
                    found.pop_back();
                }
            }
            chosen[k] = &list[bestPlace];
            avg += chosen[k]->baseScore / n;
            extraScores += hit ? bestScore : 0;
        }
        // The centre term adds at most 7000: a combination that cannot
        // beat the best even so needs no map back to the grid.
        if ((7000 + extraScores + avg) / 10 <= bestTotal)
            continue;
        PerspectiveMap(image, grid10, toGrid);

        VTPoint_<float> mappedCentre = apply(toGrid, static_cast<float>(centre.x), static_cast<float>(centre.y));
        VTPoint_<float> pairPoints[3][2];
        float sumX = 0.0f, sumY = 0.0f, sumLength = 0.0f, lastLength = 0.0f;
        for (int p = 0; p < 3; ++p) {
            if (!pairComplete[p])
                continue;
            for (int side = 0; side < 2; ++side) {
                const int cluster = p + 3 * side;
                const int k = rankOf[cluster];
                const VTPoint_<int>& q = chosen[k]->points[0];
                pairPoints[p][side] = apply(toGrid, static_cast<float>(q.x), static_cast<float>(q.y));
            }
            const float dx = (pairPoints[p][0].x + pairPoints[p][1].x) / 2.0f - mappedCentre.x;
            const float dy = (pairPoints[p][0].y + pairPoints[p][1].y) / 2.0f - mappedCentre.y;
            sumX += dx;
            sumY += dy;
            lastLength = std::hypot(dx, dy);
            sumLength += lastLength;
        }
        if (completePairs == 3 && std::fabs(std::hypot(sumX, sumY) - sumLength) < 3.0f &&
            std::fabs(3.0f * lastLength - sumLength) < 3.0f) {
            mappedCentre.x += sumX / 3.0f;
            mappedCentre.y += sumY / 3.0f;
        }
        int centreScores = 0;
        for (int p = 0; p < 3; ++p)
            if (pairComplete[p])
                centreScores += calCenterScore(mappedCentre, pairPoints[p][0], pairPoints[p][1], 5, 5);
        const int total = (centreScores * 7 / completePairs + extraScores + avg) / 10;
        if (total > bestTotal) {
            bestTotal = total;
            for (int k = 0; k < n; ++k)
                best[ranked[k]] = *chosen[k];
        }
        // The walk steps on only while a next combination would be tried.
    } while (tried < 31 && bestTotal <= 980 && (bestTotal > 699 || tried < 11) &&
             combinations.UpdateCurAmbiguousWordsArray());
    return bestTotal;
}

}  // namespace kjq
}  // namespace veltrosan

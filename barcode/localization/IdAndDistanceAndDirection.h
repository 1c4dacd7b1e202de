#pragma once

namespace veltrosan {
namespace kjq {

// One bar of a group being assembled: a block id (contour assembly) or a
// line id (line assembly) with its signed distance from the group's
// reference line. The 1D assembly later reuses distance for the gap to the
// next entry.
struct IdAndDistanceAndDirection {
    int id = -1;
    float distance = 0.0f;
    bool sameDirection = true;  // line assembly: points the way of the seed line
    bool paired = false;        // line assembly: this and its neighbour edge one bar
    float pairWidth = -1.0f;
    // 1D line verification: true when background, not ink, follows the line
    // toward larger distance (a bar's trailing edge).
    bool direction = false;
    bool isGoodLine = false;  // 1D line verification: a straight, full-height edge
    bool acrossCodeword = false;  // line assembly: reached only by looking across a codeword
};

inline bool CmpByIdAndDistanceAndDirection(const IdAndDistanceAndDirection& a, const IdAndDistanceAndDirection& b)
{
    return a.distance < b.distance;
}

inline bool CmpByAbsIdAndDistanceAndDirection(const IdAndDistanceAndDirection& a,
                                              const IdAndDistanceAndDirection& b)
{
    return (a.distance < 0 ? -a.distance : a.distance) < (b.distance < 0 ? -b.distance : b.distance);
}

}  // namespace kjq
}  // namespace veltrosan

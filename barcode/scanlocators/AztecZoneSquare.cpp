#include "scanlocators/AztecZoneSquare.h"

#include <algorithm>
#include <cmath>

#include "classification/AztecLocationPattern.h"

namespace veltrosan {
namespace kjq {

namespace {

// Distance from (cx, cy) to the line through a and b; -1 for a degenerate side.
double lineDistance(const VTPoint_<int>& a, const VTPoint_<int>& b, double cx, double cy)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length = std::hypot(dx, dy);
    if (length < 1.0)
        return -1.0;
    return std::fabs(dx * (cy - a.y) - dy * (cx - a.x)) / length;
}

// Every symbol reaches at least three modules past its bull's eye (the mode
// message ring and one layer of data), so a zone side that comes within two
// modules of the located bull's-eye square stopped inside the symbol. The
// symbol is centred on its bull's eye too: a side more than two modules
// nearer the centre than the opposite one, yet as long as it within two
// modules (so not the far side of a tilted view), stopped on a light row
// among the layers.
// The square's side k faces the zone's side k.
bool sideInsideSymbol(const KJQ_CodeArea& zone, const VTPoint_<int>* v, double cx, double cy)
{
    const float module = zone.aztecModuleSize > 0.0f ? zone.aztecModuleSize : zone.moduleSize;
    if (module <= 0.0f)
        return false;
    const VTPoint_<int>* eye = zone.aztecCorners;
    double eyeDistance[4];
    double sideDistance[4];
    double sideLength[4];
    for (int k = 0; k < 4; ++k) {
        eyeDistance[k] = lineDistance(eye[k], eye[(k + 1) % 4], cx, cy);
        // An unset or degenerate square says nothing.
        if (eyeDistance[k] < module)
            return false;
        sideDistance[k] = lineDistance(v[k], v[(k + 1) % 4], cx, cy);
        sideLength[k] = std::hypot(v[(k + 1) % 4].x - v[k].x, v[(k + 1) % 4].y - v[k].y);
    }
    for (int k = 0; k < 4; ++k) {
        if (sideDistance[k] < 0.0)
            continue;
        if (sideDistance[k] < eyeDistance[k] + 2.0 * module)
            return true;
        const int opposite = (k + 2) % 4;
        if (sideDistance[k] < sideDistance[opposite] - 2.0 * module &&
            std::fabs(sideLength[k] - sideLength[opposite]) <= 2.0 * module)
            return true;
    }
    return false;
}

}  // namespace

bool SquareAztecZoneOnBullEye(KJQ_CodeArea& zone, int width, int height)
{
    if (zone.aztecState == AZTEC_NONE || width <= 0 || height <= 0)
        return false;
    const double cx = zone.aztecCentre[0], cy = zone.aztecCentre[1];
    VTPoint_<int> v[4];
    zone.GetVertices(v, 4);
    // Inside the image the search finds the symbol's own edges, which a
    // perspective view leaves off centre; only a zone that ran into the
    // border, or one with a side stopped on a light gap among the rings
    // round the bull's eye, is short of them.
    const int near = 2 + static_cast<int>(std::ceil(2 * std::max(0.0f, zone.moduleSize)));
    bool touches = false;
    for (const VTPoint_<int>& p : v)
        touches = touches || p.x < near || p.y < near || p.x >= width - near || p.y >= height - near;
    if (!touches && !sideInsideSymbol(zone, v, cx, cy))
        return false;
    // u runs along side 0, w across it towards side 2.
    double ux = v[1].x - v[0].x, uy = v[1].y - v[0].y;
    const double length = std::hypot(ux, uy);
    if (length < 1.0)
        return false;
    ux /= length;
    uy /= length;
    double wx = -uy, wy = ux;
    if ((v[3].x - v[0].x) * wx + (v[3].y - v[0].y) * wy < 0) {
        wx = -wx;
        wy = -wy;
    }
    double half = 0.0;
    for (const VTPoint_<int>& p : v) {
        const double dx = p.x - cx, dy = p.y - cy;
        half = std::max({half, std::fabs(dx * ux + dy * uy), std::fabs(dx * wx + dy * wy)});
    }
    const double su[4] = {-1, 1, 1, -1}, sw[4] = {-1, -1, 1, 1};
    VTPoint_<int> square[4];
    for (int k = 0; k < 4; ++k) {
        const double x = cx + half * (su[k] * ux + sw[k] * wx);
        const double y = cy + half * (su[k] * uy + sw[k] * wy);
        square[k].x = std::clamp(static_cast<int>(std::lround(x)), 0, width - 1);
        square[k].y = std::clamp(static_cast<int>(std::lround(y)), 0, height - 1);
    }
    zone.SetVertices(square);
    return true;
}

}  // namespace kjq
}  // namespace veltrosan

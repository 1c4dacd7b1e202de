/*
 * Turns a row of equal runs into a DataMatrix zone by walking the three other sides of the symbol.
 * StrengthenVerificationOfCodeCharacterOfDataMatrix starts each walk from the end point of the one
 * before: away from the row, then to the right, then back towards the row.
 * JudgeHalfLineIsDataMatrixDashedOrSolidBorder does each walk and reports the side's ends and
 * whether it is solid or dashed. The ends give four lines, their intersections the corners, and
 * the kind and direction of the first side fix the order of the vertices.
 */
#include "scanlocators/KJQDMDirectScanLocator.h"

#include <algorithm>
#include <cmath>

#include "api/BarcodeModes.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr unsigned char kInk = 255;

// Module products rounded as the side walks take them.
inline int Modules(float m, float k) { return static_cast<int>(k * m + 0.5f); }

enum WalkDirection : char { kLeft = 0, kUp = 1, kRight = 2, kDown = 3 };

}  // namespace

// The four entries give the copy at the end of a successful verification its room.
KJQDMDirectScanLocator::KJQDMDirectScanLocator(VTContourImg* image)
    : KJQDirectScanLocatorBase(image), boundarySearchDirections(4, 0)
{
}

KJQDMDirectScanLocator::~KJQDMDirectScanLocator() = default;

// Skips up to three modules of space to the first ink pixel, then tries the first run as a solid
// side and, failing that, adds up module-sized runs as a dashed one. kind is both input and
// output, so a caller must set it again before every call. After a failure it is -1, though
// points[0] may already be written.
bool KJQDMDirectScanLocator::JudgeHalfLineIsDataMatrixDashedOrSolidBorder(int x, int y, VTPoint_<int>* points,
                                                                          int minLength, int maxLength,
                                                                          int /*maxRuns*/, float moduleSize,
                                                                          char direction, int& kind,
                                                                          bool extendEnd) const
{
    const int width = ImageWidth(), height = ImageHeight();
    x = std::min(std::max(x, 0), width - 1);
    y = std::min(std::max(y, 0), height - 1);
    const int mode = kind;
    kind = -1;
    const int low = Modules(moduleSize, 0.5f), high = Modules(moduleSize, 1.5f), reach = Modules(moduleSize, 3.0f);
    const bool vertical = direction == kUp || direction == kDown;
    const int d = direction == kUp || direction == kLeft ? -1 : 1;
    const int size = vertical ? height : width;
    const cv::Mat& bin = BinaryImage()->GetMat();
    // Pixels along the walk by their position on its axis.
    auto ink = [&](int t) {
        return (vertical ? bin.at<unsigned char>(t, x) : bin.at<unsigned char>(y, t)) == kInk;
    };
    auto point = [&](int t) { return vertical ? VTPoint_<int>(x, t) : VTPoint_<int>(t, y); };
    auto inside = [&](int t) { return t >= 0 && t < size; };

    const int start = vertical ? y : x;
    int t = start;
    while (inside(t) && !ink(t) && std::abs(t - start) <= reach)
        t += d;
    if (!inside(t) || !ink(t) || std::abs(t - start) > reach)
        return false;
    // Fewer than about five pixels to the image border in the walking direction leave no room for
    // a side.
    if (d < 0 ? t < 5 : t >= size - 5)
        return false;
    points[0] = point(t);

    // The runs are judged by their count, their sum and the sum of their
    // closeness to a module, added up in the order of the walk.
    int count = 0, sum = 0;
    float closeness = 0.0f;
    bool first = true;
    while (inside(t)) {
        const bool colour = ink(t);
        int length = 0;
        while (inside(t) && ink(t) == colour) {
            ++length;
            t += d;
        }
        const bool cut = !inside(t);
        // A run that ends only because the image does has no known length, so it counts neither as
        // solid nor, below, as a module.
        if (first && mode != 0 && !cut && length >= minLength && length <= maxLength) {
            kind = 1;
            points[1] = point(t - d);
            return true;
        }
        if (first && mode == 1)
            return false;
        first = false;
        if (cut || length < low || length > high)
            break;
        ++count;
        sum += length;
        closeness += CalcCloseness(static_cast<float>(length), moduleSize);
    }
    if (mode == 1)
        return false;
    if (count <= 4)
        return false;
    // The counted runs plus one module of average length D must fit the expected side; that extra
    // module is added to one of the ends below.
    const int D = MathUtils::round(static_cast<float>(sum) / static_cast<float>(count));
    if (sum + D < minLength || sum + D > maxLength)
        return false;
    if (closeness < 0.8f * static_cast<float>(count))
        return false;
    kind = 0;
    // n is the first position after the counted runs. Walking down from 100 over six runs of 4
    // gives sum = 24, D = 4 and n = 124, so the side ends at 127 when extended and at 123
    // otherwise.
    const int n = (vertical ? points[0].y : points[0].x) + d * sum;
    const int e = extendEnd ? D - 1 : 1;
    switch (direction) {
    case kDown:
        points[1] = VTPoint_<int>(x, extendEnd ? n + e : n - 1);
        break;
    case kUp:
        points[1] = VTPoint_<int>(x, extendEnd ? n - e : n + 1);
        break;
    case kRight: points[1] = VTPoint_<int>(n - e, y); break;
    default: points[1] = VTPoint_<int>(n + e, y); break;
    }
    // Without the extension the extra module goes before the start: in the same example the side
    // becomes 96 to 123, again 28 pixels.
    if (!extendEnd && vertical)
        points[0].y += direction == kUp ? D : -D;
    return true;
}

bool KJQDMDirectScanLocator::StrengthenVerificationOfCodeCharacterOfDataMatrix(int row, int xStart, int xEnd,
                                                                               int runCount, float moduleSize)
{
    const float m = moduleSize;
    const int h = Modules(m, 0.5f), g = Modules(m, 1.0f), wide = Modules(m, 1.5f);
    // The expected side is the row's sequence plus two modules: 100 to 147 with a module of 4
    // gives L = 56, so the second side may measure 44 to 67 pixels.
    const int L = xEnd - xStart + 1 + Modules(m, 2.0f);
    const int maxRuns = runCount + 7;

    // The side at the sequence's start, walked down from above the row or
    // up from below it.
    VTPoint_<int> P[2], Q[2], R[2];
    int k1 = -1;
    bool down = true;
    // Each start lies half a module or one and a half modules left of the sequence and a module
    // beyond the row, so that the walk crosses the row's own side. The first hit wins, and its
    // direction mirrors all later offsets.
    const int firstStarts[4][3] = {{xStart - wide, row - g, kDown},
                                   {xStart - h, row - g, kDown},
                                   {xStart - wide, row + g, kUp},
                                   {xStart - h, row + g, kUp}};
    bool found = false;
    for (const auto& s : firstStarts) {
        k1 = -1;
        if (JudgeHalfLineIsDataMatrixDashedOrSolidBorder(s[0], s[1], P, L / 4, static_cast<int>(1.2f * L), maxRuns, m,
                                                         static_cast<char>(s[2]), k1, false)) {
            down = s[2] == kDown;
            found = true;
            break;
        }
    }
    if (!found)
        return false;

    int k2 = -1;
    if (!JudgeHalfLineIsDataMatrixDashedOrSolidBorder(P[1].x - g, down ? P[1].y - h : P[1].y + h, Q,
                                                      static_cast<int>(0.8f * L), static_cast<int>(1.2f * L),
                                                      maxRuns, m, kRight, k2, true))
        return false;

    const int E = std::abs(P[1].y - P[0].y + 1);
    // Opposite sides of a DataMatrix border differ in kind, so a solid first side asks for a
    // dashed third one and the other way round.
    int k3 = k1 == 1 ? 0 : 1;
    if (!JudgeHalfLineIsDataMatrixDashedOrSolidBorder(Q[1].x - h, down ? Q[1].y + g : Q[1].y - g, R,
                                                      static_cast<int>(0.8f * E), static_cast<int>(1.2f * E),
                                                      maxRuns, m, down ? kUp : kDown, k3, true))
        return false;

    VT_LineSegmentEnhanced lines[4] = {
        VT_LineSegmentEnhanced(Q[0], VTPoint_<int>(P[0].x - h, P[0].y)),
        VT_LineSegmentEnhanced(P[0], R[1]),
        VT_LineSegmentEnhanced(VTPoint_<int>(R[1].x + h, R[1].y), Q[1]),
        VT_LineSegmentEnhanced(R[0], P[1]),
    };
    // An upward walk has its P[0] at the bottom; the swap restores the order left, top, right,
    // bottom, which makes corners[0] the top left one and the rest follow clockwise.
    if (!down)
        std::swap(lines[1], lines[3]);
    VTPoint_<int> corners[4];
    for (int i = 0; i < 4; ++i)
        if (!lines[i].CalcIntersectionOfTwoLines(lines[(i + 1) % 4], corners[i], ImageWidth(), ImageHeight(), 0.1f))
            return false;

    // Which corner the symbol's solid sides meet at decides the order.
    const int orientation = k1 == 1 ? (down ? 0 : 1) : (down ? 3 : 2);
    static const int kDirections[4][4] = {{0, 3, 1, 2}, {3, 1, 2, 0}, {1, 2, 0, 3}, {2, 0, 3, 1}};
    VTPoint_<int> vertices[4];
    for (int i = 0; i < 4; ++i)
        vertices[i] = corners[(orientation + i) % 4];

    VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(ImageWidth(), ImageHeight());
    for (int s = 0; s < 2; ++s) {
        zone->sideModules[s].width = 0.0f;
        zone->sideModules[s].count = 1;
    }
    zone->SetVertices(vertices);
    zone->locationMode = LM_SCAN_DIRECTLY;
    zone->moduleSize = m;
    zone->formatContainer.locatedType |= LBF_DATAMATRIX;
    initCodeArea = zone;
    if (!DealWithDetectedSuccessCodeArea())
        return false;
    // Written only after success, so a failed verification leaves the directions of the previous
    // one in place.
    std::copy(kDirections[orientation], kDirections[orientation] + 4, boundarySearchDirections.begin());
    return true;
}

}  // namespace kjq
}  // namespace veltrosan

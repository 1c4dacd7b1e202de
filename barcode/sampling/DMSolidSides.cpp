#include <algorithm>
#include <cmath>
#include <vector>

#include "ostrune/MathUtils.h"
#include "sampling/DMSampler.h"

namespace veltrosan {
namespace kjq {

using zxing::ResultPoint;

namespace {

// Lines whose dark share is this close to the darkest one's lie on the
// same solid band.
constexpr float kSolidBandTolerance = 0.1f;
// A corner is judged on this many modules of each solid side it ends, and
// on at most this share of the side.
constexpr float kSolidModules = 4.0f;
constexpr float kSolidPiece = 0.25f;

struct Offset {
    float x = 0.0f, y = 0.0f;
};

// Unit normal of the side from a to b that points away from inside.
Offset outwardNormal(const ResultPoint& a, const ResultPoint& b, const ResultPoint& inside)
{
    const float dx = b.getX() - a.getX(), dy = b.getY() - a.getY();
    const float n = std::sqrt(dx * dx + dy * dy);
    if (n <= 0.0f)
        return {};
    Offset o{dy / n, -dx / n};
    if (o.x * (inside.getX() - a.getX()) + o.y * (inside.getY() - a.getY()) > 0.0f)
        o = {-o.x, -o.y};
    return o;
}

}  // namespace

float DMSampler::solidSideShift(const VTRef<ResultPoint>& a, const VTRef<ResultPoint>& b, float outX, float outY,
                                int reach) const
{
    // Dark share of the side moved by s pixels along its outward normal.
    auto share = [&](int s) {
        const VTPoint_<int> ends[2] = {
            {MathUtils::round(a->getX() + static_cast<float>(s) * outX),
             MathUtils::round(a->getY() + static_cast<float>(s) * outY)},
            {MathUtils::round(b->getX() + static_cast<float>(s) * outX),
             MathUtils::round(b->getY() + static_cast<float>(s) * outY)}};
        return CalcWhitePixelRatio(image, ends, false);
    };
    std::vector<float> shares;
    shares.reserve(static_cast<std::size_t>(2 * std::max(reach, 0) + 1));
    int best = 0;
    for (int s = -reach; s <= reach; ++s) {
        shares.push_back(share(s));
        if (shares.back() > shares[static_cast<std::size_t>(best)])
            best = s + reach;
    }
    // The side stays where it already runs along the solid band; otherwise
    // it goes to the middle of the band around the darkest line.
    const float top = shares[static_cast<std::size_t>(best)];
    auto inBand = [&](int i) { return shares[static_cast<std::size_t>(i)] >= top - kSolidBandTolerance; };
    if (inBand(reach))
        return 0.0f;
    int first = best, last = best;
    while (first > 0 && inBand(first - 1))
        --first;
    while (last + 1 < static_cast<int>(shares.size()) && inBand(last + 1))
        ++last;
    return 0.5f * static_cast<float>(first + last) - static_cast<float>(reach);
}

void DMSampler::centreOnSolidSides(VTRef<ResultPoint>& tl, VTRef<ResultPoint>& bl, VTRef<ResultPoint>& br,
                                   int reach, float moduleSize) const
{
    if (!tl || !bl || !br || reach < 1)
        return;
    const Offset left = outwardNormal(*bl, *tl, *br), bottom = outwardNormal(*bl, *br, *tl);
    // Each corner is judged on the few modules of the side next to it: a
    // bent side leaves the line between its corners further along.
    auto atCorner = [&](const VTRef<ResultPoint>& from, const VTRef<ResultPoint>& to, const Offset& out) {
        const float length = ResultPoint::distance(*from, *to);
        if (length <= 0.0f)
            return 0.0f;
        const float piece =
            moduleSize > 0.0f ? std::min(kSolidPiece, kSolidModules * moduleSize / length) : kSolidPiece;
        const auto end = MakeRef<ResultPoint>(from->getX() + piece * (to->getX() - from->getX()),
                                              from->getY() + piece * (to->getY() - from->getY()));
        return solidSideShift(from, end, out.x, out.y, reach);
    };
    // A corner moves only the way the whole side does: a straight side seen
    // at a slant runs beside its band all along, while a bowed one that
    // meets its band at the corners may leave it near them either way.
    const float wholeLeft = solidSideShift(tl, bl, left.x, left.y, reach);
    const float wholeBottom = solidSideShift(bl, br, bottom.x, bottom.y, reach);
    auto agreeing = [](float corner, float whole) { return corner * whole > 0.0f ? corner : 0.0f; };
    const float top = agreeing(atCorner(tl, bl, left), wholeLeft);
    const float leftLow = agreeing(atCorner(bl, tl, left), wholeLeft);
    const float bottomLeft = agreeing(atCorner(bl, br, bottom), wholeBottom);
    const float right = agreeing(atCorner(br, bl, bottom), wholeBottom);
    auto moved = [](const VTRef<ResultPoint>& p, float dx, float dy) {
        return MakeRef<ResultPoint>(p->getX() + dx, p->getY() + dy);
    };
    if (top != 0.0f)
        tl = moved(tl, top * left.x, top * left.y);
    if (right != 0.0f)
        br = moved(br, right * bottom.x, right * bottom.y);
    // The shared corner moves with both sides.
    if (leftLow != 0.0f || bottomLeft != 0.0f)
        bl = moved(bl, leftLow * left.x + bottomLeft * bottom.x, leftLow * left.y + bottomLeft * bottom.y);
}

}  // namespace kjq
}  // namespace veltrosan

#include "sampling/KJQMicroQRModuleSampler.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "falvex/VTTransform.h"
#include "ostrune/MathUtils.h"
#include "twod/detector/FinderPatternFinder.h"
#include "twod/detector/FinderPatternInfo.h"
#include "twod/detector/WhiteRectangleDetector.h"

namespace veltrosan {
namespace kjq {

using zxing::ResultPoint;

const int ALL_POSSIBLE_DIMENSION_IN_MICRO_QR[4] = {11, 13, 15, 17};

namespace {

// Along a convex hull from vertex `from`, stepping by `step`, the farthest
// vertex whose chord from `from` passes within `tolerance` of every vertex on
// the way; -1 when no such chord is at least minLength long.
int straightRunEnd(const std::vector<cv::Point>& hull, int from, int step, float tolerance, float minLength)
{
    const int n = static_cast<int>(hull.size());
    auto at = [&](int k) { return cv::Point2f(hull[((from + step * k) % n + n) % n]); };
    const cv::Point2f a = at(0);
    int best = -1;
    for (int k = 1; k < n; ++k) {
        const cv::Point2f d = at(k) - a;
        const float length = std::sqrt(d.dot(d));
        bool straight = true;
        for (int i = 1; i < k && straight; ++i) {
            const cv::Point2f p = at(i) - a;
            straight = std::fabs(d.x * p.y - d.y * p.x) <= tolerance * length;
        }
        if (!straight)
            break;
        if (length >= minLength)
            best = ((from + step * k) % n + n) % n;
    }
    return best;
}

int nearestVertex(const std::vector<cv::Point>& hull, const ResultPoint& p)
{
    int best = -1;
    float bestDistance = 0;
    for (std::size_t i = 0; i < hull.size(); ++i) {
        const float dx = static_cast<float>(hull[i].x) - p.getX();
        const float dy = static_cast<float>(hull[i].y) - p.getY();
        if (best < 0 || dx * dx + dy * dy < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = dx * dx + dy * dy;
        }
    }
    return best;
}

// The step that walks the hull from `from` to `to` without passing `avoid`.
int walkAvoiding(int n, int from, int to, int avoid)
{
    for (int k = 1; k < n; ++k) {
        const int j = (from + k) % n;
        if (j == to)
            return 1;
        if (j == avoid)
            return -1;
    }
    return 1;
}

bool intersect(const cv::Point2f& a, const cv::Point2f& b, const cv::Point2f& c, const cv::Point2f& d, cv::Point2f& at)
{
    const cv::Point2f r = b - a, s = d - c;
    const float cross = r.x * s.y - r.y * s.x;
    if (std::fabs(cross) < 1e-3f)
        return false;
    at = a + r * (((c.x - a.x) * s.y - (c.y - a.y) * s.x) / cross);
    return true;
}

// Pixel x covers x to x + 1: the outline of a box of corner pixels top-left,
// top-right, bottom-left, bottom-right runs along the far sides of its right
// and bottom pixels.
std::vector<VTRef<ResultPoint>> pixelOutline(const cv::Point2f& tl, const cv::Point2f& tr, const cv::Point2f& bl,
                                             const cv::Point2f& br)
{
    return {MakeRef<ResultPoint>(tl.x, tl.y), MakeRef<ResultPoint>(tr.x + 1.0f, tr.y),
            MakeRef<ResultPoint>(bl.x, bl.y + 1.0f), MakeRef<ResultPoint>(br.x + 1.0f, br.y + 1.0f)};
}

cv::Point2f at(const ResultPoint& p)
{
    return cv::Point2f(p.getX(), p.getY());
}

}  // namespace

KJQMicroQRModuleSampler::KJQMicroQRModuleSampler(const VTRef<VTMatrix>& image, const VTRef<VTMatrix>& greyImage,
                                                 const DecodeUnitSettings* settings)
    : KJQBarocdeModuleSampler(image, greyImage, settings)
{
}

VTRef<VTMatrix> KJQMicroQRModuleSampler::createTransform(const VTRef<ResultPoint>& p0, const VTRef<ResultPoint>& p1,
                                                         const VTRef<ResultPoint>& p2, const VTRef<ResultPoint>& p3,
                                                         int dimA, int dimB)
{
    if (!p0 || !p1 || !p2 || !p3)
        return VTRef<VTMatrix>();
    const float a = static_cast<float>(dimA);
    const float b = static_cast<float>(dimB);
    const std::vector<VTPoint_<float>> grid = {{0.0f, 0.0f}, {a, 0.0f}, {0.0f, b}, {a, b}};
    const std::vector<VTPoint_<float>> points = {
        {p0->getX(), p0->getY()}, {p1->getX(), p1->getY()}, {p2->getX(), p2->getY()}, {p3->getX(), p3->getY()}};
    return VTTransform::GetPerspectiveTransform(grid, points);
}

int KJQMicroQRModuleSampler::dimensionForMeasuredSize(float modulesX, float modulesY)
{
    auto whole = [](float v) { return v <= 9.0f ? 9 : static_cast<int>(v); };
    const int v = std::max((whole(modulesX) - 8) >> 1, (whole(modulesY) - 8) >> 1);
    if (v < 1)
        return -1;
    return ALL_POSSIBLE_DIMENSION_IN_MICRO_QR[std::min(v, 4) - 1];
}

void KJQMicroQRModuleSampler::findSymbolBorder(const VTRef<ResultPoint>& finder, float moduleSize, int& left,
                                               int& right, int& top, int& bottom)
{
    if (!finder || !image || image->empty())
        return;
    const cv::Mat& m = image->GetMat();
    const int cols = m.cols;
    const int rows = m.rows;
    const int cx = static_cast<int>(finder->getX());
    const int cy = static_cast<int>(finder->getY());
    const int span = MathUtils::round(10.5f * moduleSize);
    auto dark = [&](int x, int y) { return m.ptr<unsigned char>(y)[x * m.channels()] == 255; };

    top = std::max(0, static_cast<int>(cy - 2.5f * moduleSize));
    left = std::max(0, static_cast<int>(cx - 2.5f * moduleSize));
    right = std::min(cols, static_cast<int>(cx + 6.5f * moduleSize));
    bottom = std::min(rows, static_cast<int>(cy + 6.5f * moduleSize));

    auto columnDark = [&](int x) {
        for (int y = std::max(top, 0); y < std::min(top + span, rows); ++y)
            if (dark(x, y))
                return true;
        return false;
    };
    auto rowDark = [&](int y) {
        for (int x = std::max(left, 0); x < std::min(left + span, cols); ++x)
            if (dark(x, y))
                return true;
        return false;
    };
    while (left - 1 >= 0 && columnDark(left - 1))
        --left;
    while (right + 1 < cols && columnDark(right + 1))
        ++right;
    while (top - 1 >= 0 && rowDark(top - 1))
        --top;
    while (bottom + 1 < rows && rowDark(bottom + 1))
        ++bottom;
}

bool KJQMicroQRModuleSampler::findHullCorners(const std::vector<VTRef<ResultPoint>>& box, float moduleSize,
                                              std::vector<VTRef<ResultPoint>>& corners) const
{
    const cv::Mat& m = image->GetMat();
    if (m.cols < 3 || m.rows < 3)
        return false;
    const float margin = moduleSize;
    auto clampTo = [](float v, int hi) { return std::min(std::max(static_cast<int>(v), 1), hi); };
    const int x0 = clampTo(std::min(box[0]->getX(), box[2]->getX()) - margin, m.cols - 2);
    const int x1 = clampTo(std::max(box[1]->getX(), box[3]->getX()) + margin, m.cols - 2);
    const int y0 = clampTo(std::min(box[0]->getY(), box[1]->getY()) - margin, m.rows - 2);
    const int y1 = clampTo(std::max(box[2]->getY(), box[3]->getY()) + margin, m.rows - 2);
    const int channels = m.channels();
    auto dark = [&](int x, int y) { return m.ptr<unsigned char>(y)[x * channels] == 255; };
    // Lone specks of noise have a light neighbour; module pixels do not.
    auto solid = [&](int x, int y) {
        return dark(x, y) && dark(x - 1, y) && dark(x + 1, y) && dark(x, y - 1) && dark(x, y + 1);
    };
    std::vector<cv::Point> ends;
    for (int y = y0; y <= y1; ++y) {
        int first = x0;
        while (first <= x1 && !solid(first, y))
            ++first;
        if (first > x1)
            continue;
        int last = x1;
        while (!solid(last, y))
            --last;
        ends.emplace_back(first, y);
        ends.emplace_back(last, y);
    }
    if (ends.size() < 4)
        return false;
    std::vector<cv::Point> hull;
    cv::convexHull(ends, hull);
    const int n = static_cast<int>(hull.size());
    const int topLeft = nearestVertex(hull, *box[0]);
    const int topRight = nearestVertex(hull, *box[1]);
    const int bottomLeft = nearestVertex(hull, *box[2]);
    if (n < 4 || topLeft == topRight || topLeft == bottomLeft || topRight == bottomLeft)
        return false;
    // The right edge from the top-right corner and the bottom edge from the
    // bottom-left one, each walked away from the finder's corner.
    const float tolerance = std::max(1.0f, 0.2f * moduleSize);
    const float minLength = 2.0f * moduleSize;
    const int rightEnd =
        straightRunEnd(hull, topRight, walkAvoiding(n, topRight, bottomLeft, topLeft), tolerance, minLength);
    const int bottomEnd =
        straightRunEnd(hull, bottomLeft, walkAvoiding(n, bottomLeft, topRight, topLeft), tolerance, minLength);
    cv::Point2f far;
    if (rightEnd < 0 || bottomEnd < 0 ||
        !intersect(hull[topRight], hull[rightEnd], hull[bottomLeft], hull[bottomEnd], far))
        return false;
    if (far.x < x0 - margin || far.x > x1 + margin || far.y < y0 - margin || far.y > y1 + margin)
        return false;
    corners = pixelOutline(hull[topLeft], hull[topRight], hull[bottomLeft], far);
    return true;
}

int KJQMicroQRModuleSampler::timingPatternDimension(const std::vector<VTRef<ResultPoint>>& corners,
                                                    float moduleSize) const
{
    const cv::Mat& m = image->GetMat();
    const int channels = m.channels();
    // Runs of one colour on the line half a module inside the side from
    // corner a to corner b, towards the opposite side from c to d.
    auto runs = [&](const ResultPoint& a, const ResultPoint& b, const ResultPoint& c, const ResultPoint& d) {
        auto inside = [&](const ResultPoint& p, const ResultPoint& q) {
            const float side = ResultPoint::distance(p, q);
            const float f = side > 0 ? 0.5f * moduleSize / side : 0.0f;
            return cv::Point2f(p.getX() + (q.getX() - p.getX()) * f, p.getY() + (q.getY() - p.getY()) * f);
        };
        const cv::Point2f from = inside(a, c), to = inside(b, d);
        const cv::Point2f along = to - from;
        const int steps = static_cast<int>(std::sqrt(along.dot(along))) + 1;
        int count = 0, previous = -1;
        for (int i = 0; i <= steps; ++i) {
            const cv::Point2f p = from + along * (static_cast<float>(i) / static_cast<float>(steps));
            const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
            if (x < 0 || y < 0 || x >= m.cols || y >= m.rows)
                continue;
            const int value = m.ptr<unsigned char>(y)[x * channels] == 255 ? 1 : 0;
            if (value != previous) {
                ++count;
                previous = value;
            }
        }
        return count;
    };
    // The finder pattern's dark side is one run, the separator another, and
    // every further module one more.
    for (int count : {runs(*corners[0], *corners[1], *corners[2], *corners[3]),
                      runs(*corners[0], *corners[2], *corners[1], *corners[3])})
        for (int dimension : ALL_POSSIBLE_DIMENSION_IN_MICRO_QR)
            if (count + 6 == dimension)
                return dimension;
    return -1;
}

std::vector<VTRef<KJQSamplerResult>> KJQMicroQRModuleSampler::SupplementLocationInfo(const KJQ_CodeArea* area)
{
    std::vector<VTRef<KJQSamplerResult>> results;
    if (!image || image->empty())
        return results;
    zxing::qrcode::FinderPatternFinder finder(image, true);
    VTRef<zxing::qrcode::FinderPatternInfo> info = finder.findEx(area, nullptr);
    if (!info || !info->getTopLeft())
        return results;
    VTRef<ResultPoint> pattern = info->getTopLeft();
    const float ms = info->getTopLeft()->getEstimatedModuleSize();
    if (!(ms >= 1.0f))
        return results;
    const int cols = image->cols();
    const int rows = image->rows();

    // Corners top-left, top-right, bottom-left, bottom-right.
    std::vector<VTRef<ResultPoint>> L;
    int left = -1, right = -1, top = -1, bottom = -1;
    const int initSize =
        static_cast<int>(std::max(static_cast<float>(MathUtils::round(3.0f * ms)), 0.2f * std::min(rows, cols)));
    VTRef<zxing::WhiteRectangleDetector> detector = zxing::WhiteRectangleDetector::create(image, initSize, cols / 2,
                                                                                          rows / 2);
    if (detector && detector->detectRectBound(left, right, top, bottom, settings, 0, false)) {
        std::vector<VTRef<ResultPoint>> c = detector->detect(settings, left, right, top, bottom, false);
        if (c.size() == 4 && c[0] && c[1] && c[2] && c[3]) {
            // The bottom-right corner module may be light: complete the
            // parallelogram instead.
            const float x = c[1]->getX() + static_cast<float>(static_cast<int>(c[2]->getX() - c[0]->getX()));
            const float y = c[1]->getY() + static_cast<float>(static_cast<int>(c[2]->getY() - c[0]->getY()));
            L = {c[0], c[2], c[1], MakeRef<ResultPoint>(x, y, true)};
        }
    }
    // Size in modules of the box; -1 when smaller than any symbol.
    auto measure = [ms](const std::vector<VTRef<ResultPoint>>& c) {
        const float a = ((ResultPoint::distance(*c[0], *c[1]) + ResultPoint::distance(*c[2], *c[3])) / ms) * 0.5f + 0.5f;
        const float b = ((ResultPoint::distance(*c[0], *c[2]) + ResultPoint::distance(*c[1], *c[3])) / ms) * 0.5f + 0.5f;
        return dimensionForMeasuredSize(a, b);
    };
    int dimension = L.empty() ? -1 : measure(L);
    // A search starting inside the finder pattern's light separator closes
    // on the finder alone (always so for M1 centred in its image): grow the
    // box from the finder pattern then as well.
    if (dimension < 0) {
        findSymbolBorder(pattern, ms, left, right, top, bottom);
        if (left < 0 || top < 0 || right >= cols || bottom >= rows)
            return results;
        L = {MakeRef<ResultPoint>(left, top), MakeRef<ResultPoint>(right, top), MakeRef<ResultPoint>(left, bottom),
             MakeRef<ResultPoint>(right, bottom)};
        dimension = measure(L);
    }
    if (dimension < 0)
        return results;
    // The grid spans c; the result keeps the located corners where.
    auto addCandidate = [&](const std::vector<VTRef<ResultPoint>>& c, int d,
                            const std::vector<VTRef<ResultPoint>>& where) {
        VTRef<VTMatrix> transform = createTransform(c[0], c[1], c[2], c[3], d, d);
        if (!transform)
            return;
        const ResultPointList points = {where[0], where[1], where[3], where[2]};
        auto candidate = MakeRef<KJQSamplerResult>(points, transform, ms, right - left + 1, bottom - top + 1, false);
        candidate->setDimension(d, 0);
        results.push_back(candidate);
    };
    const std::vector<VTRef<ResultPoint>> box = pixelOutline(at(*L[0]), at(*L[1]), at(*L[2]), at(*L[3]));
    addCandidate(box, dimension, L);
    // The box and the finder's module size miss a symbol in perspective:
    // the box is no parallelogram there, and a module size a few per cent
    // off gives the next size. The reader tries these when the box fails:
    // the outline of the dark modules with the size its timing pattern
    // counts, and the box with the outline's far corner.
    std::vector<VTRef<ResultPoint>> outline;
    if (findHullCorners(L, ms, outline)) {
        const int counted = timingPatternDimension(outline, ms);
        addCandidate(outline, counted > 0 ? counted : dimension, outline);
        addCandidate({box[0], box[1], box[2], outline[3]}, dimension, {L[0], L[1], L[2], outline[3]});
    }
    // Blur can push the binarised edge a pixel outward: last, the box's own
    // pixels as the grid's corners.
    addCandidate(L, dimension, L);
    return results;
}

void KJQMicroQRModuleSampler::BarcodeModuleSampling(std::vector<VTRef<KJQSamplerResult>>& results,
                                                    VTRef<VTMatrix>& greyOut)
{
    for (auto it = results.begin(); it != results.end();) {
        int score = 0;
        VTRef<zxing::BitMatrix> bits;
        if (*it) {
            const int d = (*it)->dimension;
            bits = GridSampling(image, greyOut, d, d, (*it)->transform, score, (*it)->moduleSize >= 5.0f, true, false,
                                0, 0, VTRef<zxing::BitMatrix>(), false);
        }
        if (!bits) {
            it = results.erase(it);
            continue;
        }
        (*it)->setBits(bits);
        (*it)->setConfScore(score);
        ++it;
    }
}

void MicroQRSampling(std::vector<VTRef<KJQSamplerResult>>& results, const VTRef<VTMatrix>& image,
                     const VTRef<VTMatrix>& greyImage, VTRef<VTMatrix>& greyOut, const KJQ_CodeArea* area,
                     const DecodeUnitSettings* settings)
{
    auto sampler = MakeRef<KJQMicroQRModuleSampler>(image, greyImage, settings);
    results = sampler->SupplementLocationInfo(area);
    sampler->BarcodeModuleSampling(results, greyOut);
}

}  // namespace kjq
}  // namespace veltrosan

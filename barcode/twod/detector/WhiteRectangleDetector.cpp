/*
 * Finds the four extreme dark points of a symbol by growing a rectangle from a light or partly
 * dark start until its sides cross no dark pixel. The create functions build a detector only when
 * its start rectangle fits the image; detectRectBound then pushes the sides outward, and detect
 * cuts across each corner of the result with diagonals until one meets a dark pixel. Non-zero
 * pixels count as dark throughout. The image reference, its size and the start rectangle are set
 * at construction, and the later steps only read them.
 */
#include "twod/detector/WhiteRectangleDetector.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ostrune/MathUtils.h"

namespace zxing {

using veltrosan::VTRef;

WhiteRectangleDetector::WhiteRectangleDetector(const VTRef<veltrosan::VTMatrix>& image) : m_image(image)
{
    if (!m_image)
        return;
    m_width = m_image->cols();
    m_height = m_image->rows();
    // Both sums are halved the same way, so the start square is centred and its sides lie exactly
    // INIT_SIZE apart, whatever the parity of the image size.
    m_leftInit = (m_width - INIT_SIZE) >> 1;
    m_rightInit = (m_width + INIT_SIZE) >> 1;
    m_upInit = (m_height - INIT_SIZE) >> 1;
    m_downInit = (m_height + INIT_SIZE) >> 1;
    m_maxX = m_width - 1;
    m_maxY = m_height - 1;
    m_valid = m_downInit < m_height && m_rightInit < m_width && m_width >= INIT_SIZE && m_height >= INIT_SIZE;
}

WhiteRectangleDetector::WhiteRectangleDetector(const VTRef<veltrosan::VTMatrix>& image, int size, int x, int y)
    : m_image(image)
{
    if (!m_image)
        return;
    m_width = m_image->cols();
    m_height = m_image->rows();
    // Halving drops the odd bit: sizes 10 and 11 both give 5, and with x = 50 the sides lie at 45
    // and 55.
    const int half = size >> 1;
    m_leftInit = x - half;
    m_rightInit = x + half;
    m_upInit = y - half;
    m_downInit = y + half;
    m_maxX = m_width - 1;
    m_maxY = m_height - 1;
    m_valid = m_downInit < m_height && m_leftInit >= 0 && m_upInit >= 0 && m_rightInit < m_width;
}

VTRef<WhiteRectangleDetector> WhiteRectangleDetector::create(const VTRef<veltrosan::VTMatrix>& image)
{
    if (!image)
        return VTRef<WhiteRectangleDetector>();
    auto detector = veltrosan::MakeRef<WhiteRectangleDetector>(image);
    // An image too small for the start rectangle yields a null reference, so callers must test the
    // result before using it.
    if (!detector->m_valid || detector->m_upInit < 0 || detector->m_leftInit < 0 ||
        detector->m_downInit >= detector->m_height || detector->m_rightInit >= detector->m_width)
        return VTRef<WhiteRectangleDetector>();
    return detector;
}

VTRef<WhiteRectangleDetector> WhiteRectangleDetector::create(const VTRef<veltrosan::VTMatrix>& image, int size, int x,
                                                             int y)
{
    if (!image)
        return VTRef<WhiteRectangleDetector>();
    auto detector = veltrosan::MakeRef<WhiteRectangleDetector>(image, size, x, y);
    if (!detector->m_valid || detector->m_upInit < 0 || detector->m_leftInit <= 0 ||
        detector->m_downInit >= detector->m_height || detector->m_rightInit >= detector->m_width)
        return VTRef<WhiteRectangleDetector>();
    return detector;
}

// Tells whether a side of the rectangle crosses a dark pixel. Both ends a and b are included and
// clamped to the image; a side lying wholly outside counts as light, which ends the growth loops
// that call this.
bool WhiteRectangleDetector::containsBlackPoint(int a, int b, int fixed, bool horizontal) const
{
    // The rectangle grows a pixel at a time and its sides are scanned
    // again each time: the scans walk a pointer rather than look each
    // pixel up.
    const cv::Mat& m = m_image->GetMat();
    if (horizontal) {
        if (fixed < 0 || fixed >= m_height)
            return false;
        const unsigned char* row = m.ptr<unsigned char>(fixed);
        const int from = std::max(a, 0);
        const int to = std::min(b, m_width - 1);
        if (from > to)
            return false;
        const unsigned char* p = row + from;
        const unsigned char* const end = row + to + 1;
#if defined(__SSE2__)
        // Sixteen pixels a test.
        const __m128i zero = _mm_setzero_si128();
        // A block of sixteen light pixels gives the mask 0xFFFF, so any other mask means a dark
        // one. Of 35 pixels, two blocks are tested here and the last three below; stopping at
        // fewer than sixteen keeps the load within the span.
        for (; end - p >= 16; p += 16)
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), zero)) != 0xFFFF)
                return true;
#endif
        return std::any_of(p, end, [](unsigned char v) { return v != 0; });
    }
    if (fixed < 0 || fixed >= m_width)
        return false;
    const int from = std::max(a, 0);
    const int to = std::min(b, m_height - 1);
    if (from > to)
        return false;
    // Moving down a column means advancing by the row stride in bytes, which may exceed the width
    // when rows are padded.
    const std::size_t step = m.step[0];
    const unsigned char* p = m.ptr<unsigned char>(from) + fixed;
    int y = from;
    // Four pixels a test: a side is scanned again each time the rectangle grows.
    for (; y + 3 <= to; y += 4, p += 4 * step)
        if ((p[0] | p[step] | p[2 * step] | p[3 * step]) != 0)
            return true;
    // The up to three rows left over from the groups of four: a span of 10 rows leaves two.
    for (; y <= to; ++y, p += step)
        if (*p != 0)
            return true;
    return false;
}

// Grows the start rectangle until a full round moves no side. The result is true only if a dark
// pixel pushed some side outward, and the bounds are written even when it is false.
bool WhiteRectangleDetector::detectRectBound(int& left, int& right, int& up, int& down,
                                             const DecodeUnitSettings* settings, int minimumSize, bool acceptBorder)
{
    left = m_leftInit;
    right = m_rightInit;
    up = m_upInit;
    down = m_downInit;
    if (!m_image)
        return false;
    bool found = false;
    for (;;) {
        // A stop request ends the search with whatever has been reached, so the bounds may still
        // cut through the symbol.
        if (StopRequested(settings))
            return found;
        bool grew = false;
        // Each side moves until it lies on light pixels, and the next side is scanned over the
        // span just enlarged. That can uncover dark pixels on a side already passed, hence the
        // outer loop.
        while (containsBlackPoint(up, down, right, false)) {
            ++right;
            grew = true;
            if (right >= m_width)
                return false;
        }
        while (containsBlackPoint(left, right, down, true)) {
            ++down;
            grew = true;
            if (down >= m_height)
                return false;
        }
        while (containsBlackPoint(up, down, left, false)) {
            --left;
            grew = true;
            if (left < 0)
                return false;
        }
        while (containsBlackPoint(left, right, up, true)) {
            --up;
            grew = true;
            if (up < 0)
                return false;
        }
        if (grew) {
            found = true;
        } else {
            // A rectangle that has settled too small is widened by one pixel on each side and
            // scanned again, to step over light gaps. With sides at 40 and 50 and a minimum of 20,
            // five such rounds reach 35 and 55. Widening alone does not set found.
            if (std::abs(left - right) < minimumSize) {
                --left;
                ++right;
                grew = true;
            }
            if (std::abs(up - down) < minimumSize) {
                --up;
                ++down;
                grew = true;
            }
        }
        // The loops above return at the border themselves, so acceptBorder matters when the
        // widening step crosses it.
        if (up < 0 || left < 0 || down >= m_height || right >= m_width)
            return acceptBorder ? found : false;
        if (!grew)
            return found;
    }
}

std::vector<VTRef<ResultPoint>> WhiteRectangleDetector::detect(const DecodeUnitSettings* settings, int left, int right,
                                                               int up, int down, bool findBounds)
{
    std::vector<VTRef<ResultPoint>> corners;
    if (!m_image)
        return corners;
    // The bounds are by-value parameters: the search replaces them here, otherwise the caller's
    // own are used. A minimum size of 0 turns widening off.
    if (findBounds)
        detectRectBound(left, right, up, down, settings, 0, false);
    if (!(left < right && up < down))
        return corners;
    const int maxSize = right - left;
    const float l = static_cast<float>(left), r = static_cast<float>(right);
    const float u = static_cast<float>(up), d = static_cast<float>(down);

    // Each corner: the first dark point on the diagonals moving inward.
    auto search = [&](float ax, float ay, float dax, float day, float bx, float by, float dbx, float dby) {
        VTRef<ResultPoint> point;
        // Step i joins the points i pixels from the corner along its two sides. For a bottom-left
        // corner at (10, 50), step 3 runs from (10, 47) to (13, 50). Step 0 would be the corner
        // alone, and the rectangle's width bounds the steps for its height too.
        for (int i = 1; !point && i < maxSize; ++i) {
            const float fi = static_cast<float>(i);
            point = getBlackPointOnSegment(ax + dax * fi, ay + day * fi, bx + dbx * fi, by + dby * fi);
        }
        return point;
    };
    VTRef<ResultPoint> bottomLeft = search(l, d, 0, -1, l, d, 1, 0);
    if (!bottomLeft)
        return corners;
    VTRef<ResultPoint> topLeft = search(l, u, 0, 1, l, u, 1, 0);
    if (!topLeft)
        return corners;
    VTRef<ResultPoint> topRight = search(r, u, 0, 1, r, u, -1, 0);
    if (!topRight)
        return corners;
    VTRef<ResultPoint> bottomRight = search(r, d, 0, -1, r, d, -1, 0);
    if (!bottomRight)
        return corners;
    // The order matches the parameters of centerEdges. One missing corner returns an empty list,
    // so callers get four points or none.
    corners = {topLeft, bottomLeft, topRight, bottomRight};
    return corners;
}

VTRef<ResultPoint> WhiteRectangleDetector::getBlackPointOnSegment(float aX, float aY, float bX, float bY) const
{
    const float length = ResultPoint::distance(aX, bX, aY, bY);
    if (std::isnan(length) || !m_image)
        return VTRef<ResultPoint>();
    const int dist = veltrosan::MathUtils::round(length);
    // At least one sample is taken, which also keeps the steps below from dividing by zero when
    // both ends coincide.
    const int n = dist <= 0 ? 1 : dist;
    const float xStep = (bX - aX) / static_cast<float>(n);
    const float yStep = (bY - aY) / static_cast<float>(n);
    // Samples lie about a pixel apart, starting at the first end and leaving out the second. Where
    // several are dark, the one nearest the first end wins.
    for (int i = 0; i < n; ++i) {
        const float fi = static_cast<float>(i);
        // Clamping keeps the lookup inside the image when a bound lies beyond it; the point
        // returned is the clamped one.
        const int x = std::min(std::max(veltrosan::MathUtils::round(aX + fi * xStep), 0), m_maxX);
        const int y = std::min(std::max(veltrosan::MathUtils::round(aY + fi * yStep), 0), m_maxY);
        if (dark(x, y))
            return veltrosan::MakeRef<ResultPoint>(static_cast<float>(x), static_cast<float>(y));
    }
    return VTRef<ResultPoint>();
}

std::vector<VTRef<ResultPoint>> WhiteRectangleDetector::centerEdges(const ResultPoint& topLeft,
                                                                    const ResultPoint& bottomLeft,
                                                                    const ResultPoint& topRight,
                                                                    const ResultPoint& bottomRight,
                                                                    float correction) const
{
    const float c = correction;
    auto moved = [](const ResultPoint& p, float dx, float dy) {
        return veltrosan::MakeRef<ResultPoint>(p.getX() + dx, p.getY() + dy, false);
    };
    // A bottom-right point in the left half of the image is taken as a quadrilateral on its side,
    // with that point at the lower left, so the signs change to keep a positive correction
    // pointing inward. At width 200, x = 90 takes this branch and x = 100 the other.
    if (bottomRight.getX() < static_cast<float>(m_width) / 2.0f)
        return {moved(topLeft, -c, c), moved(bottomLeft, c, c), moved(topRight, -c, -c), moved(bottomRight, c, -c)};
    return {moved(topLeft, c, c), moved(bottomLeft, c, -c), moved(topRight, -c, c), moved(bottomRight, -c, -c)};
}

}  // namespace zxing

/*
 * Supplies the geometry shared by the PDF417 readers. PointsPerDetection matches the detector's
 * point lists to its detections, falling back on distance when the counts differ.
 * MeasurePDF417Symbol takes such a list, the symbol's pixel box and the codeword widths, and works
 * out size, module size and four corners, estimating the side that was not located. PointDistance
 * yields 0 for absent points, which lets the measurements take the larger of two edges without
 * checking each point.
 */
#include "decode/readers/PDF417ResultGeometry.h"

#include <algorithm>
#include <limits>

#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

namespace {

using Points = zxing::pdf417::PDF417DetectorResult::Points;

// Squared distance from the centre of the present points to the box centre.
float Offset(const Points& points, const zxing::pdf417::BoundingBox& box)
{
    float x = 0.0f;
    float y = 0.0f;
    int n = 0;
    for (const VTRef<zxing::ResultPoint>& p : points)
        if (p) {
            x += p->getX();
            y += p->getY();
            ++n;
        }
    // The largest float fails the strict comparison in PointsPerDetection, so a list without
    // points is not picked for its distance.
    if (n == 0)
        return std::numeric_limits<float>::max();
    const float dx = x / static_cast<float>(n) - 0.5f * static_cast<float>(box.getMinX() + box.getMaxX());
    const float dy = y / static_cast<float>(n) - 0.5f * static_cast<float>(box.getMinY() + box.getMaxY());
    return dx * dx + dy * dy;
}

}  // namespace

int PointDistance(const std::vector<VTRef<zxing::ResultPoint>>& points, std::size_t a, std::size_t b)
{
    if (points.size() <= a || points.size() <= b || !points[a] || !points[b])
        return 0;
    // The fraction is dropped: a distance of 9.9 counts as 9.
    return static_cast<int>(zxing::ResultPoint::distance(*points[a], *points[b]));
}

std::vector<Points> PointsPerDetection(const zxing::pdf417::PDF417DetectorResult& detector,
                                       const std::vector<VTRef<zxing::pdf417::DetectionResult>>& detections,
                                       std::size_t pointCount)
{
    std::vector<Points> lists;
    // Shorter lists are dropped here, so callers can index up to pointCount - 1 in what remains.
    for (Points& points : detector.getPoints())
        if (points.size() >= pointCount)
            lists.push_back(std::move(points));
    // Equal counts are paired by position, without measuring distances.
    if (lists.size() == detections.size())
        return lists;
    std::vector<Points> out;
    std::size_t next = 0;
    for (const VTRef<zxing::pdf417::DetectionResult>& detection : detections) {
        const VTRef<zxing::pdf417::BoundingBox> box = detection ? detection->getBoundingBox() : nullptr;
        // Stays the choice when the detection has no box: the next unused list in order.
        std::size_t best = next;
        if (box) {
            // Results keep the detector's order: the nearest of the lists left.
            float nearest = std::numeric_limits<float>::max();
            for (std::size_t i = next; i < lists.size(); ++i) {
                const float d = Offset(lists[i], *box);
                if (d < nearest) {
                    nearest = d;
                    best = i;
                }
            }
        }
        // Once the lists run out, a list of null points keeps the output as long as the detections
        // and still safe to index.
        out.push_back(best < lists.size() ? lists[best] : Points(pointCount));
        // Lists before the chosen one are given up. With three lists and two detections, if the
        // first takes list 1, list 0 is dropped and the second can only take list 2.
        next = std::min(best + 1, lists.size());
    }
    return out;
}

PDF417ResultGeometry MeasurePDF417Symbol(const std::vector<VTRef<zxing::ResultPoint>>& points, const PixelBox& box,
                                         int minCodewordWidth, int maxCodewordWidth, int columns, int leftLimit,
                                         int rightLimit)
{
    PDF417ResultGeometry g;
    // The sides measured from: outer corners 0, 2 and the codeword-area
    // corners 4 (start side) and 6 (stop side), each with the point below.
    std::size_t left = 0;
    std::size_t right = 0;
    bool measured = points.size() >= 8;
    // The outer pair 0 and 2 is preferred, then one outer corner with the inner corner across. The
    // pairs 0 with 4 and 6 with 2 span one end of the symbol only, so the opposite side is marked
    // as not located and the width is replaced further down. With no usable pair, width and height
    // keep their defaults.
    if (measured) {
        const bool p0 = static_cast<bool>(points[0]), p2 = static_cast<bool>(points[2]);
        const bool p4 = static_cast<bool>(points[4]), p6 = static_cast<bool>(points[6]);
        if (p0 && p2) {
            left = 0, right = 2;
        } else if (p0 && p6) {
            left = 0, right = 6;
        } else if (p0 && p4) {
            left = 0, right = 4;
            g.rightLocated = false;
        } else if (p2 && p4) {
            left = 4, right = 2;
        } else if (p2 && p6) {
            left = 6, right = 2;
            g.leftLocated = false;
        } else {
            measured = false;
        }
    }
    if (measured) {
        // The point below each side is the next index, so sides 0 and 2 use 1 and 3; a missing
        // lower point gives 0 and loses to the other edge.
        g.width = std::max(PointDistance(points, left, right), PointDistance(points, left + 1, right + 1));
        g.height = std::max(PointDistance(points, left, left + 1), PointDistance(points, right, right + 1));
    }

    const int sum = minCodewordWidth + maxCodewordWidth;
    const float moduleWidth = static_cast<float>(sum) / 34.0f;
    const int codewordWidth = sum / 2;
    g.moduleSize = MathUtils::round(moduleWidth);
    // With widths 32 and 36 the module is 2 pixels wide, and 4 columns give 7 * 2 * 17 = 238.
    const int symbolWidth = static_cast<int>(static_cast<float>(columns + 3) * moduleWidth * 17.0f);

    int xL = 0;
    int xR = 0;
    if (g.leftLocated) {
        // A located side lies one codeword outside the box: minX 100 and codeword width 34 give
        // 66, or the zone limit if that is further right.
        xL = std::max(leftLimit, box.minX - codewordWidth);
    } else {
        // An unlocated left side is set back from the right edge of the box by the estimated
        // width: maxX 300 and width 238 give 62. The estimate also replaces the measured width.
        xL = std::max(leftLimit, box.maxX - symbolWidth);
        g.width = symbolWidth;
    }
    if (g.rightLocated) {
        xR = std::min(rightLimit, box.maxX + codewordWidth);
    } else {
        // The mirror case, counted forward from the left edge of the box.
        xR = std::min(rightLimit, box.minX + symbolWidth);
        g.width = symbolWidth;
    }
    // Clockwise from the upper left, with the box's rows used unchanged.
    g.corners[0] = VTPoint_<int>(xL, box.minY);
    g.corners[1] = VTPoint_<int>(xR, box.minY);
    g.corners[2] = VTPoint_<int>(xR, box.maxY);
    g.corners[3] = VTPoint_<int>(xL, box.maxY);
    return g;
}

}  // namespace kjq
}  // namespace veltrosan

#pragma once

#include <cstddef>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <opencv2/imgproc.hpp>

#include "falvex/VTFitLine.h"
#include "falvex/VTLineSegmentAlgorithm.h"
#include "falvex/VTMatrix.h"
#include "ostrune/VTLineSegmentEnhanced.h"
#include "ostrune/VTLineSteps.h"
#include "ostrune/VTPoint.h"
#include "sampling/MXLinePixels.h"
#include "sampling/MXTwoPointFit.h"

namespace veltrosan {
namespace kjq {

// The unit steps towards sides 0..3: up, down, left, right.
const int kDirection[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};

// The line's two ends moved distance pixels towards side.
inline void shiftLine(VTPoint_<int> line[2], int side, int distance)
{
    for (int k = 0; k < 2; ++k) {
        line[k].x += kDirection[side][0] * distance;
        line[k].y += kDirection[side][1] * distance;
    }
}

// A border search's start line moved outward by whole pixels. The fit of
// two points moves with them, so the start line is fitted once and each
// moved line clipped from the moved fit. Inline: a border search reads a
// value for each probe, and the walk is inlined into its probe loop.
class MovedLines {
    // The values over 100 of the n pixels from p on, along apart (n is 8
    // or 16).
    static int straightSum(const unsigned char* p, std::ptrdiff_t along, int n)
    {
#if defined(__SSE2__)
        // Along a row the pixels are n bytes in a row, to the left of p
        // for a walk leftwards.
        if (along == 1 || along == -1) {
            const unsigned char* first = along == 1 ? p : p - (n - 1);
            const __m128i v = n == 16 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(first))
                                      : _mm_loadl_epi64(reinterpret_cast<const __m128i*>(first));
            const __m128i over = _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(101)), v);
            const __m128i sums = _mm_sad_epu8(_mm_and_si128(v, over), _mm_setzero_si128());
            return _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
        }
#endif
        int sum = 0;
        for (int i = 0; i < n; ++i, p += along)
            sum += *p > 100 ? *p : 0;
        return sum;
    }

    // The values over 100 of the count pixels from p on, along apart, as
    // value sums them: a partial sum is compared with limit after each
    // sixteen, the rest summed once none passes it.
    static int runSum(const unsigned char* p, std::ptrdiff_t along, int count, int limit)
    {
        int sum = 0;
        int k = 0;
        for (; k + 16 <= count && sum <= limit; k += 16, p += 16 * along)
            sum += straightSum(p, along, 16);
        for (; k < count && sum <= limit; ++k, p += along)
            sum += *p > 100 ? *p : 0;
        return sum;
    }

public:
    MovedLines(const VTMatrix& binary, const VTPoint_<int> origin[2], int side)
        : m_binary(binary), m_side(side), m_origin{origin[0], origin[1]}
    {
        // The robust fit of two points starts from the least-squares line
        // through them; their residuals are rounding alone, too small to
        // move a weight off one, and every reweighted round repeats that
        // line. The least-squares fit gives it without the rounds, for two
        // points in closed form.
        m_fitted = TwoPointFit(origin[0], origin[1], m_fit) ||
                   VTFitLine::FitLine({origin[0], origin[1]}, m_fit, cv::DIST_L2, 0, 0.01, 0.01);
    }

    // The line moved by offset, clipped to the image.
    VT_LineSegmentEnhanced segment(int offset) const
    {
        VT_LineSegmentEnhanced moved;
        if (!m_fitted) {
            VTPoint_<int> probe[2] = {m_origin[0], m_origin[1]};
            shiftLine(probe, m_side, offset);
            VTLineSegmentAlgorithm::FitLine(moved, {probe[0], probe[1]}, m_binary.cols() - 1, m_binary.rows() - 1);
            return moved;
        }
        const double fit[4] = {m_fit[0], m_fit[1], m_fit[2] + kDirection[m_side][0] * offset,
                               m_fit[3] + kDirection[m_side][1] * offset};
        VTLineSegmentAlgorithm::ClipLine(moved, fit, m_binary.cols() - 1, m_binary.rows() - 1);
        return moved;
    }

    // The pixels of the line moved by offset, valid until the next call.
    const std::vector<VTPoint_<int>>& pixels(int offset)
    {
        fittedPixels(m_binary, segment(offset), m_pixels);
        return m_pixels;
    }

    // The dark value of the line moved by offset, as pixelValue sums it
    // from the line's pixels; with a limit, a partial sum above it once
    // there is one (values only add: either tells on which side of the
    // limit the whole sum lies). The pixels are walked as they are laid,
    // from the start to the end, and not stored.
    int value(int offset, int limit) const
    {
        const VT_LineSegmentEnhanced moved = segment(offset);
        // A line that misses the image has no pixels, one of a single pixel
        // no value.
        if (!m_binary.isValidPoint(moved.startPoint.x, moved.startPoint.y) ||
            !m_binary.isValidPoint(moved.endPoint.x, moved.endPoint.y))
            return 0;
        VTLineSteps walk(moved.startPoint, moved.endPoint);
        if (walk.Steps() == 0)
            return 0;
        // The walk keeps the pixel's offset from the first row: no row
        // address is worked out per pixel.
        const cv::Mat& m = m_binary.GetMat();
        const unsigned char* data = m.ptr<unsigned char>(0);
        const std::ptrdiff_t stride = static_cast<std::ptrdiff_t>(m.step[0]);
        std::ptrdiff_t pixel = static_cast<std::ptrdiff_t>(moved.startPoint.y) * stride + moved.startPoint.x;
        const int steps = walk.Steps();
        int sum = 0;
        int k = 0;
        // Where the walk keeps to one row or column for sixteen or eight
        // pixels, they are summed at once. The sum may then pass the limit
        // by more than the first partial sum past it would: it is only
        // compared with the limit. A run too short for them where it is
        // tested is not tested again before the next run, and a line whose
        // runs are all shorter not at all.
        const bool runs = walk.RunsReach(8);
        const std::ptrdiff_t along = walk.Along(stride);
        // A line along a row or a column (an upright symbol's) is one run:
        // its pixels are summed sixteen at a time with no walk.
        if (walk.Straight(steps + 1))
            return runSum(data + pixel, along, steps + 1, limit);
        bool test = runs;
        while (k <= steps && sum <= limit) {
            int n = 1;
            if (test)
                n = steps - k >= 15 && walk.Straight(16) ? 16 : steps - k >= 7 && walk.Straight(8) ? 8 : 1;
            if (n > 1) {
                sum += straightSum(data + pixel, along, n);
                walk.AdvanceAlong(n - 1, pixel, stride);
            } else {
                const int v = data[pixel];
                sum += v > 100 ? v : 0;
            }
            // Straight(2) fails where the next step leaves the run.
            test = runs && (n > 1 || !walk.Straight(2));
            walk.Advance(pixel, stride);
            k += n;
        }
        return sum;
    }

private:
    const VTMatrix& m_binary;
    int m_side;
    VTPoint_<int> m_origin[2];
    double m_fit[4] = {0, 0, 0, 0};
    bool m_fitted = false;
    std::vector<VTPoint_<int>> m_pixels;  // one buffer for every probe
};

}  // namespace kjq
}  // namespace veltrosan

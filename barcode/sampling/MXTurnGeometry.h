#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "falvex/VTMatrix.h"

namespace veltrosan {
namespace kjq {

// std::lrint as the one conversion it is on x86-64, inline instead of a call
// per row and column. Here for the turn's geometry and the band rows alike.
inline long roundToLong(double v)
{
#if defined(__SSE2__) && defined(__x86_64__)
    return _mm_cvtsd_si64(_mm_set_sd(v));
#else
    return std::lrint(v);
#endif
}

// What a turn works out from the image size and the angle alone: the
// forward map and the inverse one, the column parts of every output
// pixel's source position, and whether they move by half steps.
struct TurnGeometry {
    int sourceWidth = -1;
    int sourceHeight = -1;
    double degrees = 0.0;
    int w = 0;
    int h = 0;
    cv::Mat forward;
    VTMatrix forwardMap;  // holds forward
    double m[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    std::vector<int> dx;
    std::vector<int> dy;
    int halfSteps = 0;
    // The row parts of the even pixels, then those of the odd ones.
    std::vector<int> evenOddDy;
    std::size_t evens = 0;
    // What the half-step rows of one fraction of their first position read:
    // each pixel's row position past the row's first source row in 1/32
    // pixel, in pixel order; and, laid out as evenOddDy, where each pixel's
    // column pair lies in the source's columns as rows past the first
    // pair's: its place among the even or the odd pixels in columns plus its
    // source row's offset from the row's first.
    // A row's fraction is the low ten bits of its position in 1/1024 pixel:
    // rows a pixel apart in the turned image alternate between two or so,
    // so a few are kept.
    struct HalfStepRows {
        int fraction = -1;
        std::ptrdiff_t columnStep = 0;
        std::vector<std::int16_t> at;
        std::vector<std::ptrdiff_t> rows;
    };
    HalfStepRows halfRows[4];
    int newestRows = 0;

    const HalfStepRows& halfStepRows(int fraction, std::ptrdiff_t columnStep)
    {
        for (const HalfStepRows& kept : halfRows)
            if (kept.fraction == fraction && kept.columnStep == columnStep)
                return kept;
        newestRows = (newestRows + 1) % 4;
        HalfStepRows& kept = halfRows[newestRows];
        kept.at.resize(dy.size());
        kept.rows.resize(evenOddDy.size());
        // Kept in 16 bits, a position keeps its fraction, and rows one apart
        // stay one apart.
        for (std::size_t x = 0; x < dy.size(); ++x)
            kept.at[x] = static_cast<std::int16_t>(static_cast<std::uint16_t>((fraction + dy[x]) >> 5));
        for (std::size_t i = 0; i < evenOddDy.size(); ++i) {
            const std::size_t column = i < evens ? i : i - evens;
            kept.rows[i] = static_cast<std::ptrdiff_t>(column) * columnStep +
                           static_cast<std::ptrdiff_t>((fraction + evenOddDy[i]) >> 10);
        }
        kept.fraction = fraction;
        kept.columnStep = columnStep;
        return kept;
    }

    // Made for an image of width x height turned by degrees; false when the
    // turn gives no image.
    bool make(int width, int height, double turn);

    bool isFor(int width, int height, double turn) const
    {
        return sourceWidth == width && sourceHeight == height && degrees == turn;
    }
};

// A sampler turns one zone's grey image by the same two angles again and
// again: each thread keeps its last two turns.
struct KeptTurns {
    TurnGeometry turns[2];
    int newest = 0;
    // The columns of the image a half-step turn reads, as rows: down a
    // column, a pixel's two rows are next to each other, and so are those of
    // the next pixel, whose row is its or the next. The padding before and
    // after each column keeps the four-byte reads of its first and last rows
    // inside.
    std::vector<unsigned char> columns;
    // The image the columns hold, set by the turn that laid them out and
    // cleared by every turn that is not told its source is that one's.
    const unsigned char* columnsOf = nullptr;

    TurnGeometry* find(int width, int height, double degrees);
};

}  // namespace kjq
}  // namespace veltrosan

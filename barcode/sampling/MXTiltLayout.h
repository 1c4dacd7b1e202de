#pragma once

#include <vector>

#include "sampling/MXSampler.h"

namespace veltrosan {
namespace kjq {

// Run [x0, x1) of an angle index as the pieces [first, last) it covers.
struct PieceRun {
    int first, last, offset;
};

// How the digital lines of every angle index cross a row: it depends on
// the row's width and the nodes alone, and serves every band of a width.
struct DiffLayout {
    std::vector<int> cuts;
    std::vector<int> cutsBefore;  // of each column 0..width
    std::vector<std::vector<PieceRun>> pieceRuns;  // angle indices 0..m
    std::vector<int> levelRuns;  // of each angle index, its run at offset 0 (-1 if none)
    int reach = 0;  // the greatest offset of a run either way
};

// The cuts of a row; spaced, also every eighth column of a longer gap, as
// the sums without AVX2 read at most eight columns from cut to cut.
DiffLayout diffLayout(const std::vector<MXSampler::SegNode>& nodes, int width, int m, bool spaced);

// What a tilt search works out from sizes alone, before it reads a pixel:
// the layout of a width, and the spans of the image turned either way. A
// sampler measures the tilt of one zone's images again and again, of a size
// or two: each thread keeps its last two layouts and its last spans of each
// turn.
struct TiltGeometry {
    struct KeptLayout {
        int width = -1;
        int m = -1;
        DiffLayout layout;
    };
    struct KeptSpans {
        int width = -1;  // of the image before the turn
        int height = -1;
        std::vector<int> left;
        std::vector<int> right;
    };
    KeptLayout layouts[2];
    int newest = 0;
    KeptSpans spans[2];  // turned by 60 and by -60 degrees

    // The layout of rows of this width, as calSegmentInfo and diffLayout
    // make it.
    const DiffLayout& layout(int width, int m);
};

}  // namespace kjq
}  // namespace veltrosan

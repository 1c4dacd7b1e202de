#include "sampling/MXTiltLayout.h"

#include <algorithm>
#include <cstdlib>

#include "falvex/Avx2Usable.h"

namespace veltrosan {
namespace kjq {

DiffLayout diffLayout(const std::vector<MXSampler::SegNode>& nodes, int width, int m, bool spaced)
{
    DiffLayout layout;
    // A slanted line keeps one row offset over a run of columns: per angle
    // index, the runs and their offsets. The ends of all runs cut a row into
    // pieces; each pixel row sums its steps per piece once, and every run
    // adds the pieces it spans. Indices k and 2m - k slant alike the other
    // way: their runs end at the same columns, and those up to m suffice.
    struct Run {
        int x0, x1, offset;
    };
    // An angle index starts at most one run per node.
    std::vector<std::vector<Run>> runs(static_cast<std::size_t>(m) + 1);
    for (auto& list : runs)
        list.reserve(nodes.size() + 1);
    // Column x reads the first node at or right of it (the last beyond
    // them all): one span of columns per node.
    std::size_t node = 0;
    for (int x = 0; x < width;) {
        while (node + 1 < nodes.size() && nodes[node].x < x)
            ++node;
        const int end = node + 1 < nodes.size() ? std::min(width, nodes[node].x + 1) : width;
        for (int k = 0; k <= m; ++k) {
            const int offset = k < m ? -nodes[node].offsets[m - k] : nodes[node].offsets[0];
            std::vector<Run>& list = runs[static_cast<std::size_t>(k)];
            if (!list.empty() && list.back().offset == offset)
                list.back().x1 = end;
            else
                list.push_back({x, end, offset});
        }
        x = end;
    }
    // The ends of all runs, in order and once each, with the piece each
    // starts: one pass over the columns instead of a sort and searches.
    std::vector<unsigned char> isCut(static_cast<std::size_t>(width) + 1, 0);
    for (const auto& list : runs)
        for (const Run& run : list)
            isCut[static_cast<std::size_t>(run.x0)] = isCut[static_cast<std::size_t>(run.x1)] = 1;
    // A row's steps are summed from cut to cut: the ends of the row are
    // cuts.
    isCut.front() = isCut.back() = 1;
    for (std::size_t x = 0, last = 0; spaced && x < isCut.size(); ++x)
        if (isCut[x] || x - last == 8) {
            isCut[x] = 1;
            last = x;
        }
    std::vector<int>& cuts = layout.cuts;
    cuts.reserve(static_cast<std::size_t>(std::count(isCut.begin(), isCut.end(), 1)));
    std::vector<int>& pieceAt = layout.cutsBefore;
    pieceAt.resize(isCut.size());
    for (std::size_t x = 0; x < isCut.size(); ++x) {
        pieceAt[x] = static_cast<int>(cuts.size());
        if (isCut[x])
            cuts.push_back(static_cast<int>(x));
    }
    const auto piece = [&](int x) { return pieceAt[static_cast<std::size_t>(x)]; };
    // Runs as piece indices: run [x0, x1) covers pieces [first, last); the
    // indices past m mirror those below.
    std::vector<std::vector<PieceRun>>& pieceRuns = layout.pieceRuns;
    pieceRuns.assign(static_cast<std::size_t>(m) + 1, {});
    layout.levelRuns.assign(static_cast<std::size_t>(m) + 1, -1);
    for (int k = 0; k <= m; ++k) {
        std::vector<PieceRun>& list = pieceRuns[static_cast<std::size_t>(k)];
        list.reserve(runs[static_cast<std::size_t>(k)].size());
        for (const Run& run : runs[static_cast<std::size_t>(k)]) {
            if (run.offset == 0)
                layout.levelRuns[static_cast<std::size_t>(k)] = static_cast<int>(list.size());
            list.push_back({piece(run.x0), piece(run.x1), run.offset});
            layout.reach = std::max(layout.reach, std::abs(run.offset));
        }
    }
    return layout;
}

const DiffLayout& TiltGeometry::layout(int width, int m)
{
    for (int k = 0; k < 2; ++k)
        if (layouts[k].width == width && layouts[k].m == m) {
            newest = k;
            return layouts[k].layout;
        }
    // The layout used longer ago gives way.
    newest = 1 - newest;
    KeptLayout& kept = layouts[newest];
    kept.width = -1;
    std::vector<MXSampler::SegNode> nodes;
    int half[6];
    int steps[6];
    MXSampler::calSegmentInfo(nodes, half, steps, width, m);
    kept.layout = diffLayout(nodes, width, m, !Avx2Usable());
    kept.width = width;
    kept.m = m;
    return kept.layout;
}

}  // namespace kjq
}  // namespace veltrosan

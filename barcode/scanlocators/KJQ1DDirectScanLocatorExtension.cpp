// Extension of a confirmed linear candidate along two rows to the quiet
// zones at both ends of the code.

#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "scanlocators/GrayRunEdges.h"
#include "scanlocators/KJQ1DDirectScanLocator.h"
#include "scanlocators/OneDExtensionSteps.h"
#include "scanlocators/RowRunBounds.h"

namespace veltrosan {
namespace kjq {

namespace {

using onedext::ListCloseness;
using onedext::RunsMatch;

// Room for a text row's runs on first use, not a regrowth at every doubling.
void ClearWithRoom(std::vector<int>& buffer, size_t room)
{
    buffer.clear();
    if (buffer.capacity() < room)
        buffer.reserve(room);
}

struct Side {
    explicit Side(std::vector<int>& buffer) : runs(buffer) { ClearWithRoom(runs, 256); }

    std::vector<int>& runs;  // nearest to the core first
    int total = 0;
    bool firstIsBar = false;

    bool IsBar(size_t i) const { return (i % 2 == 0) == firstIsBar; }
    void Resize(size_t n)
    {
        runs.resize(n);
        total = 0;
        for (int w : runs)
            total += w;
    }
    // Drops the outermost run when it is a space.
    void EndOnBar()
    {
        if (!runs.empty() && !IsBar(runs.size() - 1))
            Resize(runs.size() - 1);
    }
};

// Agreement of one side of the two rows; caseOne: the totals agreed as found.
bool AgreeSide(Side& a, Side& b, int t, bool& caseOne)
{
    caseOne = std::abs(a.total - b.total) <= t;
    if (caseOne)
        return true;
    if (a.runs.empty() || b.runs.empty()) {
        a.Resize(0);
        b.Resize(0);
        return true;
    }
    Side& smaller = a.total < b.total ? a : b;
    Side& other = &smaller == &a ? b : a;
    // The fewest outermost pairs to cut, the smaller side's first, that
    // leave totals within t. The totals left shrink as the cuts grow, so
    // the other side's cut for the next smaller cut starts where this one
    // stopped: text rows give sides of hundreds of runs.
    const size_t ns = smaller.runs.size(), no = other.runs.size();
    int smallerLeft = smaller.total, otherLeft = other.total;
    size_t co = 0;
    for (size_t cs = 0; cs + 2 <= ns; cs += 2) {
        while (co + 2 <= no && otherLeft > smallerLeft + t) {
            otherLeft -= other.runs[no - co - 1] + other.runs[no - co - 2];
            co += 2;
        }
        if (co + 2 > no)
            return false;
        if (otherLeft >= smallerLeft - t) {
            smaller.Resize(ns - cs);
            other.Resize(no - co);
            return true;
        }
        smallerLeft -= smaller.runs[ns - cs - 1] + smaller.runs[ns - cs - 2];
    }
    return false;
}

}  // namespace

void KJQ1DDirectScanLocator::CountCoreWidths(const int widths[2][6], int threshold, WidthHistogram counts[2],
                                             bool firstRunIsBar)
{
    // The runs taken outward are at most threshold wide; a core run may be wider.
    int most = threshold;
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 6; ++i)
            most = std::max(most, widths[k][i]);
    counts[0].Reset(most);
    counts[1].Reset(most);
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 6; ++i)
            counts[((i % 2 == 0) == firstRunIsBar) ? 0 : 1].Add(widths[k][i]);
}

bool KJQ1DDirectScanLocator::CheckIsUnNormSegmentsLength(const WidthHistogram counts[2])
{
    float score = 0.0f;
    for (int c = 0; c < 2; ++c) {
        const WidthHistogram& l = counts[c];
        const int n = l.total;
        if (n == 0)
            return false;
        const int m = l.At(n / 2);
        const float t = std::max(1.0f, 0.1f * static_cast<float>(m));
        const int low = static_cast<int>(static_cast<float>(m) - t), high = static_cast<int>(static_cast<float>(m) + t);
        const int equal = l.CountWithin(m, m), close = l.CountWithin(low, high);
        score += std::min(1.0f, static_cast<float>(equal) / (0.7f * static_cast<float>(n))) +
                 std::min(1.0f, static_cast<float>(close) / (0.9f * static_cast<float>(n)));
    }
    return 100.0f * 0.25f * score > 70.5f;
}

bool KJQ1DDirectScanLocator::RejectsUniformCandidate(const WidthHistogram counts[2])
{
    return counts[0].total >= 40 && counts[1].total >= 40 && CheckIsUnNormSegmentsLength(counts) &&
           ++uniformPatternCount >= 2;
}

bool KJQ1DDirectScanLocator::HorizontalExtendOneDShortBoundary(int ranges[2][2], const int rows[2],
                                                               std::vector<std::vector<int>>& rowRuns,
                                                               const int widths[2][6], int threshold, bool& fail,
                                                               bool firstRunIsBar)
{
    const VTMatrix* bin = BinaryImage();
    const int width = bin->cols(), height = bin->rows();
    const size_t stride = bin->GetMat().step[0];
    WidthHistogram* counts = m_extensionCounts;
    CountCoreWidths(widths, threshold, counts, firstRunIsBar);
    const bool noisy = threshold >= 40;
    // A run is taken only up to threshold wide, within the bins the core
    // widths were counted in: it is counted straight into them.
    int* const bins[2] = {counts[0].BinsUpTo(threshold), counts[1].BinsUpTo(threshold)};

    // [row][0 left, 1 right]
    Side sides[2][2] = {{Side(m_extensionRuns[0][0]), Side(m_extensionRuns[0][1])},
                        {Side(m_extensionRuns[1][0]), Side(m_extensionRuns[1][1])}};
    for (int k = 0; k < 2; ++k) {
        if (rows[k] < 0 || rows[k] >= height)
            return false;
        const unsigned char* p = bin->data() + static_cast<size_t>(rows[k]) * stride;
        const unsigned char* above = rows[k] > 0 ? p - stride : nullptr;
        const unsigned char* below = rows[k] + 1 < height ? p + stride : nullptr;
        for (int d = 0; d < 2; ++d) {
            Side& side = sides[k][d];
            // The left neighbour of the core has the other colour than its first run.
            side.firstIsBar = d == 0 ? !firstRunIsBar : firstRunIsBar;
            const int step = d == 0 ? -1 : 1;
            int x = d == 0 ? ranges[k][0] - 1 : ranges[k][1] + 1;
            if (x < 0 || x >= width)
                continue;
            // A text row gives hundreds of runs: they join the side a block
            // at a time, and its total and the colours' counts once. The
            // runs alternate in colour from the first, p[x]'s: they are
            // counted in their colours' bins by pairs once the side is read.
            const int first = p[x] == 255 ? 0 : 1;
            int held[64];
            int count = 0, total = 0;
            // Takes the next run outward; false when it ends the side: cut
            // by the image border or longer than a module run.
            const auto take = [&](int length, bool cut) {
                if (cut || length > threshold)
                    return false;
                held[count++] = length;
                if (count == 64) {
                    side.runs.insert(side.runs.end(), held, held + count);
                    count = 0;
                }
                return true;
            };
            if (!noisy) {
                // Plain runs: a text row gives hundreds, their ends taken
                // from the colour changes of a block of pixels at a time.
                // They join without a gap: their total is the distance
                // from x past the last one taken.
                int near = x;
                if (d == 0) {
                    VisitRowRunStarts(p, x, 0, [&](int start) {
                        if (!take(near - start + 1, start == 0))
                            return false;
                        near = start - 1;
                        return true;
                    });
                    total = x - near;
                } else {
                    VisitRowRunEnds(p, x, width - 1, [&](int end) {
                        if (!take(end - near, end >= width))
                            return false;
                        near = end;
                        return true;
                    });
                    total = near - x;
                }
            } else {
                while (x >= 0 && x < width) {
                    // Wide modules: a pixel the rows beside keep in colour is noise.
                    const unsigned char colour = p[x];
                    int length = 0;
                    while (x >= 0 && x < width &&
                           (p[x] == colour || (below && below[x] == colour) || (above && above[x] == colour))) {
                        ++length;
                        x += step;
                    }
                    if (!take(length, x < 0 || x >= width))
                        break;
                    total += length;
                }
            }
            side.runs.insert(side.runs.end(), held, held + count);
            side.total = total;
            // The side holds the runs taken, and only those.
            const int taken = static_cast<int>(side.runs.size());
            const int* const run = side.runs.data();
            int* const firstBins = bins[first];
            int* const otherBins = bins[first ^ 1];
            int i = 0;
            for (; i + 1 < taken; i += 2) {
                ++firstBins[run[i]];
                ++otherBins[run[i + 1]];
            }
            if (i < taken)
                ++firstBins[run[i]];
            // The run that ended the side follows the last one taken.
            const int firstCount = (taken + 1) / 2;
            counts[first].total += firstCount;
            counts[first ^ 1].total += taken - firstCount;
            const bool endedOnBar = ((taken & 1) == 0) == (first == 0);
            if (endedOnBar)
                side.EndOnBar();
        }
    }

    if (fail) {
        fail = false;
        const std::vector<int>& left = sides[0][0].runs;
        const std::vector<int>& right = sides[0][1].runs;
        if (onedext::ThirdRatioViolation(left, static_cast<int>(left.size()), right, static_cast<int>(right.size()))) {
            fail = true;
            return false;
        }
    }

    if (RejectsUniformCandidate(counts)) {
        fail = true;
        return false;
    }

    // Runs much wider than the narrow modules belong to the quiet zone.
    const int p = counts[0].At(counts[0].total / 5) + counts[1].At(counts[1].total / 5);
    const int limit = (p / 2) * 6;
    if (limit < threshold && p > 9)
        for (auto& row : sides)
            for (Side& side : row) {
                size_t keep = side.runs.size();
                for (size_t i = 1; i < side.runs.size(); ++i)
                    if (side.runs[i] > limit) {
                        keep = i;
                        break;
                    }
                if (keep < side.runs.size() && side.runs[0] <= limit) {
                    if ((side.runs.size() - keep) % 2 == 1)
                        keep = keep > 0 ? keep - 1 : 0;
                    side.Resize(keep);
                }
            }

    const int t = threshold < 8 ? 2 : threshold / 4;
    bool agreed[2], caseOne[2];
    for (int d = 0; d < 2; ++d)
        agreed[d] = AgreeSide(sides[0][d], sides[1][d], t, caseOne[d]);

    const size_t ext0 = sides[0][0].runs.size() + sides[0][1].runs.size();
    const size_t ext1 = sides[1][0].runs.size() + sides[1][1].runs.size();
    bool consistent = false;
    if (caseOne[0] && caseOne[1] && sides[0][0].runs.size() == sides[1][0].runs.size() &&
        sides[0][1].runs.size() == sides[1][1].runs.size() && ext0 > 10) {
        consistent = true;
    } else if (ext0 >= 40 && ext1 >= 40) {
        size_t matched[2] = {0, 0};
        for (int d = 0; d < 2; ++d) {
            // Counted in a local over the lists' own data: through the array
            // the count would be stored at every run.
            const int* const a = sides[0][d].runs.data();
            const int* const b = sides[1][d].runs.data();
            const size_t common = std::min(sides[0][d].runs.size(), sides[1][d].runs.size());
            size_t m = 0;
            while (m < common && RunsMatch(a[m], b[m]))
                ++m;
            matched[d] = m;
        }
        const size_t good = matched[0] + matched[1];
        const size_t rest = std::max(ext0, ext1) - good;
        // The matched runs of both rows agree in proportion; they are listed
        // only when enough of them match to be judged. Text rows match over
        // hundreds of runs: room for them at once.
        const auto agree = [&] {
            std::vector<int>* runs = m_matchedRuns;
            for (int k = 0; k < 2; ++k)
                ClearWithRoom(runs[k], good);
            int sums[2] = {0, 0};
            for (int d = 0; d < 2; ++d)
                for (int k = 0; k < 2; ++k) {
                    const std::vector<int>& side = sides[k][d].runs;
                    const auto end = side.begin() + static_cast<std::ptrdiff_t>(matched[d]);
                    runs[k].insert(runs[k].end(), side.begin(), end);
                    sums[k] = std::accumulate(side.begin(), end, sums[k]);
                }
            return ListCloseness(runs[0], sums[0], runs[1], sums[1]) > 0.85f;
        };
        if (good > 39 && rest * 5 < good && agree()) {
            for (auto& row : sides)
                for (int d = 0; d < 2; ++d) {
                    row[d].Resize(matched[d]);
                    row[d].EndOnBar();
                }
            consistent = true;
            agreed[0] = agreed[1] = true;
        }
    }

    bool ok = consistent;
    for (int d = 0; d < 2; ++d) {
        if (!agreed[d])
            continue;
        for (int k = 0; k < 2; ++k)
            ranges[k][d] += d == 0 ? -sides[k][d].total : sides[k][d].total;
        const Side& a = sides[0][d];
        const Side& b = sides[1][d];
        if (ok && !a.runs.empty() && !b.runs.empty()) {
            const float need = a.runs.size() < 4 ? 0.64f : 0.75f;
            ok = ListCloseness(a.runs, a.total, b.runs, b.total) > need;
        }
    }
    if (!ok)
        return false;

    directDecodeRowEnds = {{VTPoint_<int>(ranges[0][0], rows[0]), VTPoint_<int>(ranges[0][1], rows[0])},
                           {VTPoint_<int>(ranges[1][0], rows[1]), VTPoint_<int>(ranges[1][1], rows[1])}};
    rowRuns.assign(2, std::vector<int>());
    for (int k = 0; k < 2; ++k) {
        std::vector<int>& out = rowRuns[static_cast<size_t>(k)];
        out.assign(sides[k][0].runs.rbegin(), sides[k][0].runs.rend());
        out.insert(out.end(), widths[k], widths[k] + 6);
        out.insert(out.end(), sides[k][1].runs.begin(), sides[k][1].runs.end());
        if (const VTMatrix* gray = GrayImage()) {
            const unsigned char* row = bin->data() + static_cast<size_t>(rows[k]) * stride;
            RefineRunWidthsOnGray(*gray, rows[k], ranges[k][0], row[ranges[k][0]] == 255, out);
        }
    }
    return true;
}

}  // namespace kjq
}  // namespace veltrosan

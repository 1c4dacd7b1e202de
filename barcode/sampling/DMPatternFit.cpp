#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "falvex/VTTransform.h"
#include "sampling/DMSampler.h"

namespace veltrosan {
namespace kjq {

using zxing::ResultPoint;

namespace {

// Steps below this many pixels no longer change which pixel a module
// centre falls on often enough to pay; corners move a quarter module at
// first, then half as far each time no move helps.
constexpr float kFinestStep = 0.25f;
constexpr float kFirstStepModules = 0.25f;
// A bound on the rounds of moves, each of which improved the fit.
constexpr int kMaxRounds = 64;
// Each cell is read at its centre and this far (in modules) towards its
// four sides: corners anywhere in the range that reads the centres right
// score alike, the points beside them pull the grid onto the middle.
constexpr float kPatternReach = 0.3f;
constexpr float kCellPoints[][2] = {
    {0.0f, 0.0f}, {kPatternReach, 0.0f}, {-kPatternReach, 0.0f}, {0.0f, kPatternReach}, {0.0f, -kPatternReach}};
constexpr std::size_t kPointsPerCell = sizeof kCellPoints / sizeof kCellPoints[0];
// Cells are mapped this many at a time, so that a move which can no longer
// beat the best fit stops after the batch that shows it.
constexpr std::size_t kCellsPerBatch = 32;

}  // namespace

std::vector<DMSampler::PatternCell> DMSampler::fixedPatternCells(int columns, int rows)
{
    // In the sampler's frame the solid L runs down the left column and along
    // the bottom row; the top row alternates from a dark top-left module and
    // the right column from a light top-right one, so that both end dark on
    // the L's row and column of an even size. A light ring of quiet zone
    // lies around them.
    std::vector<PatternCell> cells;
    if (columns < 2 || rows < 2)
        return cells;
    cells.reserve(4 * static_cast<std::size_t>(columns + rows) + 4);
    for (int x = 0; x < columns; ++x) {
        cells.push_back({x, 0, (x & 1) == 0});
        cells.push_back({x, rows - 1, true});
        cells.push_back({x, -1, false});
        cells.push_back({x, rows, false});
    }
    for (int y = 1; y + 1 < rows; ++y) {
        cells.push_back({0, y, true});
        cells.push_back({columns - 1, y, (y & 1) == 1});
    }
    for (int y = -1; y <= rows; ++y) {
        cells.push_back({-1, y, false});
        cells.push_back({columns, y, false});
    }
    return cells;
}

std::vector<std::vector<VTPoint_<float>>> DMSampler::fixedPatternPoints(const std::vector<PatternCell>& cells)
{
    std::vector<std::vector<VTPoint_<float>>> batches((cells.size() + kCellsPerBatch - 1) / kCellsPerBatch);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const PatternCell& cell = cells[i];
        std::vector<VTPoint_<float>>& points = batches[i / kCellsPerBatch];
        if (points.empty())
            points.reserve(kCellsPerBatch * kPointsPerCell);
        for (const auto& o : kCellPoints)
            points.emplace_back(static_cast<float>(cell.x) + 0.5f + o[0], static_cast<float>(cell.y) + 0.5f + o[1]);
    }
    return batches;
}

int DMSampler::fixedPatternScore(const VTMatrix& transform, const std::vector<PatternCell>& cells,
                                 const std::vector<std::vector<VTPoint_<float>>>& batches,
                                 std::vector<VTPoint_<float>>& mapped, int toBeat) const
{
    std::size_t unread = 0;
    for (const std::vector<VTPoint_<float>>& batch : batches)
        unread += batch.size();
    if (unread != cells.size() * kPointsPerCell)
        return -1;
    const float cols = static_cast<float>(this->cols()), rows = static_cast<float>(this->rows());
    // The image's layout read once: through darkAt it is read again for
    // every point.
    const cv::Mat& m = image->GetMat();
    const unsigned char* const pixels = m.data;
    const std::size_t stride = m.step[0];
    const std::size_t channels = static_cast<std::size_t>(m.channels());
    int matching = 0;
    const PatternCell* cell = cells.data();
    for (const std::vector<VTPoint_<float>>& batch : batches) {
        // Even if every point left matched, the score would not beat toBeat.
        if (matching + static_cast<int>(unread) <= toBeat)
            return matching;
        mapped.clear();
        VTTransform::VTPerspectiveTransform(batch, mapped, &transform);
        if (mapped.size() != batch.size())
            return -1;
        const VTPoint_<float>* at = mapped.data();
        for (std::size_t n = 0; n < batch.size(); n += kPointsPerCell, ++cell) {
            for (std::size_t k = 0; k < kPointsPerCell; ++k, ++at) {
                // The pixel the point rounds to, as the grid is sampled; off the
                // image is light.
                const float x = at->x + 0.5f, y = at->y + 0.5f;
                const bool inside = x >= 0.0f && y >= 0.0f && x < cols && y < rows;
                const bool dark = inside && pixels[static_cast<std::size_t>(static_cast<int>(y)) * stride +
                                                   static_cast<std::size_t>(static_cast<int>(x)) * channels] == 255;
                matching += dark == cell->dark ? 1 : 0;
            }
        }
        unread -= batch.size();
    }
    return matching;
}

VTRef<KJQSamplerResult> DMSampler::fitToFixedPattern(const KJQSamplerResult& result)
{
    const int columns = result.getDimension(), rows = result.getDimensionY();
    const ResultPointList points = result.getPoints();
    if (isEcc000_140 || !image || image->empty() || points.size() < 4 || lookUpMeasured(columns, rows) < 0)
        return VTRef<KJQSamplerResult>();
    for (const VTRef<ResultPoint>& p : points)
        if (!p)
            return VTRef<KJQSamplerResult>();
    // Corners TL, TR, BL, BR, the order createTransform takes them in.
    std::array<VTPoint_<float>, 4> corners;
    const int from[4] = {0, 1, 3, 2};
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const ResultPoint& p = *points[static_cast<std::size_t>(from[i])];
        corners[i] = VTPoint_<float>(p.getX(), p.getY());
    }
    auto pointsOf = [](const std::array<VTPoint_<float>, 4>& c) {
        ResultPointList out;
        out.reserve(c.size());
        for (const VTPoint_<float>& p : c)
            out.push_back(MakeRef<ResultPoint>(p.x, p.y));
        return out;
    };
    // Every move is scored on the same points: laid out once, mapped into
    // one buffer. A move counts only when it beats the best so far.
    const std::vector<PatternCell> cells = fixedPatternCells(columns, rows);
    const std::vector<std::vector<VTPoint_<float>>> cellPoints = fixedPatternPoints(cells);
    std::vector<VTPoint_<float>> mapped;
    // The search often comes back to corners it has scored (a move undone
    // by the opposite one): their score is kept by the corners' exact bits.
    // A count that stopped short stays below every later best, as the best
    // only grows.
    std::map<std::array<std::uint32_t, 8>, int> scored;
    // The moves are scored through one set of points, placed anew each time
    // as pointsOf would make them.
    const ResultPointList p = pointsOf(corners);
    auto score = [&](const std::array<VTPoint_<float>, 4>& c, int toBeat) {
        static_assert(sizeof(c) == sizeof(std::array<std::uint32_t, 8>), "four points of two floats");
        std::array<std::uint32_t, 8> bits;
        std::memcpy(bits.data(), c.data(), sizeof bits);
        const auto known = scored.find(bits);
        if (known != scored.end())
            return known->second;
        for (std::size_t i = 0; i < c.size(); ++i) {
            const ResultPoint placed(c[i].x, c[i].y);
            p[i]->setX(placed.getX());
            p[i]->setY(placed.getY());
        }
        const VTRef<VTMatrix> t = createTransform(p[0], p[1], p[2], p[3], columns, rows);
        const int s = t ? fixedPatternScore(*t, cells, cellPoints, mapped, toBeat) : -1;
        scored.emplace(bits, s);
        return s;
    };
    const int first = score(corners, -1);
    if (first < 0)
        return VTRef<KJQSamplerResult>();
    int best = first;
    const int perfect = static_cast<int>(kPointsPerCell * cells.size());
    float step = std::max(kFinestStep, kFirstStepModules * result.getModuleSize());
    static const int moves[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (int round = 0; round < kMaxRounds && best < perfect; ++round) {
        bool improved = false;
        for (VTPoint_<float>& c : corners) {
            for (const auto& move : moves) {
                const VTPoint_<float> kept = c;
                c.x += step * static_cast<float>(move[0]);
                c.y += step * static_cast<float>(move[1]);
                const int s = score(corners, best);
                if (s > best) {
                    best = s;
                    improved = true;
                } else {
                    c = kept;
                }
            }
        }
        if (!improved) {
            if (step <= kFinestStep)
                break;
            step = std::max(kFinestStep, 0.5f * step);
        }
    }
    if (best <= first)
        return VTRef<KJQSamplerResult>();
    return resultFromCorners(pointsOf(corners), columns, rows, result.allowOutside);
}

}  // namespace kjq
}  // namespace veltrosan

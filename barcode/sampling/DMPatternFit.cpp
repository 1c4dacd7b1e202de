#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "falvex/VTTransform.h"
#include "sampling/DMSampler.h"
#include "sampling/PixelView.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Whether a point of the pattern reads dark: it reads the pixel it rounds
// to, and off the image it is light.
inline bool ReadsDark(const PixelView& image, VTPoint_<float> p)
{
    const float x = p.x + 0.5f, y = p.y + 0.5f;
    const bool inside =
        x >= 0.0f && y >= 0.0f && x < static_cast<float>(image.cols) && y < static_cast<float>(image.rows);
    return inside && image.at(static_cast<int>(x), static_cast<int>(y)) == 255;
}

// Whether each of the count points reads dark, 1 or 0 in out. Four points
// at a time are rounded, tested against the image and turned into pixel
// offsets in lanes, while rows and coordinates fit 16 bits; a point off the
// image reads the first pixel, and its answer is masked out.
void ReadDark(const PixelView& image, const VTPoint_<float>* points, std::size_t count, unsigned char* out)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    static_assert(sizeof(VTPoint_<float>) == 2 * sizeof(float), "a point is two packed floats");
    if (image.step <= 32767 && image.channels <= 32767 && image.cols <= 32767 && image.rows <= 32767) {
        const __m128 half = _mm_set1_ps(0.5f);
        const __m128 zero = _mm_setzero_ps();
        const __m128 cols = _mm_set1_ps(static_cast<float>(image.cols));
        const __m128 rows = _mm_set1_ps(static_cast<float>(image.rows));
        // Rows and columns weighed in pairs: y * step + x * channels.
        const __m128i weights =
            _mm_set1_epi32(static_cast<int>(image.step) | (static_cast<int>(image.channels) << 16));
        for (; i + 4 <= count; i += 4) {
            const float* const f = &points[i].x;
            const __m128 a = _mm_loadu_ps(f);
            const __m128 b = _mm_loadu_ps(f + 4);
            const __m128 x = _mm_add_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)), half);
            const __m128 y = _mm_add_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)), half);
            const __m128 within = _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(x, zero), _mm_cmpge_ps(y, zero)),
                                             _mm_and_ps(_mm_cmplt_ps(x, cols), _mm_cmplt_ps(y, rows)));
            const __m128i inside = _mm_castps_si128(within);
            // Truncated as a cast truncates; inside, both fit 16 bits.
            const __m128i xs = _mm_and_si128(_mm_cvttps_epi32(x), inside);
            const __m128i ys = _mm_and_si128(_mm_cvttps_epi32(y), inside);
            const __m128i pairs = _mm_unpacklo_epi16(_mm_packs_epi32(ys, ys), _mm_packs_epi32(xs, xs));
            alignas(16) int offsets[4];
            alignas(16) int lanes[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(offsets), _mm_madd_epi16(pairs, weights));
            _mm_store_si128(reinterpret_cast<__m128i*>(lanes), inside);
            for (int k = 0; k < 4; ++k)
                out[i + static_cast<std::size_t>(k)] =
                    static_cast<unsigned char>((image.data[offsets[k]] == 255) & (lanes[k] & 1));
        }
    }
#endif
    for (; i < count; ++i)
        out[i] = ReadsDark(image, points[i]);
}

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
    // The image's layout read once: through darkAt it is read again for
    // every point.
    const PixelView pixels(image->GetMat());
    unsigned char dark[kCellsPerBatch * kPointsPerCell];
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
        // Read a batch's worth of whole cells at a time.
        for (std::size_t from = 0; from < batch.size(); from += sizeof dark) {
            const std::size_t count = std::min(sizeof dark, batch.size() - from);
            ReadDark(pixels, mapped.data() + from, count, dark);
            for (std::size_t n = 0; n < count; n += kPointsPerCell, ++cell) {
                int darkPoints = 0;
                for (std::size_t k = 0; k < kPointsPerCell; ++k)
                    darkPoints += dark[n + k];
                matching += cell->dark ? darkPoints : static_cast<int>(kPointsPerCell) - darkPoints;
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

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <numeric>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <opencv2/imgproc.hpp>

#include "falvex/VTFitLine.h"
#include "falvex/VTLineSegmentAlgorithm.h"
#include "falvex/VTTransform.h"
#include "ostrune/MathUtils.h"
#include "ostrune/PerThread.h"
#include "ostrune/VTLineSegmentEnhanced.h"
#include "ostrune/VTLineSteps.h"
#include "falvex/Avx2Usable.h"
#include "sampling/MXSampler.h"
#include "sampling/MXTurnedBands.h"
#include "sampling/MXTwoPointFit.h"

namespace veltrosan {
namespace kjq {

namespace {

const double kPi = 3.1415926;

// Thousandths of the tangent of 0..5 degrees.
const int kTangents[6] = {0, 17, 35, 52, 70, 87};

// The pixels of a fitted line, clipped to the image.
void fittedPixels(const VTMatrix& binary, const VT_LineSegmentEnhanced& fitted, std::vector<VTPoint_<int>>& pixels)
{
    pixels.clear();
    // A line that misses the image has no pixels.
    if (!binary.isValidPoint(fitted.startPoint.x, fitted.startPoint.y) ||
        !binary.isValidPoint(fitted.endPoint.x, fitted.endPoint.y))
        return;
    // The pixels of a line stay within the box of its ends, which lie in
    // the image.
    fitted.Pixelate(pixels, VPM_SAMPLED_LINE, 1, -1);
}

// The pixels of the line through the two ends, clipped to the image.
void linePixels(const VTMatrix& binary, const VTPoint_<int> line[2], std::vector<VTPoint_<int>>& pixels)
{
    VT_LineSegmentEnhanced fitted;
    VTLineSegmentAlgorithm::FitLine(fitted, {line[0], line[1]}, binary.cols() - 1, binary.rows() - 1);
    fittedPixels(binary, fitted, pixels);
}

std::vector<VTPoint_<int>> linePixels(const VTMatrix& binary, const VTPoint_<int> line[2])
{
    std::vector<VTPoint_<int>> pixels;
    linePixels(binary, line, pixels);
    return pixels;
}

unsigned char at(const VTMatrix& m, const VTPoint_<int>& p) { return m.GetMat().ptr<unsigned char>(p.y)[p.x]; }

const int kDirection[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};

void shift(VTPoint_<int> line[2], int side, int distance)
{
    for (int k = 0; k < 2; ++k) {
        line[k].x += kDirection[side][0] * distance;
        line[k].y += kDirection[side][1] * distance;
    }
}

// A border search's start line moved outward by whole pixels. The fit of
// two points moves with them, so the start line is fitted once and each
// moved line clipped from the moved fit.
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
            shift(probe, m_side, offset);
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

// The offsets a border search read and their values.
struct ProbeValues {
    std::vector<std::pair<int, int>> values;
};

int pixelValue(const VTMatrix& binary, const std::vector<VTPoint_<int>>& pixels)
{
    if (pixels.size() < 2)
        return 0;
    int sum = 0;
    for (const VTPoint_<int>& p : pixels) {
        const int v = at(binary, p);
        sum += v > 100 ? v : 0;
    }
    return sum;
}

float whiteLength(const VTMatrix& binary, const std::vector<VTPoint_<int>>& pixels)
{
    if (pixels.size() < 2)
        return 0.0f;
    int longest = 0;
    int run = 0;
    for (const VTPoint_<int>& p : pixels) {
        run = at(binary, p) == 0 ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return static_cast<float>(longest) / static_cast<float>(pixels.size());
}

int blackSegments(const VTMatrix& binary, const std::vector<VTPoint_<int>>& pixels, float pitch)
{
    if (pixels.size() < 2)
        return 0;
    const int shortest = static_cast<int>(0.5f * pitch);
    const int longest = static_cast<int>(1.5f * pitch + 1.0f);
    int segments = 0;
    int run = 0;
    for (const VTPoint_<int>& p : pixels) {
        if (at(binary, p) == 255) {
            ++run;
            continue;
        }
        if (run > shortest && run < longest)
            ++segments;
        run = 0;
    }
    return segments;
}

// x of the edge from a to b at row y.
float edgeX(const VTPoint_<float>& a, const VTPoint_<float>& b, int y)
{
    if (b.y == a.y)
        return a.x;
    return a.x + (static_cast<float>(y) - a.y) * (b.x - a.x) / (b.y - a.y);
}

// Ends of a start line of the given tilt through p across the whole image.
void tiltedLine(VTPoint_<int> line[2], bool horizontal, float px, float py, int tilt, int width, int height)
{
    const double t = std::tan(tilt * kPi / 180.0);
    if (horizontal) {
        line[0] = VTPoint_<int>(0, MathUtils::round(static_cast<float>(py + (0 - px) * t)));
        line[1] = VTPoint_<int>(width - 1, MathUtils::round(static_cast<float>(py + (width - 1 - px) * t)));
    } else {
        line[0] = VTPoint_<int>(MathUtils::round(static_cast<float>(px - (0 - py) * t)), 0);
        line[1] = VTPoint_<int>(MathUtils::round(static_cast<float>(px - (height - 1 - py) * t)), height - 1);
    }
}

// The pixel rows [start, start + count) whose steps a side's tilt search
// reads: modes 1 and 3 above the bull's eye, 2 and 4 below it, 0 all.
void diffBand(int mode, int centreY, float spacing, int height, int& start, int& count)
{
    const float cy = static_cast<float>(centreY);
    start = 0;
    count = height;
    switch (mode) {
    case 1:
        start = std::max(0, static_cast<int>(cy - 23.0f * spacing));
        count = static_cast<int>(cy - 9.0f * spacing) - start;
        break;
    case 3:
        start = std::max(0, static_cast<int>(cy - 17.0f * spacing));
        count = static_cast<int>(cy - 9.0f * spacing) - start;
        break;
    case 2:
        start = std::min(height - 1, static_cast<int>(cy + 9.0f * spacing));
        count = std::min(static_cast<int>(14.0f * spacing), height - 1 - start);
        break;
    case 4:
        start = std::min(height - 1, static_cast<int>(cy + 9.0f * spacing));
        count = std::min(static_cast<int>(8.0f * spacing), height - 1 - start);
        break;
    default:
        break;
    }
}

// The falling (up - down) and rising (down - up) steps of n pixels, each
// a byte.
void stepBytes(const unsigned char* up, const unsigned char* down, int n, unsigned char* falls, unsigned char* rises)
{
    int x = 0;
#if defined(__SSE2__)
    for (; x + 16 <= n; x += 16) {
        const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(up + x));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(down + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(falls + x), _mm_subs_epu8(u, d));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rises + x), _mm_subs_epu8(d, u));
    }
    // The rest of a row of sixteen or more as its last sixteen: the steps
    // written twice get the same values.
    if (x < n && n >= 16) {
        x = n - 16;
        const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(up + x));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(down + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(falls + x), _mm_subs_epu8(u, d));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rises + x), _mm_subs_epu8(d, u));
        x = n;
    }
#endif
    for (; x < n; ++x) {
        falls[x] = static_cast<unsigned char>(up[x] > down[x] ? up[x] - down[x] : 0);
        rises[x] = static_cast<unsigned char>(down[x] > up[x] ? down[x] - up[x] : 0);
    }
}

#if KIT_AVX2_TARGET
// stepBytes of a row where AVX2 runs: thirty-two pixels at a time, the
// rest of a row of thirty-two or more as its last thirty-two (the steps
// written twice get the same values).
__attribute__((target("avx2"), always_inline)) inline void stepBytesAvx2(const unsigned char* up,
                                                                        const unsigned char* down, int n,
                                                                        unsigned char* falls, unsigned char* rises)
{
    if (n < 32) {
        stepBytes(up, down, n, falls, rises);
        return;
    }
    const auto steps = [&](int x) __attribute__((target("avx2"), always_inline)) {
        const __m256i u = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(up + x));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(down + x));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(falls + x), _mm256_subs_epu8(u, d));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(rises + x), _mm256_subs_epu8(d, u));
    };
    const int last = n - 32;
    for (int x = 0; x < last; x += 32)
        steps(x);
    steps(last);
}

// The steps of groupSteps where AVX2 runs, the row loop and each row's
// steps in one function.
__attribute__((target("avx2"))) void groupStepsAvx2(const unsigned char* up, std::ptrdiff_t imageStep, const int* from,
                                                   const int* to, int rows, unsigned char* bytes,
                                                   std::size_t rowBytes)
{
    for (int r = 0; r < rows; ++r) {
        if (from[r] >= to[r])
            continue;
        const unsigned char* row = up + r * imageStep;
        unsigned char* falls = bytes + static_cast<std::size_t>(r) * rowBytes;
        unsigned char* rises = bytes + static_cast<std::size_t>(rows + r) * rowBytes;
        stepBytesAvx2(row + from[r], row + imageStep + from[r], to[r] - from[r], falls + from[r], rises + from[r]);
    }
}
#endif

// Zeros in [from, to), from <= to; a gap of up to sixteen bytes, none
// included, as one store of sixteen without a test, so the bytes after it
// up to from + 16 are to be written later or never read.
void clearGap(unsigned char* from, unsigned char* to)
{
    if (to - from > 16)
        std::fill(from, to, static_cast<unsigned char>(0));
    else
        std::memset(from, 0, 16);
}

// The falling and rising steps of a group of rows, as bytes at their
// columns: row r steps from the image row up + r * imageStep to the next,
// over its span [from[r], to[r]), and its falling steps lie at bytes +
// r * rowBytes, its rising ones rows bytes after them; the columns [x0, x1)
// of every row outside its span are zero (a span of none is made empty at
// x0). The gaps are cleared before any row's steps are written: a short
// gap as one store of sixteen zeros, which may run on into the row's steps
// or past x1 (a row has room for it there).
void groupSteps(const unsigned char* up, std::ptrdiff_t imageStep, int* from, int* to, int rows, int x0, int x1,
                unsigned char* bytes, std::size_t rowBytes, bool avx2)
{
    const auto falls = [&](int r) { return bytes + static_cast<std::size_t>(r) * rowBytes; };
    const auto rises = [&](int r) { return bytes + static_cast<std::size_t>(rows + r) * rowBytes; };
    for (int r = 0; r < rows; ++r) {
        if (from[r] >= to[r])
            from[r] = to[r] = x0;
        // Rows of the whole width, as in upright bands, have no gaps.
        if (from[r] > x0) {
            clearGap(falls(r) + x0, falls(r) + from[r]);
            clearGap(rises(r) + x0, rises(r) + from[r]);
        }
        if (to[r] < x1) {
            clearGap(falls(r) + to[r], falls(r) + x1);
            clearGap(rises(r) + to[r], rises(r) + x1);
        }
    }
#if KIT_AVX2_TARGET
    if (avx2) {
        groupStepsAvx2(up, imageStep, from, to, rows, bytes, rowBytes);
        return;
    }
#else
    (void)avx2;
#endif
    for (int r = 0; r < rows; ++r) {
        if (from[r] >= to[r])
            continue;
        const unsigned char* row = up + r * imageStep;
        stepBytes(row + from[r], row + imageStep + from[r], to[r] - from[r], falls(r) + from[r], rises(r) + from[r]);
    }
}

}  // namespace

void MXSampler::calSegmentInfo(std::vector<SegNode>& nodes, int half[6], int steps[6], int width, int m)
{
    int length[6];
    length[0] = 1;
    steps[0] = width;
    half[0] = 0;
    for (int i = 1; i < 6; ++i) {
        const int c = width * kTangents[i] / 2000;
        length[i] = std::max(2 * c + 1, length[i - 1] + 2);
        steps[i] = width / length[i];
        half[i] = length[i] / 2;
    }
    std::vector<std::pair<int, int>> breaks;
    breaks.reserve(static_cast<std::size_t>(std::accumulate(length, length + std::min(6, std::max(0, m + 1)), 0)));
    for (int i = 0; i <= m; ++i)
        for (int j = 1; j <= length[i]; ++j)
            breaks.emplace_back(j * width / length[i], i);
    std::sort(breaks.begin(), breaks.end());
    nodes.assign(breaks.size(), SegNode());
    for (std::size_t k = 0; k < breaks.size(); ++k) {
        nodes[k].x = breaks[k].first;
        if (k == 0) {
            for (int i = 0; i <= m; ++i)
                nodes[0].offsets[i] = half[i];
        } else {
            std::copy(nodes[k - 1].offsets, nodes[k - 1].offsets + 6, nodes[k].offsets);
            --nodes[k].offsets[breaks[k - 1].second];
        }
    }
}

namespace {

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
    const DiffLayout& layout(int width, int m)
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
};

// A pick scans all rows of its band for their first maximum: a band has a
// hundred rows or so, fewer than keeping the maxima of blocks of them costs.
#if KIT_AVX2_TARGET
// The first of the greatest of values [0, n), n a positive multiple of
// sixteen, all at least -1; -1 when all are -1.
__attribute__((target("avx2"))) inline __m256i eightAt(const int* values)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values));
}

// The greatest of the lanes, in every lane.
__attribute__((target("avx2"), always_inline)) inline __m256i greatestLane(__m256i most)
{
    most = _mm256_max_epi32(most, _mm256_permute2x128_si256(most, most, 1));
    most = _mm256_max_epi32(most, _mm256_shuffle_epi32(most, 0x4E));
    return _mm256_max_epi32(most, _mm256_shuffle_epi32(most, 0xB1));
}

// The greatest of values [0, n), n a positive multiple of sixteen, in
// every lane.
__attribute__((target("avx2"), always_inline)) inline __m256i greatestAvx2(const int* values, int n)
{
    __m256i low = eightAt(values);
    __m256i high = eightAt(values + 8);
    for (int at = 16; at < n; at += 16) {
        low = _mm256_max_epi32(low, eightAt(values + at));
        high = _mm256_max_epi32(high, eightAt(values + at + 8));
    }
    return greatestLane(_mm256_max_epi32(low, high));
}

__attribute__((target("avx2"), always_inline)) inline int firstMaximumAvx2(const int* values, int n)
{
    const __m256i most = greatestAvx2(values, n);
    if (_mm256_cvtsi256_si32(most) < 0)
        return -1;
    // The lanes equal to the greatest, one bit each in order.
    for (int at = 0;; at += 8) {
        const unsigned hits =
            static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(eightAt(values + at), most))));
        if (hits != 0)
            return at + __builtin_ctz(hits);
    }
}

// firstMaximumAvx2 of keys that carry their row below the value, as
// value << bits | (rowMask & ~row) with rowMask = 2^bits - 1: the greatest
// key is the first of the greatest values, and tells its row without a
// search (whose end a branch seldom foresees).
__attribute__((target("avx2"), always_inline)) inline int firstKeyAvx2(const int* keys, int n, int rowMask)
{
    const int most = _mm256_cvtsi256_si32(greatestAvx2(keys, n));
    return most < 0 ? -1 : rowMask & ~most;
}
#endif

// firstMaximumAvx2 without AVX2.
int firstMaximum(const int* values, int n)
{
#if defined(__SSE2__)
    const auto load = [values](int at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + at)); };
    const auto max = [](__m128i a, __m128i b) {
        const __m128i greater = _mm_cmpgt_epi32(a, b);
        return _mm_or_si128(_mm_and_si128(greater, a), _mm_andnot_si128(greater, b));
    };
    __m128i most = load(0);
    for (int at = 4; at < n; at += 4)
        most = max(most, load(at));
    most = max(most, _mm_shuffle_epi32(most, 0x4E));
    most = max(most, _mm_shuffle_epi32(most, 0xB1));
    if (_mm_cvtsi128_si32(most) < 0)
        return -1;
    for (int at = 0;; at += 4) {
        const unsigned hits = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(load(at), most))));
        if (hits != 0)
            return at + __builtin_ctz(hits);
    }
#else
    int best = -1;
    for (int i = 0, top = -1; i < n; ++i)
        if (values[i] > top) {
            top = values[i];
            best = i;
        }
    return best;
#endif
}

// Rows [from, to] of open set to -1, from <= to. A pick blocks a few rows:
// up to eight as two vectors of four that may overlap, instead of a call
// to memset.
void blockRows(int* open, int from, int to)
{
#if defined(__SSE2__)
    if (to - from >= 3 && to - from < 8) {
        const __m128i blocked = _mm_set1_epi32(-1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(open + from), blocked);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(open + to - 3), blocked);
        return;
    }
#endif
    std::fill(open + from, open + to + 1, -1);
}

#if KIT_AVX2_TARGET
// blockRows in whole vectors of eight rows from a multiple of eight, as the
// AVX2 scan loads them: a load that spans smaller stores waits until they
// are written, and a pick scans right after the one before blocked rows.
__attribute__((target("avx2"), always_inline)) inline void blockRowsAvx2(int* open, int from, int to)
{
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i first = _mm256_set1_epi32(from);
    const __m256i last = _mm256_set1_epi32(to);
    const __m256i blocked = _mm256_set1_epi32(-1);
    for (int at = from & ~7; at <= to; at += 8) {
        const __m256i row = _mm256_add_epi32(_mm256_set1_epi32(at), lanes);
        const __m256i outside = _mm256_or_si256(_mm256_cmpgt_epi32(first, row), _mm256_cmpgt_epi32(row, last));
        __m256i* eight = reinterpret_cast<__m256i*>(open + at);
        _mm256_storeu_si256(eight, _mm256_blendv_epi8(blocked, _mm256_loadu_si256(eight), outside));
    }
}
#endif

// The greedy picks of up to five rows of open [0, bins), scanned rows read,
// each the first maximum of the rows open, and the rows within apart of it
// blocked; the picks made returned. Inlined into the driver of each kernel:
// a band picks five rows for each of its angles and polarities.
// The first pick is best, the first maximum of open as it comes (-1 when
// none is open). The rows round the last pick are left open: the picks end
// there.
template <class FirstMaximum, class Block>
__attribute__((always_inline)) inline int pickRows(int* open, int scanned, int bins, int apart,
                                                   std::array<int, 5>& slots, FirstMaximum firstMaximumOf,
                                                   Block block, int best)
{
    int filled = 0;
    while (best >= 0) {
        slots[static_cast<std::size_t>(filled++)] = best;
        if (filled == 5)
            break;
        block(open, std::max(0, best - apart), std::min(bins - 1, best + apart));
        best = firstMaximumOf(open, scanned);
    }
    return filled;
}

int pickRows(int* open, int scanned, int bins, int apart, std::array<int, 5>& slots)
{
    return pickRows(open, scanned, bins, apart, slots, firstMaximum, blockRows, firstMaximum(open, scanned));
}

#if KIT_AVX2_TARGET
struct FirstMaximumAvx2 {
    __attribute__((target("avx2"))) int operator()(const int* values, int n) const
    {
        return firstMaximumAvx2(values, n);
    }
};

struct FirstKeyAvx2 {
    int rowMask;
    __attribute__((target("avx2"))) int operator()(const int* keys, int n) const
    {
        return firstKeyAvx2(keys, n, rowMask);
    }
};

struct BlockRowsAvx2 {
    __attribute__((target("avx2"))) void operator()(int* open, int from, int to) const
    {
        blockRowsAvx2(open, from, to);
    }
};

// pickRows with the AVX2 scan and blocking inlined, of keys that carry
// their row in the low rowBits bits (of plain values when rowBits is 0).
// greatest is the greatest key of open, read where keys carry rows.
__attribute__((target("avx2"))) int pickRowsAvx2(int* open, int scanned, int bins, int apart, int rowBits,
                                                 int greatest, std::array<int, 5>& slots)
{
    if (rowBits > 0) {
        const int rowMask = (1 << rowBits) - 1;
        return pickRows(open, scanned, bins, apart, slots, FirstKeyAvx2{rowMask}, BlockRowsAvx2(),
                        greatest < 0 ? -1 : rowMask & ~greatest);
    }
    return pickRows(open, scanned, bins, apart, slots, FirstMaximumAvx2(), BlockRowsAvx2(),
                    firstMaximumAvx2(open, scanned));
}

// One pick of pickRows where AVX2 runs, of a set whose picks go on while
// best >= 0: best becomes the next slot, and unless that was the last, its
// rows are blocked (true returned) for the next scan; best is -1 after the
// last.
__attribute__((target("avx2"), always_inline)) inline bool pickOneAvx2(int* open, int bins, int apart, int& best,
                                                                      int& filled, std::array<int, 5>& slots)
{
    if (best < 0)
        return false;
    slots[static_cast<std::size_t>(filled++)] = best;
    if (filled == 5) {
        best = -1;
        return false;
    }
    blockRowsAvx2(open, std::max(0, best - apart), std::min(bins - 1, best + apart));
    return true;
}

// pickRowsAvx2 of N sets of keys that carry their rows, open[0..N), each
// with its greatest key. Each pick of a set waits on the scan that follows
// the one before; the sets' picks do not depend on each other, so taken
// in turn the scans of one run while the others' wait.
template <int N>
__attribute__((target("avx2"))) void pickRowSetsAvx2(int* const (&open)[N], int scanned, int bins, int apart,
                                                    int rowBits, const int (&greatest)[N],
                                                    std::array<int, 5> (&slots)[N], int (&filled)[N])
{
    const int rowMask = (1 << rowBits) - 1;
    int best[N];
#pragma GCC unroll 4
    for (int p = 0; p < N; ++p) {
        best[p] = greatest[p] < 0 ? -1 : rowMask & ~greatest[p];
        filled[p] = 0;
    }
    for (;;) {
        bool more[N];
        bool any = false;
#pragma GCC unroll 4
        for (int p = 0; p < N; ++p) {
            more[p] = pickOneAvx2(open[p], bins, apart, best[p], filled[p], slots[p]);
            any = any || more[p];
        }
        if (!any)
            break;
#pragma GCC unroll 4
        for (int p = 0; p < N; ++p)
            if (more[p])
                best[p] = firstKeyAvx2(open[p], scanned, rowMask);
    }
}

#endif

// The prefixes of the falling and rising steps at a cut, side by side: a
// row writes one place per cut instead of one in each of two tables. Left
// unset when made, as a table of them is filled whole right after.
struct StepSum {
    StepSum() {}
    int fall;
    int rise;
};

#if KIT_AVX2_TARGET
// The strengths of eight cells in order, picked from their lanes.
__attribute__((target("avx2"))) inline __m256i strengthsOf8(const StepSum* cells, __m256i pick)
{
    const __m256i low = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells)), pick);
    const __m256i high =
        _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells + 4)), pick);
    return _mm256_permute2x128_si256(low, high, 0x20);
}

// The keys of eight strengths of rows [row, row + 8), lanes 0..7, as
// firstKeyAvx2 reads them: shifted up by shift, the row below in rowMask.
__attribute__((target("avx2"), always_inline)) inline __m256i keysOf8(__m256i strengths, int row, __m256i lanes,
                                                                     __m128i shift, __m256i rowMask)
{
    const __m256i rows = _mm256_add_epi32(_mm256_set1_epi32(row), lanes);
    return _mm256_or_si256(_mm256_sll_epi32(strengths, shift), _mm256_andnot_si256(rows, rowMask));
}

// The falling (polarity 0) or rising strengths of the cells of rows
// [0, n) into open as firstKeyAvx2 reads them, each row in the low rowBits
// bits (none when 0), eight at a time; the rows from n on to the next
// multiple of eight blocked (open has room for them); n returned. The last
// rows are one vector as well: the scans load whole vectors, and a load
// that spans smaller stores waits until they are written. greatest gets
// the greatest of the values stored, which spares the first pick its scan.
__attribute__((target("avx2"))) int strengthsAvx2(const StepSum* cells, int polarity, int n, int rowBits, int* open,
                                                  int& greatest)
{
    // A cell's sums are lanes 2r and 2r + 1: the wanted ones to the low half.
    const __m256i pick =
        polarity == 0 ? _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7) : _mm256_setr_epi32(1, 3, 5, 7, 0, 2, 4, 6);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m128i shift = _mm_cvtsi32_si128(rowBits);
    const __m256i rowMask = _mm256_set1_epi32((1 << rowBits) - 1);
    __m256i most = _mm256_set1_epi32(-1);
    int row = 0;
    for (; row + 8 <= n; row += 8) {
        const __m256i keys = keysOf8(strengthsOf8(cells + row, pick), row, lanes, shift, rowMask);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(open + row), keys);
        most = _mm256_max_epi32(most, keys);
    }
    if (row == n) {
        greatest = _mm256_cvtsi256_si32(greatestLane(most));
        return n;
    }
    // Lane j of a load of four cells holds cell j / 2; only the cells
    // before n are read.
    const __m256i cellOfLane = _mm256_srli_epi32(lanes, 1);
    const int left = n - row;
    const int* sums = &cells[row].fall;
    const __m256i low = _mm256_permutevar8x32_epi32(
        _mm256_maskload_epi32(sums, _mm256_cmpgt_epi32(_mm256_set1_epi32(left), cellOfLane)), pick);
    const __m256i high = _mm256_permutevar8x32_epi32(
        _mm256_maskload_epi32(sums + 8, _mm256_cmpgt_epi32(_mm256_set1_epi32(left - 4), cellOfLane)), pick);
    const __m256i inside = _mm256_cmpgt_epi32(_mm256_set1_epi32(left), lanes);
    const __m256i keys =
        _mm256_blendv_epi8(_mm256_set1_epi32(-1),
                           keysOf8(_mm256_permute2x128_si256(low, high, 0x20), row, lanes, shift, rowMask), inside);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(open + row), keys);
    greatest = _mm256_cvtsi256_si32(greatestLane(_mm256_max_epi32(most, keys)));
    return n;
}

// The picks of N sets at once, of angles [first, first + N / 2) of the
// cells acc, bins of angle k from acc + k * cellRow on: set s is polarity
// s % 2 of angle first + s / 2, its keys at open + s * scanned.
template <int N>
__attribute__((target("avx2"))) void pickAnglesAvx2(const StepSum* acc, std::size_t cellRow, int bins, int first,
                                                   int* open, int scanned, int apart, int rowBits,
                                                   std::array<int, 5> (&slots)[N], int (&filled)[N])
{
    int* opens[N];
    int greatest[N];
    for (int set = 0; set < N; ++set) {
        opens[set] = open + static_cast<std::ptrdiff_t>(set) * scanned;
        // Rows past the last vector stored are blocked: the greatest
        // stored is the greatest of all.
        strengthsAvx2(acc + static_cast<std::size_t>(first + set / 2) * cellRow, set % 2, bins, rowBits, opens[set],
                      greatest[set]);
    }
    pickRowSetsAvx2<N>(opens, scanned, bins, apart, rowBits, greatest, slots, filled);
}
#endif

// The sums of the falling and rising steps of two pixel rows, a span of
// columns at a time. Each row of steps is readable seven bytes past the
// start of every span.
class StepRun {
public:
    // The falling and rising steps of the first row and of the second.
    StepRun(const unsigned char* falls0, const unsigned char* rises0, const unsigned char* falls1,
            const unsigned char* rises1)
        : falls0_(falls0), rises0_(rises0), falls1_(falls1), rises1_(rises1)
    {
    }

    // Adds the steps of columns [a, b), a < b <= a + 8.
    void add(int a, int b)
    {
#if defined(__SSE2__)
        // The first row's steps in the low half and the second row's in the
        // high, less those from b on: one sum of absolute differences from
        // zero adds the two rows.
        alignas(16) static const std::uint64_t kFirst[9][2] = {
            {0, 0},
            {0xFFull, 0xFFull},
            {0xFFFFull, 0xFFFFull},
            {0xFFFFFFull, 0xFFFFFFull},
            {0xFFFFFFFFull, 0xFFFFFFFFull},
            {0xFFFFFFFFFFull, 0xFFFFFFFFFFull},
            {0xFFFFFFFFFFFFull, 0xFFFFFFFFFFFFull},
            {0xFFFFFFFFFFFFFFull, 0xFFFFFFFFFFFFFFull},
            {~0ull, ~0ull}};
        const __m128i first = _mm_load_si128(reinterpret_cast<const __m128i*>(kFirst[b - a]));
        const auto rows = [&](const unsigned char* row0, const unsigned char* row1) {
            const __m128i steps = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row0 + a)),
                                                     _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row1 + a)));
            return _mm_sad_epu8(_mm_and_si128(steps, first), _mm_setzero_si128());
        };
        falls_ = _mm_add_epi32(falls_, rows(falls0_, falls1_));
        rises_ = _mm_add_epi32(rises_, rows(rises0_, rises1_));
#else
        for (; a < b; ++a) {
            sums_[0].fall += falls0_[a];
            sums_[0].rise += rises0_[a];
            sums_[1].fall += falls1_[a];
            sums_[1].rise += rises1_[a];
        }
#endif
    }

    // Puts the sums of the first row at at[0] and those of the second at at[1].
    void put(StepSum* at) const
    {
#if defined(__SSE2__)
        // The sums of a row are lanes 0 and 2 of each: the rising ones move
        // up one lane beside the falling ones.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_or_si128(falls_, _mm_slli_epi64(rises_, 32)));
#else
        at[0] = sums_[0];
        at[1] = sums_[1];
#endif
    }

private:
    const unsigned char* falls0_;
    const unsigned char* rises0_;
    const unsigned char* falls1_;
    const unsigned char* rises1_;
#if defined(__SSE2__)
    __m128i falls_ = _mm_setzero_si128();
    __m128i rises_ = _mm_setzero_si128();
#else
    StepSum sums_[2] = {zeroSum(), zeroSum()};
    static StepSum zeroSum()
    {
        StepSum sum;
        sum.fall = sum.rise = 0;
        return sum;
    }
#endif
};

// The sums of a run over pixel rows [z0, z1) added to the cells of an angle
// at z + offset, and of its mirror at z - offset when it has one; stored
// there instead by the first run to reach them (Store). A cell keeps its
// falling and rising sums side by side, as the tables of sums do: a run
// adds them without sorting them apart. The cells and the tables of sums
// never overlap; told so, the compiler drops the overlap tests it would
// make before every run's loop.
template <bool Store>
void addRunSums(const StepSum* __restrict first, const StepSum* __restrict last, StepSum* __restrict cells,
                StepSum* __restrict mirrorCells, int offset, int z0, int z1)
{
    const auto put = [](int& cell, int sum) { cell = Store ? sum : cell + sum; };
    if (!mirrorCells) {
        for (int z = z0; z < z1; ++z) {
            put(cells[z + offset].fall, last[z].fall - first[z].fall);
            put(cells[z + offset].rise, last[z].rise - first[z].rise);
        }
        return;
    }
    // Two vectors of cells a turn: the loop runs for every run of every band.
#pragma GCC unroll 2
    for (int z = z0; z < z1; ++z) {
        const int fall = last[z].fall - first[z].fall;
        const int rise = last[z].rise - first[z].rise;
        put(cells[z + offset].fall, fall);
        put(cells[z + offset].rise, rise);
        put(mirrorCells[z - offset].fall, fall);
        put(mirrorCells[z - offset].rise, rise);
    }
}

#if KIT_AVX2_TARGET
// addRunSums four rows a vector, the last one to three rows two and one.
template <bool Store>
__attribute__((target("avx2"), always_inline)) inline void addRunSumsAvx2(const StepSum* __restrict first,
                                                                          const StepSum* __restrict last,
                                                                          StepSum* __restrict cells,
                                                                          StepSum* __restrict mirrorCells, int offset,
                                                                          int z0, int z1)
{
    int z = z0;
    for (; z + 4 <= z1; z += 4) {
        const __m256i sums = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(last + z)),
                                              _mm256_loadu_si256(reinterpret_cast<const __m256i*>(first + z)));
        __m256i* cell = reinterpret_cast<__m256i*>(cells + z + offset);
        _mm256_storeu_si256(cell, Store ? sums : _mm256_add_epi32(_mm256_loadu_si256(cell), sums));
        if (mirrorCells) {
            __m256i* mirror = reinterpret_cast<__m256i*>(mirrorCells + z - offset);
            _mm256_storeu_si256(mirror, Store ? sums : _mm256_add_epi32(_mm256_loadu_si256(mirror), sums));
        }
    }
    // Runs far off the cells may have none.
    if (z >= z1)
        return;
    // The last one to three rows as two and one: masked stores are slow
    // on some processors, and nearly every run ends in them.
    const auto addRows = [&](auto load, auto store) {
        const __m128i sums = _mm_sub_epi32(load(last + z), load(first + z));
        StepSum* cell = cells + z + offset;
        store(cell, Store ? sums : _mm_add_epi32(load(cell), sums));
        if (mirrorCells) {
            StepSum* mirror = mirrorCells + z - offset;
            store(mirror, Store ? sums : _mm_add_epi32(load(mirror), sums));
        }
    };
    if (z + 2 <= z1) {
        addRows([](const StepSum* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); },
                [](StepSum* at, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(at), v); });
        z += 2;
    }
    if (z < z1)
        addRows([](const StepSum* at) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)); },
                [](StepSum* at, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(at), v); });
}

// Eight columns of four rows of steps, row r at from + r * s, in order in
// one register.
__attribute__((target("avx2"))) inline __m256i fourRows(const unsigned char* from, std::ptrdiff_t s)
{
    const __m128i low = _mm_castpd_si128(
        _mm_loadh_pd(_mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from))),
                     reinterpret_cast<const double*>(from + s)));
    const __m128i high = _mm_castpd_si128(
        _mm_loadh_pd(_mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + 2 * s))),
                     reinterpret_cast<const double*>(from + 3 * s)));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

// Of a group of eight pixel rows, the sums of the falling and rising
// steps: zero at the cuts before i, from x0 on at the cuts [i, inTo), and
// up to x1 at the cuts from inTo to pieces, as the group's StepRuns give
// them, four rows side by side in a register. Row r's falling steps lie at
// bytes + r * rowBytes and its rising ones eight rows of bytes after them,
// each readable seven bytes past the start of every span. Eight rows share
// the walk over the cuts and each cut's mask. Cuts lie a few columns apart,
// so the steps are read a block of eight columns at a time, once for all
// the cuts that end in it.
__attribute__((target("avx2"))) void groupSumsAvx2(const unsigned char* bytes, std::size_t rowBytes, const int* cuts,
                                                  std::size_t i, std::size_t inTo, std::size_t pieces, int x0, int x1,
                                                  StepSum* column, std::size_t stride)
{
    const std::ptrdiff_t s = static_cast<std::ptrdiff_t>(rowBytes);
    const __m256i zero = _mm256_setzero_si256();
    for (std::size_t k = 0; k < i; ++k) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(column + k * stride), zero);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(column + k * stride + 4), zero);
    }
    // The steps of the block at blockAt, falling rows 0-3 and 4-7, then
    // rising rows 0-3 and 4-7, and the sums from x0 up to it: named values
    // rather than arrays, which the compiler would keep in memory as well.
    int blockAt = x0;
    const unsigned char* const falls0 = bytes;
    const unsigned char* const falls4 = bytes + 4 * s;
    const unsigned char* const rises0 = bytes + 8 * s;
    const unsigned char* const rises4 = bytes + 12 * s;
    __m256i block0 = fourRows(falls0 + blockAt, s);
    __m256i block1 = fourRows(falls4 + blockAt, s);
    __m256i block2 = fourRows(rises0 + blockAt, s);
    __m256i block3 = fourRows(rises4 + blockAt, s);
    __m256i whole0 = zero, whole1 = zero, whole2 = zero, whole3 = zero;
    // The low n bytes of eight, n = 0..8.
    static const long long kFirst[9] = {0,
                                        0xFF,
                                        0xFFFF,
                                        0xFFFFFF,
                                        0xFFFFFFFFll,
                                        0xFFFFFFFFFFll,
                                        0xFFFFFFFFFFFFll,
                                        0xFFFFFFFFFFFFFFll,
                                        -1ll};
    // The sums from x0 up to b, b in (blockAt, x1], put at cells: those of
    // the whole blocks before the one b ends in and of its first b - blockAt
    // columns. Rows 0-3 are summed and put before rows 4-7: fewer values
    // live at once, and none kept in memory.
    const auto putUpTo = [&](int b, StepSum* cells) __attribute__((target("avx2"), always_inline)) {
        while (b - blockAt > 8) {
            whole0 = _mm256_add_epi64(whole0, _mm256_sad_epu8(block0, zero));
            whole1 = _mm256_add_epi64(whole1, _mm256_sad_epu8(block1, zero));
            whole2 = _mm256_add_epi64(whole2, _mm256_sad_epu8(block2, zero));
            whole3 = _mm256_add_epi64(whole3, _mm256_sad_epu8(block3, zero));
            blockAt += 8;
            block0 = fourRows(falls0 + blockAt, s);
            block1 = fourRows(falls4 + blockAt, s);
            block2 = fourRows(rises0 + blockAt, s);
            block3 = fourRows(rises4 + blockAt, s);
        }
        const __m256i first = _mm256_set1_epi64x(kFirst[b - blockAt]);
        const auto put = [&](__m256i falls, __m256i fallsWhole, __m256i rises, __m256i risesWhole, StepSum* at)
            __attribute__((target("avx2"), always_inline)) {
                falls = _mm256_add_epi64(fallsWhole, _mm256_sad_epu8(_mm256_and_si256(falls, first), zero));
                rises = _mm256_add_epi64(risesWhole, _mm256_sad_epu8(_mm256_and_si256(rises, first), zero));
                // The rising sums move up beside the falling ones.
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(at),
                                    _mm256_or_si256(falls, _mm256_slli_epi64(rises, 32)));
            };
        put(block0, whole0, block2, whole2, cells);
        put(block1, whole1, block3, whole3, cells + 4);
    };
    for (; i < inTo; ++i)
        putUpTo(cuts[i], column + i * stride);
    if (i == pieces)
        return;
    // The cuts from x1 on all get the sums up to x1.
    StepSum* const whole = column + i * stride;
    putUpTo(x1, whole);
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(whole));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(whole + 4));
    for (++i; i < pieces; ++i) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(column + i * stride), low);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(column + i * stride + 4), high);
    }
}
#endif

#if KIT_AVX2_TARGET
// The spans of a group of eight rows, as diffLines makes them one row at a
// time: rows [0, rows) from left[r] + 1 to right[r] within [0, width) (the
// whole width where left is null), the rest empty at 0; [x0, x1) the
// columns of those not empty (x0 = width and x1 = 0 when all are). Only the
// rows before rows are read.
__attribute__((target("avx2"))) void groupSpansAvx2(const int* left, const int* right, int rows, int width,
                                                   int* from, int* to, int& x0, int& x1)
{
    const __m256i inside = _mm256_cmpgt_epi32(_mm256_set1_epi32(rows), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256i all = _mm256_set1_epi32(width);
    __m256i starts = _mm256_setzero_si256();
    __m256i ends = all;
    if (left) {
        starts = _mm256_max_epi32(starts, _mm256_add_epi32(_mm256_maskload_epi32(left, inside), _mm256_set1_epi32(1)));
        ends = _mm256_min_epi32(ends, _mm256_maskload_epi32(right, inside));
    }
    starts = _mm256_and_si256(starts, inside);
    ends = _mm256_and_si256(ends, inside);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(from), starts);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), ends);
    const __m256i open = _mm256_cmpgt_epi32(ends, starts);
    __m256i least = _mm256_blendv_epi8(all, starts, open);
    least = _mm256_min_epi32(least, _mm256_permute2x128_si256(least, least, 1));
    least = _mm256_min_epi32(least, _mm256_shuffle_epi32(least, 0x4E));
    least = _mm256_min_epi32(least, _mm256_shuffle_epi32(least, 0xB1));
    x0 = _mm256_cvtsi256_si32(least);
    x1 = _mm256_cvtsi256_si32(greatestLane(_mm256_and_si256(ends, open)));
}
#endif

// Pixel rows [lo, hi) of a band.
struct RowRange {
    int lo, hi;
};

// Adds every run of the layout to the cells of its angle, acc holding bins
// cells an angle, the cells of angle k from acc + k * cellRow on. A run at
// offset o adds pixel row z to cell row z + o; angle indices k and 2m - k
// slant alike the other way and share the runs with opposite offsets, and
// each row reads its sums once for the two. The cells of an angle have
// margins of the layout's reach before and after them, never read: the
// rows of a run whose cells lie past either end add to them, so that no
// run is split by where its rows land. A row whose span misses a run's
// columns adds nothing to it: where rows have spans, a run [first, last)
// adds only the rows in both byFirst[first] and byLast[last]. The cells
// need not be cleared before: the run at offset 0 of each pair of angles
// goes first and stores its rows, which lie in the cells, and only the
// cells it misses are cleared. Inlined into the driver of each kernel: a
// band adds a few hundred short runs.
template <class Add>
__attribute__((always_inline)) inline void addLayoutRuns(const DiffLayout& layout, const StepSum* sums,
                                                         std::size_t stride, StepSum* acc, std::size_t cellRow,
                                                         int bins, int m, const RowRange* byFirst,
                                                         const RowRange* byLast, Add add)
{
    const auto cell = [&](int k) { return acc + static_cast<std::size_t>(k) * cellRow; };
    // The rows [lo, hi) a run adds; false when it adds none.
    const auto rowsOf = [&](const PieceRun& run, int& lo, int& hi) {
        lo = 0;
        hi = bins;
        if (!byFirst)
            return true;
        lo = std::max(byFirst[run.first].lo, byLast[run.last].lo);
        // Groups are noted whole: their last may end past the last row.
        hi = std::min({byFirst[run.first].hi, byLast[run.last].hi, bins});
        return lo < hi;
    };
    const auto clear = [](StepSum* cells, int from, int to) {
        if (from < to)
            std::memset(static_cast<void*>(cells + from), 0, static_cast<std::size_t>(to - from) * sizeof(StepSum));
    };
    for (int k = 0; k <= m; ++k) {
        const int mirror = 2 * m - k;
        StepSum* const cells = cell(k);
        StepSum* const mirrorCells = mirror == k ? nullptr : cell(mirror);
        const std::vector<PieceRun>& runs = layout.pieceRuns[static_cast<std::size_t>(k)];
        const int level = layout.levelRuns[static_cast<std::size_t>(k)];
        int lo = 0;
        int hi = 0;
        if (level >= 0 && rowsOf(runs[static_cast<std::size_t>(level)], lo, hi)) {
            const PieceRun& run = runs[static_cast<std::size_t>(level)];
            add.template run<true>(sums + static_cast<std::size_t>(run.first) * stride,
                                   sums + static_cast<std::size_t>(run.last) * stride, cells, mirrorCells, 0, lo, hi);
        } else {
            lo = hi = bins;
        }
        for (StepSum* const angle : {cells, mirrorCells}) {
            if (angle) {
                clear(angle, 0, lo);
                clear(angle, hi, bins);
            }
        }
        for (std::size_t r = 0; r < runs.size(); ++r) {
            if (static_cast<int>(r) == level || !rowsOf(runs[r], lo, hi))
                continue;
            const StepSum* first = sums + static_cast<std::size_t>(runs[r].first) * stride;
            const StepSum* last = sums + static_cast<std::size_t>(runs[r].last) * stride;
            add.template run<false>(first, last, cells, mirrorCells, runs[r].offset, lo, hi);
        }
    }
}

struct AddRunSums {
    template <bool Store>
    void run(const StepSum* first, const StepSum* last, StepSum* cells, StepSum* mirrorCells, int offset, int z0,
             int z1) const
    {
        addRunSums<Store>(first, last, cells, mirrorCells, offset, z0, z1);
    }
};

#if KIT_AVX2_TARGET
struct AddRunSumsAvx2 {
    template <bool Store>
    __attribute__((target("avx2"))) void run(const StepSum* first, const StepSum* last, StepSum* cells,
                                             StepSum* mirrorCells, int offset, int z0, int z1) const
    {
        addRunSumsAvx2<Store>(first, last, cells, mirrorCells, offset, z0, z1);
    }
};

// addLayoutRuns with the AVX2 kernel inlined.
__attribute__((target("avx2"))) void addLayoutRunsAvx2(const DiffLayout& layout, const StepSum* sums,
                                                       std::size_t stride, StepSum* acc, std::size_t cellRow,
                                                       int bins, int m, const RowRange* byFirst,
                                                       const RowRange* byLast)
{
    addLayoutRuns(layout, sums, stride, acc, cellRow, bins, m, byFirst, byLast, AddRunSumsAvx2());
}
#endif

// The working tables of a band's search. A tilt search reads six bands
// of a size or two: each thread keeps the tables and refills them.
struct DiffTables {
    std::vector<StepSum> acc;
    std::vector<StepSum> sums;
    std::vector<unsigned char> bytes;
    std::vector<int> open;
    std::vector<RowRange> byFirst;
    std::vector<RowRange> byLast;

    // At least n sums from a multiple of 64 bytes on, the first of them
    // returned; the table is cleared where it grows. Vectors of four rows
    // read from a multiple of four then never span two cache lines.
    static StepSum* aligned(std::vector<StepSum>& table, std::size_t n)
    {
        const std::size_t slack = 64 / sizeof(StepSum) - 1;
        if (table.size() < n + slack) {
            StepSum none;
            none.fall = none.rise = 0;
            table.assign(n + slack, none);
        }
        const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(table.data());
        return table.data() + ((64 - at % 64) % 64) / sizeof(StepSum);
    }
};

void diffLines(const DiffLayout& layout, const VTMatrix& image, int centreY, float spacing,
               const std::vector<int>& leftSpan, const std::vector<int>& rightSpan, MXSampler::EdgeSlots& strengths,
               MXSampler::EdgeSlots* rows, int m, int mode, DiffTables& tables)
{
    // The rows of the picks go to rows where it is given: the tilt search
    // weighs strengths alone.
    const int angles = 2 * m + 1;
    const int height = image.rows();
    const int width = image.cols();
    int start = 0;
    int count = 0;
    diffBand(mode, centreY, spacing, height, start, count);
    if (count < 5 || layout.cuts.empty() || width <= 0) {
        strengths.assign(static_cast<std::size_t>(angles), {});
        if (rows)
            rows->assign(static_cast<std::size_t>(angles), {});
        return;
    }
    // Every slot of every angle is filled below.
    strengths.resize(static_cast<std::size_t>(angles));
    if (rows)
        rows->resize(static_cast<std::size_t>(angles));
    const bool spans = static_cast<int>(leftSpan.size()) == height && static_cast<int>(rightSpan.size()) == height;
    const int bins = count - 1;
#if KIT_AVX2_TARGET
    const bool avx2 = Avx2Usable();
    const bool avxSteps = avx2;
#else
    const bool avxSteps = false;
#endif
    const std::vector<int>& cuts = layout.cuts;
    // A cell sums the steps of one pixel row at most: it fits an int.
    StepSum none;
    none.fall = none.rise = 0;
    // The cells of each angle with their margins, each angle's from a
    // multiple of four cells, as the picks read them. The runs clear or
    // write every cell read; the margins keep what earlier bands added
    // there (the table is cleared where it grows, and is never read
    // uncleared).
    const std::size_t margin = static_cast<std::size_t>(layout.reach + 3) / 4 * 4;
    const std::size_t cellRow = (static_cast<std::size_t>(bins) + 2 * margin + 3) / 4 * 4;
    const std::size_t cellCount = static_cast<std::size_t>(angles) * cellRow;
    StepSum* const acc = DiffTables::aligned(tables.acc, cellCount);
    // The vector adds, which run with the AVX2 steps, wrap; the plain ones
    // are kept from overflowing there.
    if (!avxSteps)
        std::fill(acc, acc + cellCount, none);
    auto cell = [&](int k) { return acc + margin + static_cast<std::size_t>(k) * cellRow; };
    // Prefix sums over the pieces of the falling (polarity 0) and rising
    // steps, piece-major: each run then adds one contiguous run of rows. Rows
    // are summed eight at a time, so a piece has room for a multiple of eight.
    const int group = 8;
    const std::size_t pieces = cuts.size();
    const std::size_t stride = static_cast<std::size_t>((bins + group - 1) / group * group);
    // Every cell is written below: the table starts uncleared.
    StepSum* const sums = DiffTables::aligned(tables.sums, pieces * stride);
    const cv::Mat& img = image.GetMat();
    // The falling and rising steps of a group of rows as bytes at their
    // columns, readable past the last column as the sums read them. The rows
    // are summed over the columns any of them reads: a row's steps outside
    // its own span are zero there.
    // Rows start on 64-byte lines, and a group's columns are placed a few
    // bytes on so that its first lies on a multiple of eight: the sums'
    // reads of eight columns never span two lines. A row has room for
    // those few bytes, a gap's store of sixteen past its last column and
    // the reads past it.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) + 24 + 63) / 64 * 64;
    // Every byte a group sums is written for the group first: the bytes
    // of earlier bands may stay.
    std::vector<unsigned char>& bytes = tables.bytes;
    if (bytes.size() < 2 * group * rowBytes + 63)
        bytes.resize(2 * group * rowBytes + 63);
    unsigned char* const lines =
        bytes.data() + (64 - reinterpret_cast<std::uintptr_t>(bytes.data()) % 64) % 64;
    unsigned char* steps = lines;
    const auto falls = [&](int r) { return steps + static_cast<std::size_t>(r) * rowBytes; };
    const auto rises = [&](int r) { return steps + static_cast<std::size_t>(group + r) * rowBytes; };
    // A group's rows meet the columns [cuts[first], cuts[last]) of a run
    // only if the group's columns [x0, x1) do: when x0 < cuts[last] and
    // x1 > cuts[first]. byLast[i] holds the rows of the groups whose columns
    // start before cut i, byFirst[i] those whose columns end after it (the
    // rows past the last are never added).
    const std::vector<int>& cutsBefore = layout.cutsBefore;
    std::vector<RowRange>& byFirst = tables.byFirst;
    std::vector<RowRange>& byLast = tables.byLast;
    if (spans) {
        byFirst.assign(pieces, {bins, 0});
        byLast.assign(pieces, {bins, 0});
    }
    const auto note = [](RowRange& range, int z) {
        range.lo = std::min(range.lo, z);
        range.hi = std::max(range.hi, z + group);
    };
    for (int z = 0; z < bins; z += group) {
        // The rows of the group past the last one have empty spans.
        int from[group];
        int to[group];
        int x0 = width;
        int x1 = 0;
#if KIT_AVX2_TARGET
        if (avx2) {
            const std::size_t at = static_cast<std::size_t>(start + z);
            groupSpansAvx2(spans ? leftSpan.data() + at : nullptr, spans ? rightSpan.data() + at : nullptr,
                           std::min(group, bins - z), width, from, to, x0, x1);
        }
#endif
        for (int r = 0; !avxSteps && r < group; ++r) {
            from[r] = 0;
            to[r] = z + r < bins ? width : 0;
            if (spans && z + r < bins) {
                from[r] = std::max(0, leftSpan[static_cast<std::size_t>(start + z + r)] + 1);
                to[r] = std::min(width, rightSpan[static_cast<std::size_t>(start + z + r)]);
            }
            if (from[r] < to[r]) {
                x0 = std::min(x0, from[r]);
                x1 = std::max(x1, to[r]);
            }
        }
        StepSum* const column = sums + z;
        if (spans && x0 < x1) {
            note(byLast[static_cast<std::size_t>(cutsBefore[static_cast<std::size_t>(x0) + 1])], z);
            note(byFirst[static_cast<std::size_t>(cutsBefore[static_cast<std::size_t>(x1)]) - 1], z);
        }
        if (x0 >= x1) {
            for (std::size_t i = 0; i < pieces; ++i)
                std::fill(column + i * stride, column + i * stride + group, none);
            continue;
        }
        steps = lines + (8 - x0 % 8) % 8;
        groupSteps(img.ptr<unsigned char>(start + z), static_cast<std::ptrdiff_t>(img.step[0]), from, to, group, x0,
                   x1, steps, rowBytes, avxSteps);
        // The cuts are sorted: those left of the columns read nothing, those
        // right of them all, and each one inside adds the steps since the
        // one before. The ends of the columns lie within pieces, so where
        // the cuts are spaced every step of the way spans eight columns at
        // most (the AVX2 sums walk longer ones a block at a time). The cuts inside
        // start at the first past x0 and end at the first at or past x1.
        const std::size_t inFrom = static_cast<std::size_t>(cutsBefore[static_cast<std::size_t>(x0) + 1]);
        const std::size_t inTo = static_cast<std::size_t>(cutsBefore[static_cast<std::size_t>(x1)]);
#if KIT_AVX2_TARGET
        if (avx2) {
            groupSumsAvx2(steps, rowBytes, cuts.data(), inFrom, inTo, pieces, x0, x1, column, stride);
            continue;
        }
#endif
        std::size_t i = 0;
        for (; i < inFrom; ++i)
            std::fill(column + i * stride, column + i * stride + group, none);
        StepRun pairs[group / 2] = {StepRun(falls(0), rises(0), falls(1), rises(1)),
                                    StepRun(falls(2), rises(2), falls(3), rises(3)),
                                    StepRun(falls(4), rises(4), falls(5), rises(5)),
                                    StepRun(falls(6), rises(6), falls(7), rises(7))};
        int at = x0;
        for (; i < inTo; ++i) {
            for (int p = 0; p < group / 2; ++p) {
                pairs[p].add(at, cuts[i]);
                pairs[p].put(column + i * stride + 2 * p);
            }
            at = cuts[i];
        }
        for (StepRun& pair : pairs)
            pair.add(at, x1);
        for (; i < pieces; ++i)
            for (int p = 0; p < group / 2; ++p)
                pairs[p].put(column + i * stride + 2 * p);
    }
    // Each group is noted at the first cut it starts before and the last it
    // ends after: byLast gathers the groups noted at the cuts before each,
    // byFirst those noted at the cuts after.
    for (std::size_t i = 1; spans && i < pieces; ++i) {
        byLast[i].lo = std::min(byLast[i].lo, byLast[i - 1].lo);
        byLast[i].hi = std::max(byLast[i].hi, byLast[i - 1].hi);
    }
    for (std::size_t i = pieces - 1; spans && i-- > 0;) {
        byFirst[i].lo = std::min(byFirst[i].lo, byFirst[i + 1].lo);
        byFirst[i].hi = std::max(byFirst[i].hi, byFirst[i + 1].hi);
    }
    const RowRange* const firstRows = spans ? byFirst.data() : nullptr;
    const RowRange* const lastRows = spans ? byLast.data() : nullptr;
#if KIT_AVX2_TARGET
    if (avx2)
        addLayoutRunsAvx2(layout, sums, stride, cell(0), cellRow, bins, m, firstRows, lastRows);
    else
#endif
        addLayoutRuns(layout, sums, stride, cell(0), cellRow, bins, m, firstRows, lastRows, AddRunSums());
    // Per angle and polarity the five strongest rows more than half a
    // spacing apart, strongest first (the earlier row on a tie); slots not
    // filled repeat the strongest.
    const int apart = static_cast<int>(0.5f * spacing);
    // Strengths are sums of steps and never negative: a blocked row is -1,
    // and each pick is a plain scan for the first maximum.
    const int block = 16;
    const int scanned = (bins + block - 1) / block * block;
    // Each pick's rows are filled before it: those past the last, which a
    // scan reads, are set here. Where AVX2 runs, the polarities of two
    // angles (of the last three) are picked side by side, the keys of each
    // from a multiple of scanned on.
    std::vector<int>& open = tables.open;
    open.resize(6 * static_cast<std::size_t>(scanned));
    for (int set = 0; set < 6; ++set)
        std::fill(open.begin() + set * scanned + bins, open.begin() + (set + 1) * scanned, -1);
#if KIT_AVX2_TARGET
    // The AVX2 picks read keys that carry their row where both fit an int:
    // a strength is at most 255 a column.
    int rowBits = 0;
    while ((1 << rowBits) < scanned)
        ++rowBits;
    if (255LL * width >= (1LL << (31 - rowBits)))
        rowBits = 0;
#endif
    const auto fillSlots = [&](int k, int polarity, std::array<int, 5>& picked, int filled) {
        const StepSum* cells = cell(k);
        for (int s = filled; s < 5; ++s)
            picked[static_cast<std::size_t>(s)] = picked[0];
        for (int s = 0; s < 5; ++s) {
            const int row = picked[static_cast<std::size_t>(s)];
            strengths[static_cast<std::size_t>(k)][static_cast<std::size_t>(polarity)][static_cast<std::size_t>(s)] =
                polarity == 0 ? cells[row].fall : cells[row].rise;
        }
        if (!rows)
            return;
        for (int s = 0; s < 5; ++s)
            (*rows)[static_cast<std::size_t>(k)][static_cast<std::size_t>(polarity)][static_cast<std::size_t>(s)] =
                picked[static_cast<std::size_t>(s)] + start;
    };
    int k = 0;
#if KIT_AVX2_TARGET
    if (avx2 && rowBits > 0) {
        // Two angles at a time, the last three together: the picks of a
        // set wait on each other, and a set's are hidden behind another's.
        const auto pickAngles = [&](auto& slots, auto& filled) {
            pickAnglesAvx2(cell(0), cellRow, bins, k, open.data(), scanned, apart, rowBits, slots, filled);
            for (int set = 0; set < static_cast<int>(std::size(filled)); ++set)
                fillSlots(k + set / 2, set % 2, slots[set], filled[set]);
            k += static_cast<int>(std::size(filled)) / 2;
        };
        while (k < angles) {
            if (k + 3 == angles) {
                std::array<int, 5> slots[6] = {};
                int filled[6] = {};
                pickAngles(slots, filled);
            } else if (k + 1 < angles) {
                std::array<int, 5> slots[4] = {};
                int filled[4] = {};
                pickAngles(slots, filled);
            } else {
                std::array<int, 5> slots[2] = {};
                int filled[2] = {};
                pickAngles(slots, filled);
            }
        }
    }
#endif
    for (; k < angles; ++k) {
        const StepSum* cells = cell(k);
        for (int polarity = 0; polarity < 2; ++polarity) {
            int row = 0;
#if KIT_AVX2_TARGET
            int greatest = -1;
            if (avx2)
                row = strengthsAvx2(cells, polarity, bins, rowBits, open.data(), greatest);
#endif
            for (int at = row; at < bins; ++at)
                open[static_cast<std::size_t>(at)] = polarity == 0 ? cells[at].fall : cells[at].rise;
            std::array<int, 5> slots{};
#if KIT_AVX2_TARGET
            const int filled = avx2 ? pickRowsAvx2(open.data(), scanned, bins, apart, rowBits, greatest, slots)
                                    : pickRows(open.data(), scanned, bins, apart, slots);
#else
            const int filled = pickRows(open.data(), scanned, bins, apart, slots);
#endif
            fillSlots(k, polarity, slots, filled);
        }
    }
}

}  // namespace

void MXSampler::getDiffLine(const VTMatrix& image, int centreY, float spacing, const std::vector<SegNode>& nodes,
                            const std::vector<int>& leftSpan, const std::vector<int>& rightSpan,
                            EdgeSlots& strengths, EdgeSlots& rows, int m, int mode)
{
    DiffTables tables;
    diffLines(diffLayout(nodes, image.cols(), m, !Avx2Usable()), image, centreY, spacing, leftSpan, rightSpan,
              strengths, &rows, m, mode, tables);
}

int MXSampler::chooseTilt(const EdgeSlots& strengths, int m)
{
    if (strengths.size() != static_cast<std::size_t>(2 * m + 1))
        return 0;
    // How many of a side's ten strengths exceed those in the same slots of
    // another, four slots a compare where SSE2 runs.
    using Slots = std::array<std::array<int, 5>, 2>;
    const auto stronger = [](const Slots& s, const Slots& than) {
        int count = 0;
        for (std::size_t p = 0; p < 2; ++p) {
            std::size_t j = 0;
#if defined(__SSE2__)
            const __m128i greater =
                _mm_cmpgt_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s[p].data())),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(than[p].data())));
            // The mask's bits counted from sixteen four-bit counts.
            const unsigned mask = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(greater)));
            count += static_cast<int>((0x4332322132212110ull >> (4 * mask)) & 15);
            j = 4;
#endif
            for (; j < 5; ++j)
                count += s[p][j] > than[p][j] ? 1 : 0;
        }
        return count;
    };
    const Slots none{};
    const Slots* best = &none;
    int tilt = 0;
    for (int k = 0; k <= 2 * m; ++k) {
        const int i = (k + m) % (2 * m + 1);
        const auto& s = strengths[static_cast<std::size_t>(i)];
        if (stronger(s, *best) > 5) {
            best = &s;
            tilt = i - m;
        }
    }
    return tilt;
}

void MXSampler::getImgArea(std::vector<int>& leftSpan, std::vector<int>& rightSpan, const VTPoint_<float>& p0,
                           const VTPoint_<float>& p1, const VTPoint_<float>& p2, const VTPoint_<float>& p3,
                           int angle, int height)
{
    leftSpan.assign(static_cast<std::size_t>(std::max(0, height)), static_cast<int>(p0.x));
    rightSpan.assign(static_cast<std::size_t>(std::max(0, height)), static_cast<int>(p1.x));
    if (angle == 0)
        return;
    for (int y = 0; y < height; ++y) {
        float left = 0.0f;
        float right = 0.0f;
        const float fy = static_cast<float>(y);
        if (angle > 0) {
            left = fy < p0.y ? edgeX(p0, p1, y) : edgeX(p0, p3, y);
            right = fy < p2.y ? edgeX(p1, p2, y) : edgeX(p3, p2, y);
        } else {
            left = fy < p3.y ? edgeX(p0, p3, y) : edgeX(p3, p2, y);
            right = fy < p1.y ? edgeX(p0, p1, y) : edgeX(p1, p2, y);
        }
        leftSpan[static_cast<std::size_t>(y)] = static_cast<int>(left) + 1;
        rightSpan[static_cast<std::size_t>(y)] = static_cast<int>(right) - 1;
    }
}

void MXSampler::checkAngle(const VTMatrix& grey, const VTPoint_<int>& centre, float colPitch, float rowPitch,
                           int& top, int& bottom, int& left, int& right, int maxAngle) const
{
    const int m = std::min(5, std::max(0, maxAngle));
    const float g = 2.0f * colPitch * rowPitch / std::sqrt(colPitch * colPitch + 4.0f * rowPitch * rowPitch);
    int sides[3][2] = {{0, 0}, {0, 0}, {0, 0}};
    const int w = grey.cols();
    const int h = grey.rows();
    TiltGeometry& geometry = PerThread<TiltGeometry>();
    DiffTables& tables = PerThread<DiffTables>();
    // Each side's search refills them.
    EdgeSlots strengths;
    // The upright image is read in whole rows.
    const std::vector<int> whole;
    for (int pass = 0; pass < 3; ++pass) {
        const VTMatrix* img = &grey;
        VTMatrix turned;
        VTPoint_<int> c = centre;
        const std::vector<int>* leftSpan = &whole;
        const std::vector<int>* rightSpan = &whole;
        if (pass > 0) {
            const double degrees = pass == 1 ? 60.0 : -60.0;
            // The turned centre and size first: they place the two bands.
            int tw = 0;
            int th = 0;
            // The map of the turn the bands below are made from.
            const VTMatrix* forward = TurnedMap(w, h, degrees, tw, th);
            if (!forward)
                continue;
            VTTransform::CalRotatePt(centre, c, forward);
            std::vector<std::pair<int, int>> bands;
            for (int mode : {1, 2}) {
                int start = 0;
                int count = 0;
                diffBand(mode, c.y, g, th, start, count);
                bands.emplace_back(start, start + count);
            }
            // The spans depend on the turn and the image size alone.
            TiltGeometry::KeptSpans& spans = geometry.spans[pass - 1];
            if (spans.width != w || spans.height != h) {
                spans.width = -1;
                VTPoint_<float> p[4] = {{0.0f, 0.0f},
                                        {static_cast<float>(w - 1), 0.0f},
                                        {static_cast<float>(w - 1), static_cast<float>(h - 1)},
                                        {0.0f, static_cast<float>(h - 1)}};
                for (auto& q : p)
                    VTTransform::CalRotatePt(q, q, forward);
                getImgArea(spans.left, spans.right, p[0], p[1], p[2], p[3], pass == 1 ? 60 : -60, th);
                spans.width = w;
                spans.height = h;
            }
            leftSpan = &spans.left;
            rightSpan = &spans.right;
            if (!TurnedBands(grey, degrees, bands, *leftSpan, *rightSpan, turned) || turned.empty())
                continue;
            img = &turned;
        }
        // The two turns give images of one width, which share a layout.
        const DiffLayout& layout = geometry.layout(img->cols(), m);
        const float spacing = pass == 0 ? rowPitch : g;
        for (int side = 0; side < 2; ++side) {
            const int mode = pass == 0 ? (side == 0 ? 3 : 4) : (side == 0 ? 1 : 2);
            diffLines(layout, *img, c.y, spacing, *leftSpan, *rightSpan, strengths, nullptr, m, mode, tables);
            sides[pass][side] = chooseTilt(strengths, m);
        }
    }
    top = sides[0][0];
    bottom = sides[0][1];
    left = (sides[2][0] + sides[1][1]) / 2;
    right = (sides[2][1] + sides[1][0]) / 2;
}

int MXSampler::getLinePixVal(const VTMatrix& binary, const VTPoint_<int> line[2])
{
    return pixelValue(binary, linePixels(binary, line));
}

float MXSampler::getWhiteLength(const VTMatrix& binary, const VTPoint_<int> line[2])
{
    return whiteLength(binary, linePixels(binary, line));
}

int MXSampler::calBlackSegment(const VTMatrix& binary, const VTPoint_<int> line[2], float pitch)
{
    return blackSegments(binary, linePixels(binary, line), pitch);
}

bool MXSampler::moveLineToBorder(const VTMatrix& binary, VTPoint_<int> line[2], int side, int step, int maxDistance,
                                 float otherPitch)
{
    const int w = binary.cols();
    const int h = binary.rows();
    int room = 0;
    switch (side) {
    case 0: room = std::max(line[0].y, line[1].y) + 1; break;
    case 1: room = h - std::min(line[0].y, line[1].y); break;
    case 2: room = std::max(line[0].x, line[1].x) + 1; break;
    default: room = w - std::min(line[0].x, line[1].x); break;
    }
    const int n = std::max(1, step);
    const int threshold = (255 * n) >> 2;
    const int farLimit = maxDistance * 11 / 10;
    // Every probe is the start line moved by a whole number of pixels, and
    // the probes ahead of one step are the lines of the next: each offset is
    // read once.
    MovedLines probes(binary, line, side);
    // The few offsets read so far and their values. A value is only
    // compared with the threshold: it is summed until it passes it. The
    // list is a thread's, kept for its next search.
    std::vector<std::pair<int, int>>& values = PerThread<ProbeValues>().values;
    values.clear();
    const auto valueAt = [&](int offset) {
        for (const auto& known : values)
            if (known.first == offset)
                return known.second;
        const int v = probes.value(offset, threshold);
        values.emplace_back(offset, v);
        return v;
    };
    int at = 0;  // the offset of line
    int moved = n;
    for (;;) {
        if (moved >= room) {
            const int tries = (room - 1) % n;
            for (int k = 0; k < tries; ++k) {
                shift(line, side, 1);
                if (valueAt(++at) < threshold)
                    return true;
            }
            return false;
        }
        shift(line, side, n);
        at += n;
        if (moved >= farLimit) {
            const std::vector<VTPoint_<int>>& pixels = probes.pixels(at);
            if (whiteLength(binary, pixels) < 0.5f && blackSegments(binary, pixels, otherPitch) > 2) {
                shift(line, side, 1);
                return true;
            }
            return false;
        }
        if (valueAt(at) < threshold) {
            bool clear = true;
            for (int further : {n >> 1, n, (3 * n) >> 1})
                clear = clear && valueAt(at + further) < threshold;
            if (clear || moved > maxDistance) {
                for (int k = 1; k <= n; ++k) {
                    if (valueAt(at - k) > threshold) {
                        shift(line, side, 1 - k);
                        return true;
                    }
                }
            }
        }
        moved += n;
    }
}

bool MXSampler::isLineInCodeArea(const VTMatrix& binary, const VTPoint_<int>& p, const VTPoint_<int>& q)
{
    if (!binary.isValidPoint(p.x, p.y) || !binary.isValidPoint(q.x, q.y))
        return false;
    const VTPoint_<int> line[2] = {p, q};
    const std::vector<VTPoint_<int>> pixels = linePixels(binary, line);
    return pixels.size() >= 2 &&
           std::any_of(pixels.begin(), pixels.end(), [&](const VTPoint_<int>& r) { return at(binary, r) == 255; });
}

bool MXSampler::canCorrectImage(const VTMatrix& grey, const VTMatrix& binary, VTRef<VTMatrix>& transform,
                                VTRect_<int>& rect, const VTPoint_<int>& centre, float colPitch, float rowPitch,
                                bool& needsWarp) const
{
    int tilts[4] = {0, 0, 0, 0};  // top, bottom, left, right
    checkAngle(grey, centre, colPitch, rowPitch, tilts[0], tilts[1], tilts[2], tilts[3], 5);
    needsWarp = tilts[0] != 0 || tilts[1] != 0 || tilts[2] != 0 || tilts[3] != 0;
    const int w = grey.cols();
    const int h = grey.rows();
    const float cx = static_cast<float>(centre.x);
    const float cy = static_cast<float>(centre.y);
    VTPoint_<int> lines[4][2];
    tiltedLine(lines[0], true, cx, cy - 7.0f * rowPitch, tilts[0], w, h);
    tiltedLine(lines[1], true, cx, cy + 7.0f * rowPitch, tilts[1], w, h);
    tiltedLine(lines[2], false, cx - 5.0f * colPitch, cy, tilts[2], w, h);
    tiltedLine(lines[3], false, cx + 6.0f * colPitch, cy, tilts[3], w, h);
    for (int side = 0; side < 4; ++side) {
        const bool horizontal = side < 2;
        const float pitch = horizontal ? rowPitch : colPitch;
        moveLineToBorder(binary, lines[side], side, static_cast<int>(pitch), static_cast<int>(10.0f * pitch),
                         horizontal ? colPitch : rowPitch);
    }
    auto meet = [&](int a, int b, VTPoint_<float>& out) {
        const VT_LineSegmentEnhanced first(lines[a][0], lines[a][1]);
        const VT_LineSegmentEnhanced second(lines[b][0], lines[b][1]);
        return first.CalcIntersectionOfTwoLines(second, out, -1, -1, 0.0f);
    };
    VTPoint_<float> tl, tr, bl, br;
    if (!meet(0, 2, tl) || !meet(0, 3, tr) || !meet(1, 2, bl) || !meet(1, 3, br))
        return false;
    if (needsWarp) {
        const std::vector<VTPoint_<float>> from = {tl, tr, bl, br};
        const std::vector<VTPoint_<float>> to = {{3.0f, 3.0f},
                                                 {static_cast<float>(w - 4), 3.0f},
                                                 {3.0f, static_cast<float>(h - 4)},
                                                 {static_cast<float>(w - 4), static_cast<float>(h - 4)}};
        transform = VTTransform::GetPerspectiveTransform(from, to);
        return transform && !transform->empty();
    }
    const int x0 = std::max(0, static_cast<int>(tl.x));
    const int x1 = std::min(w, static_cast<int>(tr.x) + 1);
    const int y0 = std::max(0, static_cast<int>(tl.y));
    const int y1 = std::min(h, static_cast<int>(bl.y) + 1);
    if (x0 >= x1 || y0 >= y1)
        return false;
    rect = VTRect_<int>(x0, y0, x1 - x0, y1 - y0);
    return true;
}

}  // namespace kjq
}  // namespace veltrosan

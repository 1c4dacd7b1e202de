#include "imaging/modes/HollowStrokeFiller.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "imaging/modes/BitPlane.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace veltrosan {

namespace {

// Per-cell statistics of the foreground and, later, its range threshold.
struct BinSpaceFillRange {
    int x = 0;
    int y = 0;
    int value = 0;  // foreground gray sum, then the threshold; 255: processed
    unsigned char threshold = 0;
    unsigned char queued = 0;
    int count = 0;
    int maximum = 0;
};

struct BinSpaceRangeThresh {
    int x = 0;
    int y = 0;
    unsigned char threshold = 0;
    unsigned char carried = 0;
};

// Gray level below which a background pixel of the cell still looks like ink.
int RangeThreshold(int mean, int maximum)
{
    const float f = static_cast<float>(mean > 20 ? 2.25 - 0.0125 * mean : 4.0 - 0.1 * mean);
    int t;
    if (f <= 1.0f)
        t = std::min(maximum, mean + 1);
    else
        t = static_cast<int>(static_cast<float>(mean) * f);
    return std::max(t, 1);
}

class HollowStrokeFiller {
    struct RowRun {
        int y;
        int x0;
        int x1;  // inclusive
    };

public:
    HollowStrokeFiller(const cv::Mat& gray, cv::Mat& binary, const NearMeanMask& nearMean)
        : m_gray(gray), m_binary(binary), m_nearMean(nearMean)
    {
    }

    void Run(int maxThreads)
    {
        BuildCells();
        PropagateCandidates();
        FillBands(maxThreads);
    }

private:
    void BuildCells()
    {
        const long long area = static_cast<long long>(m_gray.rows) * m_gray.cols;
        int minimum;
        if (area < 1500000) {
            m_side = 64;
            minimum = 400;
        } else if (area < 3750000) {
            m_side = 128;
            minimum = 2500;
        } else {
            m_side = 256;
            minimum = 10000;
        }
        m_gridCols = (m_gray.cols + m_side - 1) / m_side;
        m_gridRows = (m_gray.rows + m_side - 1) / m_side;
        m_cells.assign(static_cast<size_t>(m_gridCols) * m_gridRows, BinSpaceFillRange());
        for (int cy = 0; cy < m_gridRows; ++cy)
            for (int cx = 0; cx < m_gridCols; ++cx) {
                m_cells[cy * m_gridCols + cx].x = cx;
                m_cells[cy * m_gridCols + cx].y = cy;
            }
        // The candidates start as the foreground (the threshold writes only
        // 0 and 255): marked in the same pass.
        m_work.Assign(m_binary.rows, m_binary.cols);
        for (int y = 0; y < m_gray.rows; ++y) {
            const unsigned char* g = m_gray.ptr<unsigned char>(y);
            const unsigned char* b = m_binary.ptr<unsigned char>(y);
            uint16_t* w = m_work.Row(y);
            BinSpaceFillRange* rowCells = &m_cells[(y / m_side) * m_gridCols];
            // Cell by cell, in locals: no division per pixel, no stores that
            // could alias the members the loop reads.
            const int side = m_side, cols = m_gray.cols;
            for (int x0 = 0, cx = 0; x0 < cols; x0 += side, ++cx) {
                const int x1 = std::min(x0 + side, cols);
                int sum = 0, count = 0;
                unsigned char maximum = 0;
                int x = x0;  // a multiple of 16: cells start on a word
#if defined(__SSE2__)
                const __m128i zero = _mm_setzero_si128();
                const __m128i ink = _mm_set1_epi8(static_cast<char>(255));
                const __m128i one = _mm_set1_epi8(1);
                __m128i sums = zero, counts = zero, most = zero;
                for (; x + 16 <= x1; x += 16) {
                    const __m128i on = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x)), ink);
                    const __m128i v = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(g + x)), on);
                    sums = _mm_add_epi64(sums, _mm_sad_epu8(v, zero));
                    counts = _mm_add_epi64(counts, _mm_sad_epu8(_mm_and_si128(on, one), zero));
                    most = _mm_max_epu8(most, v);
                    w[x >> 4] = static_cast<uint16_t>(_mm_movemask_epi8(on));
                }
                sum = _mm_cvtsi128_si32(_mm_add_epi64(sums, _mm_srli_si128(sums, 8)));
                count = _mm_cvtsi128_si32(_mm_add_epi64(counts, _mm_srli_si128(counts, 8)));
                most = _mm_max_epu8(most, _mm_srli_si128(most, 8));
                most = _mm_max_epu8(most, _mm_srli_si128(most, 4));
                most = _mm_max_epu8(most, _mm_srli_si128(most, 2));
                most = _mm_max_epu8(most, _mm_srli_si128(most, 1));
                maximum = static_cast<unsigned char>(_mm_cvtsi128_si32(most));
#endif
                for (; x < x1; ++x) {
                    if (b[x] != 255)
                        continue;
                    sum += g[x];
                    ++count;
                    maximum = std::max(maximum, g[x]);
                    w[x >> 4] = static_cast<uint16_t>(w[x >> 4] | (1u << (x & 15)));
                }
                BinSpaceFillRange& c = rowCells[cx];
                c.value += sum;
                c.count += count;
                c.maximum = std::max(c.maximum, static_cast<int>(maximum));
            }
        }
        // The ink a cell needs is a share of its pixels: a cell cut by the
        // image's right or bottom edge (every cell of an image only a strip
        // high) holds fewer, and would otherwise never get a threshold.
        const long long full = static_cast<long long>(m_side) * m_side;
        for (BinSpaceFillRange& c : m_cells) {
            const long long w = std::min(m_side, m_gray.cols - c.x * m_side);
            const long long h = std::min(m_side, m_gray.rows - c.y * m_side);
            const long long needed = minimum * w * h / full;
            const int t = c.count > needed ? RangeThreshold(c.value / c.count, c.maximum) : 0;
            c.value = t;
            c.threshold = static_cast<unsigned char>(t);
        }
    }

    BinSpaceFillRange& Cell(int x, int y) { return m_cells[y * m_gridCols + x]; }

    // Former foreground is cleared; background as dark as ink becomes a
    // candidate. Returns whether any candidate was marked.
    bool Mark(int cx, int cy, int t)
    {
        const int x0 = cx * m_side;  // a multiple of 16: cells start on a word
        const int x1 = std::min((cx + 1) * m_side, m_gray.cols);
        const int y1 = std::min((cy + 1) * m_side, m_gray.rows);
        // Thresholds are gray levels, 0 to 255.
        const unsigned char limit = static_cast<unsigned char>(std::min(std::max(t, 0), 255));
        unsigned marked = 0;  // the bits marked, or-ed together
        for (int y = cy * m_side; y < y1; ++y) {
            const unsigned char* g = m_gray.ptr<unsigned char>(y);
            uint16_t* w = m_work.Row(y);
            int x = x0;
#if defined(__SSE2__)
            const __m128i top = _mm_set1_epi8(static_cast<char>(limit));
            for (; x + 16 <= x1; x += 16) {
                const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g + x));
                const unsigned dark =
                    static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(px, top), top)));
                const unsigned now = ~static_cast<unsigned>(w[x >> 4]) & dark & 0xFFFFu;
                w[x >> 4] = static_cast<uint16_t>(now);
                marked |= now;
            }
#endif
            for (; x < x1; ++x) {
                const unsigned bit = 1u << (x & 15);
                const bool on = !(w[x >> 4] & bit) && g[x] <= limit;
                w[x >> 4] = static_cast<uint16_t>(on ? (w[x >> 4] | bit) : (w[x >> 4] & ~bit));
                marked |= on ? 1u : 0u;
            }
        }
        return marked != 0;
    }

    void Extend(int cx, int cy, int t)
    {
        const unsigned char carried = t > 128 ? Cell(cx, cy).threshold : static_cast<unsigned char>(t);
        const int offsets[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
        for (const auto& o : offsets) {
            if (m_queue.size() >= m_cells.size())
                return;
            const int nx = cx + o[0];
            const int ny = cy + o[1];
            if (nx < 0 || ny < 0 || nx >= m_gridCols || ny >= m_gridRows)
                continue;
            BinSpaceFillRange& n = Cell(nx, ny);
            if (n.value > 0 || n.queued)
                continue;
            n.queued = 1;
            BinSpaceRangeThresh entry;
            entry.x = nx;
            entry.y = ny;
            entry.carried = carried;
            m_queue.push_back(entry);
        }
    }

    void PropagateCandidates()
    {
        std::vector<BinSpaceRangeThresh> order;
        order.reserve(m_cells.size());
        for (const BinSpaceFillRange& c : m_cells) {
            BinSpaceRangeThresh r;
            r.x = c.x;
            r.y = c.y;
            r.threshold = c.threshold;
            order.push_back(r);
        }
        std::sort(order.begin(), order.end(),
                  [](const BinSpaceRangeThresh& a, const BinSpaceRangeThresh& b) { return a.threshold < b.threshold; });
        m_queue.reserve(m_cells.size());
        for (const BinSpaceRangeThresh& r : order) {
            BinSpaceFillRange& seed = Cell(r.x, r.y);
            const int t = seed.value;
            if (t == 0 || t == 255)
                continue;
            const bool marked = Mark(r.x, r.y, t);
            seed.value = 255;
            if (!marked)
                continue;
            m_queue.clear();
            Extend(r.x, r.y, t);
            for (size_t i = 0; i < m_queue.size(); ++i) {
                const BinSpaceRangeThresh entry = m_queue[i];
                BinSpaceFillRange& c = Cell(entry.x, entry.y);
                if (c.value >= 1)
                    continue;
                const bool any = Mark(entry.x, entry.y, entry.carried);
                c.value = 255;
                if (any)
                    Extend(entry.x, entry.y, t);
            }
        }
    }

    // A component belongs to the band of its lowest row. A band reads the
    // binary image only outside the candidates, where no band writes, so the
    // fills are applied after all bands. The bands run one after another on
    // this thread: each takes a small share of the binarisation, less than
    // starting and joining a thread for it would.
    void FillBands(int maxThreads)
    {
        const int rows = m_gray.rows;
        int bands = rows < 256 ? 1 : rows < 512 ? 2 : rows < 1024 ? 3 : 4;
        bands = std::min(bands, std::max(maxThreads, 1));
        const int h = rows / bands;
        std::vector<RowRun> fills;
        for (int b = 0; b < bands; ++b) {
            const int first = b * h;
            FillBand(first, b == bands - 1 ? rows - 1 : first + h - 1, fills);
        }
        for (const RowRun& r : fills)
            std::fill_n(m_binary.ptr<unsigned char>(r.y) + r.x0, r.x1 - r.x0 + 1, 255);
    }

    void FillBand(int first, int last, std::vector<RowRun>& fill) const
    {
        // Rows below the band are never visited.
        BitPlane visited;
        visited.Assign(last + 1, m_gray.cols);
        std::vector<RowRun> runs;
        std::vector<cv::Point> seeds;
        for (int y = first; y <= last; ++y) {
            const uint16_t* w = m_work.Row(y);
            const uint16_t* v = visited.Row(y);
            // Candidates not visited yet, a word at a time: a component
            // grown from one of them may visit the rest of the word.
            for (int k = 0; k < m_work.Words(); ++k)
                for (unsigned bits = w[k] & ~v[k] & 0xFFFFu; bits; bits &= ~static_cast<unsigned>(v[k])) {
                    const int x = k * 16 + __builtin_ctz(bits);
                    bits &= bits - 1;
                    if (GrowRuns(x, y, last, visited, runs, seeds))
                        FillRuns(runs, fill);
                }
        }
    }

    bool IsCandidate(int x, int y) const { return m_work.Test(x, y); }

    // The component around (sx, sy) as row runs, all of it visited. False
    // when it reaches below the band: a lower band decides all of it.
    bool GrowRuns(int sx, int sy, int lastRow, BitPlane& visited, std::vector<RowRun>& runs,
                  std::vector<cv::Point>& seeds) const
    {
        const int rows = m_gray.rows;
        runs.clear();
        seeds.clear();
        seeds.emplace_back(sx, sy);
        bool below = false;
        while (!seeds.empty()) {
            const cv::Point s = seeds.back();
            seeds.pop_back();
            if (visited.Test(s.x, s.y))
                continue;
            const int x0 = OpenStart(s.x, s.y, visited);
            const int x1 = OpenEnd(s.x, s.y, visited);
            visited.SetSpan(s.y, x0, x1);
            runs.push_back({s.y, x0, x1});
            for (int ny = s.y - 1; ny <= s.y + 1; ny += 2) {
                if (ny < 0 || ny >= rows)
                    continue;
                if (ny > lastRow) {
                    below = below || m_work.AnyInSpan(ny, x0, x1);
                    continue;
                }
                // A seed where each stretch of open pixels next to the run starts.
                const uint16_t* nw = m_work.Row(ny);
                const uint16_t* nv = visited.Row(ny);
                unsigned carry = 0;
                for (int k = x0 >> 4; k <= x1 >> 4; ++k) {
                    const unsigned open = nw[k] & ~nv[k] & WordSpan(k, x0, x1);
                    for (unsigned starts = open & ~((open << 1) | carry); starts; starts &= starts - 1)
                        seeds.emplace_back(k * 16 + __builtin_ctz(starts), ny);
                    carry = open >> 15;
                }
            }
        }
        return !below;
    }

    // First and last column of the stretch of unvisited candidates through (x, y).
    int OpenStart(int x, int y, const BitPlane& visited) const
    {
        const uint16_t* w = m_work.Row(y);
        const uint16_t* v = visited.Row(y);
        int k = x >> 4;
        unsigned shut = ~(w[k] & ~v[k]) & ((2u << (x & 15)) - 1);
        while (!shut && k > 0) {
            --k;
            shut = ~(w[k] & ~v[k]) & 0xFFFFu;
        }
        return shut ? k * 16 + (31 - __builtin_clz(shut)) + 1 : 0;
    }

    int OpenEnd(int x, int y, const BitPlane& visited) const
    {
        // Columns past the image are never candidates: the stretch ends there.
        const uint16_t* w = m_work.Row(y);
        const uint16_t* v = visited.Row(y);
        int k = x >> 4;
        unsigned shut = ~(w[k] & ~v[k]) & (0xFFFFu << (x & 15)) & 0xFFFFu;
        while (!shut && k + 1 < m_work.Words()) {
            ++k;
            shut = ~(w[k] & ~v[k]) & 0xFFFFu;
        }
        return shut ? k * 16 + __builtin_ctz(shut) - 1 : m_work.Cols() - 1;
    }

    // The runs of a component to fill, added to fill as runs.
    void FillRuns(const std::vector<RowRun>& runs, std::vector<RowRun>& fill) const
    {
        const int rows = m_gray.rows;
        int border = 0;
        int similar = 0;
        int touching = 0;
        for (const RowRun& r : runs) {
            const uint16_t* up = r.y > 0 ? m_work.Row(r.y - 1) : nullptr;
            const uint16_t* down = r.y + 1 < rows ? m_work.Row(r.y + 1) : nullptr;
            const unsigned char* g = m_gray.ptr<unsigned char>(r.y);
            for (int k = r.x0 >> 4; k <= r.x1 >> 4; ++k) {
                unsigned open = WordSpan(k, r.x0, r.x1);
                // Inside the run with candidates above and below: no border.
                if (up && down && r.x1 - r.x0 >= 2)
                    open &= ~(up[k] & down[k] & WordSpan(k, r.x0 + 1, r.x1 - 1));
                for (; open; open &= open - 1)
                    CountBorder(k * 16 + __builtin_ctz(open), r.y, g, border, similar, touching);
            }
        }
        if ((border >> 1) >= similar)
            return;
        if (border - touching <= 2) {
            fill.insert(fill.end(), runs.begin(), runs.end());
            return;
        }
        // The stretches of each run near their window means.
        for (const RowRun& r : runs)
            for (int x = r.x0; x <= r.x1; ++x) {
                if (!m_nearMean.Test(x, r.y))
                    continue;
                const int from = x;
                while (x < r.x1 && m_nearMean.Test(x + 1, r.y))
                    ++x;
                fill.push_back({r.y, from, x});
            }
    }

    // Counts whether (x, y) of a component borders the rest of the image,
    // and whether a pixel of similar gray or the foreground is among those.
    void CountBorder(int x, int y, const unsigned char* g, int& border, int& similar, int& touching) const
    {
        const int cols = m_gray.cols;
        const int rows = m_gray.rows;
        const int offsets[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
        const int gp = g[x];
        bool isBorder = false;
        bool isSimilar = false;
        bool isTouching = false;
        for (const auto& o : offsets) {
            const int qx = x + o[0];
            const int qy = y + o[1];
            // Past the image edge nothing is known: a hollow bar
            // the edge cuts is bordered by its ink on the other sides.
            if (qx < 0 || qy < 0 || qx >= cols || qy >= rows)
                continue;
            if (IsCandidate(qx, qy))
                continue;
            isBorder = true;
            if (std::abs(m_gray.ptr<unsigned char>(qy)[qx] - gp) <= 14)
                isSimilar = true;
            if (m_binary.ptr<unsigned char>(qy)[qx] == 255)
                isTouching = true;
        }
        border += isBorder;
        similar += isSimilar;
        touching += isTouching;
    }

    const cv::Mat& m_gray;
    cv::Mat& m_binary;
    const NearMeanMask& m_nearMean;
    BitPlane m_work;
    int m_side = 64;
    int m_gridCols = 0;
    int m_gridRows = 0;
    std::vector<BinSpaceFillRange> m_cells;
    std::vector<BinSpaceRangeThresh> m_queue;
};

}  // namespace

void FillHollowStrokes(const cv::Mat& gray, cv::Mat& binary, const NearMeanMask& nearMean, int maxThreads)
{
    HollowStrokeFiller filler(gray, binary, nearMean);
    filler.Run(maxThreads);
}

}  // namespace veltrosan

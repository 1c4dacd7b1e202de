#include <algorithm>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <opencv2/core.hpp>

#include "sampling/MXClusterColours.h"
#include "sampling/MXCrossTables.h"
#include "sampling/MXDiamondCounts.h"
#include "sampling/MXSampler.h"

namespace veltrosan {
namespace kjq {

namespace {

// The colour of each cluster's candidate pixel: 0 dark, 1 light.
const int kInnerColour[6] = {0, 1, 0, 0, 1, 0};

// A candidate held as its score and place until it is added to its list.
struct HeldCandidate {
    int score, x, y;
};

// Writes count held candidates from m on, each point k of one at its place
// plus offsets[k].
void placeHeld(MXSampler::LocationModule* m, const HeldCandidate* held, int count, const VTPoint_<int>* offsets)
{
#if defined(__SSE2__)
    // Two points a vector: the place twice over plus a pair of offsets.
    static_assert(sizeof(VTPoint_<int>) == 2 * sizeof(int), "points are x, y pairs");
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(offsets));
    const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(offsets + 2));
    for (int k = 0; k < count; ++k, ++m) {
        m->score = m->baseScore = held[k].score;
        const __m128i place = _mm_set_epi32(held[k].y, held[k].x, held[k].y, held[k].x);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(m->points), _mm_add_epi32(place, first));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(m->points + 2), _mm_add_epi32(place, last));
    }
#else
    for (int k = 0; k < count; ++k, ++m) {
        m->score = m->baseScore = held[k].score;
        for (int p = 0; p < 4; ++p)
            m->points[p] = VTPoint_<int>(held[k].x + offsets[p].x, held[k].y + offsets[p].y);
    }
#endif
}

// Adds the held candidates of before and then those of after to the end of
// list, as placeHeld places them: the list grows once for both.
void addHeld(MXSampler::ModuleList& list, const HeldCandidate* before, int beforeCount, const HeldCandidate* after,
             int afterCount, const VTPoint_<int>* offsets)
{
    const std::size_t at = list.size();
    list.resize(at + static_cast<std::size_t>(beforeCount) + static_cast<std::size_t>(afterCount));
    placeHeld(list.data() + at, before, beforeCount, offsets);
    placeHeld(list.data() + at + beforeCount, after, afterCount, offsets);
}

#if defined(__SSE2__)
// Bit i: the candidate of column i of a search window row has its colour
// (inner against value) and both of its next points their crosses (first
// and second not zero). The row's columns are wholeVectors vectors of
// sixteen, and one more from lastAt where that is above 0.
__attribute__((always_inline)) inline std::uint64_t passingMask(const unsigned char* inner, const unsigned char* first,
                                                                const unsigned char* second, __m128i value,
                                                                int wholeVectors, int lastAt)
{
    const __m128i zero = _mm_setzero_si128();
    const auto load = [](const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    const auto passing = [&](int at) {
        const __m128i own = _mm_cmpeq_epi8(load(inner + at), value);
        const __m128i missed =
            _mm_or_si128(_mm_cmpeq_epi8(load(first + at), zero), _mm_cmpeq_epi8(load(second + at), zero));
        return static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_andnot_si128(missed, own)));
    };
    std::uint64_t bits = passing(0);
    for (int v = 1; v < wholeVectors; ++v)
        bits |= passing(16 * v) << (16 * v);
    if (lastAt > 0)
        bits |= passing(lastAt) << lastAt;
    return bits;
}

// Rows of one search window, sixteen to sixty-four columns wide, whose
// candidates' next two points all lie inside the cross tables and whose
// four diamonds were all counted in bytes: each row steps its pointers down
// by one place.
struct CountedWindow {
    const unsigned char* inner;    // the window's filtered pixels from its first column
    std::ptrdiff_t innerDown;
    const unsigned char* first;    // the cross tests of points 1 and 2 of the first column
    const unsigned char* second;
    const unsigned char* ends[4];  // the byte diamond counts of points 0-3 of the first column
    std::ptrdiff_t cellsDown;      // the tables' step, for the tests and the counts alike
    const MXShareSteps::Step* steps[4];
    unsigned char want;  // the candidate's own colour
    int wholeVectors;    // sixteen columns each
    int lastAt;          // the last vector's column where it overlaps, else -1
};

// The candidates of the next rows of a counted window, in order, that pass
// the cross tests, held as score and place (the window's first column at
// x, its row at y, rows stepY apart): those over 800 from over on, their
// count in overCount, and those of the rest that score at least floor from
// rest on, their count returned; at most sixty-four a row. Each candidate
// is written to both and counted in one, with no branch on its score. The
// window moves down past the rows.
int countedRows(CountedWindow& window, int x, int y, int stepY, int rows, int floor, HeldCandidate* over,
                int& overCount, HeldCandidate* rest)
{
    const unsigned char* inner = window.inner;
    const unsigned char* first = window.first;
    const unsigned char* second = window.second;
    const unsigned char* e0 = window.ends[0];
    const unsigned char* e1 = window.ends[1];
    const unsigned char* e2 = window.ends[2];
    const unsigned char* e3 = window.ends[3];
    const MXShareSteps::Step* const s0 = window.steps[0];
    const MXShareSteps::Step* const s1 = window.steps[1];
    const MXShareSteps::Step* const s2 = window.steps[2];
    const MXShareSteps::Step* const s3 = window.steps[3];
    const std::ptrdiff_t innerDown = window.innerDown;
    const std::ptrdiff_t cellsDown = window.cellsDown;
    const int wholeVectors = window.wholeVectors;
    const int lastAt = window.lastAt;
    const __m128i value = _mm_set1_epi8(static_cast<char>(window.want));
    int n = 0;
    int high = 0;
    for (int r = 0; r < rows; ++r, y += stepY) {
        std::uint64_t bits = passingMask(inner, first, second, value, wholeVectors, lastAt);
        for (; bits != 0; bits &= bits - 1) {
            const int i = __builtin_ctzll(bits);
            int sum = MXShareSteps::add(s0, 0, e0[i]);
            sum = MXShareSteps::add(s1, sum, e1[i]);
            sum = MXShareSteps::add(s2, sum, e2[i]);
            sum = MXShareSteps::add(s3, sum, e3[i]);
            // The sums are not negative.
            const int score = static_cast<int>(static_cast<unsigned>(sum) / 4);
            over[high] = {score, x + i, y};
            rest[n] = {score, x + i, y};
            high += score > 800 ? 1 : 0;
            n += score >= floor && score <= 800 ? 1 : 0;
        }
        inner += innerDown;
        first += cellsDown;
        second += cellsDown;
        e0 += cellsDown;
        e1 += cellsDown;
        e2 += cellsDown;
        e3 += cellsDown;
    }
    window.inner = inner;
    window.first = first;
    window.second = second;
    window.ends[0] = e0;
    window.ends[1] = e1;
    window.ends[2] = e2;
    window.ends[3] = e3;
    overCount = high;
    return n;
}
#endif

}  // namespace

bool MXSampler::diamondsCounted() const
{
    const VTRect_<int>& r = m_diamondRect;
    if (r.width <= 0 || r.height <= 0)
        return false;
    const std::size_t cells = static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height);
    return m_diamonds.size() == (m_diamondBytes ? (cells + 1) / 2 : cells);
}

int MXSampler::calModuleScore(int cluster, const VTPoint_<int>* points, int halfC, int halfD, int atLeast) const
{
    const cv::Mat& img = m_work->GetMat();
    // The clusters and turns of one search share most points: each diamond
    // inside the search's rectangle is counted once, from the rows' running
    // dark counts.
    const VTRect_<int>& r = m_diamondRect;
    const bool cached = m_diamondC == halfC && m_diamondD == halfD && diamondsCounted();
    const std::vector<int> own = cached ? std::vector<int>() : diamondSpans(halfC, halfD);
    const std::vector<int>& spans = cached ? m_diamondSpans : own;
    int count = cached ? m_diamondArea : 0;
    if (!cached)
        for (int span : spans)
            count += 2 * span + 1;
    int sum = 0;
    for (int k = 0; k < 4; ++k) {
        // Each point adds at most 1000 to the sum of four.
        if (sum + 1000 * (4 - k) < 4 * atLeast)
            return (sum + 1000 * (4 - k)) / 4;
        const VTPoint_<int>& p = points[k];
        if (p.y - halfD < 0 || p.y + halfD >= img.rows || p.x - halfC < 0 || p.x + halfC >= img.cols)
            continue;
        const bool inside = cached && p.x - halfC >= r.x && p.x + halfC < r.x + r.width && p.y - halfD >= r.y &&
                            p.y + halfD < r.y + r.height;
        int dark = 0;
        if (inside) {
            // A candidate's diamond wholly inside the rectangle was counted
            // up front.
            const int lx = p.x - r.x;
            const int ly = p.y - r.y;
            const std::size_t at = static_cast<std::size_t>(ly) * static_cast<std::size_t>(r.width) +
                                   static_cast<std::size_t>(lx);
            dark = m_diamondBytes ? diamondBytes()[at] : diamonds()[at];
        } else {
            for (int dy = -halfD; dy <= halfD; ++dy) {
                const int span = spans[static_cast<std::size_t>(dy + halfD)];
                const unsigned char* row = img.ptr<unsigned char>(p.y + dy);
                for (int x = p.x - span; x <= p.x + span; ++x)
                    dark += row[x] == 255 ? 1 : 0;
            }
        }
        const float x = cached ? m_darkShares[static_cast<std::size_t>(dark)]
                               : static_cast<float>(dark) / static_cast<float>(count) * 1000.0f;
        sum = static_cast<int>(static_cast<float>(sum) + (kPointColour[cluster][k] == 1 ? 1000.0f - x : x));
    }
    return sum / 4;
}

void MXSampler::getPossibleLocModule(const VTMatrix& filtered, int cluster, int variant, const SearchArea& area, int c,
                                     int d, ModuleList& list) const
{
    int stepX = 1;
    int stepY = 1;
    if (cluster == 1) {
        stepX = c / 10 >= 10 ? c / 10 : 1;
        stepY = d / 10 >= 10 ? d / 10 : 1;
    }
    const unsigned char want = static_cast<unsigned char>(pixelValue(kInnerColour[cluster]));
    // The three best candidates are kept, and those of them not over 800
    // added at the end. Those over 800 outrank the rest and are in the list
    // already: only the best of the rest and how many are over 800 count.
    // They are held as score and place until then: moving whole candidates
    // down the three costs more than placing the few added.
    using Kept = HeldCandidate;
    Kept top[3];
    int topCount = 0;
    int over = 0;
    const cv::Mat& f = filtered.GetMat();
    const int ox = m_filteredOrigin.x;
    const int oy = m_filteredOrigin.y;
    // The four points keep their offsets from the candidate pixel.
    VTPoint_<int> offsets[4];
    CalLocPoints(cluster, variant, 0, 0, c, d, offsets);
    // The candidate itself has its colour; the cross tests of the next two
    // points read the search's tables where their crosses lie inside the
    // rectangle.
    const VTRect_<int>& r = m_diamondRect;
    const unsigned char* tables[2] = {nullptr, nullptr};
    unsigned char wants[2];
    for (int k = 1; k < 3; ++k) {
        wants[k - 1] = static_cast<unsigned char>(pixelValue(kPointColour[cluster][k]));
        for (const CrossTable& t : m_crosses)
            if (t.source == &filtered && t.want == wants[k - 1] &&
                t.cells.size() == static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height))
                tables[k - 1] = reinterpret_cast<const unsigned char*>(t.cells.data());
    }
    const auto crossed = [&](int k, int px, int py) {
        const int lx = px - r.x;
        const int ly = py - r.y;
        if (tables[k - 1] && lx >= 1 && ly >= 1 && lx + 1 < r.width && ly + 1 < r.height)
            return tables[k - 1][static_cast<std::size_t>(ly) * static_cast<std::size_t>(r.width) +
                                 static_cast<std::size_t>(lx)] != 0;
        return crossHas(f, VTPoint_<int>(px - ox, py - oy), wants[k - 1]);
    };
    // Where the four diamonds were all counted up front, the score reads
    // them without the checks of each point: points k of candidate (x, y)
    // lie at diamonds[countedAt[k] + y * width + x].
    const bool counted = c / 2 == m_diamondC && d / 2 == m_diamondD && diamondsCounted();
    int countedX0 = area.x0, countedX1 = area.x1, countedY0 = area.y0, countedY1 = area.y1;
    // A point's share by its colour: the dark share, or 1000 less it. The
    // counts and the rectangle's width are kept in locals: they are not read
    // again after each candidate is stored.
    std::ptrdiff_t countedAt[4];
    const MXShareSteps::Step* shares[4];
    const std::int16_t* const counts = diamonds();
    const unsigned char* const countBytes = diamondBytes();
    const bool bytes = m_diamondBytes;
    const std::ptrdiff_t width = r.width;
    for (int k = 0; k < 4; ++k) {
        countedX0 = std::max(countedX0, r.x + m_diamondC - offsets[k].x);
        countedX1 = std::min(countedX1, r.x + r.width - m_diamondC - offsets[k].x);
        countedY0 = std::max(countedY0, r.y + m_diamondD - offsets[k].y);
        countedY1 = std::min(countedY1, r.y + r.height - m_diamondD - offsets[k].y);
        countedAt[k] = static_cast<std::ptrdiff_t>(offsets[k].y - r.y) * width + offsets[k].x - r.x;
        shares[k] = (kPointColour[cluster][k] == 1 ? m_lightSteps : m_darkSteps).data();
    }
    // The four points of the candidate at (x, y).
    const auto place = [&](int x, int y, VTPoint_<int>* points) {
        for (int k = 0; k < 4; ++k)
            points[k] = VTPoint_<int>(x + offsets[k].x, y + offsets[k].y);
    };
    // Whether the row being scanned lies among those counted up front: set
    // once a row, not tested for each candidate.
    bool countedRow = false;
    // The score of a candidate whose four diamonds were counted. Each point
    // adds at most 1000: a sum that can no longer reach 4 * 680 ends under
    // it all the same, and reading the four counted diamonds costs less
    // than a branch on the running sum.
    const auto countedScoreIn = [&](const auto* table, int x, int y) __attribute__((always_inline)) {
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(y) * width + x;
        int sum = 0;
        for (int k = 0; k < 4; ++k)
            sum = MXShareSteps::add(shares[k], sum, table[countedAt[k] + at]);
        return sum / 4;
    };
    const auto countedScore = [&](int x, int y) {
        return bytes ? countedScoreIn(countBytes, x, y) : countedScoreIn(counts, x, y);
    };
    const int halfC = c / 2;
    const int halfD = d / 2;
    const auto score = [&](int x, int y) {
        if (!countedRow || x < countedX0 || x >= countedX1) {
            VTPoint_<int> points[4];
            place(x, y, points);
            return calModuleScore(cluster, points, halfC, halfD, 680);
        }
        return countedScore(x, y);
    };
    // The candidates over 800 are held as score and place and added to the
    // list a few dozen at a time: the list grows once for them, and their
    // points are placed by one loop.
    constexpr int kPending = 64;
    Kept pending[kPending];
    int pendingCount = 0;
    const auto addPending = [&]() {
        addHeld(list, pending, pendingCount, nullptr, 0, offsets);
        pendingCount = 0;
    };
    // The three best of the rest seen, best first; a tie keeps the earlier
    // one. One that is not kept is not placed.
    const auto keep = [&](int x, int y, int s) {
        int at = topCount;
        while (at > 0 && s > top[at - 1].score)
            --at;
        if (at < 3) {
            for (int k = std::min(topCount, 2); k > at; --k)
                top[k] = top[k - 1];
            top[at] = {s, x, y};
            topCount = std::min(topCount + 1, 3);
        }
    };
    // Scores under 680 are neither kept nor displace any that are: their
    // diamonds need not all be counted, nor a candidate made.
    const auto take = [&](int x, int y, int s) {
        if (s < 680)
            return;
        if (s > 800) {
            pending[pendingCount++] = {s, x, y};
            if (pendingCount == kPending)
                addPending();
            ++over;
            return;
        }
        keep(x, y, s);
    };
    const auto consider = [&](int x, int y) { take(x, y, score(x, y)); };
    // The passing candidates of a row as one mask, bit i for column x + i,
    // taken in order: those of a counted row in counted columns without
    // the test of each.
    const auto takeMask = [&](int x, int y, std::uint64_t bits, bool allCounted) __attribute__((always_inline)) {
        if (allCounted && bytes) {
            for (; bits != 0; bits &= bits - 1) {
                const int column = x + __builtin_ctzll(bits);
                take(column, y, countedScoreIn(countBytes, column, y));
            }
        }
        if (allCounted) {
            for (; bits != 0; bits &= bits - 1) {
                const int column = x + __builtin_ctzll(bits);
                take(column, y, countedScoreIn(counts, column, y));
            }
        }
        for (; bits != 0; bits &= bits - 1)
            consider(x + __builtin_ctzll(bits), y);
    };
#if defined(__SSE2__)
    // The columns whose next two points' cells lie inside the tables, and
    // the rows where they do.
    int xa = area.x0;
    int xb = area.x1;
    int ya = area.y0;
    int yb = area.y1;
    const bool inTables = stepX == 1 && tables[0] && tables[1];
    for (int k = 1; k < 3 && inTables; ++k) {
        xa = std::max(xa, r.x + 1 - offsets[k].x);
        xb = std::min(xb, r.x + r.width - 1 - offsets[k].x);
        ya = std::max(ya, r.y + 1 - offsets[k].y);
        yb = std::min(yb, r.y + r.height - 1 - offsets[k].y);
    }
    // Cell of point k for candidate (x, y): cellsAt[k - 1] + y * width + x.
    std::ptrdiff_t cellsAt[2];
    for (int k = 1; k < 3; ++k)
        cellsAt[k - 1] = static_cast<std::ptrdiff_t>(offsets[k].y - r.y) * width + offsets[k].x - r.x;
    // Set up once for all the rows.
    const __m128i value = _mm_set1_epi8(static_cast<char>(want));
    const __m128i zero = _mm_setzero_si128();
    const auto load = [](const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    // Most windows are sixteen to sixty-four columns wide: their rows take
    // one mask each, its vectors and whether they are all counted set here.
    const int span = xb - xa;
    const bool shortRows = inTables && span >= 16 && span <= 64;
    const bool spanCounted = counted && xa >= countedX0 && xb <= countedX1;
    const int lastAt = span % 16 != 0 ? span - 16 : -1;
    const int wholeVectors = span / 16;
#endif
    // The candidates of columns [from, to) of row y, one at a time.
    const auto scalar = [&](const unsigned char* row, int y, int from, int to) {
        for (int x = from; x < to; x += stepX)
            if (row[x - ox] == want && crossed(1, x + offsets[1].x, y + offsets[1].y) &&
                crossed(2, x + offsets[2].x, y + offsets[2].y))
                consider(x, y);
    };
    const auto anyRow = [&](int y) {
        countedRow = counted && y >= countedY0 && y < countedY1;
        const unsigned char* row = f.ptr<unsigned char>(y - oy);
        int x = area.x0;
#if defined(__SSE2__)
        // Where both points' cells lie inside their tables, sixteen
        // candidates a vector, taken in order.
        if (inTables && y >= ya && y < yb && xb - xa >= 16) {
            scalar(row, y, x, xa);
            x = xa;
            // Cell of point k for candidate x: cells[k - 1] + x.
            const std::ptrdiff_t rowAt = static_cast<std::ptrdiff_t>(y) * width;
            const std::ptrdiff_t cells[2] = {cellsAt[0] + rowAt, cellsAt[1] + rowAt};
            // Bit i: candidate at + i passes.
            const auto passing = [&](int at) {
                const __m128i inner = _mm_cmpeq_epi8(load(row + at - ox), value);
                const __m128i missed = _mm_or_si128(_mm_cmpeq_epi8(load(tables[0] + (cells[0] + at)), zero),
                                                    _mm_cmpeq_epi8(load(tables[1] + (cells[1] + at)), zero));
                return static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_andnot_si128(missed, inner)));
            };
            // The passing candidates of up to sixty-four columns as one mask,
            // taken in order by one loop: sixteen columns or more a mask,
            // its last vector overlapping the one before where it must.
            while (x < xb) {
                const int left = xb - x;
                const int n = left <= 64 ? left : left - 64 >= 16 ? 64 : left - 16;
                std::uint64_t bits = 0;
                int at = 0;
                for (; at + 16 <= n; at += 16)
                    bits |= passing(x + at) << at;
                if (at < n)
                    bits |= passing(x + n - 16) << (n - 16);
                // A window wholly among the counted columns is scored
                // without the test of each candidate.
                takeMask(x, y, bits, countedRow && x >= countedX0 && x + n <= countedX1);
                x += n;
            }
        }
#endif
        scalar(row, y, x, area.x1);
    };
    int y = area.y0;
#if defined(__SSE2__)
    if (shortRows) {
        for (; y < std::min(ya, area.y1); y += stepY)
            anyRow(y);
        // The rows of one window, their pointers moved down a row at a time.
        const std::ptrdiff_t rowAt = static_cast<std::ptrdiff_t>(y) * width + xa;
        const unsigned char* first = tables[0] + (cellsAt[0] + rowAt);
        const unsigned char* second = tables[1] + (cellsAt[1] + rowAt);
        const std::ptrdiff_t cellsDown = width * stepY;
        const std::ptrdiff_t rowDown = static_cast<std::ptrdiff_t>(f.step[0]) * stepY;
        const int end = std::min(yb, area.y1);
        const unsigned char* row = y < end ? f.ptr<unsigned char>(y - oy) : nullptr;
        // Rows of byte counts counted whole, with no columns outside the
        // tables: their candidates are scored by one loop that holds its
        // pointers, a few rows at a time, and taken in order after. (Windows
        // of 16-bit counts are seldom this narrow: they keep the loop below.)
        const bool wholeCounted = bytes && spanCounted && area.x0 == xa && xb == area.x1;
        const auto countedBlock = [&](int rows) {
            const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(y) * width + xa;
            const unsigned char* const table = countBytes;
            CountedWindow window{row + xa - ox, rowDown, first, second,
                                 {table + (countedAt[0] + at), table + (countedAt[1] + at),
                                  table + (countedAt[2] + at), table + (countedAt[3] + at)},
                                 cellsDown, {shares[0], shares[1], shares[2], shares[3]},
                                 want, wholeVectors, lastAt};
            constexpr int kRowsAtOnce = 16;
            HeldCandidate high[kRowsAtOnce * 64];
            HeldCandidate held[kRowsAtOnce * 64];
            for (int done = 0; done < rows; done += kRowsAtOnce) {
                // Once three are kept, one no better than the third of them
                // would be dropped: it need not be held (those over 800
                // are held apart).
                const int floor = topCount == 3 ? std::max(680, top[2].score + 1) : 680;
                int highCount = 0;
                const int n = countedRows(window, xa, y + done * stepY, stepY, std::min(kRowsAtOnce, rows - done),
                                          floor, high, highCount, held);
                // Those over 800 join the list in order, after the ones
                // pending before them.
                if (highCount > 0) {
                    addHeld(list, pending, pendingCount, high, highCount, offsets);
                    pendingCount = 0;
                    over += highCount;
                }
                // The rest score 680 to 800.
                for (int k = 0; k < n; ++k)
                    keep(held[k].x, held[k].y, held[k].score);
            }
        };
        for (; y < end; y += stepY, row += rowDown, first += cellsDown, second += cellsDown) {
            countedRow = counted && y >= countedY0 && y < countedY1;
            if (countedRow && wholeCounted) {
                const int rows = (std::min(end, countedY1) - y + stepY - 1) / stepY;
                countedBlock(rows);
                // The loop's step moves on to the row after them.
                y += (rows - 1) * stepY;
                row += (rows - 1) * rowDown;
                first += (rows - 1) * cellsDown;
                second += (rows - 1) * cellsDown;
                continue;
            }
            if (area.x0 < xa)
                scalar(row, y, area.x0, xa);
            const std::uint64_t bits = passingMask(row + xa - ox, first, second, value, wholeVectors, lastAt);
            takeMask(xa, y, bits, countedRow && spanCounted);
            if (xb < area.x1)
                scalar(row, y, xb, area.x1);
        }
    }
#endif
    for (; y < area.y1; y += stepY)
        anyRow(y);
    addPending();
    for (int k = 0; k < std::min(topCount, 3 - std::min(over, 3)); ++k)
        pending[pendingCount++] = top[k];
    addPending();
}

}  // namespace kjq
}  // namespace veltrosan

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <opencv2/core.hpp>

#include "ostrune/MathUtils.h"
#include "ostrune/PerThread.h"
#include "falvex/Avx2Usable.h"
#include "sampling/MXClusterColours.h"
#include "sampling/MXCrossTables.h"
#include "sampling/MXDiamondCounts.h"
#include "sampling/MXPositionScores.h"
#include "sampling/MXSampler.h"
#include "sampling/MXWindowExtremes.h"
#include "sampling/MaxiCodeReferencePoints.h"
#include "twod/common/MirrorMode.h"

namespace veltrosan {
namespace kjq {

namespace {

// The least combination total that locates the symbol.
constexpr int kLocatedTotal = 700;

// Row pitch over column pitch of the hexagonal module grid: sqrt(3) / 2.
constexpr float kRowPerColumn = 0.8660254f;

// Search-window corners in sixteenths of the bull's-eye extents.
const int kAreaOffsets[2][6][2] = {{{-9, -14}, {3, -14}, {8, -3}, {3, 8}, {-9, 8}, {-14, -3}},
                                   {{8, -9}, {8, 3}, {-3, 8}, {-14, 3}, {-14, -9}, {-3, -14}}};
// [mirrored][quarter-turn bit 1][cluster] -> window column.
const int kAreaIndex[2][2][6] = {{{0, 1, 2, 3, 4, 5}, {3, 4, 5, 0, 1, 2}}, {{1, 0, 5, 4, 3, 2}, {4, 3, 2, 1, 0, 5}}};

#if KIT_AVX2_TARGET
// Rows [y0, y1) of the columns [lo, hi) widened to cover [from, to), in
// blocks of eight rows from a multiple of eight, the rows outside left as
// they are; the lists reach the next multiple of eight past their rows. The
// widenings of one list overlap: blocks at fixed places let each load take
// what the store before it left, where shifted blocks would wait for it.
__attribute__((target("avx2"))) void widenRowsAvx2(int* lo, int* hi, int y0, int y1, int from, int to)
{
    const __m256i left = _mm256_set1_epi32(from);
    const __m256i right = _mm256_set1_epi32(to);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i first = _mm256_set1_epi32(y0 - 1);
    const __m256i end = _mm256_set1_epi32(y1);
    for (int ly = y0 & ~7; ly < y1; ly += 8) {
        __m256i* l = reinterpret_cast<__m256i*>(lo + ly);
        __m256i* h = reinterpret_cast<__m256i*>(hi + ly);
        const __m256i low = _mm256_loadu_si256(l);
        const __m256i high = _mm256_loadu_si256(h);
        if (ly >= y0 && ly + 8 <= y1) {
            _mm256_storeu_si256(l, _mm256_min_epi32(low, left));
            _mm256_storeu_si256(h, _mm256_max_epi32(high, right));
            continue;
        }
        // A block at either end: its rows outside keep their columns.
        const __m256i rows = _mm256_add_epi32(lanes, _mm256_set1_epi32(ly));
        const __m256i inside = _mm256_and_si256(_mm256_cmpgt_epi32(rows, first), _mm256_cmpgt_epi32(end, rows));
        _mm256_storeu_si256(l, _mm256_blendv_epi8(low, _mm256_min_epi32(low, left), inside));
        _mm256_storeu_si256(h, _mm256_blendv_epi8(high, _mm256_max_epi32(high, right), inside));
    }
}
#endif

// The candidate lists of one location, kept by each thread: a location
// fills its six lists once for every turn, and lists made afresh for each
// location grow again from nothing.
struct LocationLists {
    MXSampler::ModuleList lists[6];
};

}  // namespace

void MXSampler::initSearchAreaInner(const VTPoint_<int>& centre, int a, int b, SearchArea areas[2][6]) const
{
    const int w = m_work->cols();
    const int h = m_work->rows();
    const int c = MathUtils::round(a / 10.0f);
    const int d = MathUtils::round(b / 10.0f);
    for (int r = 0; r < 2; ++r) {
        for (int i = 0; i < 6; ++i) {
            SearchArea& s = areas[r][i];
            s.x0 = centre.x + a * kAreaOffsets[r][i][0] / 16;
            s.y0 = centre.y + b * kAreaOffsets[r][i][1] / 16;
            s.x1 = s.x0 + 3 * a / 8;
            s.y1 = s.y0 + 3 * b / 8;
            s.x0 = std::max(s.x0, c + 1);
            s.y0 = std::max(s.y0, d + 1);
            s.x1 = std::min(s.x1, w - 2 - c);
            s.y1 = std::min(s.y1, h - 2 - d);
        }
    }
}

void MXSampler::CalLocPoints(int cluster, int variant, int x, int y, int c, int d, VTPoint_<int>* points) const
{
    const int l = variant < 2 ? 1 : -1;
    const int m = mirrored ? -l : l;
    const VTPoint_<int>& g0 = gridPoint(cluster, 0);
    points[0] = VTPoint_<int>(x, y);
    for (int k = 1; k < 4; ++k) {
        const VTPoint_<int>& g = gridPoint(cluster, k);
        const int dc = g.x - g0.x;
        const int dr = g.y - g0.y;
        if ((variant & 1) == 0)
            points[k] = VTPoint_<int>(x + ((g.y & 1) * c / 2 + dc * c) * m, y + dr * l * d);
        else
            points[k] = VTPoint_<int>(x - dr * l * c, y + ((g.y & 1) * d / 2 + dc * d) * m);
    }
}

bool MXSampler::maybeLocModule(const VTMatrix& filtered, int cluster, const VTPoint_<int>* points) const
{
    const cv::Mat& f = filtered.GetMat();
    for (int k = 0; k < 3; ++k)
        if (!crossHas(f, points[k], static_cast<unsigned char>(pixelValue(kPointColour[cluster][k]))))
            return false;
    return true;
}

int MXSampler::calPositionScore(const VTPoint_<int>& expected, const VTPoint_<int>& found, int s, int t)
{
    return PositionScores(s, t).of(expected, found);
}

void MXSampler::addPositionScore(ModuleList& list, int cluster, int variant, const VTPoint_<int>& centre, int a,
                                 int b) const
{
    const int l = variant < 2 ? 1 : -1;
    const int f = mirrored ? -l : l;
    const VTPoint_<int>& g = gridPoint(cluster, 0);
    // The bull's-eye spans nine columns and rows lie sqrt(3)/2 of a column
    // apart: a row is extent / 10.39. A tenth put the clusters six rows out
    // a quarter row too far, where a neighbour of the pattern could win.
    const auto rows = [](int n, int extent) {
        return static_cast<int>(static_cast<float>(n * extent) * kRowPerColumn / 9.0f);
    };
    VTPoint_<int> expected;
    if ((variant & 1) == 0)
        expected = VTPoint_<int>(centre.x + (g.x - 14) * f * a / 9, centre.y + rows((g.y - 16) * l, b));
    else
        expected = VTPoint_<int>(centre.x - rows((g.y - 16) * l, a), centre.y + (g.x - 14) * f * b / 9);
    // The neighbours of a cluster module often match its pattern as well; at
    // a tolerance of the whole bull's-eye radius a module's offset costs 3 %
    // and they win on a pixel of pattern score. A quarter of the extents
    // still allows for perspective and an inexact centre.
    const int s = a / 4;
    const int t = b / 4;
    const long long denominator = static_cast<long long>(s) * s + static_cast<long long>(t) * t;
    std::size_t from = 0;
#if KIT_AVX2_TARGET
    const int far = 1 << 29;
    if (Avx2Usable() && denominator > 0 && std::abs(expected.x) < far && std::abs(expected.y) < far)
        from = positionScoresAvx2(list.data(), list.size(), expected, denominator);
#endif
    const PositionScores position(s, t);
    for (std::size_t i = from; i < list.size(); ++i)
        list[i].score = (position.of(expected, list[i].points[0]) + list[i].score) / 2;
}

void MXSampler::adjModuleScore(ModuleList& list)
{
    long long total = 0;
    for (const LocationModule& m : list)
        total += static_cast<long long>(m.score) * m.score;
    if (total == 0) {
        for (LocationModule& m : list)
            m.share = 0u;
        return;
    }
    std::size_t from = 0;
#if KIT_AVX2_TARGET
    if (Avx2Usable() && total < (1ll << 53))
        from = sharesAvx2(list.data(), list.size(), total);
#endif
    const WholeQuotients byTotal(static_cast<std::uint64_t>(total));
    for (std::size_t i = from; i < list.size(); ++i)
        list[i].share = static_cast<unsigned>(byTotal.of(
            static_cast<std::uint64_t>(static_cast<long long>(list[i].score) * list[i].score * 1000)));
}

int MXSampler::checkLocations(const VTPoint_<int>& centre, int a, int b, VTPoint_<int>* points, int* order)
{
    if (!image || image->empty())
        return -1;
    return locate(*image, centre, a, b, points, order);
}

int MXSampler::locate(const VTMatrix& binary, const VTPoint_<int>& centre, int a, int b, VTPoint_<int>* points,
                      int* order)
{
    const int w = binary.cols();
    const int h = binary.rows();
    if (centre.x < 0 || centre.y < 0 || centre.x >= w || centre.y >= h || a <= 0 || b <= 0 || a >= w || b >= h)
        return -1;
    m_work = &binary;
    gridFitted = false;
    const int kx = a > 39 ? a / 20 : 1;
    const int ky = b > 39 ? b / 20 : 1;
    const int c = MathUtils::round(a / 10.0f);
    const int d = MathUtils::round(b / 10.0f);
    SearchArea areas[2][6];
    m_diamondC = c / 2;
    m_diamondD = d / 2;
    m_diamondSpans = diamondSpans(m_diamondC, m_diamondD);
    m_diamondArea = 0;
    for (int span : m_diamondSpans)
        m_diamondArea += 2 * span + 1;
    // Per mille of the diamond for each count of dark pixels, computed as
    // each score would compute it.
    m_darkShares.resize(static_cast<std::size_t>(m_diamondArea) + 1);
    m_lightShares.resize(m_darkShares.size());
    for (int dark = 0; dark <= m_diamondArea; ++dark) {
        const float share = static_cast<float>(dark) / static_cast<float>(m_diamondArea) * 1000.0f;
        m_darkShares[static_cast<std::size_t>(dark)] = share;
        m_lightShares[static_cast<std::size_t>(dark)] = 1000.0f - share;
    }
    m_darkSteps.assign(m_darkShares);
    m_lightSteps.assign(m_lightShares);
    // The candidates lie in the search windows and their confirming modules
    // within one and a half modules of them: the diamonds read lie in the
    // windows' union widened by that and a diamond's half extent.
    initSearchAreaInner(centre, a, b, areas);
    int rx0 = w, ry0 = h, rx1 = 0, ry1 = 0;
    for (const auto& set : areas)
        for (const SearchArea& area : set)
            if (area.x0 < area.x1 && area.y0 < area.y1) {
                rx0 = std::min(rx0, area.x0), ry0 = std::min(ry0, area.y0);
                rx1 = std::max(rx1, area.x1), ry1 = std::max(ry1, area.y1);
            }
    const int reach = 2 * std::max(c, d) + std::max(m_diamondC, m_diamondD) + 2;
    rx0 = std::max(0, rx0 - reach), ry0 = std::max(0, ry0 - reach);
    rx1 = std::min(w, rx1 + reach), ry1 = std::min(h, ry1 + reach);
    // Counts are kept in 16 bits, to keep the tables small.
    const bool small = m_diamondArea <= 32767 && rx1 - rx0 < 65535;
    m_diamondRect = small && rx0 < rx1 && ry0 < ry1 ? VTRect_<int>(rx0, ry0, rx1 - rx0, ry1 - ry0)
                                                    : VTRect_<int>(0, 0, 0, 0);
    const int rw = m_diamondRect.width;
    const int rh = m_diamondRect.height;
    const bool passes[2] = {mirrorMode == MM_NORMAL || mirrorMode == MM_BOTH,
                            mirrorMode == MM_MIRROR || mirrorMode == MM_BOTH};
    // Cross tests: light and dark in the eroded image, light in the dilated
    // one (first: whether the dilated image is read).
    const std::pair<bool, unsigned char> crossKinds[3] = {{false, 0}, {false, 255}, {true, 0}};
    // The candidates read the diamonds round their four points and the
    // cross tests of their next two alone: per rectangle row, the columns
    // [from, to) that the windows cover shifted by those points of their
    // turns and clusters.
    struct Needed {
        std::vector<int> from, to;
    };
    // Room to the next multiple of eight rows, for widenRowsAvx2.
    const std::size_t rows = (static_cast<std::size_t>(rh) + 7) / 8 * 8;
    Needed diamondNeed{std::vector<int>(rows, rw), std::vector<int>(rows, 0)};
    Needed crossNeed[3];
    for (Needed& need : crossNeed)
        need = diamondNeed;
    // The filtered pixels read: the windows' own and those round the cross
    // tests' points, [fx0, fx1) by [fy0, fy1).
    int fx0 = w, fy0 = h, fx1 = 0, fy1 = 0;
    // The rows [dy0, dy1) and columns [dx0, dx1) of the rectangle whose
    // diamonds the candidates read.
    int dx0 = rw, dy0 = rh, dx1 = 0, dy1 = 0;
    {
#if KIT_AVX2_TARGET
        const bool widenAvx2 = Avx2Usable();
#endif
        const auto widen = [&](Needed& need, const SearchArea& area, const VTPoint_<int>& o) {
            const int from = std::max(0, area.x0 + o.x - rx0);
            const int to = std::min(rw, area.x1 + o.x - rx0);
            const int y0 = std::max(0, area.y0 + o.y - ry0);
            const int y1 = std::min(rh, area.y1 + o.y - ry0);
            int* lo = need.from.data();
            int* hi = need.to.data();
            int rest = y0;
#if KIT_AVX2_TARGET
            if (widenAvx2) {
                widenRowsAvx2(lo, hi, y0, y1, from, to);
                rest = y1;
            }
#endif
            // Two plain loops, which the compiler does in vectors.
            for (int ly = rest; ly < y1; ++ly)
                lo[ly] = std::min(lo[ly], from);
            for (int ly = rest; ly < y1; ++ly)
                hi[ly] = std::max(hi[ly], to);
        };
        const auto diamondBounds = [&](const SearchArea& area, const VTPoint_<int>& o) {
            const int from = std::max(0, area.x0 + o.x - rx0);
            const int to = std::min(rw, area.x1 + o.x - rx0);
            const int y0 = std::max(0, area.y0 + o.y - ry0);
            const int y1 = std::min(rh, area.y1 + o.y - ry0);
            if (from < to && y0 < y1) {
                dx0 = std::min(dx0, from), dx1 = std::max(dx1, to);
                dy0 = std::min(dy0, y0), dy1 = std::max(dy1, y1);
            }
        };
        const auto reads = [&](const SearchArea& area, const VTPoint_<int>& o, int around) {
            fx0 = std::min(fx0, area.x0 + o.x - around), fy0 = std::min(fy0, area.y0 + o.y - around);
            fx1 = std::max(fx1, area.x1 + o.x + around), fy1 = std::max(fy1, area.y1 + o.y + around);
        };
        const bool before = mirrored;
        for (int pass = 0; pass < 2; ++pass) {
            if (!passes[pass])
                continue;
            mirrored = pass == 1;
            for (int v = 0; v < 4; ++v)
                for (int i = 0; i < 6; ++i) {
                    const SearchArea& area = areas[v & 1][kAreaIndex[pass][(v >> 1) & 1][i]];
                    if (area.x0 >= area.x1)
                        continue;
                    VTPoint_<int> offsets[4];
                    CalLocPoints(i, v, 0, 0, c, d, offsets);
                    for (int k = 0; k < 4; ++k) {
                        widen(diamondNeed, area, offsets[k]);
                        diamondBounds(area, offsets[k]);
                    }
                    reads(area, offsets[0], 0);
                    for (int k = 1; k < 3; ++k) {
                        reads(area, offsets[k], 1);
                        for (int t = 0; t < 3; ++t)
                            if (crossKinds[t].first == (i == 1) &&
                                crossKinds[t].second == pixelValue(kPointColour[i][k]))
                                widen(crossNeed[t], area, offsets[k]);
                    }
                }
        }
        mirrored = before;
    }
    // Only the pixels read are eroded and dilated, as a view that still sees
    // the pixels around it. Where the rectangle meets the image's edge the
    // view does too: the cross tests there tell the image's edge by it.
    const bool inRect = rw > 0 && rh > 0;
    VTRect_<int> filteredRect = m_diamondRect;
    if (inRect && fx0 < fx1 && fy0 < fy1) {
        const int x0 = rx0 == 0 ? 0 : std::max(rx0, fx0);
        const int y0 = ry0 == 0 ? 0 : std::max(ry0, fy0);
        const int x1 = rx1 == w ? w : std::min(rx1, fx1);
        const int y1 = ry1 == h ? h : std::min(ry1, fy1);
        if (x0 < x1 && y0 < y1)
            filteredRect = VTRect_<int>(x0, y0, x1 - x0, y1 - y0);
    }
    const VTMatrix part = inRect ? VTMatrix(binary, filteredRect, false) : VTMatrix();
    const VTMatrix* filterSource = inRect ? &part : &binary;
    m_filteredOrigin = inRect ? VTPoint_<int>(filteredRect.x, filteredRect.y) : VTPoint_<int>(0, 0);
    // Eroded and dilated by one pass over the view.
    cv::Mat erodedPixels;
    cv::Mat dilatedPixels;
    VTRef<VTMatrix> eroded;
    VTRef<VTMatrix> dilated;
    if (WindowExtremes(filterSource->GetMat(), kx, ky, erodedPixels, dilatedPixels)) {
        // Held, not copied.
        eroded = MakeRef<VTMatrix>();
        eroded->SetMat(erodedPixels);
        dilated = MakeRef<VTMatrix>();
        dilated->SetMat(dilatedPixels);
    }
    if (!eroded || !dilated) {
        m_work = nullptr;
        m_diamondRect = VTRect_<int>();
        return -1;
    }
    // Every cell read is written below: the table starts uncleared.
    const std::size_t cells = static_cast<std::size_t>(rw) * static_cast<std::size_t>(rh);
    m_diamondBytes = m_diamondArea <= 255;
    m_diamonds.resize(m_diamondBytes ? (cells + 1) / 2 : cells);
    // Dark pixels left of each column of the rectangle, row by row.
    const cv::Mat& work = binary.GetMat();
    // Every count is written below: the table starts uncleared.
    const std::size_t prefixCells = static_cast<std::size_t>(rh) * (static_cast<std::size_t>(rw) + 1);
    m_darkPrefix.resize(m_diamondBytes ? (prefixCells + 1) / 2 : prefixCells);
#if KIT_AVX2_TARGET
    const bool countsAvx2 = Avx2Usable();
#endif
    const int hc = m_diamondC;
    const int hd = m_diamondD;
    // The columns [from, to) of diamond row ly that the candidates read,
    // none where from >= to.
    const auto diamondColumns = [&](int ly, int& from, int& to) {
        from = std::max(hc, diamondNeed.from[static_cast<std::size_t>(ly)]);
        to = std::min(rw - hc, diamondNeed.to[static_cast<std::size_t>(ly)]);
    };
    // The diamonds read take the running counts of their rows and columns
    // alone: rows [py0, py1) and columns [px0, px1] of the running counts.
    // A diamond's count is a difference within one row, so each row may
    // count from px0 on.
    const bool anyDiamond = rw > 2 * hc && std::max(dx0, hc) < std::min(dx1, rw - hc) &&
                            std::max(dy0, hd) < std::min(dy1, rh - hd);
    const int py0 = anyDiamond ? std::max(dy0, hd) - hd : 0;
    const int py1 = anyDiamond ? std::min(dy1, rh - hd) + hd : 0;
    const int px0 = anyDiamond ? std::max(dx0, hc) - hc : 0;
    const int px1 = anyDiamond ? std::min(dx1, rw - hc) + hc : 0;
    const int counted = px1 - px0;
    // Byte counts of all the rows in one call where it can.
    bool bytesCounted = false;
#if KIT_AVX2_TARGET
    if (m_diamondBytes && countsAvx2 && py0 < py1) {
        darkCountRowsOf32(work.ptr<unsigned char>(ry0 + py0) + rx0 + px0, static_cast<std::ptrdiff_t>(work.step[0]),
                          darkPrefixBytes() + static_cast<std::size_t>(py0) * (static_cast<std::size_t>(rw) + 1) + px0,
                          static_cast<std::ptrdiff_t>(rw) + 1, py1 - py0, counted);
        bytesCounted = true;
    }
#endif
    for (int y = py0; m_diamondBytes && !bytesCounted && y < py1; ++y) {
        const unsigned char* row = work.ptr<unsigned char>(ry0 + y) + rx0 + px0;
        unsigned char* prefix =
            darkPrefixBytes() + static_cast<std::size_t>(y) * (static_cast<std::size_t>(rw) + 1) + px0;
        prefix[0] = 0;
        int x = 0;
#if KIT_AVX2_TARGET
        if (countsAvx2)
            x = darkCountsOf32(row, counted, prefix);
#endif
        unsigned dark = prefix[x];
        for (; x < counted; ++x) {
            dark += row[x] == 255 ? 1u : 0u;
            prefix[x + 1] = static_cast<unsigned char>(dark);
        }
    }
    for (int y = py0; !m_diamondBytes && y < py1; ++y) {
        const unsigned char* row = work.ptr<unsigned char>(ry0 + y) + rx0 + px0;
        std::uint16_t* prefix = reinterpret_cast<std::uint16_t*>(m_darkPrefix.data()) +
                                static_cast<std::size_t>(y) * (static_cast<std::size_t>(rw) + 1) + px0;
        int dark = 0;
        prefix[0] = 0;
        int x = 0;
#if KIT_AVX2_TARGET
        if (countsAvx2)
            x = darkCountsOf16(row, counted, prefix);
#endif
#if defined(__SSE2__)
        // Eight 16-bit running counts a vector (the row is under 65535 wide).
        const __m128i full = _mm_set1_epi8(static_cast<char>(255));
        const __m128i one = _mm_set1_epi16(1);
        __m128i carry = _mm_set1_epi16(static_cast<short>(prefix[x]));
        for (; x + 8 <= counted; x += 8) {
            const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + x));
            __m128i v = _mm_and_si128(_mm_unpacklo_epi8(_mm_cmpeq_epi8(bytes, full), full), one);
            v = _mm_add_epi16(v, _mm_slli_si128(v, 2));
            v = _mm_add_epi16(v, _mm_slli_si128(v, 4));
            v = _mm_add_epi16(_mm_add_epi16(v, _mm_slli_si128(v, 8)), carry);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(prefix + x + 1), v);
            const __m128i top = _mm_shufflehi_epi16(v, 0xFF);
            carry = _mm_unpackhi_epi64(top, top);
        }
        dark = prefix[x];
#endif
        for (; x < counted; ++x) {
            dark += row[x] == 255 ? 1 : 0;
            prefix[x + 1] = static_cast<std::uint16_t>(dark);
        }
    }
    // The candidates read most diamonds that lie wholly inside the
    // rectangle: those round their points are counted up front, a row of
    // them at a time.
    // One pass for either width of counts: byte counts from byte running
    // counts, 16-bit counts from 16-bit ones.
    const auto countDiamonds = [&](auto* counts, const auto* prefixes) {
        using Prefix = std::remove_cv_t<std::remove_pointer_t<decltype(prefixes)>>;
        using Count = std::remove_pointer_t<decltype(counts)>;
#if KIT_AVX2_TARGET
        // The ends are laid once, for the first row of diamonds; the rows
        // after read them whole prefix rows further down.
        if (rw > 2 * hc && rh > 2 * hd && Avx2Usable()) {
            std::vector<const Prefix*> ends(static_cast<std::size_t>(2 * (2 * hd + 1)));
            for (int dy = -hd; dy <= hd; ++dy) {
                const int span = m_diamondSpans[static_cast<std::size_t>(dy + hd)];
                const Prefix* row = prefixes + static_cast<std::size_t>(hd + dy) * (static_cast<std::size_t>(rw) + 1);
                ends[static_cast<std::size_t>(2 * (dy + hd))] = row + span + 1;
                ends[static_cast<std::size_t>(2 * (dy + hd) + 1)] = row - span;
            }
            diamondRowsAvx2(counts, rw, ends.data(), static_cast<std::ptrdiff_t>(rw) + 1, 2 * hd + 1, hd, rh - hd,
                            diamondNeed.from.data(), diamondNeed.to.data(), hc, rw - hc);
            return;
        }
#endif
        for (int ly = hd; ly < rh - hd; ++ly) {
            if (rw <= 2 * hc)
                break;
            int from = 0, to = 0;
            diamondColumns(ly, from, to);
            if (from >= to)
                continue;
            Count* out = counts + static_cast<std::size_t>(ly) * static_cast<std::size_t>(rw);
            const auto prefixRow = [&](int dy) {
                return prefixes + static_cast<std::size_t>(ly + dy) * (static_cast<std::size_t>(rw) + 1);
            };
            std::fill(out + from, out + to, Count(0));
            const auto spanAt = [&](int dy) { return m_diamondSpans[static_cast<std::size_t>(dy + hd)]; };
            int dy = -hd;
            for (; dy + 1 <= hd; dy += 2)
                addDiamondRows(out, prefixRow(dy), spanAt(dy), prefixRow(dy + 1), spanAt(dy + 1), from, to);
            if (dy <= hd)
                addDiamondRow(out, prefixRow(dy), spanAt(dy), from, to);
        }
    };
    if (m_diamondBytes)
        countDiamonds(diamondBytes(), static_cast<const unsigned char*>(darkPrefixBytes()));
    else
        countDiamonds(diamonds(), darkPrefix());

    for (int t = 0; t < 3; ++t) {
        CrossTable& table = m_crosses[static_cast<std::size_t>(t)];
        table.source = crossKinds[t].first ? dilated.get() : eroded.get();
        table.want = crossKinds[t].second;
        // Every cell read is written: the table starts uncleared.
        table.cells.resize(static_cast<std::size_t>(m_diamondRect.width) *
                           static_cast<std::size_t>(m_diamondRect.height));
        crossTable(table.source->GetMat(),
                   VTRect_<int>(m_diamondRect.x - m_filteredOrigin.x, m_diamondRect.y - m_filteredOrigin.y,
                                m_diamondRect.width, m_diamondRect.height),
                   table.want, crossNeed[t].from.data(), crossNeed[t].to.data(),
                   reinterpret_cast<unsigned char*>(table.cells.data()));
    }

    int bestTotal = 0;
    int bestJudged = INT_MIN;
    bool bestMirrored = false;
    int bestVariant = 0;
    LocationModule winner[6];
    bool winnerFound[6] = {false, false, false, false, false, false};
    const bool wasMirrored = mirrored;
    // One set of candidate lists for every turn: cleared, they keep their
    // storage.
    PerThreadLoan<LocationLists> loan;
    ModuleList* const lists = loan.value.lists;
    for (int pass = 0; pass < 2; ++pass) {
        if (!passes[pass])
            continue;
        mirrored = pass == 1;
        for (int v = 0; v < 4; ++v) {
            for (int i = 0; i < 6; ++i)
                lists[i].clear();
            // A turn with three clusters unfound totals 0 however the rest
            // fare: the lists are filled in turn until that is clear. The
            // light cluster, matched by most of the light ground, comes last.
            const int fillOrder[6] = {0, 2, 3, 4, 5, 1};
            int unfound = 0;
            for (int at = 0; at < 6 && unfound < 3; ++at) {
                const int i = fillOrder[at];
                const SearchArea& area = areas[v & 1][kAreaIndex[pass][(v >> 1) & 1][i]];
                getPossibleLocModule(i == 1 ? *dilated : *eroded, i, v, area, c, d, lists[i]);
                addPositionScore(lists[i], i, v, centre, a, b);
                adjModuleScore(lists[i]);
                unfound += lists[i].empty() ? 1 : 0;
            }
            LocationModule chosen[6];
            bool found[6];
            int ranked[6];
            const int total = findRealLocPoints(lists, centre, a, b, chosen, ranked, found);
            // A turn half way round can match most cluster patterns as well,
            // on modules well away from where that turn expects them: turns
            // are compared on pattern scores weighed with position, as each
            // cluster's candidates were ranked.
            int clusters = 0;
            int misplaced = 0;
            for (int i = 0; i < 6; ++i)
                if (found[i])
                    ++clusters;
            for (int i = 0; i < 6; ++i)
                if (found[i])
                    misplaced += (chosen[i].baseScore - chosen[i].score) / clusters;
            const int judged = total - misplaced / 10;
            if (total >= kLocatedTotal && judged > bestJudged) {
                bestJudged = judged;
                bestTotal = total;
                bestMirrored = pass == 1;
                bestVariant = v;
                std::copy(chosen, chosen + 6, winner);
                std::copy(found, found + 6, winnerFound);
                std::copy(ranked, ranked + 6, order);
            }
        }
    }
    mirrored = wasMirrored;
    m_work = nullptr;
    m_diamonds.clear();
    m_darkPrefix.clear();
    for (CrossTable& table : m_crosses) {
        table.source = nullptr;
        table.cells.clear();
    }
    m_diamondRect = VTRect_<int>();
    if (bestTotal < kLocatedTotal)
        return -1;
    if (bestMirrored)
        mirrored = true;
    for (int i = 0; i < 6; ++i)
        points[i] = winnerFound[i] ? winner[i].points[0] : VTPoint_<int>(-1, -1);
    // At three pixels a module the cluster patterns match a pixel or two
    // off, most of a module, and the pitches taken from them go wrong; the
    // clusters lie on one grid, and the grid fitted to all of them places
    // each better than its own match.
    gridFitted = c <= 3 && d <= 3;
    if (gridFitted)
        fitClustersToGrid(points);
    return locationAngle(points, bestVariant);
}

}  // namespace kjq
}  // namespace veltrosan

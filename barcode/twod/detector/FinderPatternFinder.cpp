/*
 * Checks whether a suspected finder pattern shows the dark-light ratio 1:1:3:1:1 along rows and
 * columns. A probe has cutLineRuns() split a line into runs of one colour, scoreRuns() rate them,
 * and linePixel() turn run positions back into image points. One check tries up to five parallel
 * lines on a single axis; the other lets crossingsAgree() collect lines of both axes in
 * m_crossings, which measureCrossings() then averages. The run buffers, m_probeInfo and
 * m_crossings are scratch state that the next probe or check overwrites, so one finder can run
 * only one check at a time.
 */
#include "twod/detector/FinderPatternFinder.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "falvex/VT_BinaryImageProbeLine.h"

namespace zxing {
namespace qrcode {

using veltrosan::VTPoint_;
using veltrosan::VTRef;

namespace {

// Ratio r folded into (0, 1]: how close the measured share is to the expected one.
float fold(float r)
{
    return r > 1.0f ? 1.0f / r : r;
}

float bound(double factor, float size)
{
    return static_cast<float>(factor * size);
}

int coord(const VTPoint_<int>& p, int axis)
{
    return axis == 0 ? p.x : p.y;
}

// Offsets (in module sizes) and band tags of the nine confirming lines of an axis.
const float kLineOffsets[9] = {0.0f, 1.0f, -1.0f, 2.2f, -2.1f, 0.6f, -0.6f, 1.9f, -1.8f};
const int kLineTags[9] = {3, 4, 2, 5, 1, 4, 2, 5, 1};

int offsetLine(int base, float offset, float moduleSize)
{
    // The distance is rounded before the sign is applied, so both sides round alike: -2.1 at a
    // module size of 4 gives 8.4, hence base - 8.
    int step = static_cast<int>(std::fabs(offset) * moduleSize + 0.5f);
    return offset < 0 ? base - step : base + step;
}

char edgeModeFor(int start, int end, int last)
{
    // 1 means the line starts at the near border, 2 that it ends at the far one. A line that
    // touches both gets 1, and probeRatioLine() then adds no closing pixel.
    if (start == 0)
        return 1;
    return end == last ? 2 : 0;
}

void copyRing(const FinderPatternRingPoints& from, FinderPatternRingPoints& to)
{
    to.tag = from.tag;
    to.outerStart = from.outerStart;
    to.outerEnd = from.outerEnd;
    to.innerStart = from.innerStart;
    to.innerEnd = from.innerEnd;
    to.coreStart = from.coreStart;
    to.coreEnd = from.coreEnd;
}

// A probe line kept by a pattern check, as the probe left it.
struct Crossing {
    float score;
    float centres[3];
    float moduleSize;
    // 5 for a match on five runs, through the core; 3 for a match on three runs, beside it.
    std::uint8_t kind;
    int tag;
    VTPoint_<int> ring[6];
};

// The crossings of one axis, by index in their order: the lines kept by a
// pattern check, ordered by module size (the earlier first among equals) and
// rid of those far from the 70th percentile size. Records are built only
// for a check that passes: most on noise fail.
struct CrossingList {
    static constexpr int kLines = 9;
    // Nine slots are enough because a check probes each of an axis's nine lines at most once;
    // add() tests no bound.
    Crossing lines[kLines];
    int kept = 0;
    // Indices into lines, of which the first size entries are valid. kept counts the slots used,
    // so a line dropped by the filter leaves its slot behind unused.
    int order[kLines];
    int size = 0;

    void add(const OneDimensionPatternInfo& info, int tag)
    {
        Crossing& c = lines[kept];
        c.score = info.score;
        std::copy(std::begin(info.centres), std::end(info.centres), std::begin(c.centres));
        c.moduleSize = info.moduleSize;
        c.kind = info.kind;
        c.tag = tag;
        const FinderPatternRingPoints& r = *info.ringPoints[0];
        const VTPoint_<int> points[6] = {r.outerStart, r.outerEnd, r.innerStart, r.innerEnd, r.coreStart, r.coreEnd};
        std::copy(std::begin(points), std::end(points), std::begin(c.ring));
        order[size++] = kept++;
    }

    void filterByModuleSize()
    {
        if (size == 0)
            return;
        for (int i = 1; i < size; ++i) {
            const int moved = order[i];
            int j = i;
            for (; j > 0 && lines[moved].moduleSize < lines[order[j - 1]].moduleSize; --j)
                order[j] = order[j - 1];
            order[j] = moved;
        }
        // The index stays below size: 5 lines give 3, one line gives 0. With a reference of 4,
        // sizes from 3.68 to 4.32 stay. The reference line passes its own test, so a list with
        // lines does not end up empty.
        const float reference = lines[order[static_cast<size_t>(0.7 * static_cast<double>(size))]].moduleSize;
        int n = 0;
        for (int i = 0; i < size; ++i) {
            const float m = lines[order[i]].moduleSize;
            if (!(m < 0.92f * reference || m > 1.08f * reference))
                order[n++] = order[i];
        }
        size = n;
    }
};

// Averages the strong entries of one axis into its record; true when one of
// them crossed the dark core.
bool combineAxis(const std::vector<OneDimensionPatternInfo>& list, OneDimensionPatternInfo& axis)
{
    float best = 0.0f;
    // A match beside the core counts at 90 percent when the bar is set, but is compared and
    // averaged with its full score. A best of 0.95 puts the bar at 0.76, a best of 0.6 at 0.55.
    for (const auto& e : list)
        best = std::max(best, e.kind == 3 ? 0.9f * e.score : e.score);
    float threshold = std::max(0.8f * best, 0.55f);
    float scoreSum = 0.0f, sizeSum = 0.0f;
    float centreSums[3] = {0.0f, 0.0f, 0.0f};
    int centreCounts[3] = {0, 0, 0};
    int contributors = 0;
    bool anyFive = false;
    for (const auto& e : list) {
        if (e.score < threshold)
            continue;
        ++contributors;
        scoreSum += e.score;
        sizeSum += e.moduleSize;
        for (int k = 0; k < 3; ++k) {
            // A centre that a line did not measure is negative, so each of the three needs its own
            // count as divisor.
            if (e.centres[k] > 0) {
                centreSums[k] += e.centres[k];
                ++centreCounts[k];
            }
        }
        if (e.kind == 5)
            anyFive = true;
        if (!e.ringPoints.empty()) {
            // A first ring record tagged -1 is a placeholder and gets replaced; otherwise the list
            // grows. The reference is shared with the line, which is why keptLine() looks at the
            // reference count before it reuses a ring.
            if (!axis.ringPoints.empty() && axis.ringPoints[0]->tag == -1)
                axis.ringPoints[0] = e.ringPoints[0];
            else
                axis.ringPoints.push_back(e.ringPoints[0]);
        }
    }
    if (contributors > 0) {
        axis.score = scoreSum / static_cast<float>(contributors);
        axis.moduleSize = sizeSum / static_cast<float>(contributors);
    }
    for (int k = 0; k < 3; ++k) {
        axis.centreCounts[k] = centreCounts[k];
        axis.centres[k] = centreCounts[k] > 0 ? centreSums[k] / static_cast<float>(centreCounts[k]) : 0.0f;
    }
    axis.kind = anyFive ? 5 : 3;
    return anyFive;
}

float pointDistance(const VTPoint_<float>& a, float x, float y)
{
    float dx = a.x - x, dy = a.y - y;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

FinderPatternFinder::FinderPatternFinder(const VTRef<veltrosan::VTMatrix>& image, bool isMicro)
    : m_image(image), m_isMicro(isMicro)
{
    for (auto& list : m_pointLists)
        list.reserve(20);
}

int FinderPatternFinder::cutLineRuns(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    using veltrosan::VT_BinaryImageProbeLine;
    // Negative coordinates compare as large unsigned ones: one test a side.
    auto inside = [this](const VTPoint_<int>& p) {
        return (static_cast<unsigned>(p.x) < static_cast<unsigned>(width())) &
               (static_cast<unsigned>(p.y) < static_cast<unsigned>(height()));
    };
    // Slanted lines and lines that leave the image go to the probe object. The null test comes
    // first, so the bounds are not asked for without an image. The flag also tells
    // probeRatioLine() and linePixel() where the runs are held.
    m_probedRuns = !m_image || (a.x != b.x && a.y != b.y) || !(inside(a) & inside(b));
    if (m_probedRuns) {
        const VT_BinaryImageProbeLine::ParameterObject params(m_image.get(), a, b);
        if (m_probe)
            m_probe->Relay(params);
        else
            m_probe.emplace(params, 0);
        const auto& segments = m_probe->GetSegmentInfoVector();
        // The extra entry is room for the closing run that probeRatioLine() may add. The buffer
        // never shrinks, so entries past the returned count can be leftovers of earlier lines.
        m_runs.resize(std::max(m_runs.size(), segments.size() + 1));
        for (std::size_t i = 0; i < segments.size(); ++i)
            m_runs[i] = LineRun{segments[i].startPosition, segments[i].length, segments[i].color};
        return static_cast<int>(segments.size());
    }
    // A row or a column inside the image: the runs are cut straight from the
    // pixels, as the probe line would cut them.
    const cv::Mat& image = m_image->GetMat();
    const int dx = (b.x > a.x) - (b.x < a.x), dy = (b.y > a.y) - (b.y < a.y);
    const int n = std::abs(b.x - a.x) + std::abs(b.y - a.y) + 1;
    // The row step is made signed before the product, which would otherwise wrap for a line that
    // runs upwards.
    const std::ptrdiff_t delta = dx + static_cast<std::ptrdiff_t>(dy) * static_cast<std::ptrdiff_t>(image.step[0]);
    const unsigned char* pixels =
        image.data + static_cast<std::size_t>(a.y) * image.step[0] + static_cast<std::size_t>(a.x);
    // Room for a run per pixel and a closing one.
    if (m_runEdges.size() < static_cast<std::size_t>(n) + 2)
        m_runEdges.resize(static_cast<std::size_t>(n) + 2);
    // Without branches: on noise the colour changes unpredictably. Where
    // the next run would start is written at every pixel and kept where the
    // colour changes.
    int* edges = m_runEdges.data();
    int count = 0, colour = pixels[0];
    const unsigned char* p = pixels;
    // Pixels 0, 0, 255, 255, 0 leave edges 0, 2, 4 and, after the loop, 5: three runs of 2, 2 and
    // 1. Raw values are compared, so the image must use a single value for each colour.
    for (int j = 1; j < n; ++j) {
        p += delta;
        const int v = *p;
        edges[count + 1] = j;
        count += v != colour;
        colour = v;
    }
    edges[0] = 0;
    edges[++count] = n;
    m_firstRunColour = pixels[0];
    m_lastRunColour = colour;
    return count;
}

VTPoint_<int> FinderPatternFinder::linePixel(const VTPoint_<int>& a, const VTPoint_<int>& b, int position) const
{
    // Holds only for the a and b of the latest cutLineRuns() call. On a directly cut row from (10,
    // 4) to (2, 4), position 3 is (7, 4).
    if (m_probedRuns)
        return m_probe->GetSamplePixelsOnProbeLine()[static_cast<std::size_t>(position)];
    return VTPoint_<int>(a.x + position * ((b.x > a.x) - (b.x < a.x)), a.y + position * ((b.y > a.y) - (b.y < a.y)));
}

float FinderPatternFinder::FindProbeLineSatisifyQRPatternRatioIntervalPts(
    const veltrosan::VT_LineSegmentEnhanced& line, float* centres, float& moduleSize, char& kind, float expectedSize,
    int axis, char edgeMode, OneDimensionPatternInfo& info)
{
    return probeRatioLine(line.startPoint, line.endPoint, centres, moduleSize, kind, expectedSize, axis, edgeMode,
                          info);
}

namespace {

// Runs of a row or column: each starts where the one before ends.
struct EdgeRuns {
    const int* edges;
    int colour0;
    int start(int k) const { return edges[k]; }
    int length(int k) const { return edges[k + 1] - edges[k]; }
    int firstColour() const { return colour0; }
};

// Runs as a probe line cut them.
template <typename Run>
struct ListRuns {
    const Run* runs;
    int start(int k) const { return runs[k].start; }
    int length(int k) const { return runs[k].length; }
    int firstColour() const { return runs[0].color; }
};

}  // namespace

float FinderPatternFinder::probeRatioLine(const VTPoint_<int>& from, const VTPoint_<int>& to, float* centres,
                                          float& moduleSize, char& kind, float expectedSize, int axis, char edgeMode,
                                          OneDimensionPatternInfo& info)
{
    int n = cutLineRuns(from, to);
    // A pattern cut by the far image border is closed with one light pixel.
    if (m_probedRuns) {
        const LineRun* runs = m_runs.data();
        // scoreRuns() never lets a match include the last run, so a pattern that ends at the
        // border needs one more run behind it to be found.
        if (edgeMode == 2 && n > 0 && runs[n - 1].color == 255) {
            m_runs[static_cast<std::size_t>(n)] = LineRun{runs[n - 1].start + runs[n - 1].length, 1, 0};
            ++n;
        }
        return scoreRuns(ListRuns<LineRun>{runs}, n, from, to, centres, moduleSize, kind, expectedSize, axis, edgeMode,
                         info);
    }
    if (edgeMode == 2 && m_lastRunColour == 255) {
        // Edges 0, 2, 5 become 0, 2, 5, 6; the second spare entry of m_runEdges is there for this.
        m_runEdges[static_cast<std::size_t>(n) + 1] = m_runEdges[static_cast<std::size_t>(n)] + 1;
        ++n;
    }
    return scoreRuns(EdgeRuns{m_runEdges.data(), m_firstRunColour}, n, from, to, centres, moduleSize, kind,
                     expectedSize, axis, edgeMode, info);
}

// Finds where five runs best fit 1:1:3:1:1 or three fit 1:5:1, the latter being a line through the
// light ring beside the core. On equal scores the earlier match stays, and a score above 0.85 ends
// the search. On failure the result is 0 while centres, moduleSize and the ring keep their old
// contents, so callers must test the score first.
template <typename Runs>
float FinderPatternFinder::scoreRuns(const Runs& runs, int n, const VTPoint_<int>& from, const VTPoint_<int>& to,
                                     float* centres, float& moduleSize, char& kind, float expectedSize, int axis,
                                     char edgeMode, OneDimensionPatternInfo& info)
{
    if (n <= 4)
        return 0.0f;
    bool fiveAllowed = n > 6;
    // Where the search starts depends on the first run's colour: chosen
    // without a branch, as on noise either colour comes first.
    const int lightStart = edgeMode == 1 ? 0 : 2;
    // A first run of VBC_BLACK starts the search at run 1. With the other colour it starts at run
    // 0 at the near border, but at run 2 elsewhere, because the start of the line may have cut the
    // first run short.
    const int darkFirst = runs.firstColour() == veltrosan::VBC_BLACK ? 1 : 0;
    const int s0 = lightStart + darkFirst * (1 - lightStart);

    // The limits are about 0.65 and 1.5 times the expected share: 3/7 for the core, 5/7 for the
    // middle of three runs, 1 for the whole. An expected width of 28 admits a core of 8 to 17
    // pixels and a total of 19 to 42.
    const float coreLow = bound(0.2782, expectedSize), coreHigh = bound(0.642, expectedSize);
    const float midLow = bound(0.4641, expectedSize), midHigh = bound(1.071, expectedSize);
    const float widthLow = bound(0.65, expectedSize), widthHigh = bound(1.5, expectedSize);

    float best = 0.0f;
    int bestStart = -1;
    int bestKind = 0;
    // Runs alternate in colour, so steps of two keep s on the colour of the first start.
    for (int s = s0; s < n - 3; s += 2) {
        if (fiveAllowed && s >= n - 5)
            fiveAllowed = false;
        if (fiveAllowed) {
            const float l2 = static_cast<float>(runs.length(s + 2));
            float total = 0.0f;
            for (int k = 0; k < 5; ++k)
                total += static_cast<float>(runs.length(s + k));
            if (l2 >= coreLow && l2 <= coreHigh && total >= widthLow && total <= widthHigh) {
                // Runs 3, 4, 11, 5, 5 give m = 4, a core of 11/12 = 0.92 and folds of 0.75, 1, 0.8
                // and 0.8, so the score is 4.27 / 5 = 0.85. A core below 0.69 leaves the score at
                // 0 whatever the other runs are.
                const float m = total / 7.0f;
                const float core = fold(l2 / (3.0f * m));
                float score = 0.0f;
                if (core >= 0.69f) {
                    score = core;
                    for (int k : {0, 1, 3, 4})
                        score += fold(static_cast<float>(runs.length(s + k)) / m);
                    score /= 5.0f;
                }
                if (score > best) {
                    best = score;
                    bestStart = s;
                    bestKind = 5;
                }
            }
            // Leaving before the three-run test keeps a strong match through the core from being
            // replaced by one beside it.
            if (best > 0.85f)
                break;
        }
        const float l0 = static_cast<float>(runs.length(s));
        const float l1 = static_cast<float>(runs.length(s + 1));
        const float l2 = static_cast<float>(runs.length(s + 2));
        const float t3 = l0 + l1 + l2;
        if (l1 >= midLow && l1 <= midHigh && t3 >= widthLow && t3 <= widthHigh) {
            const float m = t3 / 7.0f;
            const float score = (fold(l0 / m) + fold(l1 / (5.0f * m)) + fold(l2 / m)) / 3.0f;
            if (score > best) {
                best = score;
                bestStart = s;
                bestKind = 3;
            }
        }
        if (best > 0.85f)
            break;
    }
    kind = static_cast<char>(bestKind);
    if (best < 0.55f || bestStart < 0)
        return 0.0f;

    const int s = bestStart, k = bestKind;
    if (info.ringPoints.empty())
        info.ringPoints.push_back(veltrosan::MakeRef<FinderPatternRingPoints>());
    FinderPatternRingPoints& ring = *info.ringPoints[0];
    auto last = [&runs](int run) { return runs.start(run) + runs.length(run) - 1; };
    ring.outerStart = linePixel(from, to, runs.start(s));
    // Run s + k exists because the loop bounds leave one run after a match. It may be the added
    // closing pixel, which is not on the line, hence the step back to the last pixel of the match.
    ring.outerEnd = linePixel(from, to, runs.start(s + k) - 1);
    ring.innerStart = linePixel(from, to, runs.start(s + 1));
    // For five runs the inner span covers runs s + 1 to s + 3, for three it is the middle run
    // alone.
    ring.innerEnd = linePixel(from, to, last(s + k - 2));
    // A record reused across lines must not keep a core from an earlier one.
    ring.coreStart = k == 5 ? linePixel(from, to, runs.start(s + 2)) : VTPoint_<int>(-1, -1);
    ring.coreEnd = k == 5 ? linePixel(from, to, last(s + 2)) : VTPoint_<int>(-1, -1);
    const int a = axis;
    // Centres are measured between pixel edges: pixels 10 to 37 give 48 / 2 = 24 and a module size
    // of 28 / 7 = 4. That size is positive only when the line runs towards rising coordinates.
    centres[0] = static_cast<float>(coord(ring.outerStart, a) + coord(ring.outerEnd, a) + 1) / 2.0f;
    centres[1] = static_cast<float>(coord(ring.innerStart, a) + coord(ring.innerEnd, a) + 1) / 2.0f;
    centres[2] = k == 5 ? static_cast<float>(coord(ring.coreStart, a) + coord(ring.coreEnd, a) + 1) / 2.0f : -1.0f;
    moduleSize = static_cast<float>(coord(ring.outerEnd, a) - coord(ring.outerStart, a) + 1) / 7.0f;
    return best;
}

float FinderPatternFinder::CheckIsQRPatternByVerOrHorScan(int y, int x, int size, float* centres, float& moduleSize,
                                                          bool vertical, int low, int high)
{
    // A vertical scan reaches further: for size 28 it spans 34 pixels to each side, a horizontal
    // one 20. low and high then limit the span.
    const int half = static_cast<int>((vertical ? 1.2f : 0.7f) * static_cast<float>(size) + 0.5f);
    for (int k = 0; k < 3; ++k)
        centres[k] = -1.0f;
    moduleSize = -1.0f;
    const float m0 = static_cast<float>(size) / 7.0f;
    float threshold = 0.55f;
    const int start = vertical ? std::max(y - half, low) : std::max(x - half, low);
    const int end = vertical ? std::min(y + half, high) : std::min(x + half, high);
    const int last = vertical ? height() - 1 : width() - 1;
    const int acrossLimit = vertical ? width() : height();
    const char edgeMode = edgeModeFor(start, end, last);
    // The shifts add up, so the line swings from side to side at a growing distance: for size 28
    // they are 3, -6, 10 and -15, which puts the probes at 0, +3, -3, +7 and -8.
    const int shifts[4] = {static_cast<int>(0.11 * size), -static_cast<int>(0.22 * size),
                           static_cast<int>(0.39 * size), -static_cast<int>(0.571 * size)};
    int across = vertical ? x : y;
    // Only the outputs are read: the finder's scratch record serves every probe.
    OneDimensionPatternInfo& info = m_probeInfo;
    for (int probe = 0; probe < 5; ++probe) {
        // The first line outside the image ends the series, and the best result so far stands.
        if (across < 0 || across >= acrossLimit || start < 0 || end > last || start > end)
            break;
        const VTPoint_<int> from = vertical ? VTPoint_<int>(across, start) : VTPoint_<int>(start, across);
        const VTPoint_<int> to = vertical ? VTPoint_<int>(across, end) : VTPoint_<int>(end, across);
        float probeCentres[3];
        float probeSize = 0.0f;
        char kind = 0;
        const float score = probeRatioLine(from, to, probeCentres, probeSize, kind, static_cast<float>(size),
                                           vertical ? 1 : 0, edgeMode, info);
        if (score > threshold && probeSize > 0.7f * m0 && probeSize < 1.5f * m0) {
            threshold = score;
            for (int k = 0; k < 3; ++k)
                centres[k] = probeCentres[k];
            moduleSize = probeSize;
        }
        if (score > 0.85f)
            break;
        if (probe < 4)
            across += shifts[probe];
    }
    // threshold starts at 0.55, so it is a measured score only once a probe has set the centres.
    return centres[0] >= 0 ? threshold : 0.0f;
}

bool FinderPatternFinder::CheckIsQRPatternByCenterPtsAndMoudleSize(QRPatternInfoByHorVerScan& out, float cx, float cy,
                                                                   float moduleSizeX, float moduleSizeY)
{
    // The order matters: measureCrossings() reads the m_crossings that crossingsAgree() fills, and
    // out is not touched when too few lines agree.
    return crossingsAgree(cx, cy, moduleSizeX, moduleSizeY) &&
           measureCrossings(out, cx, cy, moduleSizeX, moduleSizeY);
}

bool FinderPatternFinder::crossingsAgree(float cx, float cy, float moduleSizeX, float moduleSizeY)
{
    const int w = width(), h = height();
    auto clampTo = [](int v, int hi) { return std::min(std::max(v, 0), hi); };
    // 5.5 modules to each side cover the 3.5 of the pattern and two more; at cx = 50 and a module
    // size of 4 the span is 28 to 72 before clamping.
    const int left = clampTo(static_cast<int>(cx - 5.5f * moduleSizeX), w - 1);
    const int right = clampTo(static_cast<int>(cx + 5.5f * moduleSizeX), w - 1);
    const int top = clampTo(static_cast<int>(cy - 5.5f * moduleSizeY), h - 1);
    const int bottom = clampTo(static_cast<int>(cy + 5.5f * moduleSizeY), h - 1);
    const int row0 = static_cast<int>(cy + 0.5f);
    const int column0 = static_cast<int>(cx + 0.5f);

    // The lines kept by the last check give their room back.
    for (auto& list : m_crossings) {
        for (OneDimensionPatternInfo& line : list)
            m_spareLines.push_back(std::move(line));
        list.clear();
    }
    CrossingList lists[2];  // 0 horizontal, 1 vertical
    // Every field a kept line carries is written by its probe, so the
    // finder's scratch record serves here too.
    OneDimensionPatternInfo& info = m_probeInfo;
    // Probes line l of an axis; true when it is kept.
    auto probeLine = [&](int axis, int l) {
        const float ms = axis == 0 ? moduleSizeX : moduleSizeY;
        const float expected = 7.0f * ms;
        VTPoint_<int> from, to;
        char edgeMode = 0;
        if (axis == 0) {
            // Rows are spaced by the vertical module size while the expected width comes from the
            // horizontal one; for columns it is the other way round.
            const int row = offsetLine(row0, kLineOffsets[l], moduleSizeY);
            if (row < 0 || row >= h)
                return false;
            from = VTPoint_<int>(left, row);
            to = VTPoint_<int>(right, row);
            edgeMode = edgeModeFor(left, right, w - 1);
        } else {
            const int column = offsetLine(column0, kLineOffsets[l], moduleSizeX);
            if (column < 0 || column >= w)
                return false;
            from = VTPoint_<int>(column, top);
            to = VTPoint_<int>(column, bottom);
            edgeMode = edgeModeFor(top, bottom, h - 1);
        }
        char kind = 0;
        info.score = probeRatioLine(from, to, info.centres, info.moduleSize, kind, expected, axis, edgeMode, info);
        info.kind = static_cast<std::uint8_t>(kind);
        if (!(info.score >= 0.55f && info.moduleSize >= 0.7f * ms && info.moduleSize <= 1.5f * ms))
            return false;
        lists[axis].add(info, kLineTags[l]);
        return true;
    };
    auto keepAll = [&]() {
        for (int axis = 0; axis < 2; ++axis) {
            for (int i = 0; i < lists[axis].size; ++i) {
                // Going through order brings the lines out sorted by module size and leaves the
                // filtered ones behind. The scratch ring exists by now, as a kept line must have
                // scored and scoreRuns() creates the ring for that.
                const Crossing& c = lists[axis].lines[lists[axis].order[i]];
                info.score = c.score;
                std::copy(std::begin(c.centres), std::end(c.centres), std::begin(info.centres));
                info.moduleSize = c.moduleSize;
                info.kind = c.kind;
                FinderPatternRingPoints& ring = *info.ringPoints[0];
                ring.tag = c.tag;
                ring.outerStart = c.ring[0];
                ring.outerEnd = c.ring[1];
                ring.innerStart = c.ring[2];
                ring.innerEnd = c.ring[3];
                ring.coreStart = c.ring[4];
                ring.coreEnd = c.ring[5];
                m_crossings[axis].push_back(keptLine(info));
            }
        }
        return true;
    };

    for (int l = 0; l <= 4; ++l)
        probeLine(0, l);
    // Without a horizontal crossing the vertical ones cannot help.
    if (lists[0].size == 0)
        return false;
    for (int l = 0; l <= 4; ++l)
        probeLine(1, l);
    if (lists[1].size == 0)
        return false;
    lists[0].filterByModuleSize();
    lists[1].filterByModuleSize();
    if (lists[0].size >= 3 && lists[1].size >= 3)
        return keepAll();

    // Enough lines: 3 of each, or 5 with one of each at least.
    for (int l = 5; l <= 8; ++l)
        probeLine(0, l);
    lists[0].filterByModuleSize();
    const int nh = lists[0].size;
    // Horizontal counts of 4 or more, 3, 2 and 1 ask for 1, 2, 3 and 4 vertical lines. A count of
    // 0 would ask for 10, more than an axis can hold.
    const int needed = nh >= 4 ? 1 : nh == 3 ? 2 : nh >= 1 ? 5 - nh : CrossingList::kLines + 1;
    // With 1 line kept and 4 needed, two failed probes leave 1 + 2 at l = 7, which ends the check
    // early.
    for (int l = 5; l <= 8; ++l) {
        // Filtering keeps no more lines than it is given.
        if (lists[1].size + (8 - l + 1) < needed)
            return false;
        probeLine(1, l);
    }
    lists[1].filterByModuleSize();
    if (lists[1].size < needed)
        return false;
    return keepAll();
}

OneDimensionPatternInfo FinderPatternFinder::keptLine(const OneDimensionPatternInfo& line)
{
    if (m_spareLines.empty())
        m_spareLines.push_back(line);
    OneDimensionPatternInfo kept = std::move(m_spareLines.back());
    m_spareLines.pop_back();
    // A ring record a pattern took along stays with it, as does the probe's.
    kept.ringPoints.resize(1);
    // A count of 1 means that just this spare holds the ring. A spare freshly copied from line
    // shares the probe's ring and gets a new one, so the next probe cannot overwrite a kept line.
    if (!kept.ringPoints[0] || kept.ringPoints[0]->GetReferenceCount() != 1)
        kept.ringPoints[0] = veltrosan::MakeRef<FinderPatternRingPoints>();
    copyRing(*line.ringPoints[0], *kept.ringPoints[0]);
    kept.score = line.score;
    std::copy(std::begin(line.centres), std::end(line.centres), std::begin(kept.centres));
    std::copy(std::begin(line.centreCounts), std::end(line.centreCounts), std::begin(kept.centreCounts));
    kept.moduleSize = line.moduleSize;
    kept.kind = line.kind;
    return kept;
}

bool FinderPatternFinder::measureCrossings(QRPatternInfoByHorVerScan& out, float cx, float cy, float moduleSizeX,
                                           float moduleSizeY)
{
    const auto& lists = m_crossings;
    // Both axes are averaged before either result is tested; a line through the core on one axis
    // is enough to go on.
    const bool fiveH = combineAxis(lists[0], out.horizontal);
    const bool fiveV = combineAxis(lists[1], out.vertical);
    if (!fiveH && !fiveV)
        return false;
    for (int k = 0; k < 2; ++k)
        out.centres[k] = VTPoint_<float>(out.horizontal.centres[k], out.vertical.centres[k]);
    if (out.horizontal.centreCounts[2] > 0 && out.vertical.centreCounts[2] > 0)
        out.centres[2] = VTPoint_<float>(out.horizontal.centres[2], out.vertical.centres[2]);
    else
        out.centres[2] = VTPoint_<float>(-1.0f, -1.0f);

    // Picks the candidate nearest to the expected centre; on a tie the core beats the inner span,
    // which beats the whole crossing. The choice serves the distance test and the score, while out
    // keeps all three.
    int choice = pointDistance(out.centres[1], cx, cy) <= pointDistance(out.centres[0], cx, cy) ? 1 : 0;
    if (pointDistance(out.centres[2], cx, cy) <= pointDistance(out.centres[choice], cx, cy))
        choice = 2;
    const float d = pointDistance(out.centres[choice], cx, cy);
    // Equals 1.2 average modules: with sizes of 4 and 4 the centre may be off by 4.8 pixels.
    const float limit = 0.6f * (out.horizontal.moduleSize + out.vertical.moduleSize);
    // A pattern cut by the border can measure a centre beyond it.
    if (d > limit || !insideImage(out.centres[0])) {
        out.horizontal.Init();
        out.vertical.Init();
        return false;
    }
    const float rX = fold(out.horizontal.moduleSize / moduleSizeX);
    const float rY = fold(out.vertical.moduleSize / moduleSizeY);
    out.state = 1;
    out.moduleSize = (out.horizontal.moduleSize + out.vertical.moduleSize) / 2.0f;
    // As d is at most limit here, the distance part stays between 0.2 and 0.4. With d = 2.4, limit
    // = 4.8, matching module sizes and axis scores of 0.9 the sum is 0.3 + 0.3 + 0.27 = 0.87.
    out.score = 0.4f * (1.0f - d / (2.0f * limit)) + 0.3f * (rX + rY) / 2.0f +
                0.3f * (out.horizontal.score + out.vertical.score) / 2.0f;
    return true;
}

}  // namespace qrcode
}  // namespace zxing

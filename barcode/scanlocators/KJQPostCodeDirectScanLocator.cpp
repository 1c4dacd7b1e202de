#include "scanlocators/KJQPostCodeDirectScanLocator.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "api/BarcodeModes.h"
#include "falvex/BarcodeFormats.h"
#include "localization/KJQBarcodeZoneLocatorBase.h"
#include "ostrune/VTLineSteps.h"
#include "scanlocators/RowRunBounds.h"
#include "scanlocators/SampledLineSteps.h"

namespace veltrosan {
namespace kjq {

namespace {

using Segments = std::vector<VT_BinaryImageProbeLine::SegmentInfo>;

constexpr unsigned char kInk = 255;
// This format bit makes the middle line's similarity judgement forced.
constexpr std::uint64_t kForceSimilarity = BF_PHARMACODE_TWO_TRACK;
constexpr int kStretch = 200;

// What the bar/space similarity tells of one probe.
struct Measure {
    int bars = 0, spaces = 0;
    float meanBar = 0.0f, meanSpace = 0.0f, score = 0.0f;
    bool similar = false;
};

Measure Judge(const Segments& s, bool force = false, bool withScore = false)
{
    Measure m;
    m.similar = KJQBarcodeZoneLocatorBase::ClacSegmentSimilarityWithBothColor(
        s, m.bars, m.spaces, m.meanBar, m.meanSpace, force, withScore ? &m.score : nullptr, 0);
    return m;
}

// Distance from the first run's start to the end of the last space over the
// bar-space pairs between.
float Pitch(const Segments& s)
{
    const int n = static_cast<int>(s.size());
    if (n < 2)
        return 0.0f;
    const int lastSpace = s[static_cast<size_t>(n - 1)].color == kInk ? n - 2 : n - 1;
    const float pairs = static_cast<float>(lastSpace + 1) / 2.0f;
    return static_cast<float>(s[0].startPixel.DistanceTo(s[static_cast<size_t>(lastSpace)].endPixel) + 1.0) / pairs;
}

// The pixel step from a towards b along a row or a column, (0, 0) off
// them. A segment along one is stretched by whole pixels: its length is
// whole and the stretch's rounding far from a half.
VTPoint_<int> AxisStep(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    if (a.y == b.y && a.x != b.x)
        return VTPoint_<int>(a.x < b.x ? 1 : -1, 0);
    if (a.x == b.x && a.y != b.y)
        return VTPoint_<int>(0, a.y < b.y ? 1 : -1);
    return VTPoint_<int>(0, 0);
}

// The end of the ray from towards through from stretched kStretch pixels
// past from.
VTPoint_<int> RayEnd(const VTPoint_<int>& towards, const VTPoint_<int>& from)
{
    const VTPoint_<int> step = AxisStep(towards, from);
    if (step.x != 0 || step.y != 0)
        return VTPoint_<int>(from.x + kStretch * step.x, from.y + kStretch * step.y);
    VT_LineSegmentEnhanced ray(towards, from);
    ray.StretchLength(LSPA_END_POINT, static_cast<float>(kStretch), LSLTM_PIXELS);
    return ray.endPoint;
}

// The segment from a to b grown by two pixels at each end.
VT_LineSegmentEnhanced Stretched(VTPoint_<int> a, VTPoint_<int> b)
{
    const VTPoint_<int> step = AxisStep(a, b);
    if (step.x != 0 || step.y != 0)
        return VT_LineSegmentEnhanced(VTPoint_<int>(a.x - 2 * step.x, a.y - 2 * step.y),
                                      VTPoint_<int>(b.x + 2 * step.x, b.y + 2 * step.y));
    VT_LineSegmentEnhanced line(a, b);
    line.StretchLength(LSPA_MIDDLE_POINT, 4.0f, LSLTM_PIXELS);
    return line;
}

// The closed runs of a probe line laid with p, cut only as far as they are
// read: most walks end after a few runs of a 200-pixel ray. A plain probe
// (no parallel lines, every pixel) reads the pixels of its sampled
// pixelation, here taken one at a time; other probes are laid whole. After
// the first run, a run longer than the walk accepts for its colour ends the
// runs at once.
class RayRuns {
public:
    // The runs go to buffer, which keeps its room from walk to walk: they
    // are written over those of the walk before and the list grows only
    // past them. It holds the walk's runs alone when the walk is over.
    RayRuns(const VT_BinaryImageProbeLine::ParameterObject& p, float longestBar, float longestSpace,
            std::vector<VT_BinaryImageProbeLine::SegmentInfo>& buffer)
        : m_image(p.image), m_longestBar(longestBar), m_longestSpace(longestSpace), m_runs(buffer)
    {
        const bool plain = p.step == 1 && p.probeMode == 0 && p.relativeStart == 0 && p.relativeEnd == 10000 &&
                           p.firstSegmentColor == VBC_ANY && !p.completeFirstSegment && p.skipLastRun &&
                           p.maxRuns == INT_MAX;
        if (!plain || !m_image || m_image->empty() || !Inside(p.start)) {
            m_whole.emplace(p, 0);
            return;
        }
        // A walk along a row finds its run ends a block of pixels at a time.
        if (p.start.y == p.end.y && p.start.x != p.end.x) {
            m_row = m_image->GetMat().ptr<unsigned char>(p.start.y);
            m_step = p.end.x > p.start.x ? 1 : -1;
            m_bound = m_step > 0 ? std::min(p.end.x, m_image->cols() - 1) : std::max(p.end.x, 0);
        } else {
            m_line.emplace(p.start, p.end);
        }
        // Room for the runs of a usual walk: one allocation, not a regrowth
        // at every doubling.
        if (m_runs.capacity() < 16)
            m_runs.reserve(16);
        m_open.startPixel = m_open.endPixel = p.start;
        m_open.color = Read(p.start);
        m_open.length = 1;
    }
    ~RayRuns() { m_runs.resize(m_count); }
    RayRuns(const RayRuns&) = delete;
    RayRuns& operator=(const RayRuns&) = delete;

    bool Has(size_t i)
    {
        if (m_whole)
            return i < m_whole->GetSegmentInfoVector().size();
        while (m_count <= i)
            if (!More())
                return false;
        return true;
    }
    const VT_BinaryImageProbeLine::SegmentInfo& operator[](size_t i) const
    {
        return m_whole ? m_whole->GetSegmentInfoVector()[i] : m_runs[i];
    }

private:
    bool Inside(const VTPoint_<int>& q) const
    {
        return q.x >= 0 && q.y >= 0 && q.x < m_image->cols() && q.y < m_image->rows();
    }
    int Read(const VTPoint_<int>& q) const { return m_image->GetMat().ptr<unsigned char>(q.y)[q.x]; }

    // Closes one more run; false at the ray's end, the image border or a run
    // too long to be accepted.
    bool More()
    {
        if (m_row)
            return MoreAlongRow();
        VTPoint_<int> q;
        while (m_line && m_line->Next(q)) {
            if (!Inside(q))
                break;
            const int v = Read(q);
            if (v == m_open.color) {
                m_open.endPixel = q;
                ++m_open.length;
                if (m_count != 0 &&
                    static_cast<float>(m_open.length) > (v == kInk ? m_longestBar : m_longestSpace))
                    break;
                continue;
            }
            // Closed in place: a copy of the open run would read it whole
            // just after its fields were written one at a time.
            VT_BinaryImageProbeLine::SegmentInfo& closed = Next();
            closed.length = m_open.length;
            closed.startPixel = m_open.startPixel;
            closed.color = m_open.color;
            closed.endPixel = m_open.endPixel;
            m_open.startPixel = m_open.endPixel = q;
            m_open.color = v;
            m_open.length = 1;
            return true;
        }
        m_line.reset();
        return false;
    }

    // More for a walk along a row: the open run ends at m_open.endPixel.
    bool MoreAlongRow()
    {
        const int x = m_open.endPixel.x;
        // The first pixel past the open run, beyond m_bound when the run
        // reaches it.
        const int next = m_step > 0 ? RowRunEnd(m_row, x, m_bound) : RowRunStart(m_row, x, m_bound) - 1;
        const int length = m_open.length + std::abs(next - x) - 1;
        if ((m_step > 0 ? next > m_bound : next < m_bound) ||
            (m_count != 0 && static_cast<float>(length) > (m_open.color == kInk ? m_longestBar : m_longestSpace))) {
            m_row = nullptr;
            return false;
        }
        VT_BinaryImageProbeLine::SegmentInfo& closed = Next();
        closed.length = length;
        closed.startPixel = m_open.startPixel;
        closed.color = m_open.color;
        closed.endPixel = VTPoint_<int>(next - m_step, m_open.endPixel.y);
        m_open.startPixel = m_open.endPixel = VTPoint_<int>(next, m_open.endPixel.y);
        m_open.color = m_row[next];
        m_open.length = 1;
        return true;
    }

    // The record of the next run closed, with its index: a new one, or the
    // last walk's made as new.
    VT_BinaryImageProbeLine::SegmentInfo& Next()
    {
        if (m_count < m_runs.size())
            m_runs[m_count] = {};
        else
            m_runs.emplace_back();
        VT_BinaryImageProbeLine::SegmentInfo& run = m_runs[m_count];
        run.index = static_cast<int>(m_count++);
        return run;
    }

    const VTMatrix* m_image;
    float m_longestBar, m_longestSpace;
    std::optional<VT_BinaryImageProbeLine> m_whole;
    std::optional<SampledLineSteps> m_line;
    const unsigned char* m_row = nullptr;
    int m_step = 1, m_bound = 0;
    std::vector<VT_BinaryImageProbeLine::SegmentInfo>& m_runs;
    size_t m_count = 0;  // the walk's runs closed so far
    VT_BinaryImageProbeLine::SegmentInfo m_open;
};

}  // namespace

KJQPostCodeDirectScanLocator::KJQPostCodeDirectScanLocator(VTContourImg* image) : KJQDirectScanLocatorBase(image) {}

KJQPostCodeDirectScanLocator::~KJQPostCodeDirectScanLocator() = default;

KJQPostCodeDirectScanLocator::RowScan::RowScan(KJQPostCodeDirectScanLocator* locator) : m_locator(locator)
{
    if (m_locator) {
        m_locator->m_failedSearch.reset();
        m_locator->m_inRowScan = true;
    }
}

KJQPostCodeDirectScanLocator::RowScan::~RowScan()
{
    if (m_locator) {
        m_locator->m_inRowScan = false;
        m_locator->m_failedSearch.reset();
    }
}

namespace {

// Bars start every probe; the run cut by the line's end is left out.
VT_BinaryImageProbeLine::ParameterObject BarParameters(const VTMatrix* image, const VT_LineSegmentEnhanced& line)
{
    VT_BinaryImageProbeLine::ParameterObject p(image, line);
    p.firstSegmentColor = VBC_WHITE;
    p.completeFirstSegment = true;
    p.skipLastRun = true;
    return p;
}

// Writes a line's runs over those of the line read before and grows the
// list only past them: emplace_back sets a run up whole before its fields
// are written.
class RunWriter {
public:
    explicit RunWriter(Segments& out) : m_out(out), m_room(out.size()) {}

    void Add(int first, int last, const VTPoint_<int>& firstPixel, const VTPoint_<int>& lastPixel, int colour)
    {
        VT_BinaryImageProbeLine::SegmentInfo& run = m_count < m_room ? m_out[m_count] : m_out.emplace_back();
        run.index = static_cast<int>(m_count);
        run.length = last - first + 1;
        run.normalizedLength = -1;
        run.startPosition = first;
        run.normalizedStart = -1;
        run.startPixel = firstPixel;
        run.color = colour;
        run.endPosition = last;
        run.endPixel = lastPixel;
        ++m_count;
    }
    // The runs written are all the line has.
    void Close() { m_out.resize(m_count); }

private:
    Segments& m_out;
    size_t m_room;
    size_t m_count = 0;
};

// The runs of a bar probe along a row from a to b, left to right: the
// first starts on a bar, the one cut by b is left out.
void BarRunsAlongRow(const unsigned char* pixels, const VTPoint_<int>& a, const VTPoint_<int>& b, RunWriter& out)
{
    // The ends as values: the runs written could be taken to change them.
    const int first = a.x, last = b.x, y = a.y;
    int x = first;
    // A space is passed whole, not a pixel at a time.
    while (x <= last && pixels[x] != kInk)
        x = RowRunEnd(pixels, x, last);
    if (x <= last)
        VisitRowRunEnds(pixels, x, last, [&x, &out, pixels, first, last, y](int next) {
            if (next > last)
                return false;
            out.Add(x - first, next - 1 - first, VTPoint_<int>(x, y), VTPoint_<int>(next - 1, y), pixels[x]);
            x = next;
            return true;
        });
}

// The same along any other line, over the pixels of the probe's
// pixelation: the walk of VTLineSteps, X the longer axis when MajorIsX,
// with the pixel's address stepped along.
template <bool MajorIsX>
void BarRunsAcross(const unsigned char* data, size_t stride, const VTPoint_<int>& a, const VTPoint_<int>& b,
                   RunWriter& out)
{
    const int adx = std::abs(b.x - a.x), ady = std::abs(b.y - a.y);
    const int major = MajorIsX ? adx : ady, minor = MajorIsX ? ady : adx;
    const int down = 2 * major, up = 2 * minor;
    const int majorSign = MajorIsX ? (a.x < b.x ? 1 : -1) : (a.y < b.y ? 1 : -1);
    const int minorSign = MajorIsX ? (a.y < b.y ? 1 : -1) : (a.x < b.x ? 1 : -1);
    const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(stride);
    const std::ptrdiff_t majorStep = MajorIsX ? majorSign : majorSign * row;
    const std::ptrdiff_t minorStep = MajorIsX ? minorSign * row : minorSign;
    // The walk's coordinate along the major axis follows from its step
    // count; only the one across is carried through the walk.
    const int firstAlong = MajorIsX ? a.x : a.y;
    int across = MajorIsX ? a.y : a.x, error = up - major;
    const unsigned char* pixel = data + static_cast<size_t>(a.y) * stride + static_cast<size_t>(a.x);
    const auto advance = [&] {
        if (error > 0) {
            across += minorSign;
            pixel += minorStep;
            error -= down;
        }
        pixel += majorStep;
        error += up;
    };
    const auto point = [firstAlong, majorSign](int k, int v) {
        const int u = firstAlong + majorSign * k;
        return MajorIsX ? VTPoint_<int>(u, v) : VTPoint_<int>(v, u);
    };
    int j = 0;
    while (*pixel != kInk) {
        if (++j > major)
            return;
        advance();
    }
    int start = j, colour = kInk, startAcross = across;
    for (;;) {
        // The pixels of one colour run alone in this loop.
        int lastAcross = across;
        do {
            if (++j > major)
                return;
            lastAcross = across;
            advance();
        } while (*pixel == colour);
        out.Add(start, j - 1, point(start, startAcross), point(j - 1, lastAcross), colour);
        start = j;
        startAcross = across;
        colour = *pixel;
    }
}

}  // namespace

float KJQPostCodeDirectScanLocator::ExtendProbeLineToFindBlackBarWithSameWidth(
    VT_BinaryImageProbeLine& line, VT_BinaryImageProbeLine::ParameterObject& parameters, VTPoint_<int> ends[2],
    int& barCount, int& spaceCount, float meanBar, float meanSpace)
{
    Segments walked;
    return ExtendOverBars(line.GetSegmentInfoVector(), parameters, ends, barCount, spaceCount, meanBar, meanSpace,
                          walked);
}

float KJQPostCodeDirectScanLocator::ExtendOverBars(const std::vector<VT_BinaryImageProbeLine::SegmentInfo>& s,
                                                   const VT_BinaryImageProbeLine::ParameterObject& parameters,
                                                   VTPoint_<int> ends[2], int& barCount, int& spaceCount,
                                                   float meanBar, float meanSpace, Segments& walked)
{
    const int barLow = std::max(1, static_cast<int>(0.8f * meanBar));
    const float barHigh = 1.2f * meanBar + 1.0f;
    const int spaceLow = std::max(1, static_cast<int>(0.5f * meanSpace));
    const float spaceHigh = 1.2f * meanSpace + 1.0f;
    const int n = static_cast<int>(s.size());
    if (n < 2) {
        barCount = -1;
        return 0.0f;
    }
    VTPoint_<int> nearRef = ends[0];
    VTPoint_<int> farRef = s[static_cast<size_t>(n % 2 == 1 ? n - 2 : n - 1)].endPixel;

    // Walks on from from, away from towards, over runs of the code's widths.
    auto walk = [&](const VTPoint_<int>& from, const VTPoint_<int>& towards, bool forward) {
        if (from == towards)
            return;
        const VTPoint_<int> start = from;
        VT_BinaryImageProbeLine::ParameterObject p = parameters;
        p.start = start;
        p.end = RayEnd(towards, from);
        p.firstSegmentColor = VBC_ANY;
        p.completeFirstSegment = false;
        p.skipLastRun = true;
        RayRuns runs(p, barHigh, spaceHigh, walked);
        VTPoint_<int> spaceEnd = forward ? farRef : nearRef;
        // A line ending on a bar has counted it already, beyond its far end.
        bool counted = forward && n % 2 == 1;
        // The walk's first pixel is the run already counted at from.
        for (size_t i = 1; runs.Has(i); ++i) {
            const auto& r = runs[i];
            if (r.color == kInk) {
                if (r.length < barLow || static_cast<float>(r.length) > barHigh)
                    break;
                if (!counted)
                    ++barCount;
                counted = false;
                ends[forward ? 1 : 0] = r.endPixel;
                if (forward)
                    farRef = spaceEnd;
                else
                    nearRef = r.endPixel;
            } else {
                if (r.length < spaceLow || static_cast<float>(r.length) > spaceHigh)
                    break;
                ++spaceCount;
                spaceEnd = r.endPixel;
            }
        }
        if (spaceCount >= barCount)
            spaceCount = barCount - 1;
    };
    walk(farRef, ends[0], true);
    walk(ends[0], farRef, false);
    return spaceCount > 0 ? static_cast<float>(nearRef.DistanceTo(farRef)) / static_cast<float>(spaceCount) : 0.0f;
}

bool KJQPostCodeDirectScanLocator::StrengthenVerificationOfCodeCharacterOfPostalCode(int row, int xStart, int xEnd)
{
    const VTMatrix* bin = BinaryImage();
    const Segments* s0 = nullptr;
    if (postalscan::BarRuns(bin, VTPoint_<int>(xStart, row), VTPoint_<int>(xEnd, row), m_rowRuns)) {
        s0 = &m_rowRuns;
    } else {
        const VT_LineSegmentEnhanced rowLine(VTPoint_<int>(xStart, row), VTPoint_<int>(xEnd, row));
        if (m_probe)
            m_probe->Relay(BarParameters(bin, rowLine));
        else
            m_probe.emplace(BarParameters(bin, rowLine), 0);
        s0 = &m_probe->GetSegmentInfoVector();
    }
    const int n0 = static_cast<int>(s0->size());
    if (n0 <= 6)
        return false;
    return SearchFromRowProbe(row, xStart, xEnd, s0->back().color == kInk ? (n0 + 1) / 2 : n0 / 2, Pitch(*s0));
}

bool KJQPostCodeDirectScanLocator::StrengthenVerificationOfCodeCharacterOfPostalCode(int row, int xStart, int xEnd,
                                                                                     int sixRuns)
{
    // The probe cuts the window's eight runs but the last, seven from a bar
    // to a bar: four bars, and a pitch of a bar and a space over the first
    // six. A bar reaching left of xStart is followed back by the probe.
    const VTMatrix* bin = BinaryImage();
    if (!bin || row < 0 || row >= bin->rows() || xStart < 0 || xEnd >= bin->cols() || xEnd <= xStart ||
        (xStart > 0 && bin->GetMat().ptr<unsigned char>(row)[xStart - 1] == kInk))
        return StrengthenVerificationOfCodeCharacterOfPostalCode(row, xStart, xEnd);
    return SearchFromRowProbe(row, xStart, xEnd, 4, static_cast<float>(sixRuns) / 3.0f);
}

bool KJQPostCodeDirectScanLocator::SearchFromRowProbe(int row, int xStart, int xEnd, int B, float p)
{
    const VTMatrix* bin = BinaryImage();
    // One probe line, relaid for every line judged here and kept between
    // calls, keeps its buffers.
    auto lay = [this](const VT_BinaryImageProbeLine::ParameterObject& params) -> VT_BinaryImageProbeLine& {
        if (m_probe)
            m_probe->Relay(params);
        else
            m_probe.emplace(params, 0);
        return *m_probe;
    };
    // The runs of a line laid with params.
    auto runsOf = [&](const VT_BinaryImageProbeLine::ParameterObject& params) -> const Segments& {
        if (postalscan::BarRuns(bin, params.start, params.end, m_rowRuns))
            return m_rowRuns;
        return lay(params).GetSegmentInfoVector();
    };
    int step = static_cast<int>(p);
    VT_LineSegmentEnhanced base = Stretched(VTPoint_<int>(xStart, row), VTPoint_<int>(xEnd, row));
    VT_LineSegmentEnhanced code = base;

    // The ends the last widened line was stretched from.
    VTPoint_<int> outEnds[2];
    // Extends a similar probe laid with params; true with its line, bars and
    // pitch when the bars are more than B (the line is left alone otherwise).
    auto extended = [&](const Segments& s, const VT_BinaryImageProbeLine::ParameterObject& params, const Measure& m,
                        VT_LineSegmentEnhanced& out, int& bars, float& pitch) {
        if (s.empty())
            return false;
        VTPoint_<int> ends[2] = {s.front().startPixel, s.back().endPixel};
        bars = m.bars;
        int spaces = m.spaces;
        pitch = ExtendOverBars(s, params, ends, bars, spaces, m.meanBar, m.meanSpace, m_walkRuns);
        if (bars <= B)
            return false;
        out = Stretched(ends[0], ends[1]);
        outEnds[0] = ends[0];
        outEnds[1] = ends[1];
        return true;
    };

    // Whether the last turns about the middle found nothing: the same line,
    // bar count and pitch turn the same way again. The bar count only grows,
    // so past 80 bars, too many for the code, no pass is worth its probes.
    bool turnsFruitless = false;
    // The lines of the passes, made once: the base line is probed in place
    // as it is, a moved or turned copy beside it.
    VT_LineSegmentEnhanced moved, out;
    for (int pass = 0; pass < 16; ++pass) {
        bool improved = false;
        // Sideways.
        for (const int side : {0, 3, 1}) {
            const VT_LineSegmentEnhanced* probed = &base;
            if (side != 0) {
                moved = base;
                moved.TranslateBasedOnDirection(static_cast<VT_LS_Translating_Direction>(side), step);
                probed = &moved;
            }
            const VT_BinaryImageProbeLine::ParameterObject params = BarParameters(bin, *probed);
            const Segments& s = runsOf(params);
            const Measure m = Judge(s);
            int bars = 0;
            float pitch = 0.0f;
            if (m.similar && extended(s, params, m, out, bars, pitch)) {
                base = code = out;
                B = bars;
                p = pitch;
                improved = true;
                break;
            }
        }
        if ((!improved && turnsFruitless) || B > 80)
            break;
        // From the first widening on, the search follows the line, bars and
        // pitch alone (and the image, fixed within the row scan).
        if (pass == 0 && improved && m_inRowScan) {
            const Widened here{{outEnds[0], outEnds[1]}, B, p};
            if (m_failedSearch && *m_failedSearch == here)
                return false;
            m_failedSearch = here;  // cleared again if the search succeeds
        }
        // Turned about the middle.
        bool turnedBetter = false;
        const int turn = 40 / std::max(1, B) + 1;
        for (const int sense : {1, -1}) {
            VT_LineSegmentEnhanced& turned = moved;
            turned = base;
            for (int k = 0; k < 90 / turn; ++k) {
                if (!turned.Rotate(LSPA_MIDDLE_POINT, sense * turn))
                    break;
                const VT_BinaryImageProbeLine::ParameterObject params = BarParameters(bin, turned);
                const Segments& s = runsOf(params);
                const Measure m = Judge(s);
                if (!m.similar || s.empty())
                    break;
                const float own = Pitch(s);
                if (own < p && m.bars >= B) {
                    base = Stretched(s.front().startPixel, s.back().endPixel);
                    B = m.bars;
                    p = own;
                    turnedBetter = true;
                    continue;
                }
                int bars = 0;
                float pitch = 0.0f;
                if (!extended(s, params, m, out, bars, pitch))
                    break;
                base = code = out;
                B = bars;
                p = pitch;
                turnedBetter = true;
            }
        }
        turnsFruitless = !turnedBetter;
        improved = improved || turnedBetter;
        step = std::max(1, MathUtils::round(2.0f * p / static_cast<float>(std::max(1, B))));
        if (!improved || B > 80)
            break;
    }
    if (B < 20 || B > 80)
        return false;

    VTPoint_<int> bounds[2][2];
    const VTPoint_<int> codeEnds[2] = {code.startPoint, code.endPoint};
    if (!LocateBoundOfPostCodeMiddleArea(bounds, codeEnds, B))
        return false;

    VT_LineSegmentEnhanced middle(
        VTPoint_<int>((bounds[0][0].x + bounds[1][0].x) / 2, (bounds[0][0].y + bounds[1][0].y) / 2),
        VTPoint_<int>((bounds[0][1].x + bounds[1][1].x) / 2, (bounds[0][1].y + bounds[1][1].y) / 2));
    const bool force = (contourImg->GetOptionBarcodeFormat() & kForceSimilarity) != 0;
    VT_BinaryImageProbeLine::ParameterObject params = BarParameters(bin, middle);
    VT_BinaryImageProbeLine middleProbe(params, 0);
    const Segments& ms = middleProbe.GetSegmentInfoVector();
    const Measure mm = Judge(ms, force, true);
    if (!mm.similar || ms.empty())
        return false;
    VTPoint_<int> ends[2] = {ms.front().startPixel, ms.back().endPixel};
    int bars = mm.bars, spaces = mm.spaces;
    ExtendProbeLineToFindBlackBarWithSameWidth(middleProbe, params, ends, bars, spaces, mm.meanBar, mm.meanSpace);
    if (bars <= 29)
        return false;
    middle = VT_LineSegmentEnhanced(ends[0], ends[1]);

    VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(ImageWidth(), ImageHeight());
    zone->formatContainer.locatedType |= LBF_POSTALCODE;
    zone->moduleSize = mm.meanBar;
    zone->formatContainer.SetFormatScore(LBF_POSTALCODE, static_cast<int>(100.0f * mm.score));
    zone->locationMode = LM_SCAN_DIRECTLY;
    zone->postalBarPoints.push_back(middle.startPoint);
    zone->postalBarPoints.push_back(middle.endPoint);

    // Ascenders and descenders: a probe that keeps the previous one's runs
    // and ink lies over bars that reach out of the band.
    const float hs = static_cast<float>(bounds[0][0].DistanceTo(bounds[1][0]));
    const float he = static_cast<float>(bounds[0][1].DistanceTo(bounds[1][1]));
    const int S = static_cast<int>((hs + he) / 4.0f + 1.5f);
    const int t = std::max(1, MathUtils::round(static_cast<float>(S) / 3.0f));
    const int reach = 3 * S;
    const float lmin = middle.GetRealLength() / 2.0f;
    bool outer[2] = {false, false};
    VT_LineSegmentEnhanced outerLines[2];
    for (int side = 0; side < 2; ++side) {
        const VT_LS_Translating_Direction dir = side == 0 ? LSTD_RIGHT_NORMAL : LSTD_LEFT_NORMAL;
        VT_LineSegmentEnhanced first = middle;
        first.TranslateBasedOnDirection(dir, S);
        VT_BinaryImageProbeLine reference(BarParameters(bin, first), 0);
        VTPoint_<int> previous = first.startPoint;
        for (int d = S + t; d <= reach; d += t) {
            const Segments& rs = reference.GetSegmentInfoVector();
            if (static_cast<float>(rs.size()) < 0.2f * static_cast<float>(B))
                break;
            if (static_cast<float>(rs.front().startPixel.DistanceTo(rs.back().endPixel)) < lmin)
                break;
            VT_LineSegmentEnhanced moved = middle;
            moved.TranslateBasedOnDirection(dir, d);
            if (moved.startPoint == previous)
                continue;
            previous = moved.startPoint;
            const VT_BinaryImageProbeLine& probe = lay(BarParameters(bin, moved));
            const int count = static_cast<int>(probe.GetSegmentInfoVector().size());
            if (static_cast<float>(count) > 1.8f * static_cast<float>(B))
                continue;
            const int refCount = static_cast<int>(rs.size());
            const int inkDifference =
                std::abs(probe.CountWhitePixelNumber(INT_MIN, INT_MAX) - reference.CountWhitePixelNumber(INT_MIN, INT_MAX));
            if (std::abs(count - refCount) < 2 &&
                static_cast<float>(inkDifference) <= 0.1f * mm.meanBar * static_cast<float>(refCount)) {
                outer[side] = true;
                outerLines[side] = moved;
                zone->postalBarPoints.push_back(moved.startPoint);
                zone->postalBarPoints.push_back(moved.endPoint);
                break;
            }
            reference = probe;
        }
    }
    // A zone without its quadrilateral is not handed out.
    if (!outer[0] && !outer[1])
        return false;
    VTPoint_<int> quad[4];
    if (outer[0] && outer[1]) {
        quad[0] = outerLines[1].startPoint;
        quad[1] = outerLines[1].endPoint;
        quad[2] = outerLines[0].endPoint;
        quad[3] = outerLines[0].startPoint;
        zone->postalCodeCharacter = 2;
    } else if (outer[0]) {
        quad[0] = outerLines[0].startPoint;
        quad[1] = outerLines[0].endPoint;
        quad[2] = middle.endPoint;
        quad[3] = middle.startPoint;
        zone->postalCodeCharacter = 0;
    } else {
        quad[0] = middle.startPoint;
        quad[1] = middle.endPoint;
        quad[2] = outerLines[1].endPoint;
        quad[3] = outerLines[1].startPoint;
        zone->postalCodeCharacter = 0;
    }
    zone->SetVertices(quad);
    const VT_LineSegmentEnhanced& e3 = zone->GetEdge(3);
    const VT_LineSegmentEnhanced& e1 = zone->GetEdge(1);
    zone->angle = VT_LineSegmentEnhanced(
                      VTPoint_<int>((e3.startPoint.x + e3.endPoint.x) / 2, (e3.startPoint.y + e3.endPoint.y) / 2),
                      VTPoint_<int>((e1.startPoint.x + e1.endPoint.x) / 2, (e1.startPoint.y + e1.endPoint.y) / 2))
                      .CalcAngle();
    initCodeArea = zone;
    m_failedSearch.reset();
    return true;
}

bool KJQPostCodeDirectScanLocator::LocateBoundOfPostCodeMiddleArea(VTPoint_<int> bounds[2][2],
                                                                   const VTPoint_<int> line[2], int& barCount)
{
    const VTMatrix* bin = BinaryImage();
    int angles[2] = {0, 0};
    for (int side = 0; side < 2; ++side) {
        const VT_LS_Translating_Direction dir = side == 0 ? LSTD_RIGHT_NORMAL : LSTD_LEFT_NORMAL;
        VT_LineSegmentEnhanced current(line[0], line[1]);
        int step = 8;
        for (int guard = 0; guard < 4096; ++guard) {
            VT_LineSegmentEnhanced moved = current;
            moved.TranslateBasedOnDirection(dir, step);
            const VT_BinaryImageProbeLine probe(BarParameters(bin, moved), 0);
            if (probe.GetSegmentInfoVector().size() < 20) {
                if (step <= 1)
                    break;
                step /= 2;
                continue;
            }
            const VTPoint_<int> mid = moved.CalcMiddlePointCoord();
            bool half[2];
            for (int k = 0; k < 2; ++k) {
                const VT_LineSegmentEnhanced part(k == 0 ? moved.startPoint : moved.endPoint, mid);
                const Measure m = Judge(VT_BinaryImageProbeLine(BarParameters(bin, part), 0).GetSegmentInfoVector());
                half[k] = m.similar && m.bars >= static_cast<int>(0.45f * static_cast<float>(barCount));
            }
            if (half[0] && half[1]) {
                current = moved;
                continue;
            }
            if (!half[0] && !half[1]) {
                if (step <= 1)
                    break;
                step /= 2;
                continue;
            }
            // One half still on the band: turn the line back onto it.
            VT_LineSegmentEnhanced turned = moved;
            turned.RotateBasedOnDistance(step, side == 0 ? half[0] : half[1], LSPA_MIDDLE_POINT);
            const Measure m = Judge(VT_BinaryImageProbeLine(BarParameters(bin, turned), 0).GetSegmentInfoVector());
            if (m.similar && m.bars >= static_cast<int>(0.7f * static_cast<float>(barCount))) {
                current = turned;
                continue;
            }
            if (step < 2)
                break;
            step /= 2;
        }
        bounds[side][0] = current.startPoint;
        bounds[side][1] = current.endPoint;
        angles[side] = current.CalcAngle();
    }
    return postalscan::AreBoundsParallel(angles[0], angles[1]);
}

namespace postalscan {

bool BarRuns(const VTMatrix* bin, const VTPoint_<int>& a, const VTPoint_<int>& b, Segments& out)
{
    if (!bin)
        return false;
    const int width = bin->cols(), height = bin->rows();
    const auto inside = [width, height](const VTPoint_<int>& q) {
        return q.x >= 0 && q.y >= 0 && q.x < width && q.y < height;
    };
    // A matrix with a pixel at a is empty only without its data: the test
    // needs no call into the library.
    const cv::Mat& mat = bin->GetMat();
    if (!inside(a) || !inside(b) || a == b || !mat.data)
        return false;
    const bool rightwards = a.y == b.y && a.x < b.x;
    RunWriter writer(out);
    if (rightwards)
        BarRunsAlongRow(mat.ptr<unsigned char>(a.y), a, b, writer);
    else if (std::abs(b.x - a.x) >= std::abs(b.y - a.y))
        BarRunsAcross<true>(mat.data, mat.step[0], a, b, writer);
    else
        BarRunsAcross<false>(mat.data, mat.step[0], a, b, writer);
    writer.Close();
    // A bar on the line's first pixel is followed back while it lasts:
    // along a row or a column straight to the border, along another line
    // towards its crossing with the border on the side of its start.
    if (out.empty() || (out.size() == 1 && out[0].length == 1) || !(out[0].startPixel == a))
        return true;
    int grown = 0;
    VTPoint_<int> outermost = a;
    if (rightwards) {
        outermost.x = RowRunStart(mat.ptr<unsigned char>(a.y), a.x, 0);
        grown = a.x - outermost.x;
    } else {
        VTPoint_<int> border[2];
        if (a.y == b.y) {
            border[0] = VTPoint_<int>(b.x > a.x ? 0 : width - 1, a.y);
        } else if (a.x == b.x) {
            border[0] = VTPoint_<int>(a.x, b.y > a.y ? 0 : height - 1);
        } else {
            VT_LineSegmentEnhanced line(a, b);
            CalcIntersectionWithImg(line, bin, border);
        }
        const auto read = [&mat](const VTPoint_<int>& q) { return mat.ptr<unsigned char>(q.y)[q.x]; };
        const unsigned char colour = read(a);
        VTLineSteps back(a, border[0]);
        for (int k = 0; k < back.Steps(); ++k) {
            back.Advance();
            const VTPoint_<int> q = back.Point();
            if (!inside(q) || read(q) != colour)
                break;
            outermost = q;
            ++grown;
        }
    }
    if (grown > 0)
        VT_BinaryImageProbeLine::GrowFirstRun(out, grown, outermost);
    return true;
}

bool AreBoundsParallel(int first, int second)
{
    const int difference = std::abs(first - second);
    return difference <= 9 || difference > 350;
}

}  // namespace postalscan

}  // namespace kjq
}  // namespace veltrosan

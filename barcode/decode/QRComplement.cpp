/*
 * Fills in finder patterns that a located QR zone lacks, working from those it has. ComplementCode
 * is the way in: it sorts finders into established and weak, measures the module size, thresholds
 * the image into m_work, tries to promote weak finders, then picks a completion by the number
 * established. Probe reads m_work, so the thresholding must come first. Candidate lines are
 * compared by run count, since a line along a timing pattern crosses many short runs. Results go
 * straight into the zone's patterns.
 */
#include "decode/QRComplement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "falvex/VTContourImg.h"
#include "falvex/VTThreshold.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr int kProbes = 5;
constexpr int kMiddleProbe = 2;
// Of the ten probes about a timing line's far end, the one at the estimate.
constexpr int kUnshifted = 5;

// The inward diagonal of the finder at corner i.
int DiagonalX(int i)
{
    // Corners are numbered clockwise from the top left, with y pointing down: 0 top left, 1 top
    // right, 2 bottom right, 3 bottom left. Opposite corners thus differ by 2, neighbours by 1 or
    // 3.
    return i == 0 || i == 3 ? 1 : -1;
}

int DiagonalY(int i)
{
    return i < 2 ? 1 : -1;
}

int RunCount(const std::vector<VT_BinaryImageProbeLine::SegmentInfo>& runs)
{
    return static_cast<int>(runs.size());
}

// The first of the largest counts.
int BestIndex(const std::vector<int>& counts)
{
    return static_cast<int>(std::max_element(counts.begin(), counts.end()) - counts.begin());
}

VTPoint_<int> Along(const VTPoint_<int>& from, const VTPoint_<int>& direction, float fraction)
{
    return {from.x + MathUtils::round(static_cast<float>(direction.x) * fraction),
            from.y + MathUtils::round(static_cast<float>(direction.y) * fraction)};
}

VTPoint_<int> Minus(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    return {a.x - b.x, a.y - b.y};
}

float Length(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    return static_cast<float>(std::hypot(a.x - b.x, a.y - b.y));
}

}  // namespace

// The finder and timing pointers lead into the zone, so the zone must outlive this object. Without
// a zone they are null, and ComplementCode returns before using them.
QRComplement::QRComplement(VTRef<VTMatrix> image, KJQ_CodeArea* zone, VTContourImg* contour, float)
    : m_image(std::move(image)),
      m_zone(zone),
      m_finders(zone ? zone->qrFinderPatterns : nullptr),
      m_timings(zone ? zone->qrTimingPatterns : nullptr),
      m_contour(contour)
{
}

bool QRComplement::TimedOut() const
{
    return m_contour && m_contour->IsNeedExiting();
}

QRComplement::Runs QRComplement::Probe(const VTPoint_<int>& from, const VTPoint_<int>& to) const
{
    VT_BinaryImageProbeLine::ParameterObject params(&m_work, from, to);
    return VT_BinaryImageProbeLine(params, 0).GetSegmentInfoVector();
}

VTPoint_<int> QRComplement::Centre(int finder) const
{
    return {static_cast<int>(m_finders[finder].centerX), static_cast<int>(m_finders[finder].centerY)};
}

void QRComplement::SetCentre(int finder, const VTPoint_<int>& centre)
{
    m_finders[finder].centerX = static_cast<float>(centre.x);
    m_finders[finder].centerY = static_cast<float>(centre.y);
}

VTPoint_<int> QRComplement::InnerPoint(int finder, float distance) const
{
    // At 3 modules from the centre of a 7-module finder this reaches the middle of its inner
    // corner module, which lies in line with the QR timing patterns.
    const int t = static_cast<int>(distance);
    const VTPoint_<int> c = Centre(finder);
    return {c.x + t * DiagonalX(finder), c.y + t * DiagonalY(finder)};
}

void QRComplement::Record(int finder, const VTPoint_<int>& centre)
{
    SetCentre(finder, centre);
    m_finders[finder].score = 100;
    // A percentage of 0 makes ClassifyFinders list this finder as weak even though its score of
    // 100 passes. CompleteFromOne relies on that to have its own results judged again.
    m_finders[finder].percentage = 0;
    m_finders[finder].moduleSize = m_moduleSize;
}

void QRComplement::ClassifyFinders(std::vector<int>& established, std::vector<int>& weak, bool measure)
{
    // A finder without a module size is left out, a score below 41 rules it out, and a percentage
    // below 40 makes it weak. Both lists come out in ascending corner order, which the callers
    // depend on.
    established.clear();
    weak.clear();
    for (int i = 0; i < 4; ++i) {
        QRLocationPattern& f = m_finders[i];
        if (f.moduleSize <= 0.0f)
            continue;
        if (f.score < 41) {
            f.score = -1;
            continue;
        }
        if (f.percentage < 40) {
            weak.push_back(i);
            continue;
        }
        established.push_back(i);
        if (!measure)
            continue;
        // The vertex with the smallest x + y, the top left one, is rotated to the front.
        // GetTimingPatternStartPoint picks its corner by index and needs this order.
        int first = 0;
        for (int k = 1; k < 4; ++k) {
            if (f.vertices[k].x + f.vertices[k].y < f.vertices[first].x + f.vertices[first].y)
                first = k;
        }
        std::rotate(f.vertices, f.vertices + first, f.vertices + 4);
        const VTPoint_<int>* v = f.vertices;
        // Two sides of 7 modules make 14: sides of 28 pixels add 56 / 14 = 4. ComplementCode
        // divides the sums by the number of established finders.
        m_vertical += static_cast<float>(std::abs(v[3].y - v[0].y) + std::abs(v[2].y - v[1].y)) / 14.0f;
        m_horizontal += static_cast<float>(std::abs(v[1].x - v[0].x) + std::abs(v[2].x - v[3].x)) / 14.0f;
    }
}

bool QRComplement::ComplementCode()
{
    // True means that three finders were established or could be placed. After false the zone may
    // still have changed, since scores and centres are written as the steps go along.
    if (!m_zone || !m_image || m_image->empty())
        return false;
    std::vector<int> established, weak;
    ClassifyFinders(established, weak, true);
    if (established.empty())
        return false;
    const float n = static_cast<float>(established.size());
    m_vertical /= n;
    m_horizontal /= n;
    // If either mean is below one pixel, both axes take the zone's module size, raised to at least
    // 1, which keeps the threshold window and later ratios positive.
    if (m_vertical < 1.0f || m_horizontal < 1.0f)
        m_vertical = m_horizontal = std::max(m_zone->moduleSize, 1.0f);
    m_moduleSize = (m_vertical + m_horizontal) * 0.5f;

    const int block = static_cast<int>(10 * m_moduleSize);
    VTThreshold::AdaptiveThshold(m_image.get(), &m_work, 255, 0, VT_THRESH_BINARY_INV, block, block, 10, 0, nullptr,
                                 nullptr);
    if (m_work.empty() || TimedOut())
        return false;
    if (!weak.empty())
        JudgeInComplementFP(established, weak);
    if (TimedOut())
        return false;

    switch (established.size()) {
    case 1:
        return CompleteFromOne(established[0]);
    case 2: {
        // The list is in ascending order, so a is less than b. A difference of 2 is a diagonal; 1,
        // or 3 for corners 0 and 3, is a shared side.
        const int a = established[0], b = established[1];
        return b - a == 2 ? CompleteFromTwoOpposite(a, b) : CompleteFromTwoAdjacent(a, b);
    }
    case 3:
        return true;
    default:
        return false;
    }
}

void QRComplement::JudgeInComplementFP(std::vector<int>& established, const std::vector<int>& weak)
{
    std::vector<int> all(established);
    all.insert(all.end(), weak.begin(), weak.end());
    std::sort(all.begin(), all.end());
    auto isWeak = [&](int i) { return std::find(weak.begin(), weak.end(), i) != weak.end(); };
    // If the two lowest corners are both established, nothing is judged and a weak finder beyond
    // them stays weak.
    if (all.size() < 2 || !(isWeak(all[0]) || isWeak(all[1])))
        return;
    // JudgeTwoAdjacentFP works on timing entry 0 of its first finder, which leads to the next
    // corner clockwise. Pairs are therefore passed as (i, i + 1), and corners 0 and 3 as (3, 0).
    auto opposite = [](int i, int j) { return std::abs(i - j) == 2; };
    if (opposite(all[0], all[1])) {
        if (all.size() == 2)
            JudgeTwoOppositeFP(all[0], all[1], established);
        else if (all.size() == 3)
            JudgeTwoAdjacentFP(all[2], all[0], established);
    } else if (all[0] == 0 && all[1] == 3) {
        JudgeTwoAdjacentFP(3, 0, established);
    } else {
        JudgeTwoAdjacentFP(all[0], all[1], established);
    }
    // Three corners have two sides to judge. Corners 0, 1, 3 lead to the calls (0, 1) and (3, 0);
    // corners 0, 2, 3 lead to (3, 0) and (2, 3).
    if (all.size() == 3) {
        if (opposite(all[1], all[2]))
            JudgeTwoAdjacentFP(all[2], all[0], established);
        else
            JudgeTwoAdjacentFP(all[1], all[2], established);
    }
    std::sort(established.begin(), established.end());
    established.erase(std::unique(established.begin(), established.end()), established.end());
}

void QRComplement::JudgeTwoAdjacentFP(int a, int b, std::vector<int>& established)
{
    auto isEstablished = [&](int i) {
        return std::find(established.begin(), established.end(), i) != established.end();
    };
    const bool aFound = isEstablished(a), bFound = isEstablished(b);
    const int t = static_cast<int>(3 * m_moduleSize);
    const int g = static_cast<int>(0.5f * m_moduleSize + 0.5f);
    const int dx = t * DiagonalX(a), dy = t * DiagonalY(a);
    // b's inner point lies the other way along one axis.
    const VTPoint_<int> bOffset = b % 2 == 1 ? VTPoint_<int>{-dx, dy} : VTPoint_<int>{dx, -dy};
    QRTimingPatternInfo& entry = Timing(a, 0);
    const VTPoint_<int> c = Centre(a), d = Centre(b);
    entry.startPoint = aFound ? GetTimingPatternStartPoint(a) : VTPoint_<int>{c.x + dx, c.y + dy};
    entry.endPoint = bFound ? GetTimingPatternStartPoint(b) : VTPoint_<int>{d.x + bOffset.x, d.y + bOffset.y};

    // An even b means a vertical side, from 1 to 2 or from 3 to 0, so a moved end varies in x; on
    // a horizontal side it varies in y.
    const bool varyX = b % 2 == 0;
    std::vector<VT_LineSegmentEnhanced> probes;
    std::vector<int> counts;
    // With both finders weak the whole line shifts. For a module size of 4, g is 2 and the offsets
    // are -4, -2, 0, 2 and 4 pixels, one module to either side. Otherwise one end stays fixed and
    // the other swings: a's if a is not established, else b's.
    if (!aFound && !bFound) {
        VT_LineSegmentEnhanced line(entry.startPoint, entry.endPoint);
        line.TranslateBasedOnDirection(LSTD_LEFT_NORMAL, (4 * g) / 2);
        for (int k = 0; k < kProbes; ++k) {
            if (k > 0)
                line.TranslateBasedOnDirection(LSTD_RIGHT_NORMAL, g);
            probes.push_back(line);
        }
    } else {
        const bool moveStart = !aFound;
        for (int k = 0; k < kProbes; ++k) {
            VTPoint_<int> s = entry.startPoint, e = entry.endPoint;
            VTPoint_<int>& moved = moveStart ? s : e;
            (varyX ? moved.x : moved.y) += (k - 2) * g;
            probes.emplace_back(s, e);
        }
    }
    for (const VT_LineSegmentEnhanced& line : probes)
        counts.push_back(RunCount(Probe(line)));
    if (TimedOut())
        return;

    // The best probe replaces the estimate only when it crosses more runs than the middle one; a
    // tie leaves the centres alone. A new centre is the end of the probe taken back by the same
    // 3-module offset that led from centre to inner point.
    const int best = BestIndex(counts);
    const bool bothWeak = !aFound && !bFound;
    const bool moveA = bothWeak || !aFound;
    const bool moveB = bothWeak || aFound;
    if (counts[kMiddleProbe] != counts[static_cast<std::size_t>(best)] && best != kMiddleProbe) {
        const VT_LineSegmentEnhanced& line = probes[static_cast<std::size_t>(best)];
        if (moveA) {
            SetCentre(a, {line.startPoint.x - dx, line.startPoint.y - dy});
            entry.startPoint = line.startPoint;
        }
        if (moveB) {
            SetCentre(b, Minus(line.endPoint, bOffset));
            entry.endPoint = line.endPoint;
        }
    }
    for (int i : {a, b}) {
        if (!isEstablished(i)) {
            established.push_back(i);
            m_finders[i].moduleSize = m_moduleSize;
        }
    }
}

void QRComplement::JudgeTwoOppositeFP(int a, int b, std::vector<int>& established)
{
    const int g = static_cast<int>(0.5f * m_moduleSize + 0.5f);
    const int t = static_cast<int>(3 * m_moduleSize);
    for (int f : {a, b}) {
        if (std::find(established.begin(), established.end(), f) != established.end())
            continue;
        if (TimedOut())
            return;
        // Entry 0 goes before entry 1 when both have a score. A finder with neither has no line to
        // test and stays weak.
        int e = Timing(f, 0).score >= 0 ? 0 : (Timing(f, 1).score >= 0 ? 1 : -1);
        if (e < 0)
            continue;
        QRTimingPatternInfo& entry = Timing(f, e);
        VT_LineSegmentEnhanced line(entry.startPoint, entry.endPoint);
        line.TranslateBasedOnDirection(LSTD_LEFT_NORMAL, (4 * g) / 2);
        std::vector<VT_LineSegmentEnhanced> probes;
        std::vector<int> counts;
        for (int k = 0; k < kProbes; ++k) {
            if (k > 0)
                line.TranslateBasedOnDirection(LSTD_RIGHT_NORMAL, g);
            probes.push_back(line);
            counts.push_back(RunCount(Probe(line)));
        }
        const int best = BestIndex(counts);
        if (counts[kMiddleProbe] != counts[static_cast<std::size_t>(best)] && best != kMiddleProbe) {
            const VTPoint_<int> start = probes[static_cast<std::size_t>(best)].startPoint;
            SetCentre(f, {start.x - t * DiagonalX(f), start.y - t * DiagonalY(f)});
            entry.startPoint = start;
        }
        established.push_back(f);
    }
}

VTPoint_<int> QRComplement::GetTimingPatternStartPoint(int finder) const
{
    const QRLocationPattern& f = m_finders[finder];
    const float h = f.moduleSize / 2;
    // The corner of the finder that faces the symbol, then back half a
    // module into the pattern.
    static const int kCorner[4] = {2, 3, 0, 1};
    const VTPoint_<int>& v = f.vertices[kCorner[finder]];
    // For finder 0 with its lower right vertex at (50, 50) and a module size of 4, this gives (48,
    // 48).
    return {static_cast<int>(static_cast<float>(v.x) - h * static_cast<float>(DiagonalX(finder))),
            static_cast<int>(static_cast<float>(v.y) - h * static_cast<float>(DiagonalY(finder)))};
}

void QRComplement::JudgeTimingPattern(int a, int b, VTPoint_<int>& point, int entry, float moduleSize)
{
    // Refines point, the estimated centre of neighbour b. The start of a's timing line stays fixed
    // while the far end swings across it in ten half-module steps, from five before the estimate
    // to four after it. On a timeout point is left as it came.
    const float t = moduleSize * 3 + 0.5f;
    const int dx = static_cast<int>((b + 1) % 4 >= 2 ? -t : t);
    const int dy = static_cast<int>(b > 1 ? -t : t);
    const int g = static_cast<int>(0.5f * moduleSize + 0.5f);
    // True for entries that run horizontally, whose far end must swing in y. Entry 0 of corner 0
    // gives 1, so y; entry 0 of corner 1 gives 3, so x.
    const bool varyY = ((entry + 2 * a) % 4 + 1) % 4 < 2;
    const VTPoint_<int> start = Timing(a, entry).startPoint;
    VTPoint_<int> end{point.x + dx, point.y + dy};
    (varyY ? end.y : end.x) -= kUnshifted * g;

    std::vector<VTPoint_<int>> ends;
    std::vector<int> counts;
    int best = 0, rawUnshifted = 0;
    for (int k = 0; k < 10; ++k) {
        if (k > 0)
            (varyY ? end.y : end.x) += g;
        const int raw = RunCount(Probe(start, end));
        if (k == kUnshifted)
            rawUnshifted = raw;
        // Both ends of a timing line are dark: its run count is odd by one.
        counts.push_back(raw % 2 == 1 ? raw + 1 : raw);
        ends.push_back(end);
        if (counts.back() > counts[static_cast<std::size_t>(best)])
            best = k;
    }
    if (TimedOut())
        return;
    // On a tie the estimate itself wins.
    if (counts[static_cast<std::size_t>(best)] == rawUnshifted)
        best = kUnshifted;
    const VTPoint_<int>& chosen = ends[static_cast<std::size_t>(best)];
    JudgeModuleSize(Probe(start, chosen), varyY ? m_horizontal : m_vertical);
    point = {chosen.x - dx, chosen.y - dy};
}

void QRComplement::JudgeModuleSize(const Runs& runs, float& moduleSize)
{
    // First averages the inner runs that lie near the old size, then counts modules over longer
    // stretches. With an old size of 4 and inner runs 4, 5, 4, 5, 4 the unit is 22 / 5 = 4.4; the
    // first four runs sum to 18, which rounds to 4 modules, so the new size is 4.5. With four runs
    // or fewer, or no run in the band, moduleSize keeps its value.
    const int n = static_cast<int>(runs.size());
    if (n <= 4)
        return;
    const float low = std::max(0.6f * moduleSize, 2.0f), high = std::max(1.6f * moduleSize, 2.0f);
    float sum = 0.0f;
    int used = 0;
    for (int i = 1; i <= n - 2; ++i) {
        const float length = static_cast<float>(runs[static_cast<std::size_t>(i)].length);
        if (length >= low && length <= high) {
            sum += length;
            ++used;
        }
    }
    if (used == 0)
        return;
    const float unit = sum / static_cast<float>(used);
    // Gather runs into stretches of several modules, so that the rounding
    // of each run's width does not pile up.
    float pending = 0.0f, total = 0.0f;
    int modules = 0;
    for (int i = 1; i <= n - 3; ++i) {
        pending += static_cast<float>(runs[static_cast<std::size_t>(i)].length);
        const int count = MathUtils::round(pending / unit);
        if (count > 3) {
            total += pending;
            modules += count;
            pending = 0.0f;
        }
    }
    if (modules > 0)
        moduleSize = total / static_cast<float>(modules);
}

bool QRComplement::CompleteFromTwoAdjacent(int a, int b)
{
    const VTPoint_<int> qa = Centre(a), qb = Centre(b);
    const float distance = Length(qa, qb);
    {
        // The line between the two finders refines the module size on its own axis. This has to
        // happen before across is read below, because the length of the missing side depends on
        // it.
        const VT_LineSegmentEnhanced joint(GetTimingPatternStartPoint(a), GetTimingPatternStartPoint(b));
        JudgeModuleSize(Probe(joint), ModuleSizeAlong(joint));
    }
    // Entry 0 leads to the next corner and entry 1 to the previous one, and u picks the entry of a
    // that leads away from b. For corners 0 and 1, a uses entry 1 (to 3) and b entry 0 (to 2); for
    // 0 and 3 it is the other way round.
    const int u = b - a == 1 ? 1 : 0;
    QRTimingPatternInfo& ta = Timing(a, u);
    QRTimingPatternInfo& tb = Timing(b, 1 - u);
    int scoreA = ta.score, scoreB = tb.score;
    if (scoreA < 0 && scoreB < 0) {
        // From each finder's inner corner along the zone side that leads
        // away from the other finder, half its length.
        auto candidate = [&](int x, int y, QRTimingPatternInfo& entry) {
            // This is the other neighbour of x: x = 0 with y = 1 gives 3, and x = 3 with y = 0
            // gives 2. Adding 4 keeps the remainder from being negative.
            const int z = ((2 * x - y) % 4 + 4) % 4;
            const VTPoint_<int> from = InnerPoint(x, 3 * m_finders[x].moduleSize);
            const VTPoint_<int> to = Along(from, Minus(m_zone->GetVertex(z), m_zone->GetVertex(x)), 0.5f);
            entry.startPoint = from;
            entry.endPoint = to;
            return RunCount(Probe(from, to));
        };
        scoreA = candidate(a, b, ta);
        scoreB = candidate(b, a, tb);
    }
    int missing = 0;
    VT_LineSegmentEnhanced line;
    // The better scored line is followed to the corner it leads to, and a tie goes to b. For
    // corners 0 and 3, following b gives (3 + 3) % 4 = 2. The line is moved to the finder's centre
    // so that it ends at a centre too.
    if (scoreA <= scoreB) {
        missing = (b + (b - a == 3 ? 3 : 1)) % 4;
        line = VT_LineSegmentEnhanced(tb.startPoint, tb.endPoint);
        line.TranslateToPoint(qb, LSPA_START_POINT);
    } else {
        missing = (a + (b - a == 3 ? 1 : 3)) % 4;
        line = VT_LineSegmentEnhanced(ta.startPoint, ta.endPoint);
        line.TranslateToPoint(qa, LSPA_START_POINT);
    }
    if (TimedOut())
        return false;
    const QRTimingPatternInfo& followed = scoreA <= scoreB ? tb : ta;
    const VT_LineSegmentEnhanced timing(followed.startPoint, followed.endPoint);
    float& along = ModuleSizeAlong(timing);
    JudgeModuleSize(Probe(timing), along);
    const float across = &along == &m_vertical ? m_horizontal : m_vertical;
    if (line.GetRealLength() <= 0.0f || across <= 0.0f)
        return false;
    // A QR symbol has as many modules across as down, so the known side is rescaled: 200 pixels at
    // 4 per module across and 5 along give 250. StretchLength takes the difference from the
    // present length.
    line.StretchLength(LSPA_END_POINT, distance * along / across - line.GetRealLength(), LSLTM_PIXELS);
    Record(missing, line.endPoint);
    m_finders[a].score = 100;
    m_finders[b].score = 100;
    return true;
}

bool QRComplement::CompleteFromTwoOpposite(int a, int b)
{
    // The side each finder's stronger timing entry heads for, -1 without one.
    auto stronger = [&](int f, int& score) {
        const int s0 = Timing(f, 0).score, s1 = Timing(f, 1).score;
        score = std::max(s0, s1);
        if (score < 0)
            return -1;
        return s0 >= s1 ? (f + 1) % 4 : (f + 3) % 4;
    };
    int scoreA = -1, scoreB = -1;
    const int sideA = stronger(a, scoreA), sideB = stronger(b, scoreB);
    int missing = -1;
    // A scored side stands alone if the other finder has none. If two disagree, the higher score
    // wins and a tie goes to a.
    if (sideA >= 0 && sideB < 0)
        missing = sideA;
    else if (sideB >= 0 && sideA < 0)
        missing = sideB;
    else if (sideA >= 0)
        missing = sideA == sideB || scoreA >= scoreB ? sideA : sideB;
    if (missing < 0) {
        // A timing pattern leaves each finder towards the missing corner.
        auto towards = [&](int f, int corner) {
            const VTPoint_<int> from = InnerPoint(f, 3 * m_finders[f].moduleSize);
            return RunCount(Probe(from, Along(from, Minus(m_zone->GetVertex(corner), m_zone->GetVertex(f)), 0.5f)));
        };
        const int a1 = towards(a, (a + 1) % 4), a3 = towards(a, (a + 3) % 4);
        const int b1 = towards(b, (a + 1) % 4), b3 = towards(b, (a + 3) % 4);
        const int favourA = a1 >= a3 ? (a + 1) % 4 : (a + 3) % 4;
        const int favourB = b1 >= b3 ? (a + 1) % 4 : (a + 3) % 4;
        if (favourA == favourB)
            missing = favourA;
        else
            missing = std::max(a1, a3) >= std::max(b1, b3) ? favourA : favourB;
    }
    if (TimedOut())
        return false;
    auto through = [&](int f) {
        // Entry 0 of f leads to corner f + 1 and entry 1 to f + 3, so this is the entry facing the
        // missing corner. If it has no score or no length, the side of the zone gives the
        // direction.
        const int e = (f + 1) % 4 == missing ? 0 : 1;
        const QRTimingPatternInfo& entry = Timing(f, e);
        VTPoint_<int> direction = Minus(m_zone->GetVertex(missing), m_zone->GetVertex(f));
        if (entry.score >= 0 && !(entry.startPoint == entry.endPoint))
            direction = Minus(entry.endPoint, entry.startPoint);
        const VTPoint_<int> q = Centre(f);
        return VT_LineSegmentEnhanced(q, {q.x + direction.x, q.y + direction.y});
    };
    VTPoint_<int> centre;
    if (through(a).CalcIntersectionOfTwoLinesEnhanced<int>(through(b), centre) == LSIS_PARALLEL)
        return false;
    Record(missing, centre);
    m_finders[a].score = 100;
    m_finders[b].score = 100;
    return true;
}

bool QRComplement::CompleteFromOne(int a)
{
    const int b1 = (a + 1) % 4, b3 = (a + 3) % 4;
    const VTPoint_<int> qa = Centre(a);
    const VTPoint_<int> corner = m_zone->GetVertex(a);
    const float longer = std::max(Length(corner, m_zone->GetVertex(b1)), Length(corner, m_zone->GetVertex(b3)));
    // Finder centres lie 3.5 modules in from the ends of a side, hence 7 modules less: 210 pixels
    // at 10 per module leave 140.
    const float reach = longer - 7 * m_moduleSize;
    bool recorded[2] = {false, false};
    for (int e = 0; e < 2; ++e) {
        QRTimingPatternInfo& entry = Timing(a, e);
        if (entry.score <= 0 || entry.startPoint == entry.endPoint)
            continue;
        VT_LineSegmentEnhanced line(entry.startPoint, entry.endPoint);
        line.TranslateToPoint(qa, LSPA_START_POINT);
        line.StretchLength(LSPA_END_POINT, reach - line.GetRealLength(), LSLTM_PIXELS);
        VTPoint_<int> point = line.endPoint;
        const int neighbour = e == 0 ? b1 : b3;
        JudgeTimingPattern(a, neighbour, point, e, m_moduleSize);
        if (TimedOut())
            return false;
        Record(neighbour, point);
        recorded[e] = true;
    }
    if (recorded[0] && recorded[1])
        return true;

    int chosen = recorded[0] ? b1 : b3;
    if (!recorded[0] && !recorded[1]) {
        const VTPoint_<int> start = GetTimingPatternStartPoint(a);
        auto half = [&](int c) { return RunCount(Probe(start, Along(start, Minus(m_zone->GetVertex(c), start), 0.5f))); };
        // Neither timing entry was usable, so the lines towards both neighbours are probed
        // halfway; a tie takes b1.
        chosen = half(b3) > half(b1) ? b3 : b1;
        VT_LineSegmentEnhanced line(qa, m_zone->GetVertex(chosen));
        line.StretchLength(LSPA_END_POINT, reach - line.GetRealLength(), LSLTM_PIXELS);
        Record(chosen, line.endPoint);
    }

    // The third finder lies across from a: follow the timing line that
    // leaves the chosen neighbour parallel to a's other side.
    const int other = (chosen + 2) % 4;
    // This is the module size across the probe lines. With a = 0 and chosen = 3 they run
    // horizontally towards corner 1 and shift in y, hence m_vertical.
    const float q = chosen + a == 3 ? m_vertical : m_horizontal;
    VT_LineSegmentEnhanced line(corner, m_zone->GetVertex(other));
    line.StretchLength(LSPA_END_POINT, -0.5f, LSLTM_RATIO);
    std::vector<VT_LineSegmentEnhanced> probes;
    line.TranslateToPoint(GetTimingPatternStartPoint(a), LSPA_START_POINT);
    probes.push_back(line);
    line.TranslateToPoint(InnerPoint(chosen, 3 * m_moduleSize), LSPA_START_POINT);
    probes.push_back(line);
    // The shifts alternate in direction and grow by half a module, so the lines fall 0.5 left, 0.5
    // right, 1 left, 1 right and so on, up to 4.5 modules from the line at chosen.
    for (int k = 1; k <= 18; ++k) {
        line.TranslateBasedOnDirection(k % 2 == 1 ? LSTD_LEFT_NORMAL : LSTD_RIGHT_NORMAL,
                                       static_cast<int>(static_cast<float>(k) * q * 0.5f));
        probes.push_back(line);
    }
    std::vector<int> counts;
    for (const VT_LineSegmentEnhanced& probe : probes)
        counts.push_back(RunCount(Probe(probe)));
    if (TimedOut())
        return false;
    // Index 0 is the line at a itself, 1 the unshifted line at chosen, and higher ones are
    // shifted. At 1 the offset is 0 and chosen keeps its centre.
    const int j = BestIndex(counts);
    VT_LineSegmentEnhanced best = probes[static_cast<std::size_t>(j)];
    const int offset = j % 2 == 0 ? -j / 2 : j / 2;
    VTPoint_<int> start = Centre(chosen);
    VT_LineSegmentEnhanced toChosen(qa, Centre(chosen));
    if (j == 0) {
        best.TranslateBasedOnDirection(LSTD_LEFT_NORMAL, static_cast<int>(3 * q));
    } else if (offset != 0) {
        VT_LineSegmentEnhanced shifted = best;
        shifted.TranslateBasedOnDirection(LSTD_RIGHT_NORMAL, static_cast<int>(3 * q));
        VTPoint_<int> meet;
        // Where the shifted line crosses the line from a to chosen becomes the new centre of
        // chosen. toChosen and start must follow it, because the last finder is built from both.
        // Parallel lines leave the old centre in place.
        if (shifted.CalcIntersectionOfTwoLinesEnhanced<int>(toChosen, meet) != LSIS_PARALLEL) {
            SetCentre(chosen, meet);
            toChosen.SetVertices(qa, meet);
            start = meet;
        }
    }
    float& along = ModuleSizeAlong(best);
    JudgeModuleSize(Probe(best), along);
    if (best.GetRealLength() <= 0.0f || m_vertical <= 0.0f)
        return false;
    best.StretchLength(LSPA_END_POINT, toChosen.GetRealLength() * m_horizontal / m_vertical - best.GetRealLength(),
                       LSLTM_PIXELS);
    best.TranslateToPoint(start, LSPA_START_POINT);
    Record((a + 2) % 4, best.endPoint);

    // The finders recorded above have a percentage of 0 and come back as weak, so they are judged
    // once more against a. Passing false for measure keeps the refined m_vertical and m_horizontal
    // from being added to again.
    std::vector<int> established, weak;
    ClassifyFinders(established, weak, false);
    JudgeInComplementFP(established, weak);
    m_finders[a].percentage = 0;
    return true;
}

}  // namespace kjq
}  // namespace veltrosan

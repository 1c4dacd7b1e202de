#include "scanlocators/KJQPostCodeDirectScanLocator.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "api/BarcodeModes.h"
#include "falvex/BarcodeFormats.h"
#include "scanlocators/PostCodeBarProbes.h"

namespace veltrosan {
namespace kjq {

// The bar probes' helpers, shared with the verifier's other files.
using namespace postalscan;

namespace {

// This format bit makes the middle line's similarity judgement forced.
constexpr std::uint64_t kForceSimilarity = BF_PHARMACODE_TWO_TRACK;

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

}  // namespace kjq
}  // namespace veltrosan

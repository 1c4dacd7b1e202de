/*
 * Measures a single finder-pattern candidate and works out which of its sides lead into the
 * symbol. Probes beyond the four sides are read in two independent rounds, one for QR and one for
 * Micro QR, and timing patterns at the likely inner corner then decide between them. The resulting
 * side order, weights, probes and pattern type drive the later search for partner patterns.
 * Measuring uses rotated coordinates when the image has a rotation matrix; probes and timing lines
 * are turned back at the end, while the edge lines stay rotated. The remaining helpers copy a
 * measured pattern into a zone, whose timing records must be cleared first.
 */
#include "localization/KJQQRLocatorBase.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "falvex/ProbeLineFeature.h"
#include "falvex/VTTransform.h"
#include "localization/QRPatternGeometry.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

using namespace qrgeometry;

namespace {

constexpr std::uint64_t kQRMask = 0x4000000ULL;
constexpr std::uint64_t kMicroQRMask = 0x40000000ULL;

// (side, value) pairs, ascending by value; ties keep their order.
using SideValues = std::vector<std::pair<int, float>>;

bool CmpByValue2(const std::pair<int, float>& a, const std::pair<int, float>& b)
{
    return a.second < b.second;
}

void SortByValue(SideValues& values)
{
    std::stable_sort(values.begin(), values.end(), CmpByValue2);
}

// One measuring round: round 0 reads a QR finder pattern, round 1 a Micro QR one.
struct MeasureRound {
    bool enabled = false;
    bool valid[4] = {true, true, true, true};
    // Measured shares lie between 0 and 1, so 100 marks a side without a usable reading.
    float ratio[4] = {100, 100, 100, 100};
    int offset[4] = {0, 0, 0, 0};
    int invalidCount = 0;
    VT_LineSegmentEnhanced lines[4];  // round 1: the shortened probes
    // Holds the distance of each ratio from one half at first. Sides with timing evidence are
    // later overwritten with negative values, so ascending order puts them in front.
    SideValues values;
    QRTimingPatternInfo kept[2];
    int bestCorner = -1;

    void Invalidate(int side)
    {
        ratio[side] = 100;
        // The count must rise once per side even if several checks reject it, because later steps
        // compare it with 2.
        if (valid[side]) {
            valid[side] = false;
            ++invalidCount;
        }
    }
    int KeptMax() const { return std::max(kept[0].score, kept[1].score); }
    int KeptMin() const { return std::min(kept[0].score, kept[1].score); }
    // The result refers to the stored entry, so assigning to it changes the sort value. The list
    // has to be filled already, as the fallback reads its first element.
    float& ValueOf(int side)
    {
        for (auto& v : values)
            if (v.first == side)
                return v.second;
        return values.front().second;
    }
};

VT_LineSegmentEnhanced Segment(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    return VT_LineSegmentEnhanced(a, b);
}

}  // namespace

// Turns a point about the centre and scales its distance. The offsets are taken before anything is
// written, so out may be the same object as point. Coordinates are cut towards zero, not rounded.
void rotTheta(VTPoint_<int>& centre, VTPoint_<int>& point, float degrees, float scale, VTPoint_<int>& out)
{
    const float t = degrees * 3.141592653f / 180.0f;
    const float dx = scale * static_cast<float>(point.x - centre.x);
    const float dy = scale * static_cast<float>(point.y - centre.y);
    const float c = std::cos(t), s = std::sin(t);
    out.x = static_cast<int>(static_cast<float>(centre.x) + dx * c - dy * s);
    out.y = static_cast<int>(static_cast<float>(centre.y) + dx * s + dy * c);
}

KJQQRLocatorBase::KJQQRLocatorBase(VTContourImg* image) : KJQBarcodeZoneLocatorBase(image) {}

KJQQRLocatorBase::~KJQQRLocatorBase() = default;

// Fills in everything the assembly needs to know about one pattern. Vertices have to be set
// beforehand; a length class other than -1 and a module size of at least 1 are kept as given.
void KJQQRLocatorBase::CaclAssemblingQRPatternInfo(AssemblingQRPatternInfo& info)
{
    VTMatrix* bin = m_contourImg ? m_contourImg->GetBinImg() : nullptr;
    VTPoint_<int> w[4];
    std::copy(info.vertices, info.vertices + 4, w);
    if (m_contourImg && m_contourImg->GetBinImgRotateMatrix())
        VTTransform::CalRotatePts(w, w, 4, m_contourImg->GetBinImgRotateMatrix());
    float perimeter = 0;
    for (int i = 0; i < 4; ++i) {
        info.edgeLines[i].SetVertices(w[i], w[(i + 1) % 4]);
        perimeter += info.edgeLines[i].GetRealLength();
    }
    info.area = QuadArea(w);
    if (info.lengthClass == -1) {
        const float a = info.edgeLines[0].GetRealLength() + info.edgeLines[2].GetRealLength();
        const float b = info.edgeLines[1].GetRealLength() + info.edgeLines[3].GetRealLength();
        // Compares the two pairs of opposite sides, larger over smaller: sums of 130 and 100 give
        // 1.3 and class 1. A missing second pair counts as extremely stretched.
        float r = b > 0 ? a / b : 100.0f;
        if (r < 1 && r > 0)
            r = 1 / r;
        info.lengthClass = static_cast<std::int8_t>(r < 1.19f ? 0 : (r < 1.61f ? 1 : 2));
    }
    if (info.moduleSize < 1)
        info.moduleSize = perimeter / 28;
    const float ms = info.moduleSize;
    const std::uint64_t mask = m_contourImg ? m_contourImg->GetOptionBarcodeFormat() : 0;

    MeasureRound rounds[2];
    rounds[0].enabled = (mask & kQRMask) != 0;
    rounds[1].enabled = (mask & kMicroQRMask) != 0;

    // Step 4: what lies outside each side.
    for (int i = 0; i < 4; ++i) {
        const VTPoint_<int> mid = Middle(w[i], w[(i + 1) % 4]);
        // The line starts at the middle of the opposite side, so its extension leaves the pattern
        // along its own axis even when the pattern is skewed.
        VT_LineSegmentEnhanced across = Segment(Middle(w[(i + 2) % 4], w[(i + 3) % 4]), mid);
        across.StretchLength(LSPA_END_POINT, 2.0f, LSLTM_RATIO);
        info.sideProbes[i].SetVertices(mid, across.endPoint);

        MeasureRound& r0 = rounds[0];
        r0.offset[i] = LineWRatio(bin, info.sideProbes[i], r0.ratio[i], 1);
        if (r0.offset[i] == -1 || r0.ratio[i] < 0.06f)
            r0.Invalidate(i);

        MeasureRound& r1 = rounds[1];
        VT_LineSegmentEnhanced shortLine = info.sideProbes[i];
        // The smallest Micro QR symbol is 11 modules wide and reaches only 4 beyond its finder
        // pattern, so a long probe would mostly read what lies outside the symbol.
        shortLine.StretchLength(LSPA_END_POINT, -0.68f, LSLTM_RATIO);
        r1.lines[i] = shortLine;
        float ratio = 0;
        int offset = LineWRatio(bin, shortLine, ratio, 1);
        if (offset == -1) {
            r1.Invalidate(i);
            continue;
        }
        r1.ratio[i] = ratio;
        r1.offset[i] = offset;
        const VT_LineSegmentEnhanced& along = info.edgeLines[(i + 2) % 4];
        const int angle = along.CalcAngle();
        const float alongLength = along.GetRealLength();
        bool failed = false;
        // The second shift starts from where the first one ended: for a side of 40 the probe moves
        // 10 one way, then 20 back, which is 10 on the other side of the middle. The largest ratio
        // counts, but one failed reading rejects the side.
        const std::pair<int, int> shifts[2] = {{angle, MathUtils::round(alongLength * 0.25f)},
                                               {angle + 180, MathUtils::round(alongLength * 0.5f)}};
        for (const auto& shift : shifts) {
            shortLine.TranslateBasedOnAngle(shift.first, shift.second);
            offset = LineWRatio(bin, shortLine, ratio, 1);
            if (offset == -1) {
                failed = true;
                continue;
            }
            if (ratio > r1.ratio[i]) {
                r1.ratio[i] = ratio;
                r1.offset[i] = offset;
            }
        }
        if (failed || r1.ratio[i] < 0.06f)
            r1.Invalidate(i);
    }

    for (int k = 0; k < 2; ++k) {
        MeasureRound& round = rounds[k];
        if (!round.enabled)
            continue;
        // Step 5: near-empty sides face the quiet zone.
        if (round.invalidCount < 2) {
            // A finder pattern in a symbol's corner has two sides facing outward, so at most two
            // are dropped here, emptiest first. Ratios of 0.05, 0.4, 0.08 and 0.5 rule out sides 0
            // and 2.
            SideValues byRatio;
            for (int i = 0; i < 4; ++i)
                byRatio.emplace_back(i, round.ratio[i]);
            SortByValue(byRatio);
            for (const auto& entry : byRatio) {
                if (entry.second >= 0.1f || round.invalidCount >= 2)
                    break;
                round.Invalidate(entry.first);
            }
        }
        // Step 6: stripes parallel to a code side are mixed, not uniform.
        const int steps0[4] = {MathUtils::round(1.5f * ms), MathUtils::round(ms), MathUtils::round(1.5f * ms),
                               MathUtils::round(ms)};
        const int stepCount = k == 0 ? 4 : 3;
        float copied[4], balance[4] = {0, 0, 0, 0};
        // Saved before the stripe test, which overwrites the ratio of a rejected side, so that the
        // side can be restored below.
        std::copy(round.ratio, round.ratio + 4, copied);
        for (int i = 0; i < 4; ++i) {
            if (!round.valid[i])
                continue;
            VT_LineSegmentEnhanced stripe = info.edgeLines[i];
            const int outward = Mod(info.sideProbes[i].CalcAngle(), 360);
            int uniform = 0;
            for (int s = 0; s < stepCount; ++s) {
                const int step = k == 0 ? steps0[s] : (s == 0 ? steps0[0] : steps0[1]);
                // The same stripe keeps moving outward, so the steps add up. With a module of 4
                // and no offset, round 0 reads at 6, 10, 16 and 20 pixels from the edge, round 1
                // at 6, 10 and 14.
                stripe.TranslateBasedOnAngle(outward, round.offset[i] + step);
                float ratio = 0;
                LineWRatio(bin, stripe, ratio, 0);
                // Grows with how evenly the stripe is mixed: a ratio of 0.5 adds 0.5, one of 0.95
                // only 0.05.
                balance[i] += std::min(ratio, 1 - ratio);
                if ((ratio < 0.1f || ratio > 0.96f) && ++uniform == 2) {
                    round.Invalidate(i);
                    break;
                }
            }
        }
        // A corner needs two usable sides, so the stripe test may not leave fewer if it can be
        // helped. The best mixed side returns first, else the one with the highest saved ratio.
        // Sides rejected earlier have no balance and a saved ratio of 100, so they stay out.
        while (round.invalidCount > 2) {
            int pick = -1;
            for (int i = 0; i < 4; ++i)
                if (!round.valid[i] && balance[i] > 0 && (pick < 0 || balance[i] > balance[pick]))
                    pick = i;
            if (pick < 0)
                for (int i = 0; i < 4; ++i)
                    if (!round.valid[i] && copied[i] <= 99 && (pick < 0 || copied[i] > copied[pick]))
                        pick = i;
            if (pick < 0)
                break;
            round.valid[pick] = true;
            round.ratio[pick] = copied[pick];
            --round.invalidCount;
        }
    }

    for (int k = 0; k < 2; ++k) {
        MeasureRound& round = rounds[k];
        // Step 7: corner candidates are adjacent sides that face the code.
        for (int i = 0; i < 4; ++i)
            round.values.emplace_back(i, std::fabs(round.ratio[i] - 0.5f));
        SortByValue(round.values);
        if (!round.enabled)
            continue;
        // If the two best sides are opposite they share no corner, so the third is moved up to put
        // an adjacent pair first.
        if ((round.values[0].first + 2) % 4 == round.values[1].first)
            std::swap(round.values[1], round.values[2]);
        std::vector<int> corners;
        for (int j = 0; j < 4; ++j)
            for (int l = j + 1; l < 4; ++l) {
                const int a = round.values[j].first, b = round.values[l].first;
                if (round.values[j].second > 5 || round.values[l].second > 5)
                    continue;
                // Side a ends at vertex a + 1, where side b begins, so b is also the number of the
                // shared vertex. Sides 3 and 0 meet at vertex 0.
                if ((a + 1) % 4 == b)
                    corners.push_back(b);
                else if ((b + 1) % 4 == a)
                    corners.push_back(a);
            }
        // Step 8: timing patterns leave the inner corner along both sides.
        for (const int corner : corners) {
            QRTimingPatternInfo found[2];
            for (int m = 0; m < 2; ++m) {
                const int side = m == 0 ? (corner + 3) % 4 : corner;
                const VTPoint_<int> neighbour = w[m == 0 ? (corner + 3) % 4 : (corner + 1) % 4];
                // One fourteenth of a 7-module side is half a module, which puts the line in the
                // middle of the outermost row. The QR round starts beside the inner corner; the
                // Micro QR round starts at the far end of the side, as its timing patterns run
                // along the symbol's border.
                const VTPoint_<int> d(MathUtils::round(static_cast<float>(neighbour.x - w[corner].x) / 14),
                                      MathUtils::round(static_cast<float>(neighbour.y - w[corner].y) / 14));
                const VT_LineSegmentEnhanced& along = k == 0 ? info.sideProbes[side] : round.lines[side];
                const VTPoint_<int> start = k == 0 ? VTPoint_<int>(w[corner].x + d.x, w[corner].y + d.y)
                                                   : VTPoint_<int>(neighbour.x - d.x, neighbour.y - d.y);
                const VTPoint_<int> end(start.x + along.endPoint.x - along.startPoint.x,
                                        start.y + along.endPoint.y - along.startPoint.y);
                if (!bin)
                    continue;
                VT_BinaryImageProbeLine::ParameterObject p(bin, start, end);
                p.probeMode = ms > 10 ? 1 : 0;
                p.firstSegmentColor = 0;
                p.maxRuns = 16;
                p.skipLastRun = true;
                VT_BinaryImageProbeLine probe(p, 0);
                ProbeLineFeatureInfo feature;
                GetProbeLineFeatureType(probe, feature, true);
                int score = 0;
                if (feature.type == PLFT_REGULAR)
                    score = feature.score;
                else if (k == 1 && feature.type == PLFT_REGULAR_FEW_RUNS)
                    score = 2 * feature.score;
                if (score > 69) {
                    found[m].startPoint = start;
                    found[m].endPoint = end;
                    found[m].moduleSize = feature.moduleSize;
                    found[m].score = score;
                }
            }
            // A Micro QR symbol has timing patterns on both sides, so a single one is discarded.
            if (k == 1 && !(found[0].score >= 70 && found[1].score >= 70))
                found[0] = found[1] = QRTimingPatternInfo();
            const int keptMax = round.KeptMax();
            if (keptMax < found[0].score || keptMax < found[1].score) {
                round.bestCorner = corner;
                for (int m = 0; m < 2; ++m) {
                    if (found[m].score <= 0)
                        continue;
                    const int side = m == 0 ? (corner + 3) % 4 : corner;
                    const int other = m == 0 ? corner : (corner + 3) % 4;
                    float& sideValue = round.ValueOf(side);
                    // A side with its own timing pattern gets the negated score, and its neighbour
                    // at the corner gets -1 unless it has one too. Step 10 turns these into
                    // weights of 100 and 60.
                    if (sideValue > -10)
                        sideValue = static_cast<float>(-found[m].score);
                    float& otherValue = round.ValueOf(other);
                    if (otherValue > -10)
                        otherValue = -1;
                    round.kept[m] = found[m];
                }
            }
            if (round.KeptMax() > 80)
                break;
        }
    }

    // Step 9: QR or Micro QR.
    const bool micro = rounds[1].KeptMin() > 69 && rounds[0].KeptMax() < 81;
    const bool qrBit = (mask & kQRMask) != 0, microBit = (mask & kMicroQRMask) != 0;
    int chosen = 0;
    if (microBit && !qrBit) {
        info.patternType = 2;
        chosen = 1;
    } else if (!microBit) {
        info.patternType = 1;
    } else {
        // When both formats are wanted, the type is set only on timing evidence below; otherwise
        // it keeps the value it came with.
        chosen = micro ? 1 : 0;
    }
    MeasureRound& best = rounds[chosen];
    if (best.bestCorner >= 0) {
        info.timingPatterns[0] = best.kept[0];
        info.timingPatterns[1] = best.kept[1];
        if (best.kept[0].score >= 1)
            info.moduleSize = best.kept[0].moduleSize;
        else if (best.kept[1].score > 0)
            info.moduleSize = best.kept[1].moduleSize;
        const bool both = best.kept[0].score > 0 && best.kept[1].score > 0;
        // One timing pattern alone has to score at least 81, whereas two are enough from 70 each.
        const bool oneStrong = (best.kept[0].score <= 0 && best.kept[1].score >= 81) ||
                               (best.kept[1].score <= 0 && best.kept[0].score >= 81);
        if (micro)
            info.patternType = 2;
        else if (both || oneStrong)
            info.patternType = 1;
        info.timingCorner = static_cast<std::int8_t>(best.bestCorner);
    }

    // Step 10: search order and weights.
    SortByValue(best.values);
    for (int j = 0; j < 4; ++j) {
        const int side = best.values[static_cast<std::size_t>(j)].first;
        const float value = best.values[static_cast<std::size_t>(j)].second;
        info.directionOrder[j] = static_cast<std::int8_t>(side);
        // Rejected sides end up with -99, and the assembly skips weights below 1. An open side
        // without timing evidence gets 20.
        if (value > 5)
            info.directionWeights[side] = -static_cast<int>(value);
        else if (value < -10)
            info.directionWeights[side] = 100;
        else if (value == -1)
            info.directionWeights[side] = 60;
        else
            info.directionWeights[side] = 20;
    }

    // Step 11: probes and timing lines back in image coordinates.
    if (m_contourImg && m_contourImg->GetBinImgInvertedRotateMatrix()) {
        const VTMatrix* back = m_contourImg->GetBinImgInvertedRotateMatrix();
        for (auto& probe : info.sideProbes) {
            VTPoint_<int> ends[2] = {probe.startPoint, probe.endPoint};
            VTTransform::CalRotatePts(ends, ends, 2, back);
            probe.SetVertices(ends[0], ends[1]);
        }
        for (auto& timing : info.timingPatterns) {
            // Entries without a score hold no line to turn back.
            if (timing.score <= 0)
                continue;
            VTPoint_<int> ends[2] = {timing.startPoint, timing.endPoint};
            VTTransform::CalRotatePts(ends, ends, 2, back);
            timing.startPoint = ends[0];
            timing.endPoint = ends[1];
        }
    }
}

void KJQQRLocatorBase::ClearTimingRecords(KJQ_CodeArea& zone)
{
    // Readers test for a score above 0, so -1 marks the slot as empty.
    for (auto& timing : zone.qrTimingPatterns)
        timing.score = -1;
}

void KJQQRLocatorBase::FillFinderRecord(KJQ_CodeArea& zone, int slot, const AssemblingQRPatternInfo& info, int inner)
{
    QRLocationPattern& record = zone.qrFinderPatterns[slot];
    record.moduleSize = info.moduleSize;
    record.centerX = static_cast<float>(info.centre.x);
    record.centerY = static_cast<float>(info.centre.y);
    std::copy(info.vertices, info.vertices + 4, record.vertices);
    record.innerVertexIndex = inner;
    for (int j = 0; j < 4; ++j)
        record.directionOrder[j] = info.directionOrder[j];
    record.score = info.blockScore;
    record.percentage = info.confidence;
    for (int t = 0; t < 2; ++t)
        if (info.timingPatterns[t].score > 0)
            zone.qrTimingPatterns[2 * slot + t] = info.timingPatterns[t];
}

}  // namespace kjq
}  // namespace veltrosan

/*
 * Decides whether a zone holds a QR code and how it is turned, from the finder patterns at its
 * four corners and the timing lines along its sides. The constructor fills per-corner slots from
 * what the zone already knows, Classify searches for what is missing and names the structure
 * found, and ExportResult writes slots, flags and module size back to the zone. Slot c belongs to
 * zone vertex c, and a side runs from corner c to corner c + 1. The steps share the slots and
 * their two counters, so finder patterns must be settled before timing lines, and both before the
 * structure.
 */
#include "classification/QRCodeClassifier.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "api/KJQ_BarcodeReaderTaskSetting.h"
#include "classification/ConstraintLines.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

namespace {

// Corners are cyclic: k = 3 steps back to the previous corner, so Next(0, 3) is 3. A negative k
// could give a negative index.
int Next(int c, int k = 1)
{
    return (c + k) % 4;
}

// round((13 * a + b) / 14): half a module from a towards b on a pattern
// seven modules wide.
VTPoint_<int> HalfModuleTowards(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    // With a = 0 and b = 70 the result is 70 / 14 = 5, half of a 10 pixel module.
    return VTPoint_<int>(MathUtils::round(static_cast<float>(13 * a.x + b.x) / 14.0f),
                         MathUtils::round(static_cast<float>(13 * a.y + b.y) / 14.0f));
}

// The products are taken in 64 bits, since a difference above 46340 pixels would overflow a 32-bit
// square.
std::int64_t SquaredDistance(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    const std::int64_t dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

VTPoint_<int> TruncatedCentre(const QRLocationPattern& p)
{
    return VTPoint_<int>(static_cast<int>(p.centerX), static_cast<int>(p.centerY));
}

int PixelLength(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    return VT_LineSegmentEnhanced(a, b).GetPixelLength();
}

}  // namespace

// A patternStatus of 0 marks a pattern taken over from the zone, 1 one found by a scan here and 2
// an empty corner. For timing sides, 0 is a line confirmed between two patterns, 1 one taken from
// the zone or followed out of a single pattern, and 2 none.
QRCodeClassifier::QRCodeClassifier(VTMatrix* image, const KJQ_CodeArea& zone, VT_TaskSettingBase* taskSetting)
    : SingleFormatClassifier(image, zone),
      zoneHadQR((zone.formatContainer.locatedType & LBF_QR_CODE) != 0),
      zoneHadMicroQR((zone.formatContainer.locatedType & LBF_MICRO_QR) != 0),
      taskSetting(taskSetting)
{
    // Without the QR flag the zone's patterns are not read, so a zone flagged only as Micro QR has
    // its corners searched from scratch.
    if (!zoneHadQR)
        return;
    // The zone's patterns may be numbered from another corner: line them up
    // by the pattern that sits closest to a zone vertex.
    int bestPattern = -1, bestVertex = -1;
    std::int64_t best = 0;
    // The closest of up to 16 pairs of pattern and vertex fixes the numbering for the whole set;
    // at equal distances the first pair stays.
    for (int i = 0; i < 4; ++i) {
        if (zone.qrFinderPatterns[i].score < 0)
            continue;
        const VTPoint_<int> centre = TruncatedCentre(zone.qrFinderPatterns[i]);
        for (int j = 0; j < 4; ++j) {
            const std::int64_t d = SquaredDistance(centre, zone.GetVertex(j));
            if (bestPattern < 0 || d < best) {
                best = d;
                bestPattern = i;
                bestVertex = j;
            }
        }
    }
    // Still -1 when every pattern of the zone carries a negative score, the mark for an empty
    // corner.
    if (bestPattern < 0)
        return;
    const int shift = bestVertex - bestPattern;
    for (int k = 0; k < 4; ++k) {
        if (zone.qrFinderPatterns[k].score < 0)
            continue;
        // The shift lies between -3 and 3, so adding 4 keeps the sum positive before the
        // remainder. Pattern 3 closest to vertex 1 gives shift -2: pattern 3 goes to slot 1 and
        // pattern 0 to slot 2.
        const int c = (k + shift + 4) % 4;
        PatternSlot& slot = patternSlots[c];
        slot.patternStatus = 0;
        slot.pattern = zone.qrFinderPatterns[k];
        // A pattern without a score of its own counts as full, otherwise it would fail the
        // threshold of 50 in IdentifyQRStructralMode.
        if (slot.pattern.score == 0)
            slot.pattern.score = 100;
        ++foundPatternCount;
        const QRTimingPatternInfo& next = zone.qrTimingPatterns[2 * c];
        const QRTimingPatternInfo& previous = zone.qrTimingPatterns[2 * c + 1];
        if (next.score > 0) {
            timingSlots[c].nextSideStatus = 1;
            timingSlots[c].nextSideTiming = next;
        }
        if (previous.score > 0) {
            timingSlots[c].previousSideStatus = 1;
            timingSlots[c].previousSideTiming = previous;
        }
    }
    // A side counts once, whether its line is known from one end or from both. The later scans
    // raise the count only for sides unknown from both ends.
    for (int c = 0; c < 4; ++c)
        if (timingSlots[c].nextSideStatus != 2 || timingSlots[Next(c)].previousSideStatus != 2)
            ++timingSideCount;
}

void QRCodeClassifier::Classify()
{
    // Three known patterns already fix the symbol, so the corner scans are spared. The timing scan
    // follows because its lines start at the patterns, including those just found.
    if (foundPatternCount <= 2)
        ScanForMissingFinderPatterns();
    ScanForMissingTimingPatterns();
    IdentifyQRStructralMode();
}

void QRCodeClassifier::ScanForMissingFinderPatterns()
{
    const VT_Quad zoneQuad(m_zone.GetVertices());
    // Every missing corner is searched, also once three are known.
    for (int c = 0; c < 4; ++c) {
        if (patternSlots[c].patternStatus != 2)
            continue;
        // The quadrilateral is renumbered to begin at corner c, so a scanner sees its own corner
        // as vertex 0. Code below relies on this when it takes vertex 2 of a pattern found here as
        // the inner one.
        finderPatternScanners.emplace_back(m_image, VT_Quad(zoneQuad, static_cast<VT_Quad_Vertex_Index>(c)));
        QRLocationPattern pattern;
        pattern.moduleSize = -1.0f;
        if (finderPatternScanners.back().ScanForQRCodeFinderPattern(5, false, pattern)) {
            patternSlots[c].patternStatus = 1;
            patternSlots[c].pattern = pattern;
            ++foundPatternCount;
        }
    }
}

// Tries parallel shifts of the line until a probe looks like a timing pattern. When only one half
// of a probe is regular, the line is slightly askew, and the search changes from shifting to
// rotating. It never goes back to shifting: a rotation that yields another type than the one
// before, or the last offset, ends it with PLFT_NONE.
void QRCodeClassifier::IsTimingPattern(VT_BinaryImageProbeLine::ParameterObject& parameters,
                                       ProbeLineFeatureInfo& info, const int* offsets, int count,
                                       const VT_LineSegment* constraintLines)
{
    // Copied because the loop overwrites the caller's start and end with each line it probes,
    // while each shift must begin at the original line.
    const VTPoint_<int> S = parameters.start, E = parameters.end;
    VT_LineSegment made[2];
    if (!constraintLines) {
        const int dx = std::abs(E.x - S.x), dy = std::abs(E.y - S.y);
        // Two parallel lines through the ends bound the shifts. For S (0, 0) and E (10, 0) they
        // run from (0, -10) to S and from (10, -10) to E.
        made[0] = VT_LineSegment(VTPoint_<int>(S.x + dy, S.y - dx), S);
        made[1] = VT_LineSegment(VTPoint_<int>(E.x + dy, E.y - dx), E);
        constraintLines = made;
    }
    VT_LineSegmentEnhanced translated(S, E);
    int i = 0, j = 0, lastType = PLFT_NONE;
    // When the shifts run out the loop ends without touching info, so callers must preset its type
    // to PLFT_NONE.
    while (i < count) {
        VT_LineSegmentEnhanced line;
        const bool rotated = lastType == PLFT_REGULAR_FIRST_HALF || lastType == PLFT_REGULAR_SECOND_HALF;
        if (rotated) {
            // Raised before use, since offsets[0] is 0 and would probe the same line again. Five
            // offsets allow four rotations, each starting from the last shifted line and not from
            // the previous rotation.
            ++j;
            line = translated;
            RotateLineWithinTwoConstraintLines(line, constraintLines[0], constraintLines[1], true,
                                               lastType == PLFT_REGULAR_FIRST_HALF ? LSPA_END_POINT : LSPA_START_POINT,
                                               offsets[j]);
        } else {
            line = VT_LineSegmentEnhanced(S, E);
            TranslateLineWithinTwoConstraintLines(line, constraintLines[0], constraintLines[1], LSTD_RIGHT_NORMAL,
                                                  offsets[i]);
            translated = line;
        }
        parameters.start = line.startPoint;
        parameters.end = line.endPoint;
        const VT_BinaryImageProbeLine probe(parameters, 0);
        ProbeLineFeatureInfo local;
        GetProbeLineFeatureType(probe, local, false);
        // A dominant run also ends the search. The callers here accept only PLFT_REGULAR, so for
        // them it means no timing pattern.
        if (local.type == PLFT_DOMINANT_RUN || local.type == PLFT_REGULAR) {
            info = local;
            return;
        }
        if (j >= count - 1 || (j > 0 && rotated && local.type != lastType)) {
            info.type = PLFT_NONE;
            return;
        }
        if (!rotated)
            ++i;
        lastType = local.type;
    }
}

void QRCodeClassifier::ScanForMissingTimingPatterns()
{
    auto probeParameters = [&](float moduleSize, int* offsets) {
        // Shifts go in steps of a fifth of a module, at least one pixel, alternating sides and
        // growing outwards. A module of 10 pixels gives 0, 2, -2, 4, -4; one of 3 pixels gives 0,
        // 1, -1, 2, -2.
        const int t = std::max(1, MathUtils::round(moduleSize * 0.2f));
        const int values[5] = {0, t, -t, 2 * t, -2 * t};
        std::copy(values, values + 5, offsets);
        VT_BinaryImageProbeLine::ParameterObject parameters(m_image, VTPoint_<int>(), VTPoint_<int>());
        parameters.probeMode = moduleSize >= 6.0f ? 1 : 0;
        parameters.firstSegmentColor = VBC_ANY;
        return parameters;
    };
    auto emptyInfo = [] {
        ProbeLineFeatureInfo info;
        info.type = PLFT_NONE;
        info.score = 0;
        info.moduleSize = FLT_MIN;
        return info;
    };

    // Sides between two known patterns.
    for (int c = 0; c < 4; ++c) {
        const int n = Next(c);
        PatternSlot& from = patternSlots[c];
        PatternSlot& to = patternSlots[n];
        if (from.patternStatus == 2 || to.patternStatus == 2 || timingSlots[c].nextSideStatus == 0)
            continue;
        VTPoint_<int> p0, p1;
        if (timingSlots[c].nextSideStatus != 2) {
            p0 = timingSlots[c].nextSideTiming.startPoint;
        } else {
            // A pattern found here has its inner vertex at index 2, while one from the zone names
            // its own. The line starts half a module from that vertex along the edge facing the
            // next corner, which is the middle of the pattern's innermost row. For r = 2 that is
            // towards vertex 1, and at the other end towards vertex 3.
            const int r = from.patternStatus != 0 ? 2 : from.pattern.innerVertexIndex;
            p0 = HalfModuleTowards(from.pattern.vertices[r % 4], from.pattern.vertices[(r + 3) % 4]);
        }
        if (timingSlots[n].previousSideStatus != 2) {
            p1 = timingSlots[n].previousSideTiming.startPoint;
        } else {
            const int r = to.patternStatus != 0 ? 2 : to.pattern.innerVertexIndex;
            p1 = HalfModuleTowards(to.pattern.vertices[r % 4], to.pattern.vertices[(r + 1) % 4]);
        }
        int offsets[5];
        VT_BinaryImageProbeLine::ParameterObject parameters =
            probeParameters((from.pattern.moduleSize + to.pattern.moduleSize) * 0.5f, offsets);
        parameters.start = p0;
        parameters.end = p1;
        ProbeLineFeatureInfo info = emptyInfo();
        IsTimingPattern(parameters, info, offsets, 5, nullptr);
        // On failure the slots keep what they had, so a line taken over from the zone stays with
        // status 1.
        if (info.type != PLFT_REGULAR)
            continue;
        // Must come before the statuses change below, or the side would never look new.
        if (timingSlots[c].nextSideStatus == 2 && timingSlots[n].previousSideStatus == 2)
            ++timingSideCount;
        timingSlots[c].nextSideStatus = 0;
        timingSlots[c].nextSideTiming = QRTimingPatternInfo{p0, p1, info.moduleSize, info.score};
        timingSlots[n].previousSideStatus = 0;
        // The same line is stored for both corners with its ends swapped, so that each entry
        // starts at its own pattern.
        timingSlots[n].previousSideTiming = QRTimingPatternInfo{p1, p0, info.moduleSize, info.score};
    }

    // Lines followed out into the open are weaker evidence, so they are sought only with at most
    // two patterns and at most one known side.
    if (foundPatternCount > 2 || timingSideCount > 1)
        return;
    // Lines leaving a pattern found here along its inner row.
    for (int s = 0; s < 4; ++s) {
        // Only patterns found here qualify, as the fixed vertex numbers below hold for their
        // numbering alone.
        const PatternSlot& slot = patternSlots[s];
        if (slot.patternStatus != 1)
            continue;
        const VTPoint_<int>* V = slot.pattern.vertices;
        for (int towardsNext = 1; towardsNext >= 0; --towardsNext) {
            const VTPoint_<int>& B = towardsNext ? V[1] : V[3];
            const VTPoint_<int>& C = towardsNext ? V[3] : V[1];
            const VTPoint_<int> P = HalfModuleTowards(V[2], B);
            // The line is two pattern widths long, 14 modules. With vertices (0, 0), (70, 0), (70,
            // 70), (0, 70) the line towards the next corner runs from P (70, 65) to E (210, 65).
            const VTPoint_<int> E(P.x + 2 * (V[2].x - C.x), P.y + 2 * (V[2].y - C.y));
            int offsets[5];
            VT_BinaryImageProbeLine::ParameterObject parameters = probeParameters(slot.pattern.moduleSize, offsets);
            parameters.start = P;
            parameters.end = E;
            ProbeLineFeatureInfo info = emptyInfo();
            IsTimingPattern(parameters, info, offsets, 5, nullptr);
            if (info.type != PLFT_REGULAR)
                continue;
            int& status = towardsNext ? timingSlots[s].nextSideStatus : timingSlots[s].previousSideStatus;
            const int opposite =
                towardsNext ? timingSlots[Next(s)].previousSideStatus : timingSlots[Next(s, 3)].nextSideStatus;
            if (status == 2 && opposite == 2)
                ++timingSideCount;
            status = 1;
            (towardsNext ? timingSlots[s].nextSideTiming : timingSlots[s].previousSideTiming) =
                QRTimingPatternInfo{P, E, info.moduleSize, info.score};
        }
    }
}

// Looks for the best supported L of three corners c, c + 1, c + 2, going from strong to weak
// evidence: three patterns (mode 0), fixed mixes of patterns and timing lines (1 to 4), then a
// weighted sum (5). Mode 6 means undecided; the later stages run only while it stands.
void QRCodeClassifier::IdentifyQRStructralMode()
{
    auto present = [&](int c) { return patternSlots[c % 4].patternStatus != 2; };
    auto usable = [&](int c) { return present(c) && patternSlots[c % 4].pattern.score >= 50; };
    auto FP = [&](int c) { return patternSlots[c % 4].pattern.score; };
    auto sideKnown = [&](int c) {
        return !(timingSlots[c % 4].nextSideStatus == 2 && timingSlots[Next(c % 4)].previousSideStatus == 2);
    };
    auto T = [&](int c) {
        return std::max(timingSlots[c % 4].nextSideTiming.score, timingSlots[Next(c % 4)].previousSideTiming.score);
    };
    auto timed = [&](int c) { return sideKnown(c) && T(c) >= 80; };

    for (int c = 0; c < 4; ++c)
        cornerCounts[c] = static_cast<int>(present(c)) + static_cast<int>(present(c + 1)) +
                          static_cast<int>(present(c + 2));

    auto setMode = [&](int mode, int score, int c) {
        structuralMode = mode;
        structuralModeScore = score;
        // The L covers c to c + 2, so the corner before c is the one without a finder pattern. For
        // c = 2 it is corner 1.
        orientationCorner = Next(c, 3);
    };

    int winner = -1, winnerScore = 0;
    for (int c = 0; c < 4; ++c) {
        if (!(usable(c) && usable(c + 1) && usable(c + 2)))
            continue;
        const int score = FP(c) + FP(c + 1) + FP(c + 2);
        // At equal sums the lower corner stays, unlike in the weighted choice below, where the
        // later one wins.
        if (winner < 0 || score > winnerScore) {
            winner = c;
            winnerScore = score;
        }
    }
    if (winner >= 0) {
        setMode(0, winnerScore, winner);
    } else {
        // Modes are tried in order of preference over all four corners, so a mode 1 match at
        // corner 3 beats a mode 2 match at corner 0. Within a mode the first matching corner is
        // taken.
        for (int mode = 1; mode <= 4 && structuralMode == 6; ++mode) {
            for (int c = 0; c < 4; ++c) {
                if (mode == 1 && usable(c) && usable(c + 1) && timed(c + 1)) {
                    setMode(1, FP(c) + FP(c + 1) + T(c + 1), c);
                } else if (mode == 2 && usable(c) && usable(c + 2) && timed(c)) {
                    setMode(2, FP(c) + T(c) + FP(c + 2), c);
                } else if (mode == 3 && usable(c) && usable(c + 2) && timed(c + 1)) {
                    setMode(3, FP(c) + T(c + 1) + FP(c + 2), c);
                } else if (mode == 4 && timed(c) && timed(c + 1)) {
                    setMode(4, T(c) + T(c + 1), c);
                } else {
                    continue;
                }
                break;
            }
        }
    }
    if (structuralMode == 6) {
        // Weighted: patterns without the 50 threshold, found timing lines
        // counting double, a penalty for unequal module sizes and a bonus
        // for three patterns.
        int bestCorner = -1, bestWeighted = 0;
        for (int c = 0; c < 4; ++c) {
            int sum = 0;
            float largest = 0.0f, smallest = FLT_MAX;
            for (int k = c; k < c + 3; ++k) {
                if (!present(k))
                    continue;
                sum += FP(k);
                largest = std::max(largest, patternSlots[k % 4].pattern.moduleSize);
                smallest = std::min(smallest, patternSlots[k % 4].pattern.moduleSize);
            }
            for (int side = c; side < c + 2; ++side) {
                if (!sideKnown(side))
                    continue;
                const TimingSlot& a = timingSlots[side % 4];
                const TimingSlot& b = timingSlots[Next(side % 4)];
                const int s1 = a.nextSideTiming.score * (a.nextSideStatus == 0 ? 2 : 1);
                const int s2 = b.previousSideTiming.score * (b.previousSideStatus == 0 ? 2 : 1);
                sum += std::max(s1, s2);
            }
            // Module sizes that differ by a factor of two or more divide the sum by two to that
            // factor. Sizes 4 and 2 turn 280 into 70, and even the doubling for three patterns
            // leaves 140, below the 250 needed.
            if (smallest > 0.0f && smallest != FLT_MAX && largest >= 2.0f * smallest)
                sum = static_cast<int>(static_cast<double>(sum) / std::pow(2.0, largest / smallest));
            if (cornerCounts[c] == 3)
                sum *= 2;
            if (sum >= 250 && sum >= bestWeighted) {
                bestCorner = c;
                bestWeighted = sum;
            }
        }
        if (bestCorner < 0)
            return;
        setMode(5, bestWeighted, bestCorner);
    }

    // The patterns' aspect ratios, taken in the zone's frame, must agree.
    float low = FLT_MAX, high = 0.0f;
    for (int step = 1; step <= 3; ++step) {
        const int k = Next(orientationCorner, step);
        if (!present(k))
            continue;
        const QRLocationPattern& p = patternSlots[k].pattern;
        const int r = p.innerVertexIndex;
        const VTPoint_<int>* V = p.vertices;
        const int A = (PixelLength(V[r % 4], V[(r + 1) % 4]) + PixelLength(V[(r + 2) % 4], V[(r + 3) % 4])) / 2;
        const int B = (PixelLength(V[r % 4], V[(r + 3) % 4]) + PixelLength(V[(r + 1) % 4], V[(r + 2) % 4])) / 2;
        // Neighbouring corners number their patterns a quarter turn apart, so A and B swap roles
        // at odd corners. Inverting the ratio there compares the same direction of the zone
        // throughout.
        const float ratio = k % 2 == 1 ? static_cast<float>(A) / static_cast<float>(B)
                                       : static_cast<float>(B) / static_cast<float>(A);
        low = std::min(low, ratio);
        high = std::max(high, ratio);
    }
    // Ratios of 1.0 and 0.38 are rejected, as 1.0 exceeds 0.95. A single pattern agrees with
    // itself, and with none high stays 0, so the mode stands.
    if (high > 2.5f * low)
        structuralMode = 6;
}

bool QRCodeClassifier::ExportResult(KJQ_CodeArea& zone)
{
    // The cast gives null for a missing setting or one of another type, and the flag is then left
    // as it was.
    if (auto* setting = dynamic_cast<KJQ_BarcodeReaderTaskSetting*>(taskSetting)) {
        for (KJQ_BarcodeFormatSpecification* specification : setting->GetBarcodeFormatSpecificationArray()) {
            if (specification && specification->GetEnableQRCodeModel_1()) {
                zone.qrModel1Enabled = true;
                break;
            }
        }
    }
    int& flags = zone.formatContainer.locatedType;
    // Returning here also keeps the module size average below from dividing by zero.
    if (foundPatternCount < 1) {
        flags &= ~(LBF_QR_CODE | LBF_MICRO_QR);
        return false;
    }
    // A zone flagged for either kind keeps its flags. Only a zone flagged for neither gains both,
    // since finder patterns alone do not tell the two apart.
    if (!zoneHadQR && !zoneHadMicroQR)
        flags |= LBF_QR_CODE | LBF_MICRO_QR;

    float moduleSum = 0.0f;
    int best = 0;
    for (const PatternSlot& slot : patternSlots) {
        if (slot.patternStatus == 2)
            continue;
        moduleSum += slot.pattern.moduleSize;
        best = std::max(best, slot.pattern.score);
    }
    zone.moduleSize = moduleSum / static_cast<float>(foundPatternCount);
    for (int c = 0; c < 4; ++c) {
        zone.qrFinderPatterns[c] = patternSlots[c].pattern;
        zone.qrTimingPatterns[2 * c] = timingSlots[c].nextSideTiming;
        zone.qrTimingPatterns[2 * c + 1] = timingSlots[c].previousSideTiming;
    }
    // All three patterns around the orientation corner: the symbol's bounds
    // are known and it is no Micro QR.
    int noFinderCorner = -1;
    // The corner after the orientation corner is the c that was passed to setMode, so this asks
    // whether the chosen L has all three patterns. The mode is tested first because a rejected
    // structure leaves its orientation corner behind.
    if (structuralMode != 6 && cornerCounts[Next(orientationCorner)] == 3) {
        noFinderCorner = orientationCorner;
        // Must follow the copy loop above, which would overwrite the mark. The constructor skips
        // patterns with a negative score.
        zone.qrFinderPatterns[orientationCorner].score = -1;
        zone.isFormatConfirmed = true;
        flags &= ~LBF_MICRO_QR;
    } else {
        zone.isFormatConfirmed = false;
    }
    if (flags & LBF_QR_CODE)
        zone.formatContainer.SetFormatScore(LBF_QR_CODE, static_cast<char>(best));
    if (flags & LBF_MICRO_QR)
        zone.formatContainer.SetFormatScore(LBF_MICRO_QR, static_cast<char>(best));
    if (best > 20) {
        // Finder patterns in the corners leave no room for a DataMatrix. The
        // corner just marked as holding none does not count: what its scan
        // met there is the alignment pattern, well inside the symbol.
        double farthest = 0.0;
        for (int c = 0; c < 4; ++c)
            if (patternSlots[c].patternStatus != 2 && c != noFinderCorner)
                farthest = std::max(farthest, std::sqrt(static_cast<double>(SquaredDistance(
                                                  TruncatedCentre(patternSlots[c].pattern), zone.GetVertex(c)))));
        // The centre of a pattern seven modules wide lies 3.5 modules in on both axes, about 4.95
        // from its corner, so 6 leaves roughly one module of slack. One pattern farther in is
        // enough to keep the DataMatrix flag.
        if (farthest < 6.0 * zone.moduleSize)
            flags &= ~LBF_DATAMATRIX;
    }
    return true;
}

}  // namespace kjq
}  // namespace veltrosan

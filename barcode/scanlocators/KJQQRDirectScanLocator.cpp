/*
 * Confirms a finder pattern met on a scan row and turns it into a code area. A check down the
 * column through the row's hit comes first; the pattern built from both directions then starts a
 * search outwards from its sides for up to two more, which the assembler scores against the
 * pattern they were reached from. How many turn up decides whether the area is worked out from
 * three patterns or supplemented from fewer, and it is handed on through initCodeArea. Search
 * lines are cut at the edges of restricted areas, which are brought up to date before each search.
 */
#include "scanlocators/KJQQRDirectScanLocator.h"

#include <algorithm>
#include <cstdlib>

#include "api/BarcodeModes.h"
#include "localization/KJQQRLocatorBase.h"

namespace veltrosan {
namespace kjq {

namespace {

// Side 3 closes back to vertex 0, so the side opposite to side is (side + 2) % 4.
VTPoint_<int> SideMiddle(const AssemblingQRPatternInfo& p, int side)
{
    return VT_LineSegmentEnhanced(p.vertices[side], p.vertices[(side + 1) % 4]).CalcMiddlePointCoord();
}

}  // namespace

KJQQRDirectScanLocator::KJQQRDirectScanLocator(VTContourImg* image) : KJQDirectScanLocatorBase(image)
{
    isAztecMode = false;
}

KJQQRDirectScanLocator::~KJQQRDirectScanLocator() = default;

void KJQQRDirectScanLocator::UpdateRestrictedAreaEdges()
{
    const size_t count = restrictedAreas ? restrictedAreas->size() : 0;
    // Edges already built are kept and only areas added at the end are converted: with 5 areas and
    // 3 known, entries 3 and 4 are built. A later change to an area already taken in is not picked
    // up.
    const size_t known = std::min(restrictedAreaEdges.size(), count);
    restrictedAreaEdges.resize(count);
    for (size_t i = known; i < count; ++i) {
        const std::vector<int>& r = (*restrictedAreas)[i];
        if (r.size() < 4)
            continue;
        // An area lists top, bottom, left and right in that order: {10, 50, 20, 90} has its
        // corners at (20, 10) and (90, 50).
        const VTPoint_<int> topLeft(r[2], r[0]), topRight(r[3], r[0]), bottomRight(r[3], r[1]),
            bottomLeft(r[2], r[1]);
        restrictedAreaEdges[i] = {VT_LineSegmentEnhanced(bottomLeft, topLeft),
                                  VT_LineSegmentEnhanced(topLeft, topRight),
                                  VT_LineSegmentEnhanced(topRight, bottomRight),
                                  VT_LineSegmentEnhanced(bottomRight, bottomLeft)};
    }
}

// The start stays put and the end is only ever drawn in; each later edge meets the line as already
// cut.
void KJQQRDirectScanLocator::CutAtRestrictedAreas(VT_LineSegmentEnhanced& line) const
{
    int crossings = 0;
    for (const auto& edges : restrictedAreaEdges) {
        for (const VT_LineSegmentEnhanced& edge : edges) {
            if (edge.GetRealLength() <= 0.0f)
                continue;
            VTPoint_<int> at;
            if (line.CalcIntersectionOfTwoLinesEnhanced(edge, at) != LSIS_ON_BOTH)
                continue;
            // Counted along the longer axis with both ends included: on a row, a start at x 10 and
            // a crossing at x 30 give 21.
            const int distance = std::max(std::abs(at.x - line.startPoint.x), std::abs(at.y - line.startPoint.y)) + 1;
            if (distance < line.GetPixelLength())
                line.SetVertices(line.startPoint, at);
            if (++crossings >= 2)
                break;
        }
    }
}

// Lays line from beyond the given side out to the image border or a restricted area, and cross
// through the pattern's other two sides. On false the outputs may be half set and must not be
// used.
bool KJQQRDirectScanLocator::BuildSearchLine(const AssemblingQRPatternInfo& pattern, int side,
                                             VT_LineSegmentEnhanced& line, VT_LineSegmentEnhanced& cross,
                                             int& patternWidth)
{
    line.SetVertices(SideMiddle(pattern, (side + 2) % 4), SideMiddle(pattern, side));
    const float length = line.GetRealLength();
    patternWidth = line.GetPixelLength();
    // The line first spans the pattern from the opposite side to this one. For a length of 50 it
    // moves on by 90 pixels, so the search starts 40 pixels past the side and does not meet the
    // same pattern again.
    if (length < 1.0f || !line.TranslateBasedOnAngle(line.CalcAngle(), static_cast<int>(1.8f * length)))
        return false;
    const int w = ImageWidth(), h = ImageHeight();
    const int angle = line.CalcAngle();
    // The heading picks the left or right border. Where the line would leave the image above or
    // below before reaching it, the bottom or top border is used instead; y grows downwards, so
    // angles under 180 head for the bottom.
    const int borderX = (angle < 90 || angle >= 270) ? w - 1 : 0;
    bool ok = true;
    const float y = line.CalcY(borderX, ok);
    VTPoint_<int> end;
    if (ok && y >= 0.0f && y <= static_cast<float>(h - 1)) {
        end = VTPoint_<int>(borderX, MathUtils::round(y));
    } else {
        const int borderY = angle < 180 ? h - 1 : 0;
        const float x = line.CalcX(borderY, ok);
        if (!ok)
            return false;
        end = VTPoint_<int>(std::min(std::max(MathUtils::round(x), 0), w - 1), borderY);
    }
    line.SetVertices(line.startPoint, end);
    CutAtRestrictedAreas(line);
    cross.SetVertices(SideMiddle(pattern, (side + 1) % 4), SideMiddle(pattern, (side + 3) % 4));
    return line.GetRealLength() >= 1.0f;
}

// Returns 0 when three patterns were assembled into index, 1 when at least one more was found but
// no three fit, and 2 when the first pattern stays alone. patterns[0] must be set on entry;
// accepted patterns are appended after it and rejected ones are taken off again.
int KJQQRDirectScanLocator::FindOtherQRPatternsNearBy(KJQQRLocatorBase& assembler,
                                                      std::vector<AssemblingQRPatternInfo>& patterns,
                                                      QRCodeThreePatternsIndex& index)
{
    UpdateRestrictedAreaEdges();
    // directionWeights doubles as the list of sides still to search, so each pattern's values are
    // put aside here and put back before returning.
    struct SavedMarks {
        size_t pattern;
        std::int32_t marks[4];
    };
    std::vector<SavedMarks> saved;
    auto save = [&](size_t i) {
        SavedMarks m{i, {}};
        std::copy(patterns[i].directionWeights, patterns[i].directionWeights + 4, m.marks);
        saved.push_back(m);
    };
    save(0);
    int result = 2, found = 0;
    size_t current = 0;
    bool done = false;
    // Every searched side loses its mark, so the rounds run out.
    for (int round = 0; round < 16 && !done; ++round) {
        bool searched = false, switched = false;
        std::int8_t order[4];
        // Copied out because patterns grows inside the loop, which may move its elements.
        std::copy(patterns[current].directionOrder, patterns[current].directionOrder + 4, order);
        for (int o = 0; o < 4 && !done && !switched; ++o) {
            const int side = order[o];
            if (side < 0 || side > 3 || patterns[current].directionWeights[side] <= 0)
                continue;
            patterns[current].directionWeights[side] = -1;
            searched = true;
            VT_LineSegmentEnhanced first, cross;
            int width = 0;
            if (!BuildSearchLine(patterns[current], side, first, cross, width))
                continue;
            const int crossLength = cross.GetPixelLength();
            // The side is tried along its middle line, then along lines shifted by d to either
            // side, for a neighbour that is slightly out of line. A cross length of 50 gives d =
            // 15.
            const int d = std::max(3, static_cast<int>(0.3f * static_cast<float>(crossLength) + 0.5f));
            bool sideDone = false;
            for (int l = 0; l < 3 && !sideDone && !done && !switched; ++l) {
                VT_LineSegmentEnhanced search = first;
                if (l == 1)
                    search.TranslateBasedOnAngle(cross.CalcAngle() + 180, d);
                else if (l == 2)
                    search.TranslateBasedOnAngle(cross.CalcAngle(), d);
                std::vector<InterPtsScore> candidates;
                VTPoint_<int> unused[2];
                if (!FindProbeLineSatisifyQROrAztecPatternRatioIntervalPts(search, unused, false, width, nullptr, true,
                                                                           &candidates))
                    continue;
                for (const InterPtsScore& c : candidates) {
                    VTPoint_<int> along[2] = {c.first[0], c.first[1]};
                    VT_LineSegmentEnhanced over = cross;
                    // A candidate has the pattern's ratios along the search line only; the cross
                    // line is moved onto its middle to ask for them in the other direction too.
                    over.TranslateToPoint(VT_LineSegmentEnhanced(along[0], along[1]).CalcMiddlePointCoord(),
                                          LSPA_MIDDLE_POINT);
                    over.StretchLength(LSPA_MIDDLE_POINT, 0.6f, LSLTM_RATIO);
                    VTPoint_<int> across[2];
                    if (!FindProbeLineSatisifyQROrAztecPatternRatioIntervalPts(over, across, false, crossLength,
                                                                               nullptr, true, nullptr))
                        continue;
                    if (!GenerateSingleQROrAztecPattern(along, across, &assembler, &patterns))
                        continue;
                    std::vector<int> fresh{static_cast<int>(patterns.size() - 1)};
                    // The new pattern is scored against the one the search set out from, and must
                    // reach 75 to stay in the list.
                    const bool accepted =
                        assembler.CalcQRPatternsMatchScore(fresh, patterns, static_cast<int>(current), side, false) >=
                        75;
                    if (accepted) {
                        ++found;
                        save(patterns.size() - 1);
                    } else {
                        patterns.pop_back();
                    }
                    if (found == 1) {
                        result = 1;
                        sideDone = true;
                        const AssemblingQRPatternInfo& last = patterns.back();
                        const AssemblingQRPatternInfo& cur = patterns[current];
                        const bool lastTimed = last.timingPatterns[0].score > 0 && last.timingPatterns[1].score > 0;
                        const bool curTimed = cur.timingPatterns[0].score > 0 && cur.timingPatterns[1].score > 0;
                        // A new pattern with both timing patterns scored is the better base when
                        // the current one lacks them, so the search goes on from it, leaving out
                        // the side it was matched on.
                        if (accepted && lastTimed && !curTimed) {
                            if (last.matchedDirection >= 0 && last.matchedDirection < 4)
                                patterns.back().directionWeights[last.matchedDirection] = -1;
                            current = patterns.size() - 1;
                            switched = true;
                        }
                    } else if (found == 2) {
                        // With two more patterns the search ends either way; if they do not
                        // assemble, the result stays 1.
                        if (assembler.TryAssemble3Pattern(patterns, index, static_cast<int>(current))) {
                            result = 0;
                            done = true;
                        }
                        break;
                    }
                    if (accepted || done || switched || found == 2)
                        break;
                }
                if (found == 2)
                    break;
            }
            if (found == 2 && !done)
                break;
        }
        if (done || (found == 2))
            break;
        if (switched)
            continue;
        if (found == 1 && searched) {
            // With one neighbour found there are just patterns 0 and 1, so the search changes over
            // to the other. It ends once a round finds no side left to search.
            const size_t other = current == 0 ? 1 : 0;
            if (current == 0) {
                const int facing = patterns[other].matchedDirection;
                if (facing >= 0 && facing < 4)
                    patterns[other].directionWeights[facing] = -1;
            }
            current = other;
            continue;
        }
        break;
    }
    for (const SavedMarks& m : saved)
        if (m.pattern < patterns.size())
            std::copy(m.marks, m.marks + 4, patterns[m.pattern].directionWeights);
    return result;
}

// from and to bound the pattern's run on row. Failure at any step returns false before
// initCodeArea is touched.
bool KJQQRDirectScanLocator::StrengthenVerificationOfCodeCharacterOfQRCode(int row, int from, int to)
{
    const int w = to - from + 1;
    const int middle = (from + to) / 2;
    const VT_LineSegmentEnhanced vertical(VTPoint_<int>(middle, row - w), VTPoint_<int>(middle, row + w));
    VTPoint_<int> ver[2];
    if (!FindProbeLineSatisifyQROrAztecPatternRatioIntervalPts(vertical, ver, false, w, nullptr, false, nullptr))
        return false;
    const int top = std::min(ver[0].y, ver[1].y), bottom = std::max(ver[0].y, ver[1].y);
    // The row must cross well inside the vertical extent: for a height of 40 it has to lie at
    // least 10 pixels from top and bottom, and for heights under 8 at least 2.
    const int margin = bottom - top < 8 ? 2 : (bottom - top) / 4;
    if (top > row - margin || bottom < row + margin)
        return false;
    VTPoint_<int> hor[2] = {VTPoint_<int>(from, row), VTPoint_<int>(to, row)};
    AdjustQROrAztecPatternHorVerInitScanLine(hor, ver);
    KJQQRLocatorBase assembler(contourImg);
    std::vector<AssemblingQRPatternInfo> patterns;
    if (!GenerateSingleQROrAztecPattern(hor, ver, &assembler, &patterns) || patterns.empty())
        return false;

    VTRef<KJQ_CodeArea> zone;
    std::vector<VTRef<KJQ_CodeArea>> zones;
    // A pattern of type 2 needs no neighbours: it skips the search and takes the same path as a
    // pattern that found none.
    int kind = patterns[0].patternType == 2 ? 2 : -1;
    QRCodeThreePatternsIndex index;
    if (kind != 2)
        kind = FindOtherQRPatternsNearBy(assembler, patterns, index);
    if (kind == 0) {
        zone = MakeRef<KJQ_CodeArea>(ImageWidth(), ImageHeight());
        if (!assembler.CalcAssembledQRCodeInfoBy3Pattern(*zone, index, patterns))
            return false;
    } else {
        if (kind == 1)
            assembler.SupplementPatternForType1(patterns, zones);
        else
            assembler.SupplementPatternForType3(patterns, zones);
        // Supplementing may yield several zones; only the first is used, and none at all means
        // failure.
        if (zones.empty() || !zones.front())
            return false;
        zone = zones.front();
    }
    zone->locationMode = LM_SCAN_DIRECTLY;
    initCodeArea = zone;
    return DealWithDetectedSuccessCodeArea();
}

}  // namespace kjq
}  // namespace veltrosan

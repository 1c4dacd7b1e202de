/*
 * Walks from a bar to its neighbours, first on one side and then on the other, and gathers them
 * into a group. Each step turns the current bar into a main line, lays a narrow quad outwards from
 * it, reads block ids from the grid cells under that quad and filters them by boundary, angle and
 * size. Survivors join group.blockIds, at the back for the first side and at the front for the
 * second, and one of them usually carries the next step. The first step of the first side fixes
 * the direction that both sides then rely on.
 */
#include "localization/KJQBarcodeZoneContourLocator.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "oned/ShortStableSort.h"
#include "ostrune/MathUtils.h"
#include "ostrune/VTLog.h"
#include "ostrune/VTQuad.h"

namespace veltrosan {
namespace kjq {

namespace {

// Stands for a search angle that is not known yet. Real search angles here stay within a few
// hundred degrees of zero, so INT_MAX cannot be mistaken for one.
constexpr int kNoDirection = INT_MAX;

// extraInfo doubles as a corner index: 0 to 3 name the corner where the boundary side starts, and
// other values mean a plain bar. Code that indexes vertices with it has to pass this test first.
bool HasBoundary(const CodeConnBlock& block)
{
    return block.extraInfo >= 0 && block.extraInfo < 4;
}

// Mode 0 for the linear list, mode 1 also for the postal-only list.
struct BlockLists {
    // References to the image's own lists, not copies, so ids and block references stay good only
    // while neither list is resized.
    std::vector<CodeConnBlock>& linear;
    std::vector<CodeConnBlock>& postal;
    int Count() const { return static_cast<int>(linear.size() + postal.size()); }
    int LinearCount() const { return static_cast<int>(linear.size()); }
    // There is no range check, so the caller must keep id between 0 and Count() - 1. With 10
    // linear blocks, id 9 is the last linear one and id 12 is postal entry 2.
    const CodeConnBlock& operator[](int id) const
    {
        return id < LinearCount() ? linear[static_cast<std::size_t>(id)]
                                  : postal[static_cast<std::size_t>(id - LinearCount())];
    }
};

// The probe reaches at least this far from a bar of this size.
void UpdateIterateLength(const CodeConnBlock& block, int& length, bool postal)
{
    // A block of width 3 and length 200 asks for 70 by its length and 6 by its width in linear
    // mode; the cap of ten widths then brings that to 30. Since length only ever grows, one wide
    // bar extends the probes of all later steps.
    const int p = postal ? MathUtils::round(5.5f * static_cast<float>(block.width)) : 2 * block.width;
    int v = std::max(static_cast<int>(0.35f * static_cast<float>(block.length)), p);
    v = std::min(v, 10 * block.width);
    length = std::max(length, v);
}

int AngleBetween(const VTPoint_<int>& from, const VTPoint_<int>& to)
{
    return VT_LineSegmentEnhanced(from, to).CalcAngle();
}

// Whether a PDF417 end block faces away from the search angle.
bool CalcPdf417ConnBlockDirection(const CodeConnBlock& block, int angle)
{
    // The side tested is the one that leads into corner b, from the corner before it. The modulo
    // keeps b = 0 valid, as its predecessor is corner 3.
    const int b = block.extraInfo;
    // Search angles run from -90 to 449, so d can reach 449. Values from 360 up are really
    // differences of 0 to 89 and fall outside the range below, as they should: a side at 350
    // searched at -90 gives 440, a true difference of 80, and does not count as facing away.
    const int d = std::abs(AngleBetween(block.vertices[(b + 3) % 4], block.vertices[b]) % 360 - angle);
    return d >= 91 && d <= 270;
}

bool PointsAlong(int sideAngle, int angle)
{
    // The complement of the test for end blocks: up to a quarter turn counts as along, and
    // differences from 271 upwards are the same thing measured across the 0/360 wrap.
    const int d = std::abs(sideAngle - angle);
    return d <= 90 || d >= 271;
}

// The line along a block's bars, oriented by the search angle.
void GetOneDOrPdf417ConnBlockMainLine(const CodeConnBlock& block, VT_LineSegmentEnhanced& line, int angle)
{
    const VTPoint_<int>* c = block.vertices;
    if (!HasBoundary(block)) {
        // Without a search angle a provisional long side supplies one, a quarter turn below its
        // own direction. The second call gets a real angle, so the recursion goes one level deep.
        if (angle == kNoDirection) {
            line = block.longSides13 ? VT_LineSegmentEnhanced(c[0], c[3]) : VT_LineSegmentEnhanced(c[1], c[0]);
            GetOneDOrPdf417ConnBlockMainLine(block, line, line.CalcAngle() % 360 - 90);
            return;
        }
        // Of the two long sides, the one lying ahead in the search direction is taken, so that the
        // probe starts at the bar's leading edge. Both choices run the same way along the bar,
        // which keeps start and end points comparable whichever side is picked.
        if (block.longSides13)
            line = PointsAlong(AngleBetween(c[0], c[1]), angle) ? VT_LineSegmentEnhanced(c[1], c[2])
                                                                : VT_LineSegmentEnhanced(c[0], c[3]);
        else
            line = PointsAlong(AngleBetween(c[1], c[2]), angle) ? VT_LineSegmentEnhanced(c[2], c[3])
                                                                : VT_LineSegmentEnhanced(c[1], c[0]);
        return;
    }
    const int b = block.extraInfo;
    // The boundary side itself is the default main line; the modulo closes the ring when b is 3.
    line = VT_LineSegmentEnhanced(c[b], c[(b + 1) % 4]);
    if (angle == kNoDirection) {
        GetOneDOrPdf417ConnBlockMainLine(block, line, line.CalcAngle() % 360 - 90);
        return;
    }
    // This must follow the kNoDirection branch, because the comparison needs a real angle.
    if (!CalcPdf417ConnBlockDirection(block, angle))
        return;
    // The end block faces the other way: its inner side carries the bars.
    const float d2 = std::fabs(line.CalcDistanceToPoint(c[(b + 2) % 4]));
    // Both far corners are measured and the larger distance is used, so the shifted line clears
    // the whole block even when it is not a true rectangle.
    const float d3 = std::fabs(line.CalcDistanceToPoint(c[(b + 3) % 4]));
    const int shift = MathUtils::round(std::max(d2, d3));
    // A pdf417Angle of -1 means no skew is known, and the shift goes straight along the search
    // angle. Otherwise its deviation from 90 is added: 95 turns the shift by 5 degrees.
    line.TranslateBasedOnAngle(block.pdf417Angle == -1 ? angle : angle + block.pdf417Angle - 90, shift);
}

VTPoint_<int> Midpoint(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    return VTPoint_<int>((a.x + b.x) / 2, (a.y + b.y) / 2);
}

// One candidate bar met in the strip beside the current bar.
struct Candidate {
    // Measured from the seed's main line in linear mode and from the probe's anchor point in
    // postal mode.
    float distance = 0.0f;
    // Set when the bar was matched by the opposite end, so that its main line has to be swapped
    // before the next step uses it.
    bool reverse = false;
};

}  // namespace

KJQBarcodeZoneContourLocator::KJQBarcodeZoneContourLocator(VTContourImg* image) : KJQBarcodeZoneLocatorBase(image) {}

KJQBarcodeZoneContourLocator::~KJQBarcodeZoneContourLocator() = default;

void KJQBarcodeZoneContourLocator::IteratedAssemble1DOrPostalCodeContour(
    VTContourImg* image, int seedId, AssembledContourGroupInfo& group,
    const std::vector<AlignedPositionSpatialIndexInfo>& indexes, bool postal, std::vector<unsigned char>& usedFlags)
{
    if (!image)
        return;
    const BlockLists blocks{image->GetOnedPdf417ConnBlockSet(), image->GetPostalCodeShortestBlockSet()};
    const int total = blocks.Count();
    const int nLinear = blocks.LinearCount();
    if (seedId < 0 || seedId >= total || static_cast<int>(usedFlags.size()) < total)
        return;
    const CodeConnBlock& seed = blocks[seedId];
    // A linear seed must be shorter than 128 times its width: at width 2, length 255 passes and
    // 256 is refused. Ids in the postal list cannot seed this mode.
    if (!postal && (128 * seed.width <= seed.length || seedId >= nLinear))
        return;
    if (postal && HasBoundary(seed))
        return;
    const VTMatrix* binary = image->GetBinImg();
    // -1 stands for unknown dimensions when there is no binary image; both values are only handed
    // on to the pixel walk of the quad.
    const int imageWidth = binary ? binary->cols() : -1;
    const int imageHeight = binary ? binary->rows() : -1;

    // Full extent of the quad along the bar, half of it on each side of the anchor. Linear mode
    // keeps this value for the whole walk, while postal mode recomputes it at each step from the
    // lengths seen so far.
    int strip = std::max(static_cast<int>(0.4f * static_cast<float>(seed.length)), postal ? 2 : 7);
    float minLen = group.minBarLength > 0 ? group.minBarLength : static_cast<float>(seed.length);
    float maxLen = group.maxBarLength > 0 ? group.maxBarLength : static_cast<float>(seed.length);
    group.hasPdf417EndBlock = HasBoundary(seed);
    // A postal group that already has members is extended from its two ends, so the seed is not
    // added again.
    if (!postal || group.blockIds.empty()) {
        group.blockIds.push_back(seedId);
        if (!postal)
            group.positions.push_back({seedId, 0.0f, true, false, -1.0f});
        usedFlags[static_cast<std::size_t>(seedId)] |= 2;
    }

    int iterLen = -1;
    int maxWidth = seed.width;
    int maxOneDWidth = HasBoundary(seed) ? -1 : seed.width;
    UpdateIterateLength(seed, iterLen, postal);
    // A known bar width replaces the seed's own estimate: a preset of 4 gives a reach of 22. Wider
    // bars found later can still raise it.
    if (postal && group.presetBarWidth > 0)
        iterLen = static_cast<int>(5.5f * group.presetBarWidth);
    // dir runs along the bars and the search angles lie a quarter turn to either side. A preset of
    // 30 gives dir 120, so the first side searches at 30 and the second at 210.
    int dir = group.presetAngle >= 0 ? (group.presetAngle + 90) % 360 : 0;
    float refLen = -1.0f;
    // The probe quads' grid cells and the ids in each, kept over all steps.
    std::vector<VTPoint_<int>> cells;
    std::vector<int> ids;

    for (int side = 0; side < 2; ++side) {
        // Postal mode resumes at the outermost member on the side being grown; linear mode
        // restarts from the seed for both sides.
        int current = postal ? (side == 0 ? group.blockIds.back() : group.blockIds.front()) : seedId;
        const int start = current;
        int search = side == 0 ? dir - 90 : dir + 90;
        if (side == 0 && group.presetAngle < 0)
            search = kNoDirection;
        bool reverse = false;
        float gap = 0.0f;
        int anchorOfCurrent = AlignedPositionSpatialIndexInfo::kMiddle;

        for (;;) {
            const CodeConnBlock& bar = blocks[current];
            // A step can stay on the starting bar when it found only bars unfit to continue from.
            // The gap is then positive, which keeps such a repeat from being treated as the first
            // step again.
            const bool firstStep = current == start && gap <= 0;
            VT_LineSegmentEnhanced mainLine;
            GetOneDOrPdf417ConnBlockMainLine(bar, mainLine, search);
            if (reverse)
                mainLine.SwapVertices();
            // Postal bars differ in height, so a short one would put its ends far from where the
            // next bar's ends lie. Below 0.8 of the reference the line is stretched to it: with
            // refLen 30, a bar of 12 gains 18. The alignment follows the end by which the bar was
            // matched.
            if (postal) {
                const float length = mainLine.GetRealLength();
                if (firstStep) {
                    refLen = length;
                } else if (length < 0.8f * refLen) {
                    const VT_LS_Point_Alignment grow = anchorOfCurrent == AlignedPositionSpatialIndexInfo::kFirstEnd
                                                           ? LSPA_END_POINT
                                                       : anchorOfCurrent == AlignedPositionSpatialIndexInfo::kSecondEnd
                                                           ? LSPA_START_POINT
                                                           : LSPA_MIDDLE_POINT;
                    mainLine.StretchLength(grow, refLen - length, LSLTM_PIXELS);
                } else {
                    refLen = std::max(refLen, length);
                }
            }
            // Done once, before any probing. With a preset angle the seed's line is turned half
            // round if it points the opposite way: angle 10 against dir 200 differs by 190, so dir
            // becomes 190.
            if (firstStep && side == 0) {
                if (!postal)
                    group.mainLine = mainLine;
                const int angle = mainLine.CalcAngle();
                if (group.presetAngle < 0) {
                    dir = angle % 360;
                } else {
                    const int d = std::abs(angle - dir);
                    dir = (d >= 91 && d <= 269 ? angle + 180 : angle) % 360;
                }
                search = dir - 90;
                // The two counters tally which way the end blocks face. The seed is counted here
                // since it never passes through the candidate loop.
                if (!postal && group.hasPdf417EndBlock) {
                    if (CalcPdf417ConnBlockDirection(seed, search))
                        ++group.againstCount;
                    else
                        ++group.alongCount;
                }
            }
            // Follows the lengths as they change: minLen 10 and maxLen 30 give 7 and 6, so the
            // strip is 6. The floor of 2 keeps the quad from collapsing for tiny bars.
            if (postal)
                strip = std::max(std::min(MathUtils::round(0.74f * minLen), MathUtils::round(0.216f * maxLen)), 2);
            // gap adds the distance from the current bar to the outermost one already found, so
            // the probe still reaches fresh ground beyond bars it did not step onto.
            int probeLength = static_cast<int>(static_cast<float>(iterLen) + gap);
            if (firstStep && postal)
                probeLength = static_cast<int>(1.5f * static_cast<float>(probeLength));

            const float mainLength = mainLine.GetRealLength();
            const int mainAngle = mainLine.CalcAngle() % 360;
            float bestLen = 0.0f;
            float bestDist = 0.0f;
            // Farthest distance found in this step. Starting below zero makes the first accepted
            // block count as outermost even at distance 0, so gap is set afresh whenever something
            // is found.
            float lastDist = -1.0f;
            bool probed = false;
            int next = current;
            int nextAnchor = anchorOfCurrent;
            bool nextReverse = reverse;
            const std::size_t idsBefore = group.blockIds.size();
            const std::size_t positionsBefore = group.positions.size();

            for (const AlignedPositionSpatialIndexInfo& entry : indexes) {
                // Bars within 8 degrees of dir, or of its opposite, can be probed from. Any other
                // lean skips all entries, leaves probed false and ends this side. The half turn
                // added for opposite lines makes the shift run the same way along the bars in both
                // cases.
                const int d = std::abs(mainAngle - dir);
                int shiftAngle = 0;
                if (d < 9 || d > 351)
                    shiftAngle = mainAngle;
                else if (d >= 172 && d <= 188)
                    shiftAngle = mainAngle + 180;
                else
                    continue;
                probed = true;
                VTSpatialIndexOfPolygons* index = entry.index.get();
                if (!index || index->IsInvalid())
                    continue;
                const VTPoint_<int> anchor = entry.anchor == AlignedPositionSpatialIndexInfo::kFirstEnd
                                                 ? mainLine.startPoint
                                             : entry.anchor == AlignedPositionSpatialIndexInfo::kSecondEnd
                                                 ? mainLine.endPoint
                                                 : mainLine.CalcMiddlePointCoord();
                // The near edge is moved half a strip along the bar and the far edge a full strip
                // back from there. A strip of 12 thus covers 6 on either side of the anchor.
                VT_LineSegmentEnhanced near(anchor, search, probeLength);
                near.TranslateBasedOnAngle(shiftAngle, strip / 2);
                VT_LineSegmentEnhanced far = near;
                far.TranslateBasedOnAngle(shiftAngle + 180, strip);
                VTPoint_<int> quad[4] = {near.startPoint, near.endPoint, far.endPoint, far.startPoint};

                const float barWidthRef = postal && group.presetBarWidth > 0 ? group.presetBarWidth
                                                                             : static_cast<float>(bar.width);
                // For a reference width of 4 the limits are 2.2 and 7.24, so whole widths 3 to 7
                // pass. Narrow bars get the looser upper factor because one pixel weighs more
                // there.
                const float widthLow = 0.55f * barWidthRef;
                const float widthHigh = (barWidthRef < 5 ? 1.81f : 1.67f) * barWidthRef;
                auto lengthFits = [&](float length) {
                    // Linear bars must be within about a fifth of the current main line's length.
                    // Postal bars are compared with the group's extremes instead, since tall and
                    // short ones belong together.
                    if (!postal)
                        return length > 0.8f * mainLength && length < 1.2f * mainLength;
                    return length > 0.1f * maxLen && length < 10.0f * minLen;
                };

                cells.clear();
                VT_Quad(quad).GetAllPixels(cells, VPM_CONNECTED_LINE, index->blockExp, imageWidth, imageHeight);
                for (const VTPoint_<int>& cell : cells) {
                    // Cells of the quad can lie outside the grid when the bar is near the image
                    // border, so they are dropped before the lookup.
                    if (cell.x < 0 || cell.y < 0 || cell.y >= index->GetLevelRowsByLevel(0) ||
                        cell.x >= index->GetLevelColsByLevel(0))
                        continue;
                    index->GetPolygonIndexSetInBlock(0, cell.y, cell.x, ids);
                    for (const int id : ids) {
                        if (id < 0 || id >= (postal ? total : nLinear))
                            continue;
                        const CodeConnBlock& other = blocks[id];
                        unsigned char& used = usedFlags[static_cast<std::size_t>(id)];
                        // A block can be listed in several cells and reached through several
                        // entries; the taken bit makes the repeats harmless.
                        if (other.outerBoundary != seed.outerBoundary || (used & 2))
                            continue;
                        const float width = static_cast<float>(other.width);
                        if (!postal && !IsInsideFourPoints(other.center, quad))
                            continue;
                        if (postal && (width < widthLow || width > widthHigh))
                            continue;
                        // Angles are compared modulo 180. For plain bars a quarter turn is taken
                        // off, so main angle 270 and block angle 178 give 88 and then 2, which
                        // passes. Blocks shorter than 7 get double tolerance, as their angle is
                        // less certain.
                        int e = std::abs(other.angle - mainAngle % 180);
                        if (!HasBoundary(other) || other.longSides13 != bar.longSides13)
                            e = std::abs(e - 90);
                        const int tolerance = other.length < 7 ? 16 : 8;
                        if (!(e <= tolerance || e >= 180 - tolerance))
                            continue;
                        if (!lengthFits(static_cast<float>(other.length)))
                            continue;

                        Candidate found;
                        if (!postal) {
                            // The seed's main line is the common reference for all steps, which
                            // lets positions from different steps be compared.
                            found.distance = group.mainLine.CalcDistanceToPoint(other.center);
                            if (!HasBoundary(other)) {
                                maxOneDWidth = std::max(maxOneDWidth, other.width);
                            } else {
                                if (CalcPdf417ConnBlockDirection(other, dir - 90))
                                    ++group.againstCount;
                                else
                                    ++group.alongCount;
                                group.hasPdf417EndBlock = true;
                            }
                            group.positions.push_back({id, found.distance, true, false, -1.0f});
                        } else {
                            const VTPoint_<int>* c = other.vertices;
                            // The two growth sides use opposite long sides of the candidate, and
                            // ends holds the two corners of the chosen one.
                            const VTPoint_<int> ends[2] = {
                                side == 0 ? (other.longSides13 ? c[0] : c[1]) : (other.longSides13 ? c[1] : c[2]),
                                side == 0 ? (other.longSides13 ? c[3] : c[0]) : (other.longSides13 ? c[2] : c[3])};
                            const VTPoint_<int> middle = Midpoint(ends[0], ends[1]);
                            VTPoint_<int> matched;
                            if (entry.anchor == AlignedPositionSpatialIndexInfo::kMiddle) {
                                if (!IsInsideFourPoints(middle, quad))
                                    continue;
                                matched = middle;
                            } else {
                                int hit = -1;
                                // End 0 is tried first, so it wins if both ends lie in the quad.
                                for (int k = 0; k < 2 && hit < 0; ++k)
                                    if (IsInsideFourPoints(ends[k], quad))
                                        hit = k;
                                if (hit < 0)
                                    continue;
                                matched = ends[hit];
                                // The first-end anchor expects end 0 and the second-end anchor
                                // expects end 1. A match the other way round sets reverse, so the
                                // swapped line keeps its start and end on the same edges of the
                                // row.
                                found.reverse = (hit == 0 && entry.anchor != AlignedPositionSpatialIndexInfo::kFirstEnd) ||
                                                (hit == 1 && entry.anchor != AlignedPositionSpatialIndexInfo::kSecondEnd);
                                const int along = entry.anchor == AlignedPositionSpatialIndexInfo::kFirstEnd
                                                      ? AngleBetween(matched, middle)
                                                      : AngleBetween(middle, matched);
                                // Both directions are taken to run with the main line, so a bar
                                // that leaves the row on the wrong side of its matched end shows
                                // up near 180 and is refused. The second comparison handles the
                                // wrap at 360.
                                const int deviation = std::abs(along - mainAngle);
                                if (!(deviation < 16 || deviation > 344))
                                    continue;
                            }
                            found.distance = static_cast<float>(matched.DistanceTo(anchor));
                            if (side == 1)
                                found.distance = -found.distance;
                        }

                        // Set only after the last test that can refuse the block, so a refused one
                        // stays available to later probes.
                        used |= 2;
                        if (other.width > maxWidth) {
                            UpdateIterateLength(other, iterLen, postal);
                            maxWidth = other.width;
                        }
                        const float absDist = std::fabs(found.distance);
                        const float length = static_cast<float>(other.length);
                        maxLen = std::max(maxLen, length);
                        minLen = std::min(minLen, length);
                        // The outermost id must stay at the end of the list, because postal growth
                        // resumes from there. With 5 and 8 in the list, a nearer 9 gives 5, 9, 8.
                        if (absDist <= lastDist) {
                            // Inside what this step found already.
                            if (side == 0)
                                group.blockIds.insert(group.blockIds.end() - 1, id);
                            else
                                group.blockIds.insert(group.blockIds.begin() + 1, id);
                            // A clearly longer bar is the better one to continue from even though
                            // it is not outermost. With lastDist 20 and its own distance 12, gap
                            // becomes 8 and the next probe still passes the farthest bar.
                            if (length > 1.2f * refLen && length > 1.25f * bestLen) {
                                next = id;
                                gap = lastDist - absDist;
                                nextAnchor = entry.anchor;
                                bestDist = absDist;
                                bestLen = length;
                            }
                            continue;
                        }
                        if (side == 0)
                            group.blockIds.push_back(id);
                        else
                            group.blockIds.insert(group.blockIds.begin(), id);
                        lastDist = absDist;
                        // Up to a maxLen of 12 a bar is too short at half of it or less; above
                        // that, anything under 13 is.
                        const bool tooShort = (maxLen <= 12 && length <= maxLen / 2) || (maxLen > 12 && length < 13);
                        const bool shorterThanBest = 1.2f * refLen <= bestLen && length <= 0.8f * bestLen;
                        // Such an outermost bar joins the group but does not carry the walk. If it
                        // lies at 20 and the best bar at 12, gap is 8; with no best bar yet, the
                        // walk stays put with a gap of 20.
                        if (id >= nLinear || shorterThanBest || tooShort) {
                            gap = absDist - bestDist;
                            continue;
                        }
                        next = id;
                        gap = 0.0f;
                        nextAnchor = entry.anchor;
                        bestDist = absDist;
                        nextReverse = found.reverse;
                        bestLen = length;
                    }
                }
            }
            // Going on requires at least one newly taken block, so the finite number of blocks
            // bounds the loop.
            if (!probed || group.blockIds.size() == idsBefore)
                break;

            if (!postal) {
                // Only this step's entries are sorted; cells deliver blocks in grid order, and the
                // gap check below needs neighbours next to each other.
                ShortStableSort(group.positions, positionsBefore, CmpByAbsIdAndDistanceAndDirection);
                const float pdf417Threshold = 1.65f * mainLength;
                // With a main line of 100 and a widest plain bar of 10, plain bars may be 50
                // apart. A pair with an end block may be 165 apart.
                const float oneDThreshold = std::max(0.5f * mainLength, 2.5f * static_cast<float>(maxOneDWidth));
                VTLog::m_instance.WriteTextLog(99, "distanceOneDThresholdTmp %d, distancePdf417ThresholdTmp %d",
                                               static_cast<int>(oneDThreshold), static_cast<int>(pdf417Threshold));
                bool cut = false;
                for (std::size_t i = positionsBefore; i < group.positions.size(); ++i) {
                    // On a side's first step the predecessor is the seed. On the second side
                    // positions[i - 1] would be the last bar of the first side, across the whole
                    // group.
                    const int previous =
                        i == positionsBefore && firstStep ? seedId : group.positions[i - 1].id;
                    const CodeConnBlock& a = blocks[previous];
                    const CodeConnBlock& b = blocks[group.positions[i].id];
                    const float threshold = !HasBoundary(a) && !HasBoundary(b) ? oneDThreshold : pdf417Threshold;
                    if (static_cast<float>(a.center.DistanceTo(b.center)) <= threshold)
                        continue;
                    // Everything beyond too wide a gap is released: masking with 1 clears the
                    // taken bit and keeps the consumed bit, so another group can still pick these
                    // blocks up.
                    for (std::size_t j = i; j < group.positions.size(); ++j)
                        usedFlags[static_cast<std::size_t>(group.positions[j].id)] &= 1;
                    group.positions.resize(i);
                    cut = true;
                    break;
                }
                // Ends the growth of this side only; the other side still gets its turn.
                if (cut)
                    break;
            }
            current = next;
            anchorOfCurrent = nextAnchor;
            reverse = nextReverse;
        }
    }
}

}  // namespace kjq
}  // namespace veltrosan

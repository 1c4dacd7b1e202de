/*
 * Groups connected blocks of bars into GS1 DataBar zones. CalcAssembledDataBarCodeArea offers each
 * block that no zone has claimed as a seed to AssemblingDataBarCodeArea, which grows a group to
 * both sides of it, step by step, through collectNeighbours. GetDataBarConnBlockMainLine supplies
 * the line along a block's bars from which each step searches, and later the zone's two outer
 * sides. The frame comes from intersecting these with two lines across the ends of the seed's
 * line. blockFlags runs parallel to the image's block set and is shared by all steps.
 */
#include "scanlocators/KJQDataBarContourLocator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "falvex/VTSpatialIndexOfPolygons.h"
#include "ostrune/VTQuad.h"
#include "scanlocators/ConnectBlockEntries.h"

namespace veltrosan {
namespace kjq {

namespace {

// kInZone lasts for the whole run and keeps a block in one zone; kInGroup lasts only while one
// group grows and keeps a block from being added twice.
constexpr unsigned char kInZone = 1;
constexpr unsigned char kInGroup = 2;

int angleOf(const VTPoint_<int>& from, const VTPoint_<int>& to)
{
    return VT_LineSegmentEnhanced(from, to).CalcAngle() % 360;
}

// True within 90 degrees either way. The upper test covers the wrap at 360: directions 350 and 10
// differ by 340 and still face each other. It also lets references run from -90 to 449, as the
// callers' plus and minus 90 produce them.
bool facesReference(const VTPoint_<int>& from, const VTPoint_<int>& to, int reference)
{
    const int d = std::abs(angleOf(from, to) - reference);
    return d < 91 || d > 270;
}

// Left squared, which is enough to compare two distances.
float distance2(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    const float dx = static_cast<float>(a.x - b.x), dy = static_cast<float>(a.y - b.y);
    return dx * dx + dy * dy;
}

VTPoint_<int> mirrored(const VTPoint_<int>& p, const VTPoint_<int>& centre)
{
    return {2 * centre.x - p.x, 2 * centre.y - p.y};
}

}  // namespace

KJQDataBarContourLocator::KJQDataBarContourLocator(VTContourImg* image)
    : KJQBarcodeZoneLocatorBase(image), KJQBarcodeZoneContourLocator(image)
{
}

KJQDataBarContourLocator::~KJQDataBarContourLocator() = default;

// Of the block's two main sides, the reference picks the one lying towards it. That side is then
// turned to the block's own direction and brought to the block's length, since the corners alone
// may give a slightly skewed or short side.
void KJQDataBarContourLocator::GetDataBarConnBlockMainLine(const CodeConnBlock& block, VT_LineSegmentEnhanced& line,
                                                           int referenceAngle)
{
    const VTPoint_<int>* c = block.vertices;
    // raggedSide02: the straight main sides are 3-0 and 1-2.
    const bool sides13 = block.raggedSide02;
    if (referenceAngle == kNoReference)
        line = sides13 ? VT_LineSegmentEnhanced(c[0], c[3]) : VT_LineSegmentEnhanced(c[1], c[0]);
    else if (sides13)
        line = facesReference(c[0], c[1], referenceAngle) ? VT_LineSegmentEnhanced(c[1], c[2])
                                                          : VT_LineSegmentEnhanced(c[0], c[3]);
    else
        line = facesReference(c[1], c[2], referenceAngle) ? VT_LineSegmentEnhanced(c[2], c[3])
                                                          : VT_LineSegmentEnhanced(c[1], c[0]);

    // Directions of lines repeat after 180 degrees: a block angle of 120 gives 210 and so 30.
    int target = block.angle + 90;
    if (target > 179)
        target -= 180;
    const bool startFarther = distance2(line.startPoint, block.center) > distance2(line.endPoint, block.center);
    // The shorter turn: a side a few degrees short of 180 that turned the
    // long way round to 0 would point away from the block.
    int turn = target - line.CalcAngle() % 180;
    if (turn > 90)
        turn -= 180;
    else if (turn < -90)
        turn += 180;
    line.Rotate(startFarther ? LSPA_START_POINT : LSPA_END_POINT, turn);
    line.StretchLength(startFarther ? LSPA_END_POINT : LSPA_START_POINT,
                       static_cast<float>(block.length) - line.GetRealLength(), LSLTM_PIXELS);
    // The line found so far only supplies a direction; the second call picks the side lying 90
    // degrees before it. That call carries a real reference, so kNoReference must stay outside the
    // angles passed here or the recursion would go on.
    if (referenceAngle == kNoReference)
        GetDataBarConnBlockMainLine(block, line, line.CalcAngle() % 360 - 90);
}

void KJQDataBarContourLocator::CalcAssembledDataBarCodeArea(std::vector<VTRef<KJQ_CodeArea>>& zones)
{
    VTContourImg* image = GetContourImg();
    if (!image)
        return;
    connBlocks = &image->GetDataBarConnBlockSet();
    const int n = static_cast<int>(connBlocks->size());
    if (n == 0)
        return;
    // One flag byte for each block, all cleared, because flags from an earlier image would hide
    // blocks of this one.
    blockFlags.assign(static_cast<std::size_t>(n), 0);
    // A seed whose assembly fails stays unclaimed and can still join the group of a later seed.
    for (int i = 0; i < n; ++i)
        if (!(blockFlags[static_cast<std::size_t>(i)] & kInZone))
            AssemblingDataBarCodeArea(zones, i);
    SortSuspectedArea(zones);
    blockFlags.clear();
    blockFlags.shrink_to_fit();
}

// Searches a rectangle that begins at the middle of the line, reaches in searchAngle and is band
// pixels wide. Blocks pass by their centre, direction and length, and each hit is flagged at once
// because the index can name the same block in several cells. Without a usable index nothing is
// found.
void KJQDataBarContourLocator::collectNeighbours(const CodeConnBlock& current, const VT_LineSegmentEnhanced& line,
                                                 int searchAngle, int shiftAngle, int seedLength, int band,
                                                 const VT_LineSegmentEnhanced& seedLine,
                                                 std::vector<IdAndDistanceAndDirection>& found)
{
    VTContourImg* image = GetContourImg();
    VTSpatialIndexOfPolygons* index = image->GetSpatialIndexOfPolygons().get();
    if (!index || index->IsInvalid())
        return;
    const VT_LineSegmentEnhanced axis(line.CalcMiddlePointCoord(), searchAngle, seedLength);
    VT_LineSegmentEnhanced ahead = axis, behind = axis;
    ahead.TranslateBasedOnAngle(shiftAngle, band / 2);
    behind.TranslateBasedOnAngle(shiftAngle + 180, band / 2);
    VTPoint_<int> quad[4] = {ahead.endPoint, ahead.startPoint, behind.startPoint, behind.endPoint};

    const double length = line.GetRealLength();
    std::vector<VTPoint_<int>> cells;
    VT_Quad(quad).GetAllPixels(cells, VPM_CONNECTED_LINE, index->blockExp, image->GetBinImgWidth(),
                               image->GetBinImgHeight());
    std::vector<int> ids;
    const int n = static_cast<int>(connBlocks->size());
    for (const VTPoint_<int>& cell : cells) {
        // The rectangle can reach beyond the image, where the index has no cells.
        if (cell.x < 0 || cell.y < 0 || cell.y >= index->GetLevelRowsByLevel(0) ||
            cell.x >= index->GetLevelColsByLevel(0))
            continue;
        index->GetPolygonIndexSetInBlock(0, cell.y, cell.x, ids);
        for (const int id : ids) {
            // Blocks of earlier zones stay theirs.
            if (id < 0 || id >= n || (blockFlags[static_cast<std::size_t>(id)] & (kInGroup | kInZone)))
                continue;
            const CodeConnBlock& other = (*connBlocks)[static_cast<std::size_t>(id)];
            if (!IsInsideFourPoints(other.center, quad))
                continue;
            // Block directions wrap at 180, so 2 and 178 differ by 176 and count as parallel; a
            // difference of up to 8 degrees passes.
            const int turn = std::abs(other.angle - current.angle);
            if (turn >= 9 && turn <= 171)
                continue;
            // In double: 1.2f * 50 would admit a length of exactly 60.
            const double otherLength = other.length;
            if (!(otherLength > 0.8 * length && otherLength < 1.2 * length))
                continue;
            IdAndDistanceAndDirection member;
            member.id = id;
            member.distance = std::fabs(seedLine.CalcDistanceToPoint(other.center));
            // The sign tells the two sides of the seed apart, so that sorting by distance later
            // lines the group up from one end to the other.
            if (seedLine.CalcPointPositionStatus(other.center, 1) == 3)
                member.distance = -member.distance;
            found.push_back(member);
            blockFlags[static_cast<std::size_t>(id)] |= kInGroup;
        }
    }
}

// Grows the group first towards seedAngle - 90, then towards seedAngle + 90, and builds the zone
// only when all four corners exist. A seed without neighbours can still become a zone, since its
// own two sides serve as first and last.
bool KJQDataBarContourLocator::AssemblingDataBarCodeArea(std::vector<VTRef<KJQ_CodeArea>>& zones, int seed)
{
    VTContourImg* image = GetContourImg();
    if (!image || !connBlocks || seed < 0 || seed >= static_cast<int>(connBlocks->size()))
        return false;
    const std::vector<CodeConnBlock>& blocks = *connBlocks;
    const CodeConnBlock& seedBlock = blocks[static_cast<std::size_t>(seed)];
    const int seedLength = seedBlock.length;
    // The search band is 30 percent of the seed's length, at least 5 pixels: a seed of 100 gives
    // 30, one of 10 gives 5.
    const int band = std::max(5, static_cast<int>(0.3f * static_cast<float>(seedLength)));

    std::vector<IdAndDistanceAndDirection> group(1);
    group[0].id = seed;
    blockFlags[static_cast<std::size_t>(seed)] |= kInGroup;

    VT_LineSegmentEnhanced seedLine;
    int seedAngle = 0;
    for (int pass = 0; pass < 2; ++pass) {
        int reference = pass == 0 ? kNoReference : seedAngle + 90;
        int current = seed;
        // Each found block is flagged and cannot be found again, so the loop ends at the latest
        // when the blocks run out.
        for (;;) {
            const CodeConnBlock& block = blocks[static_cast<std::size_t>(current)];
            VT_LineSegmentEnhanced line;
            GetDataBarConnBlockMainLine(block, line, reference);
            // The seed's first line is taken without a reference and defines seedAngle; seedLine
            // must be set before the first search, which measures distances from it.
            if (pass == 0 && current == seed) {
                seedLine = line;
                seedAngle = line.CalcAngle() % 360;
                reference = seedAngle - 90;
            }
            int shift = line.CalcAngle() % 360;
            const int turn = std::abs(shift - seedAngle);
            // Angles of 2 and 358 differ by 356 and count as parallel. A line running the opposite
            // way, 172 to 188 degrees off, is accepted too, but its shift is turned round to match
            // the seed's sense.
            if (turn >= 9 && turn <= 351) {
                if (turn < 172 || turn > 188)
                    break;  // not parallel to the seed
                shift += 180;
            }
            std::vector<IdAndDistanceAndDirection> found;
            collectNeighbours(block, line, reference, shift, seedLength, band, seedLine, found);
            if (found.empty())
                break;
            std::sort(found.begin(), found.end(), CmpByAbsIdAndDistanceAndDirection);
            group.insert(group.end(), found.begin(), found.end());
            // The last block in order of absolute distance carries the search on, so each step
            // starts from the edge of the group.
            current = found.back().id;
        }
    }
    // Cleared before any of the exits below, so that a group without a frame leaves its blocks
    // free for other seeds.
    for (const IdAndDistanceAndDirection& member : group)
        blockFlags[static_cast<std::size_t>(member.id)] &= static_cast<unsigned char>(~kInGroup);
    // Now sorted by signed distance, which puts the outermost blocks at the front and the back.
    std::sort(group.begin(), group.end(), CmpByIdAndDistanceAndDirection);

    // Frame lines across the bars through both ends of the seed's line.
    int across = seedLine.CalcAngle() % 180;
    if (across < 90)
        across += 180;
    const double phi = (across - 90) * M_PI / 180.0;
    const double reach = 10.0 * seedLine.GetRealLength();
    const VTPoint_<int>& s = seedLine.startPoint;
    VT_LineSegmentEnhanced top(
        VTPoint_<int>(static_cast<int>(s.x - reach * std::cos(phi)), static_cast<int>(s.y - reach * std::sin(phi))),
        VTPoint_<int>(static_cast<int>(s.x + reach * std::cos(phi)), static_cast<int>(s.y + reach * std::sin(phi))));
    const VTPoint_<int> middle = seedLine.CalcMiddlePointCoord();
    // Mirroring about the middle of the seed's line keeps bottom parallel to top and takes it
    // through the line's other end, apart from rounding.
    VT_LineSegmentEnhanced bottom(mirrored(top.startPoint, middle), mirrored(top.endPoint, middle));

    VT_LineSegmentEnhanced first, last;
    // The front block gives its side towards seedAngle - 90 and the back block the one towards
    // seedAngle + 90, so the frame takes in the width of both.
    GetDataBarConnBlockMainLine(blocks[static_cast<std::size_t>(group.front().id)], first, seedAngle - 90);
    GetDataBarConnBlockMainLine(blocks[static_cast<std::size_t>(group.back().id)], last, seedAngle + 90);
    VT_LineSegmentEnhanced centre(first.CalcMiddlePointCoord(), last.CalcMiddlePointCoord());
    AdjustHorLine(seedLine, top, bottom, first, last, centre);

    const int width = image->GetBinImgWidth(), height = image->GetBinImgHeight();
    VTPoint_<int> p[4];
    if (!top.CalcIntersectionOfTwoLines(first, p[0], width, height, 0.1f) ||
        !top.CalcIntersectionOfTwoLines(last, p[1], width, height, 0.1f) ||
        !bottom.CalcIntersectionOfTwoLines(last, p[2], width, height, 0.1f) ||
        !bottom.CalcIntersectionOfTwoLines(first, p[3], width, height, 0.1f))
        return false;
    // Corners (0, 40), (100, 40), (100, 0) give -4000, which means that top lies below bottom.
    // Swapping the pairs yields (0, 0), (100, 0), (100, 40), (0, 40), clockwise on the screen,
    // with p[0] and p[3] still on the first side.
    const int turn = (p[1].x - p[0].x) * (p[2].y - p[1].y) - (p[1].y - p[0].y) * (p[2].x - p[1].x);
    if (turn < 1) {
        std::swap(p[0], p[3]);
        std::swap(p[1], p[2]);
    }

    VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(width, height);
    zone->formatContainer.locatedType |= LBF_GS1_DATABAR;
    zone->SetVertices(p);
    zone->barAxis = 1;
    zone->locationMode = 2;
    const VTPoint_<int> left((p[3].x + p[0].x) / 2, (p[3].y + p[0].y) / 2);
    const VTPoint_<int> right((p[1].x + p[2].x) / 2, (p[1].y + p[2].y) / 2);
    // Taken after the swap, from the middle of the first side to the middle of the last, so the
    // angle runs across the bars.
    zone->angle = angleOf(left, right);
    // Blocks are claimed only here, once the frame is certain, and their ids are stored in order
    // of signed distance.
    for (const IdAndDistanceAndDirection& member : group) {
        blockFlags[static_cast<std::size_t>(member.id)] |= kInZone;
        zone->blockIds.push_back(member.id);
    }
    zones.push_back(zone);
    return true;
}

}  // namespace kjq
}  // namespace veltrosan

// The locator and its flags live for this one call; with a null image the zone list stays as it
// is.
void GetDataBarAreasByConnectBlock(veltrosan::kjq::entry::ZoneList& zones, veltrosan::VTContourImg* contourImage)
{
    veltrosan::kjq::KJQDataBarContourLocator locator(contourImage);
    locator.CalcAssembledDataBarCodeArea(zones);
}

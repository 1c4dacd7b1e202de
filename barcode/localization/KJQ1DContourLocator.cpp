/*
 * Turns a group of bar blocks grown around a seed into one four-cornered zone with its possible
 * formats. Assembly has a fixed order: filter and sort the bars, turn distances into gaps, cut off
 * a neighbouring PDF417 symbol, pick a cluster, intersect four border lines, then set formats and
 * mark the bars. The block and contour lists belong to the image and are only pointed to here,
 * while the requested formats are read once, at construction.
 */
#include "localization/KJQ1DContourLocator.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

#include "falvex/VTLineSegmentAlgorithm.h"
#include "localization/KJQ1DContourSymbolsMeet.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

namespace {

std::atomic<KJQ1DContourLocator::Factory> g_factory{nullptr};

constexpr std::uint64_t kPdf417Mask = 0x2000000ULL;
constexpr std::uint64_t kMicroPdf417Mask = 0x80000ULL;
constexpr std::uint64_t kOneDMask = 0x14813207FFULL;
constexpr std::uint64_t kDataBarMask = 0x8003F800ULL;
constexpr float kLastGap = 2147483648.0f;

// extraInfo serves as the index of the boundary side, so 0 to 3 mark an end block and other values
// a plain bar.
bool IsEndBlock(const CodeConnBlock& block)
{
    return block.extraInfo >= 0 && block.extraInfo < 4;
}

// Call only for end blocks, as extraInfo indexes vertices unchecked. Side 3 closes the quad from
// corner 3 back to corner 0.
int BoundaryAngle(const CodeConnBlock& block)
{
    const int b = block.extraInfo;
    return VT_LineSegmentEnhanced(block.vertices[b], block.vertices[(b + 1) % 4]).CalcAngle() % 360;
}

// Two PDF417 end blocks whose boundary sides point the same way.
bool IsTwoPdfBlockHaveSameDir(const CodeConnBlock& a, const CodeConnBlock& b)
{
    if (!IsEndBlock(a) || !IsEndBlock(b))
        return false;
    // Angles wrap at 360: 350 and 10 differ by 340 and still pass, while 0 and 180 fail.
    const int d = std::abs(BoundaryAngle(a) - BoundaryAngle(b));
    return d < 91 || d >= 271;
}

VTPoint_<int> Midpoint(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    return VTPoint_<int>((a.x + b.x) / 2, (a.y + b.y) / 2);
}

// The line through p in direction angle from length before to length after.
VT_LineSegmentEnhanced LineThrough(const VTPoint_<int>& p, int angle, float length)
{
    const double t = angle * 3.14159265358979323846 / 180.0;
    const float dx = static_cast<float>(length * std::cos(t));
    const float dy = static_cast<float>(length * std::sin(t));
    return VT_LineSegmentEnhanced(VTPoint_<int>(MathUtils::round(p.x - dx), MathUtils::round(p.y - dy)),
                                  VTPoint_<int>(MathUtils::round(p.x + dx), MathUtils::round(p.y + dy)));
}

}  // namespace

// Both pointers stay null for a null image, and m_contourInfos also when the contours could not be
// obtained, so methods test them before use.
KJQ1DContourLocator::KJQ1DContourLocator(VTContourImg* img)
    : KJQBarcodeZoneLocatorBase(img),
      KJQBarcodeZoneContourLocator(img),
      m_oneDConnBlocks(img ? &img->GetOnedPdf417ConnBlockSet() : nullptr),
      m_contourInfos(img && img->GetContourptsAndHierarchySet() ? &img->GetContourInfoSet() : nullptr)
{
    const std::uint64_t formats = img ? img->GetOptionBarcodeFormat() : 0;
    m_hasPdf417 = (formats & kPdf417Mask) != 0;
    m_hasMicroPdf417 = (formats & kMicroPdf417Mask) != 0;
    m_hasOneD = (formats & kOneDMask) != 0;
    m_hasDataBar = (formats & kDataBarMask) != 0;
}

KJQ1DContourLocator::~KJQ1DContourLocator() = default;

VTRef<KJQ1DContourLocator> KJQ1DContourLocator::Create(VTContourImg* contours, int maxThreads)
{
    // Loaded once, so the test and the call use the same factory even if SetFactory runs in
    // between. A factory also receives null contours and an unclamped maxThreads.
    if (const Factory factory = g_factory.load())
        return factory(contours, maxThreads);
    if (!contours)
        return VTRef<KJQ1DContourLocator>();
    contours->SetMaxThreadCount(std::max(1, maxThreads));
    return MakeRef<KJQ1DContourLocator>(contours);
}

void KJQ1DContourLocator::SetFactory(Factory factory)
{
    g_factory.store(factory);
}

// Compares the contour steps along each long side with those of a straight line between its
// corners; one side more than 15 percent over is enough. For corners 40 pixels apart the limit is
// 0.15 * 41 = 6.15 extra steps, so 46 steps pass as straight and 47 count as ragged.
bool KJQ1DContourLocator::JudgeConnBlockIsMicroPdf417(const CodeConnBlock& block) const
{
    if (!m_contourImg || !m_contourInfos || block.contourIdx < 0 ||
        block.contourIdx >= static_cast<int>(m_contourInfos->size()))
        return false;
    const ContourInfo& info = (*m_contourInfos)[static_cast<std::size_t>(block.contourIdx)];
    int pointCount = info.pointCount;
    if (pointCount <= 0) {
        const auto& contours = m_contourImg->GetContourSet(false);
        if (block.contourIdx < static_cast<int>(contours.size()))
            pointCount = static_cast<int>(contours[static_cast<std::size_t>(block.contourIdx)].size());
    }
    // The long sides, each from its first corner to its second.
    const int sides[2][2] = {{block.longSides13 ? 2 : 1, block.longSides13 ? 1 : 0},
                             {block.longSides13 ? 0 : 3, block.longSides13 ? 3 : 2}};
    for (const auto& side : sides) {
        const VTPoint_<int>& a = block.vertices[side[0]];
        const VTPoint_<int>& b = block.vertices[side[1]];
        const int d = std::max(std::abs(a.x - b.x), std::abs(a.y - b.y));
        // Corner positions index a closed contour, so a side may pass its start: from point 95 to
        // point 5 of 100 gives -90, corrected to 10. Swapping the ends of a side would measure the
        // rest of the contour instead.
        int k = info.quadVertices[side[1]].pointIdx - info.quadVertices[side[0]].pointIdx;
        if (k < 0)
            k += pointCount;
        // A straight side has about one contour point per pixel step.
        if (static_cast<float>((k + 1) - (d + 1)) > 0.15f * static_cast<float>(d + 1))
            return true;
    }
    return false;
}

// Returns true only when a zone was appended. On false, positions may already be reordered or
// shortened and some bars marked used. Once sorted, gaps[i] lies between entries i and i + 1, and
// a cut in one list has to be matched in the other.
bool KJQ1DContourLocator::AssemblingOneDAndPdf417CodeArea(std::vector<VTRef<KJQ_CodeArea>>& zones, int seedId,
                                                          AssembledContourGroupInfo& group,
                                                          std::vector<unsigned char>& usedFlags)
{
    if (!m_contourImg || !m_oneDConnBlocks || !m_contourImg->GetBinImg())
        return false;
    const std::vector<CodeConnBlock>& blocks = *m_oneDConnBlocks;
    const int nBlocks = static_cast<int>(blocks.size());
    const int nFlags = static_cast<int>(usedFlags.size());
    std::vector<IdAndDistanceAndDirection>& positions = group.positions;
    // An id has to fit both the block list and usedFlags, because blockAt and flags index them
    // without a check.
    auto known = [&](int id) { return id >= 0 && id < nBlocks && id < nFlags; };
    if (!known(seedId))
        return false;
    // Ids that name no linear block cannot take part.
    positions.erase(std::remove_if(positions.begin(), positions.end(),
                                   [&](const IdAndDistanceAndDirection& p) { return !known(p.id); }),
                    positions.end());
    // Takes an index into positions, not a block id, so the same number can name another bar after
    // a sort or an erase.
    auto blockAt = [&](int entry) -> const CodeConnBlock& {
        return blocks[static_cast<std::size_t>(positions[static_cast<std::size_t>(entry)].id)];
    };
    auto flags = [&](int entry) -> unsigned char& {
        return usedFlags[static_cast<std::size_t>(positions[static_cast<std::size_t>(entry)].id)];
    };
    const VTMatrix& binary = *m_contourImg->GetBinImg();
    const int cols = binary.cols();
    const int rows = binary.rows();

    const bool seedOuter = blocks[static_cast<std::size_t>(seedId)].outerBoundary;
    // Keeps only the used mark in bit 0 and clears the other bits.
    for (int i = 0; i < static_cast<int>(positions.size()); ++i)
        flags(i) &= 1;

    int n = static_cast<int>(positions.size());
    if (n >= 2 && n <= 4) {
        std::vector<int> lengths;
        for (int i = 0; i < n; ++i)
            lengths.push_back(blockAt(i).length);
        std::sort(lengths.begin(), lengths.end());
        const float median = static_cast<float>(lengths[static_cast<std::size_t>(n / 2)]);
        // The tolerance grows with the bar's share of the short image side, up to half the median.
        // A median of 25 against a short side of 1000 gives 25 / 1000 * 10 = 0.25, so 6 pixels,
        // and lengths 19 to 31 stay; a median of 100 hits the cap and keeps 50 to 150.
        const float ratio = std::min(median / static_cast<float>(std::max(1, std::min(rows, cols))) * 10.0f, 0.5f);
        const int tolerance = static_cast<int>(median * ratio);
        positions.erase(std::remove_if(positions.begin(), positions.end(),
                                       [&](const IdAndDistanceAndDirection& p) {
                                           const float length =
                                               static_cast<float>(blocks[static_cast<std::size_t>(p.id)].length);
                                           return length < median - tolerance || length > median + tolerance;
                                       }),
                        positions.end());
        n = static_cast<int>(positions.size());
    }
    bool plausible = n > 1;
    // Two bars alone stand only if one is more than three times as wide as the other, or both are
    // end blocks facing the same way: plain widths 4 and 13 pass, 4 and 12 do not.
    if (n == 2) {
        const int wider = std::max(blockAt(0).width, blockAt(1).width);
        const int narrower = std::min(blockAt(0).width, blockAt(1).width);
        if (wider <= 3 * narrower && !IsTwoPdfBlockHaveSameDir(blockAt(0), blockAt(1)))
            plausible = false;
    }
    // The remaining bars are marked used; those the length filter removed keep the mark they had.
    if (!plausible) {
        for (int i = 0; i < n; ++i)
            flags(i) |= 1;
        return false;
    }

    std::stable_sort(positions.begin(), positions.end(), CmpByIdAndDistanceAndDirection);
    std::vector<float> gaps;
    // Walking upward reads entry i + 1 before it is overwritten, so the change can be made in
    // place: -12, 0, 15 become 12, 15 and kLastGap. The signed distances are lost, so sorting has
    // to come first.
    for (int i = 0; i + 1 < n; ++i) {
        const float gap = positions[static_cast<std::size_t>(i + 1)].distance - positions[static_cast<std::size_t>(i)].distance;
        positions[static_cast<std::size_t>(i)].distance = gap;
        gaps.push_back(gap);
    }
    positions.back().distance = kLastGap;

    if (group.hasPdf417EndBlock) {
        // A group grown across the quiet zone between two PDF417 symbols
        // side by side keeps the seed's symbol; the other one's blocks stay
        // free for seeds of their own.
        std::vector<const CodeConnBlock*> bars(static_cast<std::size_t>(n), nullptr);
        int seedEntry = -1;
        // End blocks stay null in bars: SymbolsMeetAfter takes the codeword pitch between two
        // nulls and ends an edge pattern at one.
        for (int i = 0; i < n; ++i) {
            if (!IsEndBlock(blockAt(i)))
                bars[static_cast<std::size_t>(i)] = &blockAt(i);
            if (positions[static_cast<std::size_t>(i)].id == seedId)
                seedEntry = i;
        }
        int from = 0;
        int to = n - 1;
        // Each pass keeps the side of the meeting point that holds the seed, so the range shrinks
        // until no meeting is left. With meetings after entries 9 and 19 and the seed at 14, from
        // becomes 10, then to becomes 19.
        for (int meet = SymbolsMeetAfter(bars, gaps, from, to); seedEntry >= 0 && meet >= 0;
             meet = SymbolsMeetAfter(bars, gaps, from, to)) {
            if (seedEntry > meet)
                from = meet + 1;
            else
                to = meet;
        }
        // The tail goes first, because erasing the front would shift the entry that to names.
        // Entries 10 to 19 keep ten bars and nine gaps. A new last entry still holds the
        // quiet-zone gap, so kLastGap is set again.
        if (from > 0 || to < n - 1) {
            positions.erase(positions.begin() + to + 1, positions.end());
            positions.erase(positions.begin(), positions.begin() + from);
            gaps.erase(gaps.begin() + to, gaps.end());
            gaps.erase(gaps.begin(), gaps.begin() + from);
            positions.back().distance = kLastGap;
            n = static_cast<int>(positions.size());
            if (n < 2) {
                flags(0) |= 1;
                return false;
            }
        }
    }

    // A true PDF417 end shows three end blocks in a row; long stretches of
    // plain bars between end blocks speak against it.
    bool weakEnds = false;
    if (group.hasPdf417EndBlock && group.againstCount + group.alongCount <= 4) {
        int run = 0;
        int streak = 0;
        int previousEnd = -1;
        // Three end blocks in a row settle the matter and stop the scan. Nine plain bars in a row,
        // or end blocks more than five entries apart, withdraw the PDF417 reading: a pair at
        // entries 2 and 8 does, a pair at 3 and 8 does not.
        for (int i = 0; i < n; ++i) {
            if (!IsEndBlock(blockAt(i))) {
                ++streak;
                run = 0;
                if (streak == 9) {
                    group.hasPdf417EndBlock = false;
                    break;
                }
                continue;
            }
            ++run;
            if (previousEnd >= 0 && i - previousEnd > 5) {
                if (run != 3)
                    group.hasPdf417EndBlock = false;
                break;
            }
            if (run == 3)
                break;
            streak = 0;
            previousEnd = i;
        }
        weakEnds = group.hasPdf417EndBlock && run < 3;
    }

    float threshold = 0.0f;
    if (!group.hasPdf417EndBlock) {
        std::vector<float> sorted = gaps;
        std::sort(sorted.begin(), sorted.end());
        // Four times the median gap, which one wide gap hardly moves: gaps 5, 6, 6, 7, 30 give 24.
        // There is at least one gap, as n is 2 or more here.
        threshold = 4.0f * sorted[static_cast<std::size_t>((n - 1) / 2)];
    } else {
        float widest = 0.0f;
        for (int i = 0; i < n; ++i) {
            if (!IsEndBlock(blockAt(i)))
                continue;
            // The wider gap beside an end block counts, but no less than 1.5 times the block's
            // width. A block 20 wide with gaps 18 and 40 gives 40, and the 5 percent margin makes
            // the threshold 42.
            float v = std::max(i > 0 ? gaps[static_cast<std::size_t>(i - 1)] : 0.0f,
                               i + 1 < n ? gaps[static_cast<std::size_t>(i)] : 0.0f);
            v = std::max(v, 1.5f * static_cast<float>(blockAt(i).width));
            widest = std::max(widest, v);
        }
        threshold = 1.05f * widest;
    }

    std::vector<std::pair<int, int>> clusters;
    FilterDenseLinearClusters(positions, clusters, seedId, threshold);
    if (clusters.empty())
        return false;
    // Only the first cluster is used, as an inclusive range of entries. Bars outside it are marked
    // used at once, even if the borders fail to meet later.
    const int first = clusters[0].first;
    const int last = clusters[0].second;
    for (int i = 0; i < n; ++i)
        if (i < first || i > last)
            flags(i) |= 1;

    const VTPoint_<int> reference = blockAt((first + last) / 2).center;
    VT_LineSegmentEnhanced left;
    VT_LineSegmentEnhanced right;
    GetBoundaryLineByConnBlock(blockAt(first), left, reference);
    GetBoundaryLineByConnBlock(blockAt(last), right, reference);

    VT_LineSegmentEnhanced top;
    VT_LineSegmentEnhanced bottom;
    bool perspective = false;
    // This takes at least 22 bars, so the ten from each end do not overlap. Comparing the eighth
    // shortest of the longer end with the third shortest of the other leaves out the extremes: 60
    // against 50 exceeds 1.1 * 50 and counts as perspective, 54 does not.
    if (last - first > 20) {
        std::vector<int> head;
        std::vector<int> tail;
        for (int i = 0; i < 10; ++i) {
            head.push_back(blockAt(first + i).length);
            tail.push_back(blockAt(last - i).length);
        }
        std::sort(head.begin(), head.end());
        std::sort(tail.begin(), tail.end());
        const bool headHigher = head[7] >= tail[7];
        const float hi = static_cast<float>(headHigher ? head[7] : tail[7]);
        const float lo = static_cast<float>(headHigher ? tail[2] : head[2]);
        perspective = hi > 1.1f * lo;
    }
    if (perspective) {
        // The bars shrink along the code: fit the borders through their ends.
        std::vector<VTPoint_<int>> upper;
        std::vector<VTPoint_<int>> lower;
        for (int i = first; i <= last; ++i) {
            const CodeConnBlock& bar = blockAt(i);
            if (IsEndBlock(bar))
                continue;
            const VTPoint_<int>* c = bar.vertices;
            VTPoint_<int> a = bar.longSides13 ? Midpoint(c[0], c[1]) : Midpoint(c[0], c[3]);
            VTPoint_<int> b = bar.longSides13 ? Midpoint(c[2], c[3]) : Midpoint(c[1], c[2]);
            // Corner numbering may start at either end of a bar, so its ends are ordered along its
            // main axis; otherwise upper and lower points would mix and spoil both fits.
            const bool alongX = std::abs(a.x - b.x) >= std::abs(a.y - b.y);
            if (alongX ? a.x > b.x : a.y > b.y)
                std::swap(a, b);
            upper.push_back(a);
            lower.push_back(b);
        }
        VTLineSegmentAlgorithm::FitLine(top, upper, cols, rows);
        VTLineSegmentAlgorithm::FitLine(bottom, lower, cols, rows);
    } else {
        const VT_LineSegmentEnhanced& mainLine = group.mainLine;
        // top crosses the main line at a right angle through its start, and bottom is top mirrored
        // through its middle. A main line from (100,50) to (100,90) gives top from (-300,50) to
        // (500,50) and bottom from (500,90) to (-300,90).
        const int a = mainLine.CalcAngle() % 180;
        const int across = a < 90 ? a + 90 : a - 90;
        const float reach = 10.0f * mainLine.GetRealLength();
        top = LineThrough(mainLine.startPoint, across, reach);
        const VTPoint_<int> middle = mainLine.CalcMiddlePointCoord();
        bottom = VT_LineSegmentEnhanced(VTPoint_<int>(2 * middle.x - top.startPoint.x, 2 * middle.y - top.startPoint.y),
                                        VTPoint_<int>(2 * middle.x - top.endPoint.x, 2 * middle.y - top.endPoint.y));
        VT_LineSegmentEnhanced centre;
        GenarateOneDOrPdf417CodeCenterLine(centre, left, right, positions, first, last, nullptr, false, &reference,
                                           m_oneDConnBlocks);
        AdjustHorLine(mainLine, top, bottom, left, right, centre);
    }

    VTPoint_<int> corners[4];
    // Corners run top left, top right, bottom right, bottom left. If one pair of lines gives no
    // intersection, no zone is made and the cluster's own bars are not marked.
    if (!top.CalcIntersectionOfTwoLines<int>(left, corners[0], cols, rows, 0.1f) ||
        !top.CalcIntersectionOfTwoLines<int>(right, corners[1], cols, rows, 0.1f) ||
        !bottom.CalcIntersectionOfTwoLines<int>(right, corners[2], cols, rows, 0.1f) ||
        !bottom.CalcIntersectionOfTwoLines<int>(left, corners[3], cols, rows, 0.1f))
        return false;
    // Cross product of the first two edges, widened before multiplying so that large coordinates
    // do not overflow. Corners (0,0), (10,0), (10,5) give 50 and stand. A negative result means
    // reversed winding, so top and bottom change places, and the two counts with them.
    const long long cross =
        static_cast<long long>(corners[1].x - corners[0].x) * (corners[2].y - corners[1].y) -
        static_cast<long long>(corners[1].y - corners[0].y) * (corners[2].x - corners[1].x);
    if (cross < 1) {
        std::swap(corners[0], corners[3]);
        std::swap(corners[1], corners[2]);
        std::swap(group.againstCount, group.alongCount);
    }

    VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(cols, rows);
    zone->SetVertices(corners);
    zone->barAxis = 1;
    zone->locationMode = 2;
    int& located = zone->formatContainer.locatedType;
    if (weakEnds)
        located |= LBF_ONED | LBF_GS1_DATABAR;
    if (!group.hasPdf417EndBlock) {
        located |= LBF_ONED | LBF_PDF417 | LBF_GS1_DATABAR;
    } else {
        int leading = 0;
        int leadingMicro = 0;
        const CodeConnBlock* leadingBlock = nullptr;
        // Counts the plain bars outside the outermost end block. leadingBlock finishes on the
        // innermost of them, next to the end block, or stays null when the cluster starts with an
        // end block; the trailing side mirrors this.
        for (int i = first; i <= last && !IsEndBlock(blockAt(i)); ++i) {
            ++leading;
            leadingMicro += JudgeConnBlockIsMicroPdf417(blockAt(i)) ? 1 : 0;
            leadingBlock = &blockAt(i);
        }
        int trailing = 0;
        int trailingMicro = 0;
        const CodeConnBlock* trailingBlock = nullptr;
        for (int i = last; i >= first && !IsEndBlock(blockAt(i)); --i) {
            ++trailing;
            trailingMicro += JudgeConnBlockIsMicroPdf417(blockAt(i)) ? 1 : 0;
            trailingBlock = &blockAt(i);
        }
        const bool flipped = group.againstCount < group.alongCount;
        if (flipped) {
            std::swap(left, right);
            std::swap(leading, trailing);
            std::swap(leadingMicro, trailingMicro);
            std::swap(leadingBlock, trailingBlock);
        }
        // With just one of the two formats requested, the measured ragged-side counts are
        // overridden; they stand only when both or neither are.
        if (m_hasMicroPdf417 && !m_hasPdf417) {
            leadingMicro = 3;
            trailingMicro = 4;
        } else if (!m_hasMicroPdf417 && m_hasPdf417) {
            leadingMicro = trailingMicro = 0;
        }
        StatisticPdf417StartEndCharacters(zone, leading, trailing, leadingMicro, trailingMicro, leadingBlock,
                                          trailingBlock, &left, &right);
        Pdf417LocationInfo& info = zone->pdf417Info;
        if ((info.hasStartPattern || info.hasStopPattern) && info.minCodewordWidth > 0) {
            // The module has to be taken before the widths are scaled to a codeword of 17 modules:
            // widths 2 and 4 give a module of 3, then become 34 and 68.
            zone->moduleSize = (info.minCodewordWidth + info.maxCodewordWidth) / 2;
            info.minCodewordWidth *= 17;
            info.maxCodewordWidth *= 17;
        }
        info.value2 = leadingMicro != 0 || trailingMicro != 0 ? 100 : 0;
        // Without a start or stop pattern (a MicroPDF417 has none) the
        // narrowest bar gives the module, so that bounds grown over a
        // neighbour can be cut back at the quiet zone.
        if (zone->moduleSize < 1.0f) {
            int narrowest = 0;
            for (int i = first; i <= last; ++i)
                if (!IsEndBlock(blockAt(i)) && (narrowest == 0 || blockAt(i).width < narrowest))
                    narrowest = blockAt(i).width;
            if (narrowest > 0)
                zone->moduleSize = static_cast<float>(narrowest);
        }
        // Half a turn matches the corners to the swapped ends and, unlike the earlier exchange of
        // top and bottom, keeps the winding.
        if (flipped) {
            std::swap(corners[0], corners[2]);
            std::swap(corners[1], corners[3]);
            zone->SetVertices(corners);
        }
        zone->unevenEnds = group.againstCount != group.alongCount;
    }

    // Formats that were not requested are stripped only after the steps above that may add them.
    if (!m_hasMicroPdf417)
        located &= ~LBF_MICRO_PDF417;
    // With three entries or fewer, MicroPDF417 stays only if two neighbours are end blocks facing
    // the same way.
    if (last - first <= 2) {
        bool paired = false;
        for (int i = first; i < last && !paired; ++i)
            paired = IsTwoPdfBlockHaveSameDir(blockAt(i), blockAt(i + 1));
        if (!paired)
            located &= ~LBF_MICRO_PDF417;
    }
    if (!m_hasOneD)
        located &= ~LBF_ONED;
    if (!m_hasPdf417)
        located &= ~LBF_PDF417;
    if (!m_hasDataBar)
        located &= ~LBF_GS1_DATABAR;

    zone->angle = zone->GetOrientationAngle();
    zone->blockIds.clear();
    // Ids keep the sorted order, also for a flipped zone. The zone's own bars are marked used only
    // here, once it is certain to be appended.
    for (int i = first; i <= last; ++i) {
        zone->blockIds.push_back(positions[static_cast<std::size_t>(i)].id);
        flags(i) |= 1;
    }
    if (last - first > 9)
        zone->assemblyScore = 85;
    if (!seedOuter)
        zone->polarityFlag = 32;
    zones.push_back(zone);
    return true;
}

}  // namespace kjq
}  // namespace veltrosan

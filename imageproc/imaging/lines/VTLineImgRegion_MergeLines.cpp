/*
 * Joins lines that continue one another into longer ones. MergeLines first drops short lines, then
 * runs rounds in which EstimateAndMergeLines joins lines whose ends meet, finding them through a
 * block index. LongLineMerge then lets long lines reach over small gaps along white pixels. A
 * line's id is its position in the list, and the index, the deleted flags and the contour point
 * info all use it, so they must be renewed when lines move. The lines must come from
 * FindAllContourLines, which sets the directions and pieces used here.
 */
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "falvex/VTLineImgRegion.h"
#include "ostrune/VTLog.h"

namespace veltrosan {

namespace {

// searchAt turns a pixel into its block with a shift by 4, so the block size has to stay at 16
// pixels.
constexpr Spatial_Index_BlockSize kLineIndexBlock = SIBS_16;

int ProcessorMs()
{
    if (!VTLog::m_instance.AllowLogging(1, kLogModeText))
        return 0;
    return static_cast<int>(static_cast<double>(clock()) / CLOCKS_PER_SEC * 1000);
}

// Compares directions without regard to which end is the start: 175 and 3 differ by 172, which
// folds to 8.
int FoldedAngle180(const VT_ContourLine& a, const VT_ContourLine& b)
{
    const int c = std::abs(a.CalcAngle() % 180 - b.CalcAngle() % 180);
    return c > 90 ? 180 - c : c;
}

// On the main axis of line (y for a steep line).
int MainAxis(const VT_ContourLine& line, const VTPoint_<int>& p)
{
    // Equal extents count as not steep and give x.
    const bool steep = std::abs(line.endPoint.x - line.startPoint.x) < std::abs(line.endPoint.y - line.startPoint.y);
    return steep ? p.y : p.x;
}

// Statistics of two nearly parallel lines joined into out.
void CombineStatistics(const VT_ContourLine& a, const VT_ContourLine& b, VT_ContourLine& out)
{
    // Cheap alternative to RelcalcConfidence for lines within about two degrees: the first and
    // third values are plain means, not weighted by length, and the other two are maxima. No
    // contour point is read.
    const unsigned char* sa = a.GetDeviationStats();
    const unsigned char* sb = b.GetDeviationStats();
    const unsigned char stats[4] = {static_cast<unsigned char>((sa[0] + sb[0]) / 2), std::max(sa[1], sb[1]),
                                    static_cast<unsigned char>((sa[2] + sb[2]) / 2), std::max(sa[3], sb[3])};
    // The farthest point has to come from the line that supplied the maximum; on a tie it is b's.
    const VT_ContourLine& pos = sb[1] < sa[1] ? a : b;
    const VT_ContourLine& neg = sb[3] < sa[3] ? a : b;
    // All inputs are read before out is written, so out may be the same object as a or b.
    const int posIndex = pos.GetFarthestPositiveIndex(), posContour = pos.GetFarthestPositiveContour();
    const int negIndex = neg.GetFarthestNegativeIndex(), negContour = neg.GetFarthestNegativeContour();
    out.SetDeviationStats(stats);
    out.SetFarthestPositive(posIndex, posContour);
    out.SetFarthestNegative(negIndex, negContour);
}

}  // namespace

// Works on the line set in place and changes the order of its lines. Ids held from before the call
// are not valid after it.
void VTLineImgRegion::MergeLines(int minLength)
{
    VTLog::m_instance.WriteFuncStartLog(1, "MergeLines");
    const int start = ProcessorMs();
    auto& contours = m_contourSet->GetContourSet(true);
    auto& lines = GetLineSet();
    if (lines.empty())
        return;
    VTRef<VTSpatialIndexOfLines> index = m_lineSet->GetSpatialIndexOfLines(kLineIndexBlock);
    index->InsertLinesToSpatialIndex(lines, false);
    if (index->IsInvalid())
        return;
    // Sizes and grid are fetched once and used through all later rebuilds, so this code relies on
    // those keeping the level 0 array in place.
    const int rows = index->GetLevelRowsByLevel(0), cols = index->GetLevelColsByLevel(0);
    LinesInfoForSpatialIndex** grid = index->GetGrid()[0];
    // A plain array, because the helpers take a bool pointer, which std::vector<bool> cannot give.
    // The trailing brackets set all flags to false.
    std::unique_ptr<bool[]> deleted(new bool[lines.size()]());

    if (minLength >= 1) {
        bool any = false;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                for (const auto& entry : grid[r][c].lines) {
                    const auto id = static_cast<size_t>(entry.lineId);
                    // Drops lines of up to twice minLength: a value of 5 removes those with a real
                    // length of 10 or less. A minLength of 0 or below skips the whole step.
                    if (!deleted[id] && lines[id].GetRealLength() <= 2.0f * minLength) {
                        deleted[id] = true;
                        any = true;
                    }
                }
        if (any) {
            DeleteLines(deleted.get());
            // DeleteLines has moved lines into other slots, so the ids in the index have to be
            // renewed before the next lookup.
            index->RebuildLinesSpatialIndex(lines, false);
            if (lines.empty())
                return;
        }
        deleted.reset(new bool[lines.size()]());
    }

    std::vector<VT_ContourLine> newLines, merged;
    std::vector<VTPoint_<int>> blocks;
    // A merged line can be merged again only in a later round, so chains grow round by round. The
    // loop ends early once a round joins nothing. Rounds 0 and 1 ask for ends at the same pixel;
    // later ones allow one pixel of distance and other angle limits.
    for (int round = 0; round < 12; ++round) {
        newLines.clear();
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                const VTPoint_<int> B(c, r);
                for (const auto& entry : grid[r][c].lines) {
                    const int l = entry.lineId;
                    // The high four bits of positions belong to the line's start and the low four
                    // to its end; with none set there is no end to search from in this block.
                    if (entry.positions == 0 || deleted[static_cast<size_t>(l)])
                        continue;
                    merged.clear();
                    for (int atStart = 1; atStart >= 0; --atStart) {
                        const int code = atStart ? entry.positions >> 4 : entry.positions & 15;
                        blocks.clear();
                        CalcBoundaryNearbyBlockIndexs(code, B, blocks, rows, cols);
                        // The line's own block is searched as well, but only if a neighbour was
                        // listed or the code is 15; otherwise this end is passed over here.
                        if (!blocks.empty() || code == 15)
                            blocks.push_back(B);
                        if (!blocks.empty())
                            EstimateAndMergeLines(lines[static_cast<size_t>(l)], atStart != 0, l, deleted.get(),
                                                  lines, blocks, grid, merged, round, contours);
                        // A merge at the start has marked the line as deleted, so its other end
                        // must not be used in this round.
                        if (!merged.empty())
                            break;
                    }
                    // New lines wait in a separate list, since adding them to lines now could move
                    // its storage while references into it are in use.
                    newLines.insert(newLines.end(), merged.begin(), merged.end());
                }
            }
        if (newLines.empty())
            break;
        // The first two rounds compact the list and rebuild the index, which needs new flags for
        // the new ids. Later rounds update the index in place and keep the same flag array. A
        // search that yields k lines marks k + 1 as deleted, so a round adds fewer lines than it
        // frees.
        if (round < 2) {
            DeleteLines(deleted.get());
            lines.insert(lines.end(), newLines.begin(), newLines.end());
            index->RebuildLinesSpatialIndex(lines, false);
            deleted.reset(new bool[lines.size()]());
        } else {
            index->ChangeLinesSpatialIndex(lines, newLines, deleted.get());
        }
    }
    // Clears out lines still marked, because LongLineMerge does not look at these flags and needs
    // index ids that match the list.
    DeleteLines(deleted.get());
    index->RebuildLinesSpatialIndex(lines, false);
    LongLineMerge(grid, contours);
    // Removes lines absorbed by SearchGoodLine, which have direction 0, and lines with fewer than
    // 5 contour points. Walking from the back means that the line moved into slot i has already
    // been checked.
    for (size_t i = lines.size(); i-- > 0;) {
        if (lines[i].GetEdgePtDir() == 0 || lines[i].GetContourPixLength() < 5) {
            lines[i] = lines.back();
            lines.pop_back();
        }
    }
    index->RebuildLinesSpatialIndex(lines, true);
    // Writes ids into the contour points, so it has to follow the last removal from the list.
    UpdateContourPtInfo();
    VTLog::m_instance.WriteFuncEndLog(1, "MergeLines", ProcessorMs() - start);
}

// Looks for lines that carry on from one end of L and adds a joined line to merged for each that
// passes. L itself is not changed, so when two lines pass, both results contain L. L and its
// partners are marked as deleted, which keeps later searches off them.
void VTLineImgRegion::EstimateAndMergeLines(VT_ContourLine& L, bool atStart, int l, bool* deleted,
                                            std::vector<VT_ContourLine>& lines, std::vector<VTPoint_<int>>& blocks,
                                            LinesInfoForSpatialIndex** grid, std::vector<VT_ContourLine>& merged,
                                            int round, std::vector<std::vector<VTPoint_<int>>>& contours)
{
    const unsigned char d = L.GetEdgePtDir();
    const VTPoint_<int> E = atStart ? L.startPoint : L.endPoint;
    const VTPoint_<int> F = atStart ? L.endPoint : L.startPoint;
    // Allowed distance between the two ends, in x and in y separately.
    const int tol = round >= 2 ? 1 : 0;
    for (const auto& b : blocks) {
        for (const auto& entry : grid[b.y][b.x].lines) {
            const int j = entry.lineId;
            if (j == l || deleted[j])
                continue;
            const VT_ContourLine& M = lines[static_cast<size_t>(j)];
            // The two directions must share a bit, so 130 goes with 2 or 128 but not with 8.
            if ((M.GetEdgePtDir() & d) == 0)
                continue;
            const bool startTouch =
                std::abs(M.startPoint.x - E.x) <= tol && std::abs(M.startPoint.y - E.y) <= tol;
            const bool endTouch = std::abs(M.endPoint.x - E.x) <= tol && std::abs(M.endPoint.y - E.y) <= tol;
            if (!startTouch && !endTouch)
                continue;
            bool touchesWithStart = startTouch;
            // When M is so short that both its ends touch, the one nearer in x is taken; on a tie
            // it is the end point.
            if (startTouch && endTouch)
                touchesWithStart = std::abs(M.startPoint.x - E.x) < std::abs(M.endPoint.x - E.x);
            const int c = FoldedAngle180(L, M);
            const int p = L.GetPixelLength(), q = M.GetPixelLength();
            // The inner max keeps a pixel length of 0 from causing a division by zero. The
            // division cuts off, so a ratio above 3 means at least four times as long.
            const int ratio = std::max(p, q) / std::max(1, std::min(p, q));
            const int s = p + q;
            const bool big = s > 20 && ratio > 3;
            // Largest angle allowed, exclusive. From round 2 on it falls as the joint length
            // grows: 8 pixels give 37 degrees, 20 or more give 25, and a clearly longer partner
            // gives 28.
            int t = round < 2 ? (big ? 28 : 20) : (big ? 28 : 45 - std::min(s, 20));
            // A line of three pixels or fewer can show few angles, so its own is a poor guide and
            // the limit is widened. These two tests come last because they override the limit
            // above.
            if (p == 3 || q == 3)
                t = 46;
            if (p < 3 || q < 3)
                t = 60;
            if (c >= t)
                continue;
            const VTPoint_<int>& touching = touchesWithStart ? M.startPoint : M.endPoint;
            const VTPoint_<int>& other = touchesWithStart ? M.endPoint : M.startPoint;
            // M has to lead away from L, not back over it. With L from x 0 to 10 and E at 10, k is
            // 10; an M from 10 to 18 gives m = -8 and passes, while one from 10 back to 4 gives m
            // = 6 and is skipped. The product is taken in 64 bits.
            const long long k = MainAxis(L, E) - MainAxis(L, F);
            const long long m = MainAxis(L, touching) - MainAxis(L, other);
            if (k * m >= 0)
                continue;
            VT_ContourLine W;
            // The ends kept are the far ones, as the two that touch disappear inside the joined
            // line.
            MergeTwoLine(L, atStart ? LSPA_END_POINT : LSPA_START_POINT, M,
                         touchesWithStart ? LSPA_END_POINT : LSPA_START_POINT, W);
            // Above two degrees the joined line differs too much from its parts to reuse their
            // statistics, so the contour points are measured again.
            if (c > 2)
                RelcalcConfidence(W, contours);
            else
                CombineStatistics(L, M, W);
            merged.push_back(W);
            deleted[l] = true;
            deleted[j] = true;
        }
    }
}

// Builds out from the kept end of a and the kept end of b. The line whose end point is kept as the
// end goes second, so out still runs from a start to an end: if a keeps its end point, b comes
// first.
void VTLineImgRegion::MergeTwoLine(const VT_ContourLine& a, VT_LS_Point_Alignment keepA, const VT_ContourLine& b,
                                   VT_LS_Point_Alignment keepB, VT_ContourLine& out)
{
    const VTPoint_<int>& bKept = keepB == LSPA_END_POINT ? b.endPoint : b.startPoint;
    if (keepA == LSPA_END_POINT) {
        out.SetVertices(bKept, a.endPoint);
        out.MergeFrom(&b, keepB, &a, 1);
    } else {
        out.SetVertices(a.startPoint, bKept);
        out.MergeFrom(&a, 0, &b, keepB);
    }
    const int la = a.GetContourPixLength(), lb = b.GetContourPixLength();
    out.SetContourPixLength(la + lb);
    unsigned char dir;
    // A line under 3 contour points has no reliable direction, so the longer one decides.
    // Otherwise just the shared bits stay: 130 and 2 give 2.
    if (la < 3 && lb >= 3)
        dir = b.GetEdgePtDir();
    else if (la >= 3 && lb < 3)
        dir = a.GetEdgePtDir();
    else
        dir = a.GetEdgePtDir() & b.GetEdgePtDir();
    if (dir != 0)
        out.SetEdgePtDir(dir);
    auto& pieces = out.GetContourPieces();
    // The order is a and then b, whichever comes first along the joined line.
    pieces = a.GetContourPieces();
    pieces.insert(pieces.end(), b.GetContourPieces().begin(), b.GetContourPieces().end());
}

// Measures a merged line against the contour points of all its pieces, treating them as one run of
// N points and sampling at a fixed step. A line without pieces keeps its statistics.
void RelcalcConfidence(VT_ContourLine& line, std::vector<std::vector<VTPoint_<int>>>& contours)
{
    const auto& pieces = line.GetContourPieces();
    if (pieces.empty())
        return;
    const int N = line.GetContourPixLength();
    const int step = VT_ContourLine::SamplingStep(N);
    VT_ContourLine::DeviationAccumulator acc;
    size_t piece = 0;
    int base = 0;
    for (int k = step; k < N; k += step) {
        // base is the summed length of the pieces already passed. With lengths 10 and 6, sample 12
        // moves to the second piece with base 10 and lands two points after its start.
        while (piece < pieces.size() && pieces[piece][2] + base <= k) {
            base += pieces[piece][2];
            ++piece;
        }
        if (piece >= pieces.size())
            break;
        const auto& pc = pieces[piece];
        const int cid = pc[3];
        if (cid < 0 || cid >= static_cast<int>(contours.size()))
            continue;
        const auto& P = contours[static_cast<size_t>(cid)];
        const int n = static_cast<int>(P.size());
        int s = pc[0], e = pc[1];
        if (e < s)
            e += n;
        int idx = k - base + s;
        // Checked against the unwrapped end, so it must come before idx is brought back below n.
        if (idx < 0 || idx > e || n == 0)
            continue;
        if (idx >= n)
            idx -= n;
        // Pieces may lie on different contours, so the contour id goes in with the index.
        acc.Add(line.CalcDistanceToPoint(P[static_cast<size_t>(idx)]), idx, cid);
    }
    acc.Store(line, true);
}

// Extends lines of more than 20 contour points, first at the end and then at the start. The list
// is neither grown nor shrunk, so references and grid ids stay valid; absorbed lines just get
// direction 0. The inner loop ends because each merge takes one more line out of play.
void VTLineImgRegion::LongLineMerge(LinesInfoForSpatialIndex** grid, std::vector<std::vector<VTPoint_<int>>>& contours)
{
    auto& lines = GetLineSet();
    const size_t count = lines.size();
    for (size_t i = 0; i < count; ++i) {
        if (lines[i].GetContourPixLength() <= 20 || lines[i].GetEdgePtDir() == 0)
            continue;
        for (int side = 1; side >= 0; --side) {
            bool changed = true;
            while (changed)
                SearchGoodLine(lines[i], side, changed, grid, static_cast<int>(i), contours);
        }
    }
}

// Walks about 8 pixels past one end of L, looks up to three pixels to both sides for white pixels
// and merges the first fitting line that ends on one. It returns after a single merge, since the
// path, F and G belong to the old end; the caller repeats while changed is true.
void VTLineImgRegion::SearchGoodLine(VT_ContourLine& L, int side, bool& changed, LinesInfoForSpatialIndex** grid,
                                     int l, std::vector<std::vector<VTPoint_<int>>>& contours)
{
    changed = false;
    const VTMatrix* image = m_contourSet->GetBinImg();
    if (!image || image->empty())
        return;
    const int w = image->cols(), h = image->rows();
    const VTPoint_<int> S0 = L.startPoint, S1 = L.endPoint;
    // Without an extent there is no direction to follow, and the divisions below would have a zero
    // divisor.
    if (S0 == S1)
        return;
    const int ax = std::abs(S1.x - S0.x), ay = std::abs(S1.y - S0.y);
    const VTPoint_<int> F = side == 1 ? S1 : S0;
    const VTPoint_<int> G = side == 1 ? S0 : S1;
    const int dx = F.x - G.x, dy = F.y - G.y;

    VTPoint_<int> off[2];
    bool stepOnY;
    // Neither extent is more than twice the other: 10 by 5 is diagonal, 10 by 4 is not.
    const bool diagonal = !(2 * ay < ax) && !(2 * ax < ay);
    if (2 * ay < ax) {
        off[0] = {0, -1};
        off[1] = {0, 1};
        stepOnY = false;
    } else if (2 * ax < ay) {
        off[0] = {-1, 0};
        off[1] = {1, 0};
        stepOnY = true;
    } else {
        // Chosen so that the offsets lie across the line: for dx and dy of the same sign they are
        // (-1, 1) and (1, -1).
        const int sigma = (dx > 0) == (dy > 0) ? 1 : -1;
        off[0] = {-1, sigma};
        off[1] = {1, -sigma};
        stepOnY = ax < ay;
    }
    VTPoint_<int> T;
    if (stepOnY) {
        const int ty = dy > 0 ? 8 : -8;
        T = VTPoint_<int>(F.x + dx * ty / dy, F.y + ty);
    } else {
        // Eight pixels along the longer axis and the matching share on the other: dx 20, dy 5
        // gives 8 and 2. The divisor is the longer extent and so is not zero.
        const int tx = dx > 0 ? 8 : -8;
        T = VTPoint_<int>(F.x + tx, F.y + dy * tx / dx);
    }
    std::vector<VTPoint_<int>> raw, path;
    VT_LineSegmentEnhanced(F, T).Pixelate(raw, VPM_SAMPLED_LINE, 1, -1);
    path.reserve(2 * raw.size());  // a diagonal step adds its corner
    for (size_t i = 0; i < raw.size(); ++i) {
        // The diagonal offsets leave x + y odd or even as it was, so a path of purely diagonal
        // steps would miss half of the pixels around it. The corner between two steps fills these
        // in.
        if (diagonal && i > 0 && raw[i].x != raw[i - 1].x && raw[i].y != raw[i - 1].y)
            path.emplace_back(raw[i].x, raw[i - 1].y);
        path.push_back(raw[i]);
    }

    auto& lines = GetLineSet();
    const unsigned char* row0 = image->GetMat().data;
    const size_t stride = image->GetMat().step[0];
    auto white = [&](const VTPoint_<int>& q) {
        // The bounds are tested before the pixel is read. searchAt relies on this too, as it uses
        // q to index the grid without a check of its own.
        return q.x >= 0 && q.y >= 0 && q.x < w && q.y < h && row0[static_cast<size_t>(q.y) * stride + q.x] == 255;
    };
    // Merges a line ending at q into L.
    auto searchAt = [&](const VTPoint_<int>& q) {
        for (const auto& entry : grid[q.y >> 4][q.x >> 4].lines) {
            const int j = entry.lineId;
            if (j == l || j < 0 || j >= static_cast<int>(lines.size()))
                continue;
            VT_ContourLine& M = lines[static_cast<size_t>(j)];
            const bool atStart = q == M.startPoint;
            // M must end exactly on q. The shared bit also rules out lines already absorbed, as
            // their direction is 0.
            if ((!atStart && q != M.endPoint) || (M.GetEdgePtDir() & L.GetEdgePtDir()) == 0)
                continue;
            const int c = FoldedAngle180(L, M);
            if (c >= 10)
                continue;
            const VTPoint_<int> kept = atStart ? M.endPoint : M.startPoint;
            // The kept end must lie further out than q: with G at 0, F at 10, q at 13 and kept at
            // 30, the product is -170 and passes. Unlike in EstimateAndMergeLines, zero passes as
            // well.
            const long long along = static_cast<long long>(MainAxis(L, G) - MainAxis(L, F)) *
                                    (MainAxis(L, kept) - MainAxis(L, q));
            if (along > 0)
                continue;
            // CombineStatistics needs L as it was, but L is overwritten from here on.
            const VT_ContourLine before = L;
            if (side == 1) {
                L.SetVertices(L.startPoint, kept);
                L.MergeFrom(&L, 0, &M, atStart ? 1 : 0);
            } else {
                L.SetVertices(kept, L.endPoint);
                L.MergeFrom(&M, atStart ? 1 : 0, &L, 1);
            }
            L.SetContourPixLength(L.GetContourPixLength() + M.GetContourPixLength());
            L.SetEdgePtDir(L.GetEdgePtDir() & M.GetEdgePtDir());
            // Marks M as absorbed without moving any line; MergeLines removes it once all searches
            // are done.
            M.SetEdgePtDir(0);
            auto& pieces = L.GetContourPieces();
            pieces.insert(pieces.end(), M.GetContourPieces().begin(), M.GetContourPieces().end());
            if (c < 3)
                CombineStatistics(before, M, L);
            else
                RelcalcConfidence(L, contours);
            return true;
        }
        return false;
    };

    const float ratio = VTLineImgRegionConst::CROSS_WHITE_RATIO;
    // White pixels found on each side of the path. Both start at 1 to stand for the first path
    // point, which is not counted in the loop.
    int counts[2] = {1, 1};
    int misses = 0;
    // Two path points in a row without white around them end the walk; any white pixel sets the
    // misses back to 0.
    for (size_t t = 0; t < path.size() && (misses < 2 || t < 3); ++t) {
        bool hit = false;
        bool added[2] = {false, false};
        // At the line's own end only the pixels two steps to either side are searched, and they do
        // not count as white found.
        for (int r = t == 0 ? 2 : 0; r <= 3; ++r) {
            for (int i = 0; i < (r == 0 ? 1 : 2); ++i) {
                const VTPoint_<int> q(path[t].x + r * off[i].x, path[t].y + r * off[i].y);
                if (!white(q))
                    continue;
                if (t == 0) {
                    if (r == 2 && searchAt(q)) {
                        changed = true;
                        return;
                    }
                    continue;
                }
                // A white pixel on the path itself counts for both sides. The added flags limit
                // each side to one count per path point, however many pixels are white.
                if (r == 0) {
                    for (int k = 0; k < 2; ++k)
                        if (!added[k]) {
                            ++counts[k];
                            added[k] = true;
                        }
                } else if (!added[i]) {
                    ++counts[i];
                    added[i] = true;
                }
                hit = true;
                misses = 0;
                // From the fourth path point on, a line is looked up only if one side has been
                // white often enough for the distance covered; at t = 4 that is more than five
                // times the ratio. Pixels three steps out add to the counts but are not searched.
                const float limit = ratio * static_cast<float>(t + 1);
                if (r < 3 && (t <= 2 || counts[0] > limit || counts[1] > limit) && searchAt(q)) {
                    changed = true;
                    return;
                }
            }
        }
        if (t > 0 && !hit)
            ++misses;
    }
}

// Removes marked lines by filling their slots from the back, so order and ids change. With B and D
// marked in A, B, C, D, D is popped and C takes B's place, leaving A, C. The flags no longer match
// the list afterwards and must be renewed before further use.
void VTLineImgRegion::DeleteLines(bool* deleted)
{
    auto& lines = GetLineSet();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!deleted[i])
            continue;
        // Clears marked lines off the back first, so that the one moved into slot i is a line to
        // keep. This may remove slot i itself, hence the size test that follows.
        while (!lines.empty() && deleted[lines.size() - 1])
            lines.pop_back();
        if (i < lines.size()) {
            lines[i] = lines.back();
            deleted[i] = false;
            lines.pop_back();
        }
    }
}

// Notes at the contour points where lines start or end which line it is. A negative out direction
// goes to second, any other to first; if two lines claim the same place, the later id stays.
// Contours or indices outside the point info are ignored.
void VTLineImgRegion::UpdateContourPtInfo()
{
    auto& lines = GetLineSet();
    auto& info = m_lineSet->GetContourPtInfo();
    auto mark = [&](int contour, int index, int outDir, int id) {
        if (contour < 0 || contour >= static_cast<int>(info.size()))
            return;
        auto& points = info[static_cast<size_t>(contour)];
        if (index < 0 || index >= static_cast<int>(points.size()))
            return;
        if (outDir < 0)
            points[static_cast<size_t>(index)].second = id;
        else
            points[static_cast<size_t>(index)].first = id;
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        int startDir = 0, endDir = 0;
        lines[i].GetStartEndContourIndexOutDir(startDir, endDir);
        mark(lines[i].GetStartContourId(), lines[i].GetStartIndexOfContour(), startDir, static_cast<int>(i));
        mark(lines[i].GetEndContourId(), lines[i].GetEndIndexOfContour(), endDir, static_cast<int>(i));
    }
}

// Finds the lines and then merges them. The value in reserved is passed on as the remaining time,
// and 0 or less sets no limit.
void VTFindAllContourLines(VTRef<ContourptsAndHierarchySet>& contours, VTRef<VTImgLineSet>& lineSet, int maxThreads,
                           int reserved, int minLength)
{
    VTLineImgRegion region(contours, lineSet, maxThreads, reserved);
    region.FindAllContourLines(false);
    // On timeout the set keeps the unmerged lines found so far, and the contour points get no line
    // ids.
    if (region.IsNeedExiting())
        return;
    if (VTLog::m_instance.AllowLogging(6, kLogModeText))
        VTLog::m_instance.WriteTextLog(6, "LineSet count %d", static_cast<int>(region.GetLineSet().size()));
    region.MergeLines(minLength);
    if (VTLog::m_instance.AllowLogging(6, kLogModeText))
        VTLog::m_instance.WriteTextLog(6, "LineSet count %d", static_cast<int>(region.GetLineSet().size()));
}

}  // namespace veltrosan

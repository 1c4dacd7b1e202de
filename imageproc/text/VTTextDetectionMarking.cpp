/*
 * Marks candidates in a caller's mask, one entry per outer contour index. One method marks long
 * strokes about as thick as a character. The other links one-dimensional bars into straight chains
 * through the spatial index, marks the chains of three or more, and then marks neighbours that lie
 * along each marked bar's angle. Entries are set and not cleared, so marks made before are kept.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "falvex/VTContourImgBase.h"
#include "falvex/VTTextDetection.h"

namespace veltrosan {

namespace {

// The nine cells around a block, the block first.
constexpr int kAround[9][2] = {{0, 0}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}};

// The sign is kept here, so a chain that doubles back gives a negative value and counts as bent.
double Cosine(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    const double la = std::hypot(a.x, a.y), lb = std::hypot(b.x, b.y);
    return la == 0 || lb == 0 ? 1.0 : (static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y) / (la * lb);
}

// Compares undirected angles, so the result lies between 0 and 90: 170 and 10 differ by 160, which
// folds to 20.
int FoldedDifference(int a, int b)
{
    int d = std::abs(a - b) % 180;
    if (d > 90)
        d = 180 - d;
    return d;
}

}  // namespace

void VTTextDetection::FilterUnderLineChar(char* mask, bool vertical)
{
    if (!contourImg || !mask || m_peakCharHeight <= 0 || m_peakCharWidth <= 0)
        return;
    // This is a reference to the image's own records, so the character flag set below outlasts the
    // call.
    std::vector<ContourInfo>& records = contourImg->GetContourInfoSet();
    const std::vector<int>& candidates = contourImg->GetOutContourIdxSet();
    const double ph = m_peakCharHeight + 1.0, pw = m_peakCharWidth + 1.0;
    for (size_t k = 0; k < candidates.size(); ++k) {
        ContourInfo& r = records[static_cast<size_t>(candidates[k])];
        if (mask[k] || !(r.typeFlags & CTF_LARGER_THAN_CHAR))
            continue;
        const double W = r.boundBox.width + 1.0, H = r.boundBox.height + 1.0;
        // The thickness must be near the peak character size and the length over ten times it.
        // With a peak height of 20, ph is 21; a box with H = 15 and W = 250 gives 15 / 21 = 0.71
        // and 250 / 21 = 11.9, and is marked. Vertical strokes are held against the width, with a
        // stricter 0.6.
        const bool stroke = vertical ? std::min(W, pw) / std::max(W, pw) >= 0.6 && H / pw > 10
                                     : std::min(H, ph) / std::max(H, ph) >= 0.5 && W / ph > 10;
        if (stroke) {
            r.typeFlags |= CTF_CHARACTER;
            mask[k] = 1;
        }
    }
}

void VTTextDetection::ProtectedOneDContour(std::vector<ContourInfo>& records, char* mask)
{
    if (!contourImg || !mask || contourImg->GetOnedPdf417ConnBlockSet().empty() ||
        !contourImg->GetSpatialIndexOfContours() || contourImg->GetSpatialIndexOfContours()->IsInvalid())
        return;
    const std::vector<int>& candidates = contourImg->GetOutContourIdxSet();
    const size_t n = candidates.size();
    // Has to run before the rectangles and centres are read, since both are indexed by candidate
    // below.
    PrepareCandidateGeometry(records);
    const std::vector<VTPoint_<int>> centre = CenterPoints().centre;
    const VTSpatialIndexOfContours& index = *contourImg->GetSpatialIndexOfContours();
    auto isBar = [&](size_t k) { return (records[static_cast<size_t>(candidates[k])].typeFlags & CTF_ONED_BAR) != 0; };
    // The used flags span all chains and are kept even when a chain is rejected or cut, so a bar
    // is tried in one chain only.
    std::vector<char> used(n, 0), seen(n, 0), processed(n, 0);
    std::vector<int> listed, ids;
    for (size_t p = 0; p < n; ++p) {
        if (!isBar(p) || used[p])
            continue;
        std::vector<int> chain{static_cast<int>(p)};
        used[p] = 1;
        while (true) {
            std::fill(seen.begin(), seen.end(), 0);
            const size_t q = static_cast<size_t>(chain.back());
            const VTRect_<int>& r = m_outerRectSet[q];
            const int w = std::max(1, r.width), h = std::max(1, r.height), big = std::max(w, h);
            const double aspect = static_cast<double>(w) / h;
            // Slender bars search as far as their long side, squarish ones 1.4 times that, about
            // the diagonal of a square. A 10 by 60 bar reaches 60, a 40 by 30 one 56.
            const long long radius = aspect > 2 || aspect < 0.5 ? big : static_cast<int>(1.4 * big);
            long long best = radius * radius;
            int next = -1;
            for (const auto& o : kAround) {
                const int col = (centre[q].x >> 6) + o[0], row = (centre[q].y >> 6) + o[1];
                index.GetContourSetInBlock(0, row, col, ids);
                for (int id : ids) {
                    const size_t k = static_cast<size_t>(id);
                    if (used[k] || seen[k] || !isBar(k))
                        continue;
                    seen[k] = 1;
                    const long long dx = centre[k].x - centre[q].x, dy = centre[k].y - centre[q].y;
                    if (dx * dx + dy * dy < best) {
                        best = dx * dx + dy * dy;
                        next = id;
                    }
                }
            }
            if (next < 0)
                break;
            used[static_cast<size_t>(next)] = 1;
            chain.push_back(next);
        }
        // Two bars always lie on a line, so a chain needs a third one to prove that it is
        // straight.
        if (chain.size() <= 2)
            continue;
        const VTPoint_<int>& p0 = centre[static_cast<size_t>(chain[0])];
        const VTPoint_<int> b(p0.x - centre[static_cast<size_t>(chain[1])].x, p0.y - centre[static_cast<size_t>(chain[1])].y);
        for (size_t k = 2; k < chain.size(); ++k) {
            const VTPoint_<int>& pk = centre[static_cast<size_t>(chain[k])];
            // A cosine of 0.9 is about 26 degrees. A bend at the third bar leaves no proven line
            // and drops the chain; a later bend keeps the bars before it.
            if (Cosine(b, VTPoint_<int>(p0.x - pk.x, p0.y - pk.y)) < 0.9) {
                chain.resize(k == 2 ? 0 : k);
                break;
            }
        }
        if (chain.size() <= 2)
            continue;
        for (int m : chain) {
            mask[m] = 1;
            // The neighbours marked in the next loop are not added to this list, so the marking
            // spreads one step from the chains and no further.
            listed.push_back(m);
        }
    }
    // What lines up with a protected bar along the chain is part of the symbol.
    for (int m : listed) {
        const size_t mk = static_cast<size_t>(m);
        if (processed[mk])
            continue;
        const ContourInfo& rec = records[static_cast<size_t>(candidates[mk])];
        const VTRect_<int>& r = m_outerRectSet[mk];
        const double aspect = (r.width + 1.0) / (r.height + 1.0);
        double reach = std::max(r.width, r.height) + 1;
        if (aspect >= 0.5 && aspect <= 2.0)
            reach *= 1.4;
        const int angle = rec.blockAngle;
        for (const auto& o : kAround) {
            const int col = (centre[mk].x >> 6) + o[0], row = (centre[mk].y >> 6) + o[1];
            index.GetContourSetInBlock(0, row, col, ids);
            for (int id : ids) {
                const size_t k = static_cast<size_t>(id);
                if (mask[k] || k == mk)
                    continue;
                const VTRect_<int>& q = m_outerRectSet[k];
                const double qs = std::max(q.width, q.height) + 1.0;
                const double dx = centre[k].x - centre[mk].x, dy = centre[k].y - centre[mk].y;
                // Skips neighbours under a fifth of the reach in size or over five times it, and
                // those too far away. A negative block angle gives no direction to follow, so such
                // a bar marks nothing.
                if (std::min(qs, reach) / std::max(qs, reach) < 0.2 || std::hypot(dx, dy) >= reach || angle < 0)
                    continue;
                int dir = static_cast<int>(std::lround(std::atan2(dy, dx) * 180.0 / 3.141592653589793));
                // Folds the direction into 0 to 179, because opposite directions are the same
                // line: -45 becomes 315 and then 135.
                dir = (dir + 360) % 180;
                if (FoldedDifference(dir, angle) < 30) {
                    mask[k] = 1;
                    break;  // the first of each cell
                }
            }
        }
        processed[mk] = 1;
    }
}

}  // namespace veltrosan

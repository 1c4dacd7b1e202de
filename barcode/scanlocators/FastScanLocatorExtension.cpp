// Growing the agreed elements of a candidate's lines towards the code's
// ends, two elements at a time, adding scan lines above and below as the
// code needs them.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "scanlocators/FastScanLocator.h"

namespace veltrosan {
namespace kjq {

namespace {

using Segments = FastScanLocator::Segments;
using Segment = FastScanLocator::Segment;
using NewScanLine = FastScanLocator::NewScanLine;
using LineMap = FastScanLocator::LineMap;

// The index is not checked here, so it has to come from a test against the segment count or from
// CheckFitOnePlace.
const Segment& SegAt(const NewScanLine& l, int i) { return l.segments[static_cast<size_t>(i)]; }

// The first segment stands for the whole line, so the line must hold at least one segment.
int LineRow(const NewScanLine& l) { return l.segments.front().startPixel.y; }

// At least 8 elements of the line lie on the side's aligned part.
bool WorthKeeping(const NewScanLine& l, bool left)
{
    // The left side counts from fitStart to the last segment, the right side from segment 0 to
    // fitEnd. With 20 segments, fitStart 12 leaves exactly 8 and passes while 13 does not; on the
    // right, fitEnd 7 is the first value that passes.
    return left ? static_cast<int>(l.segments.size()) - l.fitStart >= 8 : l.fitEnd > 6;
}

}  // namespace

// Finds the segment of this line that corresponds to an element seen on another row. The reference
// is slid along the tilt to this row, nearby segments of its colour are rated by length and
// distance, and the best index comes back, or -1 when none qualifies. A segment inside the aligned
// part can win too, so callers that grow a line compare the index with fitStart or fitEnd.
int FastScanLocator::CheckFitOnePlace(const NewScanLine& line, const Segment& reference, bool loose, float tilt,
                                      float moduleSize)
{
    const Segments& s = line.segments;
    if (s.empty())
        return -1;
    const float dy = static_cast<float>(LineRow(line) - reference.startPixel.y);
    const float predStart = static_cast<float>(reference.startPixel.x) - dy * tilt;
    const float predEnd = static_cast<float>(reference.endPixel.x) - dy * tilt;
    // A line that starts or stops more than one module short of the predicted span cannot hold the
    // whole element.
    if (static_cast<float>(s.front().startPixel.x) > predStart + moduleSize ||
        static_cast<float>(s.back().endPixel.x) < predEnd - moduleSize)
        return -1;
    const int n = static_cast<int>(s.size());
    int t = 0;
    // Leaves t at the first segment starting at or right of the prediction, or at n when there is
    // none, hence the range check on each candidate below.
    while (t < n && static_cast<float>(s[static_cast<size_t>(t)].startPixel.x) < predStart)
        ++t;
    float best = -1.0f;
    int bestAt = -1;
    const float ql = static_cast<float>(reference.length);
    for (int c = t - 3; c <= t + 1; ++c) {
        if (c < 0 || c >= n || s[static_cast<size_t>(c)].color != reference.color)
            continue;
        const Segment& x = s[static_cast<size_t>(c)];
        const float len = static_cast<float>(x.length);
        // Taking the smaller quotient makes the ratio symmetric: 4 against 5 pixels gives 0.8
        // whichever of them is the reference.
        const float ratio = std::min(len / ql, ql / len);
        const float G = std::fabs(static_cast<float>(x.startPixel.x) - predStart);
        // Nearness outweighs a good length: equal lengths 2 pixels away rate 0.5, while a ratio of
        // 0.7 at 1 pixel rates 0.7. An exact hit has a fixed weight because its distance cannot be
        // a divisor.
        const float weight = G == 0.0f ? 2.0f : 1.0f / G;
        // The one-pixel exception is for short elements, where 1 against 2 pixels is only a ratio
        // of 0.5 although a single pixel differs.
        bool counts = (ratio >= 0.64f || std::abs(x.length - reference.length) == 1) && G <= moduleSize;
        // Loose matching drops the length test and is content when either the start or the end
        // lies within a module of its prediction.
        if (loose && !counts)
            counts = G <= moduleSize || std::fabs(static_cast<float>(x.endPixel.x) - (predStart + ql)) <= moduleSize;
        if (counts && ratio * weight > best) {
            best = ratio * weight;
            bestAt = c;
        }
    }
    return bestAt;
}

// Rates from 0 to 100 how well one element is supported: evenness of its lengths times the share
// of lines that show it. Lengths 4, 4, 5, 4 on four of five lines have median 4 and mean deviation
// 0.25, giving 100 * 0.9375 * 4 / 5 = 75.
float FastScanLocator::CalcScore(const LineMap& lines, const std::vector<std::pair<int, int>>& pairs)
{
    if (pairs.empty() || lines.empty())
        return 0.0f;
    std::vector<int> lengths;
    for (const auto& p : pairs)
        lengths.push_back(SegAt(lines.at(p.first), p.second).length);
    std::vector<int> sorted(lengths);
    std::sort(sorted.begin(), sorted.end());
    const int m = sorted[sorted.size() / 2];
    float dev = 0.0f;
    for (int x : lengths) {
        const int d = std::abs(x - m);
        // With a median of up to 3 pixels, a difference of one pixel is ignored; otherwise lengths
        // 2, 2, 3 would lose a sixth of their score.
        dev += d == 1 && m <= 3 ? 0.0f : static_cast<float>(d);
    }
    dev /= static_cast<float>(lengths.size());
    // The floor of 0.1 keeps very uneven lengths from reaching zero or below, and the share of
    // lines still scales the result.
    return 100.0f * std::max(0.1f, 1.0f - dev / static_cast<float>(std::max(1, m))) *
           static_cast<float>(pairs.size()) / static_cast<float>(lines.size());
}

// Scores the element between the aligned end and the place being accepted. The last entry of pairs
// must be the line that proposed the place, and the call has to come before any fitStart or fitEnd
// moves, since the element is found as the direct neighbour of the old end. The score is recorded
// without a threshold, so it cannot reject the place.
void FastScanLocator::CalcWhiteScore(const LineMap& lines, std::vector<std::pair<int, int>> pairs, float tilt,
                                     float moduleSize, std::vector<float>& scores, bool left)
{
    if (pairs.empty())
        return;
    const int key = pairs.back().first;
    const NewScanLine& r = lines.at(key);
    const int e = left ? r.fitStart - 1 : r.fitEnd + 1;
    if (e < 0 || e >= static_cast<int>(r.segments.size()))
        return;
    std::vector<std::pair<int, int>> white;
    for (const auto& kv : lines) {
        if (kv.first == key)
            continue;
        const int idx = CheckFitOnePlace(kv.second, SegAt(r, e), false, tilt, moduleSize);
        if (idx >= 0 && (left ? idx < kv.second.fitStart : idx > kv.second.fitEnd))
            white.emplace_back(kv.first, idx);
    }
    white.emplace_back(key, e);
    scores.push_back(CalcScore(lines, white));
}

// Picks the line whose next element of the same colour lies closest to the aligned part, so growth
// takes the nearest place first. Lines that are skipped, missed the last accepted place or have
// fewer than two segments left are passed over; -1 means no line can propose a place.
int FastScanLocator::FindNextPlace(float tilt, bool left, const LineMap& lines)
{
    int bestKey = -1;
    float best = 0.0f;
    for (const auto& kv : lines) {
        const NewScanLine& l = kv.second;
        if (l.skipped || l.missCount != 0)
            continue;
        const int next = left ? l.fitStart - 2 : l.fitEnd + 2;
        if (next < 0 || next >= static_cast<int>(l.segments.size()))
            continue;
        const Segment& s = SegAt(l, next);
        // Adding y * tilt makes rows comparable: with tilt 0.1, x 100 on row 50 and x 98 on row 70
        // both become 105.
        const float x = left ? static_cast<float>(s.startPixel.x) + static_cast<float>(s.startPixel.y) * tilt
                             : static_cast<float>(s.endPixel.x) + static_cast<float>(s.endPixel.y) * tilt;
        if (bestKey < 0 || (left ? x > best : x < best)) {
            best = x;
            bestKey = kv.first;
        }
    }
    return bestKey;
}

void FastScanLocator::SaveLastLines(CodeInf& code, const LineMap& lines, bool left)
{
    const bool anyFollowing =
        std::any_of(lines.begin(), lines.end(), [](const auto& kv) { return kv.second.missCount == 0; });
    if (!anyFollowing)
        return;
    std::vector<NewScanLine>& out = left ? code.leftLines : code.rightLines;
    // The first pass stores lines with misses and the second those still following, so the
    // following lines end up last in the vector.
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& kv : lines)
            if ((kv.second.missCount == 0) == (pass == 1) && WorthKeeping(kv.second, left))
                out.push_back(kv.second);
}

// Tries to place one new line beyond the top row, the bottom row or both, aligned at the current
// end element of a following line. The rows reached are kept in the state, so a later call goes on
// outwards instead of trying failed rows again. It returns false when no line follows or nothing
// fitted.
bool FastScanLocator::AddNewScanlines(ExtendState& s, bool upwardsFirst, LineMap& lines)
{
    const NewScanLine* ref = nullptr;
    int seen = 0;
    // Settles on the second following line in map order, or on the first when there is just one.
    for (const auto& kv : lines) {
        if (kv.second.missCount != 0)
            continue;
        if (seen == 0 || seen == 1)
            ref = &kv.second;
        if (++seen == 2)
            break;
    }
    if (!ref)
        return false;
    const int rows = s.gray->rows();
    const int width = s.gray->cols();
    const int g = Grid(rows);
    const int lastRow = LastRow(rows);
    const int n = static_cast<int>(ref->segments.size());
    // The anchor lies eight elements inside the end where the line has that many, otherwise it is
    // the end itself. On the right, fitEnd 8 gives index 0.
    const int anchorIdx = s.left ? (ref->fitStart + 8 < n ? ref->fitStart + 8 : ref->fitStart)
                                 : (ref->fitEnd > 7 ? ref->fitEnd - 8 : ref->fitEnd);
    const Segment& anchorSeg = SegAt(*ref, anchorIdx);
    const int anchor = s.left ? anchorSeg.startPixel.x : anchorSeg.endPixel.x;
    const Segment& endSeg = SegAt(*ref, s.left ? ref->fitStart : ref->fitEnd);
    const int endX = s.left ? endSeg.startPixel.x : endSeg.endPixel.x;
    const int refRow = anchorSeg.startPixel.y;
    // elementOffset belongs to fitStart, so the right end adds the aligned length: offset 3 with
    // fitStart 10 and fitEnd 14 gives element 7.
    const int element = s.left ? ref->elementOffset : ref->elementOffset + ref->fitEnd - ref->fitStart;
    const Segment endCopy = endSeg;
    bool added = false;
    // Returns 1 when a line was added, 0 when this row gave nothing and the next may be tried, and
    // -1 when the tilt carries the anchor out of the image, which ends that direction.
    auto attempt = [&](int row) {
        const int predicted = static_cast<int>(static_cast<float>(anchor) - static_cast<float>(row - refRow) * s.tilt);
        if (predicted < 0 || predicted >= width)
            return -1;
        const int reach = static_cast<int>(4 * s.moduleSize);
        // The span runs to the image border on the growing side, because the code's end is not
        // known yet, and only four modules past the anchor on the other.
        const int x0 = s.left ? 0 : std::max(0, predicted - reach);
        const int x1 = s.left ? std::min(width - 1, predicted + reach) : width - 1;
        const int centre = static_cast<int>(static_cast<float>(endX) - static_cast<float>(row - endCopy.startPixel.y) * s.tilt);
        Segments probe = GetFinalProbeLine(s.gray, s.moduleSize, row, x0, x1, centre, s.halfWindow, {});
        if (probe.empty())
            return 0;
        NewScanLine line(std::move(probe), 0, 0, element);
        const int idx = CheckFitOnePlace(line, endCopy, true, s.tilt, s.moduleSize);
        if (idx < 0)
            return 0;
        // A new line begins with a single aligned element and grows with the others from there.
        line.fitStart = line.fitEnd = idx;
        lines.emplace(s.keyCounter++, std::move(line));
        return 1;
    };
    // With a tilt above 0.1 in size only the requested direction is tried; flatter codes try both,
    // so one call can add two lines.
    if (upwardsFirst || std::fabs(s.tilt) <= 0.1f) {
        for (int k = 0; k < 3 && s.top > 0; ++k) {
            s.top = std::max(0, GetStandardRow(s.top - s.rowDistance, g, true));
            const int r = attempt(s.top);
            if (r < 0)
                break;
            if (r > 0) {
                added = true;
                break;
            }
        }
    }
    if (!upwardsFirst || std::fabs(s.tilt) <= 0.1f) {
        for (int k = 0; k < 3 && s.bottom < lastRow; ++k) {
            s.bottom = std::min(lastRow, GetStandardRow(s.bottom + s.rowDistance, g, false));
            const int r = attempt(s.bottom);
            if (r < 0)
                break;
            if (r > 0) {
                added = true;
                break;
            }
        }
    }
    return added;
}

// Grows one side of the code. Each round lets one line propose the element two places beyond its
// end and the other lines vote on it by CheckFitOnePlace. An accepted place advances the matched
// lines, while lines that miss twice or run out of segments leave the map. The round ends the
// growth when fewer than six lines can be kept up or no place is left.
void FastScanLocator::ExtendProportion(ExtendState& s, bool mayAddUpwards, LineMap& lines)
{
    const bool left = s.left;
    std::vector<NewScanLine>& ends = left ? s.code->leftLines : s.code->rightLines;
    auto leave = [&](LineMap::iterator it) {
        // The copy has to be made before the erase, which destroys the line; shorter lines are
        // dropped for good.
        if (WorthKeeping(it->second, left))
            ends.push_back(it->second);
        return lines.erase(it);
    };
    // Each step adds lines, skips one or accepts an element: bounded, but
    // a cap keeps damaged pages from looping long.
    for (int guard = 0; guard < 4096; ++guard) {
        bool stop = false;
        while (lines.size() < 6 && !stop)
            stop = !AddNewScanlines(s, mayAddUpwards, lines);
        if (stop)
            break;
        const int k = FindNextPlace(s.tilt, left, lines);
        if (k < 0) {
            // No line can propose a place. Up to seven lines may be reinforced, and then the
            // skipped flags are cleared, since places that failed before may pass with more
            // voters.
            if (lines.size() > 7 || !AddNewScanlines(s, mayAddUpwards, lines))
                break;
            AddNewScanlines(s, mayAddUpwards, lines);
            for (auto& kv : lines)
                kv.second.skipped = false;
            continue;
        }
        NewScanLine& K = lines.at(k);
        // Two steps on is the same colour as the current end, and FindNextPlace has already
        // checked that the index exists.
        const int tk = left ? K.fitStart - 2 : K.fitEnd + 2;
        const Segment q = SegAt(K, tk);
        std::vector<std::pair<int, int>> pairs;
        std::vector<int> missed;
        for (const auto& kv : lines) {
            if (kv.first == k)
                continue;
            const int idx = CheckFitOnePlace(kv.second, q, false, s.tilt, s.moduleSize);
            // A fit inside the aligned part would match an element accepted earlier, so it counts
            // as a miss.
            const bool match = idx >= 0 && (left ? idx < kv.second.fitStart : idx > kv.second.fitEnd);
            if (match)
                pairs.emplace_back(kv.first, idx);
            else
                missed.push_back(kv.first);
        }
        // At least three other lines must agree, making four with the proposer. A refused proposer
        // is only set aside, and the next round asks another line.
        if (pairs.size() < 3) {
            K.skipped = true;
            continue;
        }
        pairs.emplace_back(k, tk);
        const float score = CalcScore(lines, pairs);
        // Four equal lengths just pass with 8 lines, 100 * 4 / 8 = 50, but fail with 9, where they
        // give about 44.
        if (score < 50.0f) {
            K.skipped = true;
            continue;
        }
        // Accept the two new elements.
        CalcWhiteScore(lines, pairs, s.tilt, s.moduleSize, *s.scores, left);
        s.scores->push_back(score);
        Segments& centre = s.code->probeLines[0];
        if (left) {
            const Segment a = SegAt(K, tk), b = SegAt(K, tk + 1);
            s.elements->insert(s.elements->begin(), {a, b});
            centre.insert(centre.begin(), {a, b});
            K.fitStart = tk;
            // The offset follows fitStart, so only growth to the left changes it.
            K.elementOffset -= 2;
        } else {
            const Segment a = SegAt(K, tk - 1), b = SegAt(K, tk);
            s.elements->insert(s.elements->end(), {a, b});
            centre.insert(centre.end(), {a, b});
            K.fitEnd = tk;
        }
        K.missCount = 0;
        int probe = 1;
        // The proposer is last in pairs and has been advanced already, so the loop stops before
        // it.
        for (size_t p = 0; p + 1 < pairs.size(); ++p) {
            NewScanLine& l = lines.at(pairs[p].first);
            const int idx = pairs[p].second;
            const bool hasPair = left ? idx + 1 < static_cast<int>(l.segments.size()) : idx >= 1;
            if (probe <= 2 && hasPair) {
                Segments& out = s.code->probeLines[probe++];
                if (left)
                    out.insert(out.begin(), {SegAt(l, idx), SegAt(l, idx + 1)});
                else
                    out.insert(out.end(), {SegAt(l, idx - 1), SegAt(l, idx)});
            }
            if (left) {
                l.elementOffset -= l.fitStart - idx;
                l.fitStart = idx;
            } else {
                l.fitEnd = idx;
            }
            // A match clears earlier misses, so only two misses in a row remove a line.
            l.missCount = 0;
            l.skipped = false;
        }
        // The keys in missed and pairs are disjoint, so erasing here leaves the matched lines in
        // place for the corner step below.
        for (int key : missed) {
            auto it = lines.find(key);
            NewScanLine& l = it->second;
            ++l.missCount;
            l.skipped = false;
            // Too few segments remain beyond the end to go on: with 12 segments, fitEnd 9 already
            // counts as the end.
            const bool atEnd = left ? l.fitStart <= 2 : l.fitEnd >= static_cast<int>(l.segments.size()) - 3;
            if (l.missCount >= 2 || atEnd)
                leave(it);
        }
        // The side's corners follow the matched lines of the least and the
        // greatest row.
        const NewScanLine* topLine = nullptr;
        const NewScanLine* bottomLine = nullptr;
        for (const auto& p : pairs) {
            const NewScanLine& l = lines.at(p.first);
            if (!topLine || LineRow(l) < LineRow(*topLine))
                topLine = &l;
            if (!bottomLine || LineRow(l) > LineRow(*bottomLine))
                bottomLine = &l;
        }
        if (left) {
            s.quad[0] = SegAt(*topLine, topLine->fitStart).startPixel;
            s.quad[3] = SegAt(*bottomLine, bottomLine->fitStart).startPixel;
        } else {
            s.quad[1] = SegAt(*topLine, topLine->fitEnd).endPixel;
            s.quad[2] = SegAt(*bottomLine, bottomLine->fitEnd).endPixel;
        }
        // Matched lines that have used their outermost segment leave only now, after the corners
        // have been read from them.
        for (const auto& p : pairs) {
            auto it = lines.find(p.first);
            if (it == lines.end())
                continue;
            const NewScanLine& l = it->second;
            if (left ? l.fitStart == 0 : l.fitEnd == static_cast<int>(l.segments.size()) - 1)
                leave(it);
        }
    }
    SaveLastLines(*s.code, lines, left);
}

}  // namespace kjq
}  // namespace veltrosan

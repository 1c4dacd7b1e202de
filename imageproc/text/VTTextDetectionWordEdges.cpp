/*
 * Finds which rectangles of a text line touch its upper and lower guide lines, and fits a curve to
 * each. Rectangles are split into words, each word into groups of like height and centre, and the
 * groups are compared with their neighbours to mark tops, bottoms or both. The marked points feed
 * the two curves, which then mark rectangles the groups left open and spread to words further out.
 * The results live in the flags, points and class of each edge entry, so the steps depend on their
 * order.
 */
#include <algorithm>
#include <climits>
#include <cmath>

#include "falvex/CharRectHeightStatistics.h"
#include "falvex/VTCharRectTypeFilter.h"
#include "falvex/VTTextDetection.h"

namespace veltrosan {

namespace {

using Word = std::vector<RectTopBottomEdgeStruct>;

// One past the last row. Edge points use this value less one, so the two must not be mixed.
int Bottom(const RectTopBottomEdgeStruct& e)
{
    return e.rect->y + e.rect->height;
}

// A word cut into groups of one vertical centre and height; rectangles are
// referred to by their index in the word.
struct Groups {
    // Each group holds at least one index, which is what first and last rely on.
    std::vector<std::vector<size_t>> members;
    // Runs parallel to the groups, with an entry added when its group is closed; the mean is cut
    // to a whole number.
    std::vector<int> meanHeights;

    size_t size() const { return members.size(); }
    size_t first(size_t g) const { return members[g].front(); }
    size_t last(size_t g) const { return members[g].back(); }
};

Groups GroupWord(const Word& word, int alignTol, int heightTol)
{
    Groups groups;
    long long sum = 0;
    const auto close = [&]() {
        groups.meanHeights.push_back(static_cast<int>(sum / static_cast<long long>(groups.members.back().size())));
    };
    for (size_t i = 0; i < word.size(); ++i) {
        const VTRect_<int>& r = *word[i].rect;
        bool fresh = groups.members.empty();
        if (!fresh) {
            // The centre is compared with the previous member but the height with the mean so far,
            // so a sloping word can drift slowly and stay in one group. With a tolerance of 3,
            // heights 20 and 21 share a group, and a following 30 is 10 off the mean and opens a
            // new one.
            const VTRect_<int>& m = *word[groups.members.back().back()].rect;
            const int mean = static_cast<int>(sum / static_cast<long long>(groups.members.back().size()));
            fresh = std::abs((r.y + r.height / 2) - (m.y + m.height / 2)) > alignTol ||
                    std::abs(r.height - mean) > heightTol;
        }
        if (fresh) {
            // The old group has to be closed before the sum is reset, since its mean is taken from
            // that sum.
            if (!groups.members.empty())
                close();
            groups.members.emplace_back();
            sum = 0;
        }
        groups.members.back().push_back(i);
        sum += r.height;
    }
    // The last group has no successor to close it. An empty word gives no groups at all.
    if (!groups.members.empty())
        close();
    return groups;
}

// The three markings of a group; none clears a flag already set.
void MarkShort(Word& word, const Groups& groups, size_t g)
{
    for (size_t i : groups.members[g]) {
        // Class 1 stands for both edges, 2 for the top and 0 for the bottom, while 4 is used for
        // undecided.
        word[i].topValid = word[i].bottomValid = 1;
        word[i].edgeClass = 1;
    }
}

// A group marked at the bottom earlier ends up with both flags set, but its class is then 2, that
// of the latest mark.
void MarkTops(Word& word, const Groups& groups, size_t g)
{
    for (size_t i : groups.members[g]) {
        word[i].topValid = 1;
        word[i].edgeClass = 2;
    }
}

void MarkBottoms(Word& word, const Groups& groups, size_t g)
{
    for (size_t i : groups.members[g]) {
        word[i].bottomValid = 1;
        word[i].edgeClass = 0;
    }
}

void FilterWithoutReference(Word& word, const Groups& groups, int alignTol, int heightTol)
{
    // With a single group there is nothing to compare, so its rectangles are taken to touch both
    // lines.
    if (groups.size() == 1) {
        MarkShort(word, groups, 0);
        return;
    }
    for (size_t g = 0; g + 1 < groups.size(); ++g) {
        const RectTopBottomEdgeStruct& u = word[groups.last(g)];
        const RectTopBottomEdgeStruct& v = word[groups.first(g + 1)];
        // Unequal heights: the shorter group spans both lines and the taller shares one of them.
        // For u from 10 to 30 and v from 2 to 30, the tops differ by 8 and the bottoms by 0, so v
        // gets its bottom marked. If both differences are about equal, the taller group stays
        // open.
        if (std::abs(u.rect->height - v.rect->height) > heightTol) {
            const bool uShorter = u.rect->height < v.rect->height;
            MarkShort(word, groups, uShorter ? g : g + 1);
            const size_t taller = uShorter ? g + 1 : g;
            const int dTop = std::abs(u.rect->y - v.rect->y), dBot = std::abs(Bottom(u) - Bottom(v));
            if (std::abs(dTop - dBot) > heightTol) {
                if (dTop < dBot && dTop <= alignTol)
                    MarkTops(word, groups, taller);
                else if (dBot < dTop && dBot <= alignTol)
                    MarkBottoms(word, groups, taller);
            }
            continue;
        }
        // Equal heights at different levels: the higher group stands on the lower line and the
        // lower one hangs from the upper line. For u from 2 to 30 and v from 10 to 38 the test is
        // 20 < 36, so u gets its bottom marked and v its top.
        const bool uHigher = Bottom(u) - v.rect->y < Bottom(v) - u.rect->y;
        const bool uTop = u.topValid, uBottom = u.bottomValid, vTop = v.topValid, vBottom = v.bottomValid;
        if (uHigher) {
            if (!uBottom)
                MarkBottoms(word, groups, g);
            if (!vTop)
                MarkTops(word, groups, g + 1);
        } else {
            if (!uTop)
                MarkTops(word, groups, g);
            if (!vBottom)
                MarkBottoms(word, groups, g + 1);
        }
    }
}

void FilterWithReference(Word& word, const Groups& groups, int refHeight, int alignTol, int heightTol, int maxWidth,
                         bool useClass)
{
    const size_t n = groups.size();
    // Done groups need no more work in the next two passes. Doubtful and confirmed are collected
    // separately and settled at the end, so one good match outweighs a doubt.
    std::vector<char> done(n, 0), doubtful(n, 0), confirmed(n, 0);
    const auto rect = [&](size_t i) -> const VTRect_<int>& { return *word[i].rect; };

    if (useClass)
        for (size_t g = 0; g < n; ++g)
            for (size_t i : groups.members[g]) {
                const int c = word[i].edgeClass;
                // Members of class 4 say nothing, so the first member with another class decides
                // for the whole group.
                if (c == 4)
                    continue;
                if (c == 1)
                    MarkShort(word, groups, g);
                else if (c == 0)
                    MarkBottoms(word, groups, g);
                else if (c == 2)
                    MarkTops(word, groups, g);
                if (c == 0 || c == 1 || c == 2)
                    done[g] = 1;
                break;
            }

    // Groups of the reference height are short letters.
    bool previousIsReference = false;
    for (size_t g = 0; g < n; ++g) {
        if (std::abs(groups.meanHeights[g] - refHeight) > heightTol) {
            previousIsReference = false;
            continue;
        }
        if (done[g]) {
            previousIsReference = true;
            continue;
        }
        if (groups.members[g].size() == 1) {
            const size_t f = groups.first(g);
            // The end of the word counts as a shorter neighbour.
            const bool nextShorter = g + 1 == n || rect(groups.first(g + 1)).height < groups.meanHeights[g];
            // A lone rectangle of reference height can be a mark that merely has that size. It is
            // held back when it follows a reference group, or when nothing taller follows and its
            // top fits the previous rectangle better than its bottom.
            bool passOver = previousIsReference;
            if (!passOver && nextShorter && g > 0) {
                const size_t p = groups.last(g - 1);
                passOver = std::abs(rect(f).y - rect(p).y) < std::abs(Bottom(word[f]) - Bottom(word[p]));
            }
            // Leaves previousIsReference unchanged, so a run of lone rectangles after a reference
            // group is held back as a whole.
            if (passOver)
                continue;
        }
        MarkShort(word, groups, g);
        done[g] = 1;
        previousIsReference = true;
    }

    // Tall groups between two described ones share one of their edges.
    for (size_t j = 1; j + 1 < n; ++j) {
        const size_t f = groups.first(j), l = groups.last(j);
        if (done[j] || rect(f).height < refHeight || !done[j - 1] || !done[j + 1])
            continue;
        // Set before the tests below, so the pass over single neighbours skips this group even
        // when no edge could be marked here.
        done[j] = 1;
        const size_t left = groups.last(j - 1), right = groups.first(j + 1);
        const int dTopL = std::abs(rect(f).y - rect(left).y), dBotL = std::abs(Bottom(word[f]) - Bottom(word[left]));
        const int dTopR = std::abs(rect(l).y - rect(right).y), dBotR = std::abs(Bottom(word[l]) - Bottom(word[right]));
        // Averages the offset to both neighbours. With neighbours from 20 to 40 and a tall group
        // from 12 to 40, a is 8 and b is 0, so the group shares the bottom line.
        const int a = (dTopL + dTopR) / 2, b = (dBotL + dBotR) / 2;
        if (a < b) {
            if (a > alignTol)
                continue;
            // The neighbours disagree about the edge, so one of them may be described wrongly.
            // Both are doubted and this group stays unmarked.
            if (std::abs(dTopL - dTopR) > alignTol) {
                doubtful[j - 1] = doubtful[j + 1] = 1;
            } else {
                MarkTops(word, groups, j);
                confirmed[j - 1] = confirmed[j + 1] = 1;
            }
        } else {
            // Equal offsets favour neither edge, so nothing is marked.
            if (b > alignTol || b == a)
                continue;
            if (std::abs(dBotL - dBotR) > alignTol) {
                doubtful[j - 1] = doubtful[j + 1] = 1;
            } else {
                MarkBottoms(word, groups, j);
                confirmed[j - 1] = confirmed[j + 1] = 1;
            }
        }
    }

    // Tall groups beside a fully described neighbour.
    const int u = static_cast<int>(0.4 * refHeight);
    for (size_t g = 0; g < n; ++g) {
        if (done[g] || rect(groups.first(g)).height < refHeight)
            continue;
        const auto compare = [&](size_t neighbour, size_t own) {
            const RectTopBottomEdgeStruct& nb = word[neighbour];
            // A rectangle that is too wide gives no verdict, and a neighbour has to have both
            // edges to be measured against.
            if (rect(own).width > maxWidth || !nb.topValid || !nb.bottomValid)
                return;
            const int m = std::abs(nb.rect->y - rect(own).y), o = std::abs(Bottom(nb) - Bottom(word[own]));
            if (std::abs(m - o) < u)
                return;
            if (m < o && m <= alignTol)
                MarkTops(word, groups, g);
            else if (o < m && o <= alignTol)
                MarkBottoms(word, groups, g);
        };
        // Both sides are asked, so a group can receive a mark from each of them.
        if (g > 0)
            compare(groups.last(g - 1), groups.first(g));
        if (g + 1 < n)
            compare(groups.first(g + 1), groups.last(g));
    }

    // Undescribed neighbours of similar height, one a line above the other.
    const auto pairUp = [&](size_t gp, size_t pi, size_t gc, size_t ci) {
        const RectTopBottomEdgeStruct& p = word[pi];
        const RectTopBottomEdgeStruct& c = word[ci];
        if (std::abs(p.rect->height - c.rect->height) > heightTol)
            return;
        // One of the two overlaps should match the reference height. For p from 10 to 38, c from 2
        // to 30 and a reference of 20, o is 36 and m becomes 30 - 10 = 20, so p hangs from the
        // upper line and c stands on the lower one.
        const int o = Bottom(p) - c.rect->y;
        int m = c.rect->height;
        if (std::abs(o - m) > alignTol)
            m = Bottom(c) - p.rect->y;
        const bool pTop = p.topValid, pBottom = p.bottomValid, cTop = c.topValid, cBottom = c.bottomValid;
        if (o < m && std::abs(o - refHeight) <= heightTol) {
            if (!pBottom)
                MarkBottoms(word, groups, gp);
            if (!cTop)
                MarkTops(word, groups, gc);
        } else if (o >= m && std::abs(m - refHeight) <= heightTol) {
            if (!pTop)
                MarkTops(word, groups, gp);
            if (!cBottom)
                MarkBottoms(word, groups, gc);
        }
    };
    for (size_t g = 0; g < n; ++g) {
        const RectTopBottomEdgeStruct& f = word[groups.first(g)];
        // Only the first member is tested, because the marking functions treat a group as a whole.
        if (f.topValid || f.bottomValid)
            continue;
        if (g > 0)
            pairUp(g - 1, groups.last(g - 1), g, groups.first(g));
        if (g + 1 < n)
            pairUp(g, groups.last(g), g + 1, groups.first(g + 1));
    }

    for (size_t g = 0; g < n; ++g)
        if (doubtful[g] && !confirmed[g])
            for (size_t i : groups.members[g]) {
                // Comes after the passes above because they still read these flags. The group
                // returns to undecided, and the curves may describe it later.
                word[i].topValid = word[i].bottomValid = 0;
                word[i].edgeClass = 4;
            }
}

int CurveDistance(const VTRef<VT_PolynomialCurve>& curve, int x, int y)
{
    // The largest integer makes a missing curve lose every comparison and fail every tolerance, so
    // callers need no test of their own.
    if (!curve || curve->GetOrder() < 1)
        return INT_MAX;
    return std::abs(static_cast<int>(curve->CalcY(x) + 0.5f) - y);
}

// Marks the edge of e that lies on a curve; true when one was marked.
bool MarkByCurves(RectTopBottomEdgeStruct& e, VTRef<VT_PolynomialCurve>* curves, int tol,
                  std::vector<VTPoint_<int>>& tops, std::vector<VTPoint_<int>>& bottoms)
{
    const VTRect_<int>& r = *e.rect;
    const int cx = r.x + (r.width >> 1);
    const int dTop = CurveDistance(curves[0], cx, r.y), dBot = CurveDistance(curves[1], cx, r.y + r.height - 1);
    // The nearer curve wins, and a tie goes to the bottom. If both curves are missing, both
    // distances are the largest integer and the bottom test returns false.
    if (dTop < dBot) {
        if (dTop > tol)
            return false;
        e.topValid = 1;
        e.topPoint = VTPoint_<int>(cx, r.y);
        e.edgeClass = 2;
        tops.push_back(e.topPoint);
        return true;
    }
    if (dBot > tol)
        return false;
    e.bottomValid = 1;
    e.bottomPoint = VTPoint_<int>(cx, r.y + r.height - 1);
    e.edgeClass = 0;
    bottoms.push_back(e.bottomPoint);
    return true;
}

}  // namespace

// Expects the rectangles from left to right, since only the last one added is compared. If it ends
// at 30 and the gap is 15, a rectangle at 45 opens a new word. Words are appended to what the
// caller passed in and keep the rectangle pointers, so the rectangles must outlive them.
void VTTextDetection::SegmentRectsByWords(std::vector<VTRect_<int>*>& rects,
                                          std::vector<std::vector<RectTopBottomEdgeStruct>>& words, int gap)
{
    if (rects.empty())
        return;
    Word word;
    for (VTRect_<int>* r : rects) {
        if (!word.empty()) {
            const VTRect_<int>& last = *word.back().rect;
            if (r->x - (last.x + last.width) >= gap) {
                words.push_back(word);
                word.clear();
            }
        }
        RectTopBottomEdgeStruct e;
        e.rect = r;
        word.push_back(e);
    }
    words.push_back(word);
}

// Completes entries with one known edge by moving the known point by the line gap. A negative gap
// asks for it to be measured from the entries that already have both edges.
void VTTextDetection::SupplementEdgePointsOfWord(std::vector<RectTopBottomEdgeStruct>& word, int lineGap)
{
    int h = lineGap;
    if (h < 0) {
        long long sum = 0;
        int count = 0;
        for (const RectTopBottomEdgeStruct& e : word)
            if (e.topValid == 1 && e.bottomValid == 1) {
                sum += e.rect->height;
                ++count;
            }
        // No entry has both edges, so there is no measure and the word stays as it is.
        if (count == 0)
            return;
        // Both points lie on pixel rows inside the rectangle: one at y = 10 with height 20 runs
        // from row 10 to row 29, a distance of 19.
        h = static_cast<int>(sum / count) - 1;
    }
    // A smaller distance would put the bottom point on or above the top point.
    if (h < 1)
        return;
    for (RectTopBottomEdgeStruct& e : word) {
        if (e.topValid == 1 && e.bottomValid != 1) {
            e.bottomPoint = VTPoint_<int>(e.topPoint.x, e.topPoint.y + h);
            e.bottomValid = 1;
        } else if (e.bottomValid == 1 && e.topValid != 1) {
            e.topPoint = VTPoint_<int>(e.bottomPoint.x, e.bottomPoint.y - h);
            e.topValid = 1;
        }
    }
}

// Groups the word, marks the groups, and only then sets the points, because marks can still be
// withdrawn while groups are compared. A reference height below 1 means unknown and selects the
// comparison among neighbours alone.
void VTTextDetection::FilterRectEdgesOfWord(std::vector<RectTopBottomEdgeStruct>& word, int refHeight, int alignTol,
                                            int heightTol, int maxWidth, bool useClass)
{
    if (word.empty())
        return;
    const Groups groups = GroupWord(word, alignTol, heightTol);
    if (refHeight < 1)
        FilterWithoutReference(word, groups, alignTol, heightTol);
    else
        FilterWithReference(word, groups, refHeight, alignTol, heightTol, maxWidth, useClass);
    for (RectTopBottomEdgeStruct& e : word) {
        const VTRect_<int>& r = *e.rect;
        if (e.topValid == 1)
            e.topPoint = VTPoint_<int>(r.x + (r.width >> 1), r.y);
        if (e.bottomValid == 1)
            e.bottomPoint = VTPoint_<int>(r.x + (r.width >> 1), r.y + r.height - 1);
    }
    SupplementEdgePointsOfWord(word, -1);
}

// Runs from the sure to the less sure: marks found inside the words, a first fit, open rectangles
// between the first and last marked word, then the words outside. The caller's two curves, tops
// first, are refitted along the way.
void VTTextDetection::IteralFilterCharEdgeInfo(std::vector<std::vector<RectTopBottomEdgeStruct>>& words,
                                               VTRef<VT_PolynomialCurve>* curves, int refHeight, int altHeight,
                                               int charWidth, int degree, bool useClass)
{
    // The alternative height serves only the tolerance; the word filter still receives refHeight
    // and so knows when it is unset.
    int h = refHeight > 0 ? refHeight : altHeight;
    const int tol = static_cast<int>(EstimateHeightDelta(h));
    const int maxWidth = static_cast<int>(1.5 * charWidth);
    for (Word& word : words)
        FilterRectEdgesOfWord(word, refHeight, tol, tol, maxWidth, useClass);

    std::vector<VTPoint_<int>> tops, bottoms;
    int first = -1, last = -1;
    for (size_t w = 0; w < words.size(); ++w)
        for (const RectTopBottomEdgeStruct& e : words[w]) {
            if (e.topValid == 1)
                tops.push_back(e.topPoint);
            if (e.bottomValid == 1)
                bottoms.push_back(e.bottomPoint);
            if (e.topValid == 1 || e.bottomValid == 1) {
                if (first < 0)
                    first = static_cast<int>(w);
                last = static_cast<int>(w);
            }
        }
    FitCharEdgeCurve(curves[0], tops, degree, 7);
    FitCharEdgeCurve(curves[1], bottoms, degree, 7);
    const bool seeded = first >= 0;
    // With no marked word the whole line is searched. An empty list gives last = -1, and the loop
    // does not run.
    if (!seeded) {
        first = 0;
        last = static_cast<int>(words.size()) - 1;
    }
    // Lower rectangles, such as dots, are not matched to the curves: a reference of 20 with a
    // tolerance of 3 asks for at least 17.
    const int minH = refHeight - tol;

    const size_t topsBefore = tops.size(), bottomsBefore = bottoms.size();
    for (int w = first; w <= last; ++w)
        for (RectTopBottomEdgeStruct& e : words[static_cast<size_t>(w)])
            if (e.topValid != 1 && e.bottomValid != 1 && e.rect->height >= minH)
                MarkByCurves(e, curves, tol, tops, bottoms);
    // Refits only after four or more new points, and only after the loop, so all its rectangles
    // are judged by the same curves.
    if (tops.size() - topsBefore > 3)
        FitCharEdgeCurve(curves[0], tops, degree, 7);
    if (bottoms.size() - bottomsBefore > 3)
        FitCharEdgeCurve(curves[1], bottoms, degree, 7);

    // The distance between the curves is preferred; a negative one leaves the reference height in
    // place.
    int lineGap = refHeight;
    if (curves[0] && curves[1] && curves[0]->GetOrder() >= 1 && curves[1]->GetOrder() >= 1) {
        const int d = curves[0]->CalcDistanceToAnothrCurve(*curves[1]);
        if (d >= 0)
            lineGap = d;
    }
    if (!seeded)
        return;
    // Words are visited from the marked range outwards, first to the left and then to the right.
    // With words 2 to 4 marked out of seven, the order is 1, 0, 5, 6, so a curve is carried on
    // from near to far.
    std::vector<int> outward;
    for (int w = first - 1; w >= 0; --w)
        outward.push_back(w);
    for (int w = last + 1; w < static_cast<int>(words.size()); ++w)
        outward.push_back(w);
    for (int w : outward) {
        Word& word = words[static_cast<size_t>(w)];
        // The word's points are listed once it is complete, so the marked
        // edges are not listed here.
        std::vector<VTPoint_<int>> scratchTops, scratchBottoms;
        bool marked = false;
        for (RectTopBottomEdgeStruct& e : word)
            if (e.rect->height >= minH && MarkByCurves(e, curves, tol, scratchTops, scratchBottoms))
                marked = true;
        if (!marked)
            continue;
        // Runs before the points are collected, so the derived edges support the fit as well.
        SupplementEdgePointsOfWord(word, lineGap);
        bool topTouched = false, bottomTouched = false;
        // Words outside the range had no valid edge when the lists were built, so none of these
        // points is in them yet.
        for (const RectTopBottomEdgeStruct& e : word) {
            if (e.topValid == 1) {
                tops.push_back(e.topPoint);
                topTouched = true;
            }
            if (e.bottomValid == 1) {
                bottoms.push_back(e.bottomPoint);
                bottomTouched = true;
            }
        }
        // The fit is renewed at once, so the next word outwards is judged by a curve that already
        // includes this one.
        if (topTouched)
            FitCharEdgeCurve(curves[0], tops, degree, 7);
        if (bottomTouched)
            FitCharEdgeCurve(curves[1], bottoms, degree, 7);
    }
}

}  // namespace veltrosan

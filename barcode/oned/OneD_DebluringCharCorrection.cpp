/*
 * Repairs one character by moving single modules between or into its elements.
 * GetPossibleScoreHaveCandiVal rates what changing each element would cost, and
 * AdjustSegmentBarSizeMatchSpecificFormat compares the module sum with the layout, picks elements
 * from those ratings and checks the outcome against the pattern table. Centres, edges and level
 * statistics must be set beforehand, as the ratings rest on them. Changes go straight into the
 * shared segments, with the old count kept as second candidate, so ratings are taken anew after a
 * change before more are chosen from them. A result of 0 leaves the character undecided.
 */
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "oned/DeblurCharLayout.h"
#include "oned/OneD_Debluring.h"
#include "oned/ShortStableSort.h"

// Correction of one character of the target format whose module sum is
// wrong or whose counts match no table row: the cheapest elements to
// change are those whose new extent fits the row best.
namespace veltrosan {
namespace kjq {

namespace {

// Marks an element that must not change; such entries sort behind the usable ones.
constexpr int kBlocked = 99999;
// Sizes the fixed count arrays below, so a layout with more elements is turned away before they
// are filled.
constexpr int kMaxElements = 9;

using Costs = std::vector<std::pair<int, int>>;

int Usable(const Costs& costs, size_t k)
{
    return k < costs.size() && costs[k].second < kBlocked ? costs[k].first : -1;
}

// A missing rank costs as much as a blocked one, so a lone usable element shows a huge lead over
// its successor.
int CostAt(const Costs& costs, size_t k)
{
    return k < costs.size() ? costs[k].second : kBlocked;
}

}  // namespace

// Rates changing each element by delta modules, sorts costs with the cheapest first and returns
// the index of the cheapest. When nothing can change, costs is empty and the result is -1.
int OneD_Debluring::GetPossibleScoreHaveCandiVal(int first, int last, int delta, bool fromBorders, Costs& costs,
                                                 bool skipAmbiguous)
{
    costs.clear();
    const int real = RealSegmentCount();
    first = std::max(first, 0);
    last = std::min(last, real - 1);
    auto extent = [&](int i, int count, double& lo, double& hi) {
        const Bar& b = segments[static_cast<size_t>(i)];
        // Extents are built around centerPos, so a change in count grows or shrinks the element
        // evenly on both sides.
        lo = b.centerPos - count * b.moduleSize / 2.0;
        hi = b.centerPos + count * b.moduleSize / 2.0;
    };
    for (int i = first; i <= last; ++i) {
        const Bar& b = segments[static_cast<size_t>(i)];
        const bool isBar = i % 2 == 0;
        const int current = CurrentBarSize(b);
        const int n = current + delta;
        const double m = b.moduleSize;
        int cost = kBlocked;
        // The new count must stay within 1 to 4. The module size test is written so that NaN is
        // blocked too, before m divides anything.
        const bool blocked = b.sizeFixed || b.borderMatched || (skipAmbiguous && b.altBarSize > 0) || n < 1 ||
                             n > 4 || (n == 1 && b.minSizeLocked) || !(m > 0.0);
        if (!blocked) {
            const double amended = CalcSegWidthByMG(b, isBar, true);
            // Two vetoes protect counts that the image supports: at m 4 a 1 can be held only below
            // 8 pixels, and a 2 only above 6.8, each with the centre and grey tests agreeing.
            const bool keepOne = current == 1 && delta == 1 && !IsCenterLineDisValidAsMoreThanOneBarsizeSegment(i, 0) &&
                                 amended < 2.0 * m && IsGrayValidAsOneBarSizeSegment(i, 0.7f);
            const bool keepTwo = current == 2 && delta == -1 && IsCenterLineDisValidAsMoreThanOneBarsizeSegment(i, 0) &&
                                 amended > 1.7 * m && JudgeBarSize1or2ByGrayGrad(i, 0.35f) == 2;
            if (!keepOne && !keepTwo) {
                const double w = fromBorders ? CalcSegWidthByMG(b, isBar, false) : b.rightEdge - b.leftEdge;
                double lo = 0.0, hi = 0.0;
                extent(i, n, lo, hi);
                int p = 0;
                for (int o : {i - 1, i + 1}) {
                    // Neighbours outside the character are ignored, as their own counts may still
                    // be wrong.
                    if (o < first || o > last)
                        continue;
                    double olo = 0.0, ohi = 0.0;
                    extent(o, CurrentBarSize(segments[static_cast<size_t>(o)]), olo, ohi);
                    // Positive: the new extent runs into the neighbour; negative: a gap.
                    const double d = o < i ? ohi - lo : hi - olo;
                    // Only the harm the change does is counted: growth into a neighbour, or a gap
                    // left by shrinking.
                    if ((delta > 0 && d > 0.0) || (delta < 0 && d < 0.0))
                        p += static_cast<int>(100.0 * std::fabs(d));
                }
                // The outer elements have one neighbour to be measured against instead of two, so
                // its share counts twice.
                if (i == first || i == last)
                    p *= 2;
                const int fit = static_cast<int>(100.0 * std::fabs(w - n * m) / m);
                // With m 4, w 7 and n 2 the fit is 25; an overlap of 0.5 pixels adds p 50, and 7.5
                // + 10 is cut to a cost of 17.
                cost = static_cast<int>(0.6 * p / m + 0.4 * fit);
            }
        }
        costs.emplace_back(i, cost);
    }
    int best = -1;
    int bestCost = kBlocked;
    // The strict comparison gives a tie to the element with the lower index.
    for (const auto& c : costs)
        if (c.second < bestCost) {
            best = c.first;
            bestCost = c.second;
        }
    if (best < 0) {
        costs.clear();
        return -1;
    }
    ShortStableSort(costs, 0,
                    [](const std::pair<int, int>& x, const std::pair<int, int>& y) { return x.second < y.second; });
    return best;
}

// d is the number of modules to add, or to take away when negative. At 0 only the pattern can be
// wrong, at 1 or -1 one element changes, and beyond that several do.
int OneD_Debluring::AdjustSegmentBarSizeMatchSpecificFormat(std::uint64_t format, int dir, int character,
                                                            bool fromBorders, bool resolveAmbiguous,
                                                            bool noGapThreshold)
{
    const int real = RealSegmentCount();
    const DeblurCharLayout l = DeblurCharacterLayout(format, dir, character, real);
    if (l.elements == 0 || l.elements > kMaxElements)
        return 0;
    const int f = l.first;
    const int w = l.elements;
    const int S = l.modules;
    const int last = f + w - 1;
    auto at = [&](int i) -> Bar& { return segments[static_cast<size_t>(i)]; };
    // A character already marked as matched is left as it is.
    if (at(f).formatMatchState == 1)
        return 0;

    // P and Q span the peak levels of the character, which later puts the darkness of two bars on
    // a common scale.
    float P = -1e9f, Q = 1e9f;
    int sum = 0;
    int a = 0;
    int e = -1;
    for (int i = f; i <= last; ++i) {
        Bar& b = at(i);
        // Marks from an earlier call would block elements in the rating, so they are cleared
        // first.
        b.borderMatched = false;
        P = std::max(P, b.peakLevel);
        Q = std::min(Q, b.peakLevel);
        sum += CurrentBarSize(b);
        if (b.altBarSize > 0) {
            ++a;
            // With a single ambiguous element e is its index; with more it holds just the last
            // one.
            e = i;
        }
    }
    const bool code128 = format == kDeblurCode128;
    // Counts of the character, with element i at value when i >= 0.
    auto matches = [&](int i, int value, int j = -1, int other = 0) {
        int counts[kMaxElements];
        for (int k = 0; k < w; ++k)
            counts[k] = CurrentBarSize(at(f + k));
        // An index of -1 tests the counts as they stand.
        if (i >= 0)
            counts[i - f] = value;
        if (j >= 0)
            counts[j - f] = other;
        // The table is looked up in forward order, so a character running backwards is turned
        // round first.
        if (dir < 0)
            std::reverse(counts, counts + w);
        return DeblurPatternRow(format, counts) >= 0;
    };
    // The same with an EAN-13 digit held to the codes its half may hold.
    auto fits = [&](int i, int value, int j = -1, int other = 0) {
        if (format != kDeblurEan13)
            return matches(i, value, j, other);
        int counts[kMaxElements];
        for (int k = 0; k < w; ++k)
            counts[k] = CurrentBarSize(at(f + k));
        // Unlike above, i has to be a real element of the character here.
        counts[i - f] = value;
        if (j >= 0)
            counts[j - f] = other;
        const int row = DeblurPatternRow(format, counts);
        return row >= 0 && !DeblurEanRowRefused(dir, character, row);
    };
    auto change = [&](int i, int by) {
        Bar& b = at(i);
        // An element without a first candidate starts from its computed count, so the old value
        // saved as second is a real one.
        if (b.barSize == 0)
            b.barSize = b.computedBarSize;
        SegAddCandiValAsFirst(segments, i, b.barSize + by);
    };
    auto swapCandidates = [&](Bar& b) {
        b.SwapCandidates();
        // Later steps may read computedBarSize, so it must follow the swap.
        b.computedBarSize = b.barSize;
    };
    auto clearSecond = [](Bar& b) {
        b.altBarSize = 0;
        b.altWidth = 0.0f;
    };
    // Whether some choice among the ambiguous elements' candidates matches.
    auto someChoiceMatches = [&] {
        int counts[kMaxElements];
        int ambiguous[kMaxElements];
        int n = 0;
        for (int k = 0; k < w; ++k) {
            counts[k] = CurrentBarSize(at(f + k));
            if (at(f + k).altBarSize > 0)
                ambiguous[n++] = k;
        }
        // Each bit picks the second candidate of one ambiguous element. With elements 2 and 5
        // ambiguous, choice 2 changes only element 5, and choice 0 tests the first candidates.
        for (int choice = 0; choice < (1 << n); ++choice) {
            int trial[kMaxElements];
            std::copy(counts, counts + w, trial);
            for (int j = 0; j < n; ++j)
                if ((choice >> j) & 1)
                    trial[ambiguous[j]] = at(f + ambiguous[j]).altBarSize;
            if (dir < 0)
                std::reverse(trial, trial + w);
            if (DeblurPatternRow(format, trial) >= 0)
                return true;
        }
        return false;
    };
    const float barMid = LevelAtQuantile(barLevels, 0.5f, 0.0f);
    const float spaceCut = LevelAtQuantile(spaceLevels, 0.4f, 255.0f);

    Costs lo, hi;
    int d = 0;
    bool resolved = false;
    // The ambiguous element stays as it is while others trade a module.
    bool heldAmbiguous = false;
    if (a > 1 && resolveAmbiguous) {
        // When no choice among the candidates reads, the character could
        // never read: the other elements are corrected, the ambiguous ones
        // keep both their candidates.
        if ((!code128 && format != kDeblurCode93) || someChoiceMatches())
            return 0;
        heldAmbiguous = true;
    } else if (a >= 1 && resolveAmbiguous) {
        Bar& b = at(e);
        const int s2 = sum + b.altBarSize - CurrentBarSize(b);
        // When both candidates leave the sum on the same side of the target, another element has
        // to move. Only one module is asked for: with a target of 11, sums of 9 and 10 both give d
        // 1.
        if (sum < S && s2 < S) {
            d = 1;
        } else if (sum > S && s2 > S) {
            d = -1;
        } else {
            const bool second = sum != S;
            // Sums on either side of the target, such as 10 and 12 for 11, give no sure direction.
            if (second && s2 != S)
                return 0;
            if (format != kDeblurCode128 && format != kDeblurCode93)
                return 0;
            // A candidate that already reads needs no correction, and the second one is not
            // dropped.
            if (matches(e, second ? b.altBarSize : CurrentBarSize(b)))
                return 0;
            if (second)
                swapCandidates(b);
            // Ambiguous elements are rated as well here, because the question is whether this very
            // element is the cheapest to change.
            const int lowest = GetPossibleScoreHaveCandiVal(f, last, -1, fromBorders, lo, false);
            const int highest = GetPossibleScoreHaveCandiVal(f, last, 1, fromBorders, hi, false);
            bool set = false;
            if (lowest == e && b.barSize > b.altBarSize) {
                swapCandidates(b);
                // After the swap this is what the element gave up, and the others must take it
                // over: going from 3 to 2 gives d 1.
                d = b.altBarSize - b.barSize;
                clearSecond(b);
                // Keeps the settled element out of the ratings that follow, which would otherwise
                // undo the decision.
                b.borderMatched = true;
                set = true;
                a = 0;
            } else if (lowest == e && b.barSize < b.altBarSize) {
                // The smaller count is already in first place, so it is simply fixed, and the
                // trade below is left to the other elements.
                clearSecond(b);
                b.borderMatched = true;
                a = 0;
            }
            if (!set) {
                d = 0;
                if (highest == e && b.barSize < b.altBarSize) {
                    swapCandidates(b);
                    // Raised from 2 to 3 the element leaves d at -1, so another one has to give up
                    // a module.
                    d = b.altBarSize - b.barSize;
                    clearSecond(b);
                    b.borderMatched = true;
                    a = 0;
                }
            }
            // Its sum is right and no candidate of it matches: left alone,
            // the character could never read, so two others trade a module.
            heldAmbiguous = code128 && a == 1 && d == 0;
        }
        // Keeps the d worked out here from being replaced by the plain difference below.
        resolved = true;
    }
    if (!resolved) {
        // The first candidate completes the sum but no digit this half may
        // hold; from the second, one module off, another element is moved.
        if (format == kDeblurEan13 && a == 1 && sum == S && !fits(e, CurrentBarSize(at(e)))) {
            const int s2 = sum + at(e).altBarSize - CurrentBarSize(at(e));
            if (std::abs(s2 - S) == 1) {
                // The element keeps both candidates and is skipped by the rating, so the missing
                // module has to come from another one.
                swapCandidates(at(e));
                sum = s2;
            }
        }
        // The first candidates already form a digit, so the rest are dropped.
        if (a > 0 && sum == S && format == kDeblurEan13 && matches(-1, 0))
            for (int i = f; i <= last; ++i)
                clearSecond(at(i));
        // The second candidate already completes the digit: moving another
        // element would spoil what the candidate results can still read.
        if (format == kDeblurEan13 && a == 1 && sum != S &&
            sum + at(e).altBarSize - CurrentBarSize(at(e)) == S && fits(e, at(e).altBarSize))
            return 0;
        d = S - sum;
    }

    if (d == 0) {
        // An ambiguity that nobody chose to hold is left for others to decide.
        if (a > 0 && !heldAmbiguous)
            return 0;
        if (!code128)
            return heldAmbiguous ? 0 : 1;
        if (matches(-1, 0) || barLevels.empty() || spaceLevels.empty())
            return 1;
        // Right sum, wrong pattern: one element gives a module to another.
        const int l0 = GetPossibleScoreHaveCandiVal(f, last, -1, fromBorders, lo, true);
        // Ambiguous elements are skipped, so a trade never touches a held one.
        const int h0 = GetPossibleScoreHaveCandiVal(f, last, 1, fromBorders, hi, true);
        if (l0 < 0 || h0 < 0) {
            if (l0 >= 0)
                change(l0, -1);
            else if (h0 >= 0)
                change(h0, 1);
            return 1;
        }
        auto position = [](const Costs& c, int element) {
            for (size_t k = 0; k < c.size(); ++k)
                if (c[k].first == element)
                    return k;
            return c.size();
        };
        int lower = -1, raise = -1;
        // Pairs of ranks in the two lists, cheapest with cheapest first; the first pair to pass
        // the tests is taken.
        const size_t pairs[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (const auto& pr : pairs) {
            const int l1 = Usable(lo, pr[0]);
            int h = Usable(hi, pr[1]);
            // Lowering and raising the same element would cancel out.
            if (l1 < 0 || h < 0 || l1 == h)
                continue;
            const int cl = CostAt(lo, pr[0]);
            const int ch = CostAt(hi, pr[1]);
            const Bar& hb = at(h);
            const int hc = CurrentBarSize(hb);
            // A runner-up may cost at most 3 more than the cheapest: next to 12, a cost of 15
            // passes and 16 does not.
            if (cl - CostAt(lo, 0) >= 4)
                continue;
            if (hc < 2 && ch - CostAt(hi, 0) > 3)
                continue;
            // An element of two or more modules may only grow if its level supports it: a bar at
            // or above the median level, a space at or below its own limit.
            if (hc >= 2 && (h % 2 == 0 ? hb.peakLevel < barMid : hb.peakLevel > spaceCut))
                continue;
            // Neighbours merely shift their common border. Elements further apart need more proof:
            // one costing over 40 must lead its successor by more than the other side does, so two
            // such costs never pass.
            if (std::abs(l1 - h) != 1) {
                const int gl = CostAt(lo, pr[0] + 1) - cl;
                const int gm = CostAt(hi, pr[1] + 1) - ch;
                if ((cl > 40 && gl <= gm) || (ch > 40 && gl >= gm))
                    continue;
            }
            const int h2 = Usable(hi, position(hi, h) + 1);
            if (ch <= 40 && h2 >= 0 && h2 != l1 && CostAt(hi, pr[1] + 1) - ch <= 9 && hc >= 2) {
                const float v2 = at(h2).peakLevel;
                if (h % 2 == 0 && hb.peakLevel < barMid && v2 < spaceCut)
                    h = h2;
                else if (h % 2 == 1 && hb.peakLevel > barMid && v2 > spaceCut)
                    h = h2;
            }
            lower = l1;
            raise = h;
            break;
        }
        if (lower < 0) {
            // Without an accepted pair the cheapest two are taken, but a side costing over 40 can
            // be dropped when the other has the larger lead and that lead exceeds t.
            const int t = noGapThreshold ? 0 : 20;
            const int gl0 = CostAt(lo, 1) - CostAt(lo, 0);
            const int gh0 = CostAt(hi, 1) - CostAt(hi, 0);
            lower = l0;
            raise = h0;
            if (gl0 > gh0 && gl0 > t) {
                if (CostAt(hi, 0) > 40 && !(CurrentBarSize(at(h0)) > 1 && at(h0).peakLevel > barMid))
                    raise = -1;
            } else if (gh0 >= gl0 && gh0 > t) {
                if (CostAt(lo, 0) > 40)
                    lower = -1;
            }
            // One element both lowered and raised would change nothing.
            if (lower == raise)
                raise = Usable(hi, 1);
        }
        if (lower >= 0)
            change(lower, -1);
        if (raise >= 0 && raise != lower)
            change(raise, 1);
        return 1;
    }

    const int sign = d > 0 ? 1 : -1;
    // A Code 39 element changes by two modules at once, the step between a narrow 1 and a wide 3.
    const int step = format == kDeblurCode39 ? 2 : 1;
    if (std::abs(d) == 1) {
        const int cheapest = GetPossibleScoreHaveCandiVal(f, last, sign * step, fromBorders, lo, true);
        if (cheapest < 0)
            return 0;
        if (CostAt(lo, 0) > 99) {
            // Too costly to make first, but the change that completes the
            // character stays open as its second candidate.
            const int value = CurrentBarSize(at(cheapest)) + sign * step;
            if (format != kDeblurCode39 && fits(cheapest, value)) {
                Bar& b = at(cheapest);
                // No second candidate is lost here, as the rating skipped ambiguous elements.
                b.altBarSize = value;
                b.altWidth = CalcSegWidthByMG(b, cheapest % 2 == 0, false);
            }
            return 0;
        }
        int chosen = cheapest;
        const int second = Usable(lo, 1);
        const int s0 = CostAt(lo, 0);
        const int s1 = CostAt(lo, 1);
        // The runner-up gets a hearing if it costs less than 8 more, or less than 80 in itself.
        if (second >= 0 && (s1 - s0 < std::max(8.0, 0.03 * s0) || s1 < 80)) {
            if (cheapest % 2 == 0 && second % 2 == 0) {
                // P above Q also keeps the division below from dividing by zero.
                if (sign > 0 && P > Q) {
                    // The darker bar grows.
                    const float v0 = (P - at(cheapest).peakLevel) / (P - Q) * 100.0f;
                    const float v1 = (P - at(second).peakLevel) / (P - Q) * 100.0f;
                    // With P 200 and Q 100, levels 150 and 160 give 50 and 40; the second bar is
                    // darker by more than 5 and is chosen.
                    if (v1 < v0 - 5.0f)
                        chosen = second;
                }
            } else {
                // Two costs that are nearly equal and both high give no ground for a choice.
                if (s1 - s0 < 3 && s1 > 70)
                    return 0;
                if (format == kDeblurCode128 || format == kDeblurCode93) {
                    const bool firstFits = matches(cheapest, CurrentBarSize(at(cheapest)) + sign);
                    const bool secondFits = matches(second, CurrentBarSize(at(second)) + sign);
                    if (secondFits && !firstFits)
                        chosen = second;
                }
            }
        }
        change(chosen, sign * step);
        // The sum is now right, but for Code 128 the pattern may still not read, so one further
        // trade is tried with fresh ratings.
        if (code128 && chosen == cheapest && !matches(-1, 0) && !(heldAmbiguous && someChoiceMatches())) {
            const int l1 = GetPossibleScoreHaveCandiVal(f, last, -1, fromBorders, lo, true);
            const int h1 = GetPossibleScoreHaveCandiVal(f, last, 1, fromBorders, hi, true);
            // The element just changed is left out, or the trade could undo its correction.
            if (l1 >= 0 && h1 >= 0 && l1 != h1 && l1 != chosen && h1 != chosen) {
                // Neighbours may trade unchecked, since only their border moves; a pair further
                // apart must complete a character.
                const bool both = std::abs(l1 - h1) == 1 ||
                                  matches(l1, CurrentBarSize(at(l1)) - 1, h1, CurrentBarSize(at(h1)) + 1);
                if (both) {
                    change(l1, -1);
                    change(h1, 1);
                }
            }
        }
        return 1;
    }

    int n = std::abs(d);
    bool changed = false;
    while (n > 0) {
        const int cheapest = GetPossibleScoreHaveCandiVal(f, last, sign * step, fromBorders, lo, true);
        if (cheapest < 0)
            break;
        // A lead of more than 20 settles one element by itself. It is then blocked and the rest
        // rated again, so a d of 3 can become one clear change followed by a pair.
        if (CostAt(lo, 1) - CostAt(lo, 0) > 20) {
            SegAddCandiValAsFirst(segments, cheapest, at(cheapest).computedBarSize + sign * step);
            at(cheapest).borderMatched = true;
            n -= step;
            changed = true;
            continue;
        }
        if (format == kDeblurCode39) {
            // Each change covers two modules, so n / 2 elements are enough.
            for (int k = 0; k < n / 2 && Usable(lo, static_cast<size_t>(k)) >= 0; ++k)
                change(lo[static_cast<size_t>(k)].first, sign * 2);
            changed = changed || n / 2 > 0;
        } else if (code128 && n == 1) {
            const int first = Usable(lo, 0);
            const int second = Usable(lo, 1);
            int chosen = first;
            // The runner-up wins only if it completes a character and the cheapest does not.
            if (second >= 0 && !matches(first, CurrentBarSize(at(first)) + sign) &&
                matches(second, CurrentBarSize(at(second)) + sign))
                chosen = second;
            change(chosen, sign);
            changed = true;
        } else {
            size_t pick[2] = {0, 1};
            // Two elements of about the same cost: the first pair that
            // completes a character (an EAN digit of this half), rather
            // than one that reads no row.
            if (n == 2 && Usable(lo, 2) >= 0) {
                auto completes = [&](size_t x, size_t y) {
                    const int i = lo[x].first;
                    const int j = lo[y].first;
                    return fits(i, CurrentBarSize(at(i)) + sign, j, CurrentBarSize(at(j)) + sign);
                };
                const size_t pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
                for (const auto& pr : pairs)
                    if (completes(pr[0], pr[1])) {
                        pick[0] = pr[0];
                        pick[1] = pr[1];
                        break;
                    }
            }
            for (int k = 0; k < n; ++k) {
                const size_t slot = n == 2 ? pick[k] : static_cast<size_t>(k);
                // Running out of usable elements ends the correction early; the changes made so
                // far stay.
                if (Usable(lo, slot) < 0)
                    break;
                change(lo[slot].first, sign);
                changed = true;
            }
        }
        // Only the clear lead above repeats the loop; a change to the whole remainder is made
        // once, whether or not it reaches the full sum.
        break;
    }
    return changed ? 1 : 0;
}

}  // namespace kjq
}  // namespace veltrosan

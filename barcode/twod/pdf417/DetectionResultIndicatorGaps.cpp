/*
 * Gives row numbers to indicator codewords that have none, walking both columns together from the
 * top image row down. For each image row a gap is first filled from close neighbours in its own
 * column, then from the other column, and if neither side has a number by then, by interpolation.
 * Numbers are written in place, so those set higher up serve as neighbours further down and the
 * walking order affects the result. A null entry is never filled.
 */
#include <algorithm>
#include <bitset>

#include "twod/pdf417/DetectionResult.h"

namespace zxing {
namespace pdf417 {

namespace {

using Entries = std::vector<veltrosan::VTRef<Codeword>>;

int topRowOf(const BoundingBox& box)
{
    // A limit counts only when it is above zero; otherwise the edge of the box is used.
    return box.getTopRowLimit() > 0 ? box.getTopRowLimit() : box.getMinY();
}

int bottomRowOf(const BoundingBox& box)
{
    return box.getBottomRowLimit() > 0 ? box.getBottomRowLimit() : box.getMaxY();
}

int rowOf(const Entries& entries, int i)
{
    const auto& c = entries[static_cast<std::size_t>(i)];
    // A null entry reads as -1, just like an unnumbered one, so the searches pass over both.
    return c ? c->rowNumber : -1;
}

int hamming(int a, int b)
{
    // Counts differing bits among the low 17, one for each module of a PDF417 codeword: 1011
    // against 0010 in binary gives 2.
    return static_cast<int>(std::bitset<17>(static_cast<unsigned>((a ^ b) & 0x1FFFF)).count());
}

// Gives entry k a row number from its nearest numbered neighbours when they
// lie within one symbol row.
void fillFromNeighbours(Entries& entries, int k, int h)
{
    const int n = static_cast<int>(entries.size());
    Codeword& e = *entries[static_cast<std::size_t>(k)];
    int prev = -1;
    for (int i = k - 1; i >= 0; --i)
        if (rowOf(entries, i) >= 0) {
            prev = i;
            break;
        }
    int next = -1;
    for (int i = k + 1; i < n; ++i)
        if (rowOf(entries, i) >= 0) {
            next = i;
            break;
        }
    // The run of equal numbers beyond the neighbour is added to the distance, so the distance
    // reaches to the far end of that symbol row. With the neighbour 1 away and 2 more equal
    // entries behind it, upDist is 3.
    int upRun = 0;
    if (prev >= 0)
        for (int i = prev - 1; i >= 1 && rowOf(entries, i) == rowOf(entries, prev); --i)
            ++upRun;
    int downRun = 0;
    if (next >= 0)
        for (int i = next + 1; i < n && rowOf(entries, i) == rowOf(entries, next); ++i)
            ++downRun;
    const int upDist = k - prev + upRun;
    const int downDist = next - k + downRun;
    auto patternOf = [&](int i) {
        const Codeword& c = *entries[static_cast<std::size_t>(i)];
        return c.pattern > 0 ? c.pattern : c.value;
    };
    int upHamming = 0;
    int downHamming = 0;
    // Without a value both distances stay 0, and the tie goes to the previous neighbour.
    if (e.value > 0) {
        if (prev >= 0)
            upHamming = hamming(e.value, patternOf(prev));
        if (next >= 0)
            downHamming = hamming(e.value, patternOf(next));
    }
    // h is the height of a symbol row in image rows. When both neighbours are in reach, the closer
    // bit pattern decides. Otherwise the upper one is tried first and may be exactly h away: with
    // h 5, upDist 5 and downDist 2, the entry takes the previous row. If no branch applies, the
    // number stays negative for the later steps.
    if (prev >= 0 && next >= 0 && upDist < h && downDist < h)
        e.rowNumber = downHamming < upHamming ? rowOf(entries, next) : rowOf(entries, prev);
    else if (prev >= 0 && upDist <= h)
        e.rowNumber = rowOf(entries, prev);
    else if (next >= 0 && downDist < h)
        e.rowNumber = rowOf(entries, next);
}

void interpolate(Entries& entries, int k, int h, int rowCount)
{
    const int n = static_cast<int>(entries.size());
    // With no numbered neighbour, the ends of the column stand in. An unnumbered end then counts
    // as row 0 at the top and as rowCount at the bottom.
    int prev = 0;
    for (int i = k - 1; i >= 0; --i)
        if (rowOf(entries, i) >= 0) {
            prev = i;
            break;
        }
    int next = n - 1;
    for (int i = k + 1; i < n; ++i)
        if (rowOf(entries, i) >= 0) {
            next = i;
            break;
        }
    // Turns distances into whole symbol rows, rounded, and counts from the nearer side. With h 5,
    // a previous row 4 lying 12 entries up gives up = 3; if down is at least 3, the result is 7. A
    // next row 9 lying 3 entries down gives down = 1 and, with up at 3, the result 8.
    int up = static_cast<int>(static_cast<double>(k - prev + 1) / h + 0.5);
    int down = static_cast<int>(static_cast<double>(next - k + 1) / h + 0.5);
    int prevRow = rowOf(entries, prev);
    int nextRow = rowOf(entries, next);
    entries[static_cast<std::size_t>(k)]->rowNumber =
        up > down ? (nextRow < 0 ? rowCount : nextRow) - down : (prevRow < 0 ? 0 : prevRow) + up;
}

}  // namespace

bool DetectionResult::adjustIndicatorColumnRowNumbers(const ColumnRef& leftColumn, const ColumnRef& rightColumn,
                                                      int rowCount)
{
    // With no indicator column there is nothing to fill, which counts as success.
    if (!leftColumn && !rightColumn)
        return true;
    // Must come before the division by rowCount below.
    if (rowCount <= 0)
        return false;
    int leftTop = leftColumn ? topRowOf(*leftColumn->getBoundingBox()) : 0;
    int rightTop = rightColumn ? topRowOf(*rightColumn->getBoundingBox()) : 0;
    int tops = leftColumn ? leftTop : rightTop;
    int bottoms = leftColumn ? bottomRowOf(*leftColumn->getBoundingBox()) : bottomRowOf(*rightColumn->getBoundingBox());
    // The walk covers the rows of both columns, from the higher top to the lower bottom.
    if (leftColumn && rightColumn) {
        tops = std::min(leftTop, rightTop);
        bottoms = std::max(bottoms, bottomRowOf(*rightColumn->getBoundingBox()));
    }
    const int span = bottoms - tops;
    // Whole image rows per symbol row: a span of 90 with 18 rows gives 5, a span of 15 gives 0.
    const int h = span / rowCount;
    // A symbol whose rows are not even one image row apart cannot be read.
    if (h <= 0)
        return false;
    // Lets both references bind when a column is absent. Its index is then -1, so the empty list
    // is never read.
    Entries none;
    Entries& left = leftColumn ? leftColumn->getCodewords() : none;
    Entries& right = rightColumn ? rightColumn->getCodewords() : none;
    for (int i = 0; i < span; ++i) {
        // True therefore does not promise that every gap has been filled.
        if (stopped())
            return true;
        // Both indexes refer to the same image row.
        const int y = tops + i;
        const int li = leftColumn ? y - leftTop : -1;
        const int ri = rightColumn ? y - rightTop : -1;
        Codeword* l = li >= 0 && li < static_cast<int>(left.size()) ? left[static_cast<std::size_t>(li)].get() : nullptr;
        Codeword* r = ri >= 0 && ri < static_cast<int>(right.size()) ? right[static_cast<std::size_t>(ri)].get() : nullptr;
        // The helper changes the object l points to, so the tests below already see the new
        // number.
        if (l && l->rowNumber < 0)
            fillFromNeighbours(left, li, h);
        if (r && r->rowNumber < 0)
            fillFromNeighbours(right, ri, h);
        // A number crosses over only to a side that still has none. Two numbers that disagree are
        // both left alone.
        if (l && r) {
            if (l->rowNumber >= 0 && r->rowNumber < 0)
                r->rowNumber = l->rowNumber;
            else if (r->rowNumber >= 0 && l->rowNumber < 0)
                l->rowNumber = r->rowNumber;
        }
        if ((!l || l->rowNumber < 0) && (!r || r->rowNumber < 0)) {
            // Each side is interpolated from its own column, so the two can end up with different
            // numbers for the same image row.
            if (l)
                interpolate(left, li, h, rowCount);
            if (r)
                interpolate(right, ri, h, rowCount);
        }
    }
    return true;
}

}  // namespace pdf417
}  // namespace zxing

/*
 * Turns a located Data Matrix zone of a binary image into four corner points, a size in modules
 * and the perspective transform a sampler reads through. SupplementLocationInfo drives it:
 * findCornersAndDimension bounds the symbol, finds its corners, tells the solid L from the timing
 * edges by counting colour changes along the sides, and settles the top-right corner and the size;
 * resultFromCorners then builds the transform. The helpers share the member image, which is
 * swapped for a while during the corner search. Corner lists run top-left, top-right, bottom-left,
 * bottom-right until the result is built.
 */
#include "sampling/DMSampler.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "classification/DataMatrixClassifier.h"
#include "falvex/VTTransform.h"
#include "sampling/DMLineWalk.h"
#include "ostrune/MathUtils.h"
#include "twod/datamatrix/DMVersion.h"
#include "twod/detector/WhiteRectangleDetector.h"

namespace veltrosan {
namespace kjq {

using zxing::ResultPoint;

namespace {

// Symbol sizes by index, rows and cols in step with each other. The copy stops at the shorter of
// the version list and SIZE_COUNT, so entries past a shorter list stay 0.
struct SizeTable {
    std::array<int, DMSampler::SIZE_COUNT> rows{};
    std::array<int, DMSampler::SIZE_COUNT> cols{};
    SizeTable()
    {
        const auto versions = zxing::datamatrix::DMVersion::getVersions();
        for (std::size_t i = 0; i < versions.size() && i < rows.size(); ++i) {
            rows[i] = versions[i]->getSymbolSizeRows();
            cols[i] = versions[i]->getSymbolSizeColumns();
        }
    }
};

const SizeTable& sizeTable()
{
    // Built on the first call and shared from then on; the language makes this initialisation run
    // once even when several threads arrive together.
    static const SizeTable table;
    return table;
}

// The classifier's judge of dashed borders, through the sampler's contract.
int judgeDataMatrixBorder(const VT_BinaryImageProbeLine& line, float& moduleSize, int& whiteCoverage, int& score,
                          int expected)
{
    return DataMatrixClassifier::JudgeDataMatrixBorder(line, moduleSize, whiteCoverage, score,
                                                       static_cast<StatusOfDataMatrixBorderProbeLine>(expected));
}

// Both round up and leave a fitting value alone: makeEven turns 17 into 18 and keeps 18, makeOdd
// turns 12 into 13 and keeps 13.
int makeEven(int v) { return (v & 1) ? v + 1 : v; }
int makeOdd(int v) { return (v & 1) ? v : v + 1; }

}  // namespace

const std::array<int, DMSampler::SIZE_COUNT>& DMSampler::SYMBOLROWS() { return sizeTable().rows; }
const std::array<int, DMSampler::SIZE_COUNT>& DMSampler::SYMBOLCOLS() { return sizeTable().cols; }

// Exact match only, -1 for a pair outside the table. Rows come first here, while the dimX, dimY
// pairs elsewhere put columns first.
int DMSampler::findSize(int rows, int columns)
{
    for (int i = 0; i < SIZE_COUNT; ++i)
        if (SYMBOLROWS()[i] == rows && SYMBOLCOLS()[i] == columns)
            return i;
    return -1;
}

// The cost is the sum of the row and column differences. costLimit is exclusive: a size that costs
// exactly the limit is refused, and -1 comes back when none costs less.
int DMSampler::nearestSize(int rows, int columns, int costLimit)
{
    int best = -1, bestCost = costLimit;
    for (int i = 0; i < SIZE_COUNT; ++i) {
        const int cost = std::abs(rows - SYMBOLROWS()[i]) + std::abs(columns - SYMBOLCOLS()[i]);
        // Strictly less, so of two equally near sizes the one with the lower index stays.
        if (cost < bestCost) {
            best = i;
            bestCost = cost;
        }
    }
    return best;
}

void DMSampler::pairFromCounts(int top, int right, int& dimX, int& dimY)
{
    // Sides that differ by a factor of 1.5 or more make a rectangle, each count rounded up to even
    // by itself: 31 and 11 give 32 by 12. Otherwise the larger count plus one serves both sides:
    // 17 and 16 give 18 by 18, as 18 alternating modules change colour 17 times.
    if (top + 1 >= 1.5 * (right + 1) || right + 1 >= 1.5 * (top + 1)) {
        dimX = makeEven(top);
        dimY = makeEven(right);
    } else {
        dimX = dimY = makeEven(std::max(top, right) + 1);
    }
}

DMSampler::DMSampler(const VTRef<VTMatrix>& binaryImage, const VTRef<VTMatrix>& grayImage,
                     const DecodeUnitSettings* decodeUnitSettings, VTContourImg* contour, bool ecc000_140)
    : KJQBarocdeModuleSampler(binaryImage, grayImage, decodeUnitSettings),
      contourImage(contour),
      isEcc000_140(ecc000_140),
      borderJudge(&judgeDataMatrixBorder)
{
}

// Maps module coordinates to image pixels. The points must come as top-left, top-right,
// bottom-left, bottom-right, row by row and not around the outline, to pair with the grid below. A
// missing point gives a null transform.
VTRef<VTMatrix> DMSampler::createTransform(const VTRef<ResultPoint>& p0, const VTRef<ResultPoint>& p1,
                                           const VTRef<ResultPoint>& p2, const VTRef<ResultPoint>& p3, int dimX,
                                           int dimY)
{
    if (!p0 || !p1 || !p2 || !p3)
        return VTRef<VTMatrix>();
    // The corners are centres of the corner modules, half a module inside the symbol: with 18
    // columns the grid runs from 0.5 to 17.5.
    const float x = static_cast<float>(dimX) - 0.5f;
    const float y = static_cast<float>(dimY) - 0.5f;
    const std::vector<VTPoint_<float>> grid = {{0.5f, 0.5f}, {x, 0.5f}, {0.5f, y}, {x, y}};
    const std::vector<VTPoint_<float>> points = {
        {p0->getX(), p0->getY()}, {p1->getX(), p1->getY()}, {p2->getX(), p2->getY()}, {p3->getX(), p3->getY()}};
    return VTTransform::GetPerspectiveTransform(grid, points);
}

VTRef<KJQSamplerResult> DMSampler::SupplementLocationInfo(const KJQ_CodeArea* codeArea,
                                                          const CImageParameters* imageParameters,
                                                          const DecodeUnitSettings* decodeUnitSettings, int, int)
{
    if (!codeArea || !image || image->empty())
        return VTRef<KJQSamplerResult>();
    int dimX = 0, dimY = 0;
    const ResultPointList c =
        findCornersAndDimension(dimX, dimY, codeArea->moduleSize, imageParameters, decodeUnitSettings, codeArea);
    if (c.size() != 4)
        return VTRef<KJQSamplerResult>();
    return resultFromCorners(c, dimX, dimY, false);
}

// Needs exactly four corners and sizes of at least 1; otherwise, or when no transform comes back,
// the result is null.
VTRef<KJQSamplerResult> DMSampler::resultFromCorners(const ResultPointList& c, int dimX, int dimY, bool allowOutside)
{
    if (c.size() != 4 || dimX < 1 || dimY < 1)
        return VTRef<KJQSamplerResult>();
    const VTRef<ResultPoint>&tl = c[0], &tr = c[1], &bl = c[2], &br = c[3];
    VTRef<VTMatrix> transform = createTransform(tl, tr, bl, br, dimX, dimY);
    if (!transform)
        return VTRef<KJQSamplerResult>();
    // Each side is rounded to whole pixels before the smaller is taken: a top side of 90 pixels
    // and a right side of 80 over 18 modules give 5 and 4, so 4 is stored.
    const int moduleSize =
        std::min(static_cast<int>(ResultPoint::distance(*tl, *tr) / static_cast<float>(dimX) + 0.5f),
                 static_cast<int>(ResultPoint::distance(*tr, *br) / static_cast<float>(dimY) + 0.5f));
    // The result keeps its points around the outline, bottom-right before bottom-left, unlike the
    // order of c. Code that feeds them back into createTransform has to swap the last two, as
    // fitToFixedPattern does.
    auto result = MakeRef<KJQSamplerResult>(ResultPointList{tl, tr, br, bl}, transform,
                                            static_cast<float>(moduleSize), distance(bl, br), distance(bl, tl),
                                            allowOutside);
    result->setDimension(dimX, dimY);
    return result;
}

// Returns four module centres, or an empty list on failure. dimX and dimY may already hold a
// rejected pair when the list is empty, so callers must test the list first.
ResultPointList DMSampler::findCornersAndDimension(int& dimX, int& dimY, float moduleSize, const CImageParameters*,
                                                   const DecodeUnitSettings* decodeUnitSettings,
                                                   const KJQ_CodeArea* codeArea)
{
    ResultPointList none;
    if (!image || image->empty() || !codeArea)
        return none;
    const int minSide = std::min(cols(), rows());
    // Three modules, but at least a fifth of the shorter image side: with modules of 5 pixels and
    // a side of 200 the 15 becomes 40. The same value is the margin detectRectBound searches on
    // either side of the zone's edges.
    int initSize = MathUtils::round(3.0f * moduleSize);
    if (initSize < 0.2 * minSide)
        initSize = static_cast<int>(0.2 * minSide);
    VTRef<zxing::WhiteRectangleDetector> detector =
        zxing::WhiteRectangleDetector::create(image, initSize, cols() / 2, rows() / 2);
    if (!detector)
        return none;
    int left = 0, right = 0, top = 0, bottom = 0;
    detectRectBound(left, right, top, bottom, initSize, codeArea);
    // A symbol that touches the border may have a bound just off the image, -1 or the full width
    // or height, so the test is for an empty rectangle and not for bounds inside the image.
    if (left >= right || top >= bottom)
        return none;
    // The corners and counts below read the zone-only image where the
    // rectangle cut the zone; the sampler's own image comes back after.
    struct ImageBack {
        // A reference to the member and a second handle on its first value: the destructor puts
        // that value back on every way out, early returns included. It has to be set up before
        // image is replaced below.
        VTRef<VTMatrix>& target;
        const VTRef<VTMatrix> full;
        ~ImageBack() { target = full; }
    } back{image, image};
    if (VTRef<VTMatrix> zone = zoneOnlyImage(codeArea, moduleSize, left, right, top, bottom)) {
        image = zone;
        // The first detector was created from the full image, so the zone image needs its own. A
        // null zone leaves both the image and the first detector in use.
        detector = zxing::WhiteRectangleDetector::create(image, initSize, cols() / 2, rows() / 2);
        if (!detector)
            return none;
    }
    const ResultPointList d = detector->detect(decodeUnitSettings, left, right, top, bottom, false);
    if (d.size() != 4 || !d[0] || !d[1] || !d[2] || !d[3])
        return none;
    // Half a module, rounded so that an exact half goes down: 5 pixels give 2 and 6 give 3. It is
    // how far the corners are centred, and k + 1 is used below to step back out.
    const int k = static_cast<int>(moduleSize * 0.5f + 0.4f);
    const ResultPointList c = detector->centerEdges(*d[0], *d[1], *d[2], *d[3], static_cast<float>(k));
    if (c.size() != 4)
        return none;

    // The four sides of the outline; the pairs 0-3 and 1-2 are left out because they are the
    // diagonals. Each side carries its count of colour changes, low along a solid side and high
    // along a timing edge.
    std::vector<VTRef<ResultPointsAndTransitions>> sides = {
        MakeRef<ResultPointsAndTransitions>(c[0], c[1], transitionsBetween(c[0], c[1])),
        MakeRef<ResultPointsAndTransitions>(c[0], c[2], transitionsBetween(c[0], c[2])),
        MakeRef<ResultPointsAndTransitions>(c[1], c[3], transitionsBetween(c[1], c[3])),
        MakeRef<ResultPointsAndTransitions>(c[2], c[3], transitionsBetween(c[2], c[3]))};
    insertionSort(sides);
    // The first two sides after sorting are taken as the solid L. The branches below look for the
    // end they have in common, and a and b become the two free ends.
    const ResultPointsAndTransitions& one = *sides[0];
    const ResultPointsAndTransitions& two = *sides[1];
    VTRef<ResultPoint> bl, a, b;
    bool shared = true;  // the two sides meet in bl
    // A side whose ends coincide says nothing about direction, so the other side supplies both
    // free ends and the order is left to orderBestPatterns.
    if (one.from->equals(*one.to)) {
        bl = one.from, a = two.from, b = two.to;
        shared = false;
    } else if (one.from->equals(*two.from)) {
        bl = one.from, a = one.to, b = two.to;
    } else if (one.from->equals(*two.to)) {
        bl = one.from, a = one.to, b = two.from;
    } else if (one.to->equals(*two.from)) {
        bl = one.to, a = one.from, b = two.to;
    } else if (one.to->equals(*two.to)) {
        bl = one.to, a = one.from, b = two.from;
    } else {
        // Two opposite sides share no corner; three of their four ends are handed on, and
        // orderBestPatterns decides which is which.
        bl = two.from, a = one.to, b = one.from;
        shared = false;
    }
    // The L's shared corner stays the bottom-left one; only the turn picks
    // which end is the top-left (the widest angle need not be the L's when
    // a thin symbol is seen at a slant).
    std::vector<VTRef<ResultPoint>> corner = {a, bl, b};
    if (!shared)
        ResultPoint::orderBestPatterns(corner);
    else if (ResultPoint::crossProductZ(*a, *bl, *b) < 0.0f)
        std::swap(corner[0], corner[2]);
    // The order is now bottom-right, bottom-left, top-left. With y growing downwards, bl at
    // (0,10), a at (0,0) and b at (10,10) give a cross product of -100, so the ends are swapped
    // and (10,10) comes first.
    const VTRef<ResultPoint> brFound = corner[0];
    bl = corner[1];
    const VTRef<ResultPoint> tlFound = corner[2];

    VTRef<ResultPoint> r, rOut;
    if (!presetCorners.empty()) {
        // A preset list must hold a top-right corner at index 1; it then serves as both the inner
        // and the outer point, with no step outward.
        if (presetCorners.size() < 2 || !presetCorners[1])
            return none;
        r = rOut = presetCorners[1];
    } else {
        // The outward direction for each index of c. The corner that matches none of the L's three
        // points is the top-right one; with k = 2 a corner at (80,12) and signs 1, -1 gives rOut
        // at (83,9). Coordinates below 0 are held at 0.
        static const int signs[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
        for (int i = 0; i < 4 && !r; ++i) {
            if (c[i]->equals(*brFound) || c[i]->equals(*bl) || c[i]->equals(*tlFound))
                continue;
            r = c[i];
            const float x = c[i]->getX() + static_cast<float>(signs[i][0] * (k + 1));
            const float y = c[i]->getY() + static_cast<float>(signs[i][1] * (k + 1));
            rOut = MakeRef<ResultPoint>(x > 0.0f ? x : 0.0f, y > 0.0f ? y : 0.0f);
        }
        if (!r)
            return none;
    }
    // Centred by a nominal half module, a corner on the narrow end of a
    // slanted symbol lands beside the L: it goes back onto the solid sides.
    VTRef<ResultPoint> tl = tlFound, br = brFound;
    centreOnSolidSides(tl, bl, br, k + 1, moduleSize);
    // Both counts start from the corners as just moved, so they must follow centreOnSolidSides.
    // The top line starts one pixel above tl, kept on the image, and runs to the outer point; the
    // right line runs to the inner one.
    const int topCount =
        transitionsBetween(MakeRef<ResultPoint>(tl->getX(), std::max(tl->getY() - 1.0f, 0.0f)), rOut);
    const int rightCount = transitionsBetween(br, r);

    VTRef<ResultPoint> tr;
    // These symbols are square with an odd size: 13 alternating modules change colour 12 times,
    // which makeOdd lifts to 13. If the sides disagree, say 13 and 15, the larger is used for
    // both. The size table and the corner correction are not consulted.
    if (isEcc000_140) {
        dimX = makeOdd(topCount);
        dimY = makeOdd(rightCount);
        tr = r;
        if (!((dimX & 1) && dimX == dimY))
            dimX = dimY = std::max(dimX, dimY) | 1;
        return {tl, tr, bl, br};
    }

    // Found corners get two modules on top of the even count, preset ones none, so this is a
    // generous first estimate: 17 changes give 20. The final size comes from a recount to the
    // corrected corner.
    const int extra = presetCorners.empty() ? 2 : 0;
    int firstEstimate = 0;
    const int dimTop = makeEven(topCount) + extra;
    const int dimRight = makeEven(rightCount) + extra;
    if ((dimTop >= 1.5 * dimRight || dimRight >= 1.5 * dimTop) && dimTop > 0 && dimRight > 0) {
        tr = correctTopRightRectangular(bl, br, tl, r, dimTop, dimRight);
        if (!tr)
            tr = r;
        // Each side of a rectangle is recounted by itself, without the extra one that the square
        // case adds to the larger count.
        dimX = makeEven(transitionsBetween(tl, tr));
        dimY = makeEven(transitionsBetween(br, tr));
    } else {
        const int dimension = dimTop <= 0 ? dimTop : std::min(dimTop, dimRight);
        // Preset corners may leave both counts at 0: no correction then.
        tr = dimension >= 2 ? correctTopRight(bl, br, tl, r, dimension) : VTRef<ResultPoint>();
        if (!tr)
            tr = r;
        const int d = makeEven(std::max(transitionsBetween(tl, tr), transitionsBetween(br, tr)) + 1);
        dimX = dimY = d;
        // Set for squares only; it stays 0 for a rectangle, so the test for a low recount below
        // cannot fire there.
        firstEstimate = dimension;
    }
    // A pair outside the table, or a square recount well below the first
    // counts (the corrected corner left the timing rows), is measured again
    // from every corner candidate along the timing edges.
    const bool found = lookUpMeasured(dimX, dimY) >= 0;
    // With first counts of 17 the estimate is 20: a recount giving 18 passes, one giving 16 is
    // below 20 - 2 and starts the search even though the size is in the table.
    if (!found || dimX < firstEstimate - 2) {
        const float module = moduleSize > 0.0f
                                 ? moduleSize
                                 : static_cast<float>(distance(bl, br)) / static_cast<float>(std::max(1, dimTop - 1));
        VTRef<ResultPoint> searched;
        int x = 0, y = 0;
        // A successful search replaces the corner and both sizes together. A failed one keeps the
        // present corner if its size is in the table, and otherwise ends without corners.
        if (searchTopRightByTimingEdges(tl, bl, br, topRightCandidates(tl, bl, br, tr, r, rOut, module), module,
                                        searched, x, y)) {
            tr = searched;
            dimX = x;
            dimY = y;
        } else if (!found) {
            return none;
        }
    }
    return {tl, tr, bl, br};
}

// Tells whether runs of alternating colour look like a timing line. runs is cleaned in place,
// while firstColor is a copy, so a flip of it stays in here. period goes in as the expected run
// length for the cleaning and is written only on success; at 0, as on a first call from
// detectRectBound, nothing is merged.
bool DMSampler::JudgeIsTimingPatternByBlackModules(std::vector<int>& runs, int start, int firstColor,
                                                   int noiseRunLimit, float& period)
{
    deNoiseInFinderPattern(runs, noiseRunLimit, period, start, &firstColor);
    const int size = static_cast<int>(runs.size());
    const int n = size - start;
    if (start < 0 || n <= 0)
        return false;
    const bool firstDark = firstColor == 255;
    // An odd number of runs has one more of the colour it starts with: 9 runs hold 5 dark ones if
    // the first is dark, else 4. Fewer than 4 is no timing line.
    const int darkRuns = n / 2 + ((n & 1) && firstDark ? 1 : 0);
    if (darkRuns < 4)
        return false;
    long sum = 0, darkSum = 0, lightSum = 0;
    int darkCount = 0, lightCount = 0;
    for (int i = start; i < size; ++i) {
        sum += runs[i];
        const bool dark = (((i - start) & 1) == 0) == firstDark;
        (dark ? darkSum : lightSum) += runs[i];
        ++(dark ? darkCount : lightCount);
    }
    // Three times the average run, despite the name: with an average of 5 an end run above 15
    // rejects the line.
    const float mean = static_cast<float>(sum) / static_cast<float>(n) * 3.0f;
    if (static_cast<float>(runs.front()) > mean || static_cast<float>(runs.back()) > mean)
        return false;
    const float darkMean = static_cast<float>(darkSum) / static_cast<float>(darkCount);
    // Dark runs are held closer to their mean than light ones: a mean of 4 allows 2 to 5 for dark
    // and 2 to 6 for light.
    const int darkLo = static_cast<int>(0.7f * darkMean), darkHi = static_cast<int>(1.3f * darkMean + 0.5f);
    const float lightMean = lightCount ? static_cast<float>(lightSum) / static_cast<float>(lightCount) : 0.0f;
    const int lightLo = static_cast<int>(0.6f * lightMean), lightHi = static_cast<int>(1.4f * lightMean + 0.5f);
    int firstDarkIndex = -1, lastDarkIndex = -1;
    for (int i = start; i < size; ++i) {
        if ((((i - start) & 1) == 0) == firstDark) {
            if (firstDarkIndex < 0)
                firstDarkIndex = i;
            lastDarkIndex = i;
            if (runs[i] < darkLo || runs[i] > darkHi)
                return false;
        }
    }
    // Only light runs between the first and last dark one are held to the range. Those at the ends
    // may take in space beside the pattern and answer only to the triple average above.
    for (int i = firstDarkIndex + 1; i < lastDarkIndex; ++i) {
        const bool dark = (((i - start) & 1) == 0) == firstDark;
        if (!dark && (runs[i] < lightLo || runs[i] > lightHi))
            return false;
    }
    period = darkMean;
    return true;
}

// Merges one run into its neighbours, keeping the total length. Colours alternate, so an inner run
// joins both sides and two entries go: index 1 of {5, 1, 6, 4} leaves {12, 4}. An end run has one
// neighbour and one entry goes. A bad index or a single run changes nothing.
void deleteNoise(std::vector<int>& runs, int index)
{
    const int size = static_cast<int>(runs.size());
    if (index < 0 || index >= size || size < 2)
        return;
    if (index == 0) {
        runs[1] += runs[0];
        runs.erase(runs.begin());
    } else if (index == size - 1) {
        runs[index - 1] += runs[index];
        runs.erase(runs.begin() + index);
    } else {
        runs[index - 1] += runs[index] + runs[index + 1];
        runs.erase(runs.begin() + index, runs.begin() + index + 2);
    }
}

// A run of at most limit pixels is merged only if the joined run would be longer than 0.4 and
// shorter than 1.6 reference lengths. With a limit of 1 and a reference of 10, {10, 4, 1, 5, 10}
// becomes {10, 10, 10}, as 4 + 1 + 5 lies between 4 and 16.
void DMSampler::deNoiseInFinderPattern(std::vector<int>& runs, int limit, float referenceLength, int start,
                                       int* firstColor)
{
    if (limit < 1 || runs.size() <= 2)
        return;
    const float lo = 0.4f * referenceLength, hi = 1.6f * referenceLength;
    int i = std::max(start, 0);
    while (i < static_cast<int>(runs.size())) {
        const int size = static_cast<int>(runs.size());
        // Merging can leave a single run, which has no neighbour to read, so the size is taken
        // anew on each pass.
        if (runs[i] > limit || size < 2) {
            ++i;
            continue;
        }
        float s;
        if (i == 0)
            s = static_cast<float>(runs[0] + runs[1]);
        else if (i == size - 1)
            s = static_cast<float>(runs[i - 1] + runs[i]);
        else
            s = static_cast<float>(runs[i - 1] + runs[i] + runs[i + 1]);
        if (!(lo < s && s < hi)) {
            ++i;
            continue;
        }
        const bool last = i == size - 1;
        // Dropping the first run makes the list start with the other colour; without the flip the
        // caller would take dark runs for light ones.
        if (i == 0 && firstColor)
            *firstColor = *firstColor == 255 ? 0 : 255;
        // The index stays put after a merge, so the run that moved into this place is judged next.
        // Every pass either advances or shortens the list, which ends the loop.
        deleteNoise(runs, i);
        if (last)
            break;
    }
}

// Swaps neighbours until a whole pass finds nothing to swap. Only a strictly greater compare
// swaps, so equal sides keep their order and cannot be swapped back and forth for ever.
void DMSampler::insertionSort(std::vector<VTRef<ResultPointsAndTransitions>>& sides)
{
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (std::size_t i = 1; i < sides.size(); ++i) {
            if (compare(sides[i - 1], sides[i]) > 0) {
                std::swap(sides[i - 1], sides[i]);
                swapped = true;
            }
        }
    }
}

bool DMSampler::isValid(const VTRef<ResultPoint>& p) const
{
    return p && p->getX() >= 0.0f && p->getX() < static_cast<float>(cols()) && p->getY() > 0.0f &&
           p->getY() < static_cast<float>(rows());
}

// Whole pixels, and 0 for a missing point. Points less than half a pixel apart also give 0, which
// correctionCandidates has to refuse before dividing by it.
int DMSampler::distance(const VTRef<ResultPoint>& a, const VTRef<ResultPoint>& b)
{
    if (!a || !b)
        return 0;
    return MathUtils::round(ResultPoint::distance(*a, *b));
}

// Counts colour changes along a line. runs, if given, receives only runs closed at both ends: two
// dark, three light, two dark and two light pixels give 3 changes and the runs {3, 2}. startColor
// is the colour of the first pixel, so the first listed run has the opposite one; it is not
// written when the image or a point is missing.
int DMSampler::transitionsBetween(const VTRef<VTMatrix>& binary, const VTRef<ResultPoint>& from,
                                  const VTRef<ResultPoint>& to, std::vector<int>* runs, int* startColor) const
{
    if (runs)
        runs->clear();
    if (!binary || binary->empty() || !from || !to)
        return 0;
    const cv::Mat& m = binary->GetMat();
    const int w = m.cols, h = m.rows;
    // Coordinates are truncated to pixels and held inside the image, so a corner off the edge is
    // read on the border. The clamp needs at least one row and column, which the empty test
    // ensures.
    const int fromX = std::clamp(static_cast<int>(from->getX()), 0, w - 1);
    const int fromY = std::clamp(static_cast<int>(from->getY()), 0, h - 1);
    const int toX = std::clamp(static_cast<int>(to->getX()), 0, w - 1);
    const int toY = std::clamp(static_cast<int>(to->getY()), 0, h - 1);
    bool colour = m.ptr<unsigned char>(fromY)[fromX * m.channels()] == 255;
    if (startColor)
        *startColor = colour ? 255 : 0;
    int transitions = 0, run = 0;
    const bool inside = WalkDMLine(m, fromX, fromY, toX, toY, false, [&](bool dark) {
        if (dark != colour) {
            ++transitions;
            // The run that ends at the first change began before the line did, so its length is
            // unknown and it is not listed.
            if (runs && transitions >= 2) {
                // A copy: the counters' own addresses stay untaken.
                const int length = run;
                runs->push_back(length);
            }
            // The pixel that brings the change belongs to the new run: the reset comes first and
            // the increment below counts it as 1.
            run = 0;
            colour = dark;
        }
        ++run;
    });
    if (!inside)
        return 0;
    return transitions;
}

namespace {

// The top-right corner pushed one module outward along the top edge (c1)
// and along the right edge (c2). The corners are module centres, so a side
// spans one module less than its count. False for a missing point, a count
// below 1 or a side of zero length.
bool correctionCandidates(const VTRef<ResultPoint>& bl, const VTRef<ResultPoint>& br, const VTRef<ResultPoint>& tl,
                          const VTRef<ResultPoint>& tr, int dimTop, int dimRight, VTRef<ResultPoint>& c1,
                          VTRef<ResultPoint>& c2)
{
    if (!bl || !br || !tl || !tr || dimTop < 1 || dimRight < 1)
        return false;
    const int len1 = DMSampler::distance(tl, tr), len2 = DMSampler::distance(br, tr);
    if (len1 == 0 || len2 == 0)
        return false;
    // Steps from tr away from back by corr pixels, len being the distance between them. With tl at
    // (10,10), tr at (95,10), a bottom side of 85 and 18 columns, corr is 85 / 17 = 5 and c1 is
    // (100,10).
    auto push = [&tr](const VTRef<ResultPoint>& back, float corr, int len) {
        return MakeRef<ResultPoint>(tr->getX() + corr * (tr->getX() - back->getX()) / static_cast<float>(len),
                                    tr->getY() + corr * (tr->getY() - back->getY()) / static_cast<float>(len), true);
    };
    // The module length comes from the solid side opposite: the bottom for the step along the top,
    // the left for the step along the right.
    c1 = push(tl, static_cast<float>(DMSampler::distance(bl, br)) / static_cast<float>(std::max(1, dimTop - 1)),
              len1);
    c2 = push(br, static_cast<float>(DMSampler::distance(bl, tl)) / static_cast<float>(std::max(1, dimRight - 1)),
              len2);
    return true;
}

}  // namespace

// Chooses between the two pushed corners of a square. One off the image loses to the other, and
// null comes back if neither fits, on which the caller keeps its own corner.
VTRef<ResultPoint> DMSampler::correctTopRight(const VTRef<ResultPoint>& bl, const VTRef<ResultPoint>& br,
                                              const VTRef<ResultPoint>& tl, const VTRef<ResultPoint>& tr,
                                              int dimension) const
{
    VTRef<ResultPoint> c1, c2;
    if (!correctionCandidates(bl, br, tl, tr, dimension, dimension, c1, c2))
        return VTRef<ResultPoint>();
    if (!isValid(c1))
        return isValid(c2) ? c2 : VTRef<ResultPoint>();
    if (!isValid(c2))
        return c1;
    const int t1 = transitionsBetween(tl, c1), t2 = transitionsBetween(br, c1);
    const int t3 = transitionsBetween(tl, c2), t4 = transitionsBetween(br, c2);
    // A square has equal counts on its two timing edges, so the smaller difference wins first: 19
    // and 19 beat 19 and 17. Next comes the sum nearest twice the dimension, then the larger sum,
    // and a full tie goes to c2.
    const int d1 = std::abs(t1 - t2), d2 = std::abs(t3 - t4);
    if (d1 != d2)
        return d1 < d2 ? c1 : c2;
    const int s1 = std::abs(t1 + t2 - 2 * dimension), s2 = std::abs(t3 + t4 - 2 * dimension);
    if (s1 != s2)
        return s1 < s2 ? c1 : c2;
    return t1 + t2 > t3 + t4 ? c1 : c2;
}

// As for the square, but each edge is held to its own expected count, since the two differ.
VTRef<ResultPoint> DMSampler::correctTopRightRectangular(const VTRef<ResultPoint>& bl, const VTRef<ResultPoint>& br,
                                                         const VTRef<ResultPoint>& tl, const VTRef<ResultPoint>& tr,
                                                         int dimTop, int dimRight) const
{
    VTRef<ResultPoint> c1, c2;
    if (!correctionCandidates(bl, br, tl, tr, dimTop, dimRight, c1, c2))
        return VTRef<ResultPoint>();
    if (!isValid(c1))
        return isValid(c2) ? c2 : VTRef<ResultPoint>();
    if (!isValid(c2))
        return c1;
    auto l = [&](const VTRef<ResultPoint>& p) {
        // The total miss over both edges: expected 34 and 12 with counts of 33 and 11 give 2, and
        // lower is better.
        return std::abs(dimTop - transitionsBetween(tl, p)) + std::abs(dimRight - transitionsBetween(br, p));
    };
    const int l1 = l(c1);
    int l2 = l(c2);
    const int lr = l(tr);
    // The uncorrected corner competes too, once both pushed ones are on the image. It is returned
    // only when it beats both outright, as ties go to a pushed corner.
    if (l2 > lr) {
        c2 = tr;
        l2 = lr;
    }
    return l1 <= l2 ? c1 : c2;
}

}  // namespace kjq
}  // namespace veltrosan

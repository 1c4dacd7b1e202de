// AztecSampler: the location supplements, the transforms, the module
// sampling and the entries of the decoder entry-point table.
#include <algorithm>

#include "falvex/VTTransform.h"
#include "ostrune/MathUtils.h"
#include "ostrune/VTLineSegmentEnhanced.h"
#include "sampling/AztecSampler.h"

namespace veltrosan {
namespace kjq {

using zxing::ResultPoint;

namespace {

// Turns the corners of a located symbol into a perspective transform from module grid to image,
// relocates them more exactly on request, and samples the modules through that transform. The
// first location runs detect and leaves shift and nbLayers in the sampler; the second reads them
// again, so it needs the same sampler. It tries the timing lines for full-size symbols and falls
// back to refitting the border. Sampling needs a result that carries a transform, and writes the
// bits and score back into it. The extern "C" functions at the end pass type-erased handles to
// these steps, and a handle of another type counts as empty.
VTRef<VTMatrix> gridOntoCorners(const VTRef<ResultPoint>& topLeft, const VTRef<ResultPoint>& topRight,
                                const VTRef<ResultPoint>& bottomLeft, const VTRef<ResultPoint>& bottomRight,
                                float low, float high)
{
    if (!topLeft || !topRight || !bottomLeft || !bottomRight)
        return VTRef<VTMatrix>();
    // Both lists must run in the same order, since points are paired by index: around the square
    // from top left, so bottom right comes before bottom left, unlike in the parameters.
    const std::vector<VTPoint_<float>> grid = {{low, low}, {high, low}, {high, high}, {low, high}};
    const std::vector<VTPoint_<float>> image = {{topLeft->getX(), topLeft->getY()},
                                                {topRight->getX(), topRight->getY()},
                                                {bottomRight->getX(), bottomRight->getY()},
                                                {bottomLeft->getX(), bottomLeft->getY()}};
    return VTTransform::GetPerspectiveTransform(grid, image);
}

using Runs = std::vector<VT_BinaryImageProbeLine::SegmentInfo>;

// Integer halves drop the fraction: a run from x = 10 to x = 13 has its middle at 11.
VTPoint_<int> middle(const VT_BinaryImageProbeLine::SegmentInfo& run)
{
    return VTPoint_<int>((run.startPixel.x + run.endPixel.x) / 2, (run.startPixel.y + run.endPixel.y) / 2);
}

// One timing line through the bull's eye: the two ends of the symbol along
// it and the reference runs (with their module index along the line) the
// ends were measured from.
struct TimingEnds {
    // low and high are pixel coordinates along the line only; they may lie outside the image when
    // they were extrapolated.
    int low = 0;
    int high = 0;
    VTPoint_<int> lowRef;
    VTPoint_<int> highRef;
    // Indexes count modules from the low end: 0 is the first module, half the centre one and 2 *
    // half the last.
    int lowIndex = 0;
    int highIndex = 0;
};

// Counts runs outwards from the one that holds the centre, taking each run as one module, as a
// timing line alternates module by module. If fewer than half runs are usable on a side, the
// remaining modules are added as multiples of the module size. Returns false when the centre has
// no usable run around it; ends may then be partly filled and must not be used.
bool walkTimingLine(const Runs& allRuns, float module, int centre, int half, bool alongX, TimingEnds& ends)
{
    Runs runs = allRuns;
    // A light run at the far end is background, not a module, so it must not be counted.
    if (!runs.empty() && runs.back().color != 255)
        runs.pop_back();
    const int n = static_cast<int>(runs.size());
    auto coord = [alongX](const VTPoint_<int>& p) { return alongX ? p.x : p.y; };
    // A run longer than two modules cannot belong to the alternation: at 4 px a module, 9 px
    // breaks it and 8 px does not.
    auto longRun = [&](int i) { return static_cast<float>(runs[static_cast<std::size_t>(i)].length) > 2.0f * module; };
    auto isDark = [&](int i) { return runs[static_cast<std::size_t>(i)].color == 255; };
    int a = 0, i = 0;
    for (; i < n; ++i) {
        // Restarts the usable stretch behind each long run before the centre. Behind a long light
        // run the next run is the dark start; a long dark run is skipped together with the light
        // run after it, so the stretch starts on dark again.
        if (longRun(i))
            a = isDark(i) ? i + 2 : i + 1;
        if (centre < coord(runs[static_cast<std::size_t>(i)].endPixel))
            break;
    }
    // Rejects a centre past the last run or inside the first one. a > i means that the centre's
    // own run, or a dark one just before it, was too long to count from.
    if (i >= n || i == 0 || a >= n || a > i)
        return false;
    if (i - a < half) {
        // With half = 13, i = 16, a = 6 and 4 px a module, ten modules were seen and three are
        // missing: low is the middle of run 6 minus 12 px, and lowIndex becomes 3.
        ends.low = coord(middle(runs[static_cast<std::size_t>(a)])) -
                   MathUtils::round(static_cast<float>(half - (i - a)) * module);
    } else {
        // Enough runs were seen, so the end is the run exactly half modules before the centre and
        // lowIndex becomes 0; runs further out are ignored.
        a = i - half;
        ends.low = coord(middle(runs[static_cast<std::size_t>(a)]));
    }
    ends.lowRef = middle(runs[static_cast<std::size_t>(a)]);
    ends.lowIndex = half - (i - a);

    // stop is one past the last usable run. A long dark run also takes away the light run before
    // it, mirroring the choice on the low side.
    int stop = n;
    for (int j = i; j < n; ++j) {
        if (longRun(j)) {
            stop = isDark(j) ? j - 1 : j;
            break;
        }
    }
    int b;
    if (stop - i > half) {
        b = i + half;
        ends.high = coord(middle(runs[static_cast<std::size_t>(b)]));
    } else {
        b = stop - 1;
        if (b < i)
            return false;
        if (isDark(b)) {
            // With half = 13, i = 20 and stop = 31, run 30 is ten modules out, so 20 + 13 - 31 + 1
            // = 3 modules are added.
            ends.high = coord(middle(runs[static_cast<std::size_t>(b)])) +
                        MathUtils::round(static_cast<float>(i + half - stop + 1) * module);
        } else {
            // Measures from the run before a light last one; being one module nearer the centre,
            // it needs one more module added.
            b = stop - 2;
            if (b < i)
                return false;
            ends.high = coord(middle(runs[static_cast<std::size_t>(b)])) +
                        MathUtils::round(static_cast<float>(i + half - stop + 2) * module);
        }
    }
    ends.highRef = middle(runs[static_cast<std::size_t>(b)]);
    ends.highIndex = half + (b - i);
    return true;
}

}  // namespace

// Takes the corners as centres of the corner modules. Module i covers i to i + 1 in the grid, so
// for 23 modules the corners go to 0.5 and 22.5.
VTRef<VTMatrix> AztecSampler::createTransform(const VTRef<ResultPoint>& topLeft, const VTRef<ResultPoint>& topRight,
                                              const VTRef<ResultPoint>& bottomLeft,
                                              const VTRef<ResultPoint>& bottomRight, int dimension, int)
{
    const float d = static_cast<float>(dimension);
    return gridOntoCorners(topLeft, topRight, bottomLeft, bottomRight, 0.5f, d - 0.5f);
}

// Takes the corners as the outer edges of the symbol, so the grid runs from 0 to dimension. Mixing
// this up with createTransform shifts the sampling by up to half a module at the border.
VTRef<VTMatrix> AztecSampler::createTransformEx(const VTRef<ResultPoint>& topLeft,
                                                const VTRef<ResultPoint>& topRight,
                                                const VTRef<ResultPoint>& bottomLeft,
                                                const VTRef<ResultPoint>& bottomRight, int dimension, int)
{
    return gridOntoCorners(topLeft, topRight, bottomLeft, bottomRight, 0.0f, static_cast<float>(dimension));
}

VTRef<AztecSamplerResult> AztecSampler::SupplementLocationInfo(const KJQ_CodeArea* area,
                                                               const CImageParameters* params)
{
    // Without an area the module size from an earlier call stays in force.
    if (area)
        areaModuleSize = area->moduleSize;
    int dimension = 0;
    AztecPoints c = detect(area, params, dimension);
    if (c.size() < 4)
        return VTRef<AztecSamplerResult>();
    VTRef<VTMatrix> transform;
    // Without a layer count the result is still returned, but with an empty transform, which
    // BarcodeModuleSampling refuses.
    if (nbLayers > 0)
        transform = orientedTransform(c, dimension);
    // detect gives the corners clockwise from the upper right; the result starts at the upper
    // left, so each moves on by one place. Points from index 4 on keep their places, and
    // timingLineLocation reads its centre from them.
    AztecPoints points(c.size());
    points[0] = c[3];
    points[1] = c[0];
    points[2] = c[1];
    points[3] = c[2];
    for (int i = 4; i < c.size(); ++i)
        points[i] = c[i];
    VTRef<AztecSamplerResult> result =
        MakeRef<AztecSamplerResult>(points, compact, nbDataBlocks, nbLayers, lineModuleSize);
    result->setTransForm(transform);
    result->setDimension(dimension, 0);
    result->mirrored = mirrored;
    return result;
}

// Expects the corners clockwise from the image's upper right. shift names the one that is the
// symbol's own top left: with shift = 3 that is c[3], then c[0] is top right, c[1] bottom right
// and c[2] bottom left. c[s] is not wrapped, so shift must be 0 to 3.
VTRef<VTMatrix> AztecSampler::orientedTransform(const AztecPoints& c, int dimension)
{
    const int s = shift;
    return createTransformEx(c[s], c[(s + 1) % 4], c[(s + 3) % 4], c[(s + 2) % 4], dimension, dimension);
}

VTRef<AztecSamplerResult> AztecSampler::SupplementLocationInfoEx(VTRef<AztecSamplerResult>& first,
                                                                 const CImageParameters*)
{
    if (!first || first->points.size() < 4 || !image || imageWidth <= 0 || imageHeight <= 0)
        return VTRef<AztecSamplerResult>();
    VTRef<AztecSamplerResult> second;
    // The timing line search needs the four extra points around the centre and a symbol that is
    // not compact; any failure in it leads to the border refit.
    if (first->points.size() == 8 && !first->isCompact())
        second = timingLineLocation(*first);
    return second ? second : borderLocation(*first);
}

VTRef<AztecSamplerResult> AztecSampler::borderLocation(const AztecSamplerResult& first)
{
    const ResultPointList& p = first.points;
    const int dimension = first.getDimension();
    if (first.getNBLayers() < 1)
        return VTRef<AztecSamplerResult>();
    std::vector<VTPoint_<float>> corners;
    for (int i = 0; i < 4; ++i) {
        if (!p[static_cast<std::size_t>(i)])
            return VTRef<AztecSamplerResult>();
        corners.emplace_back(p[static_cast<std::size_t>(i)]->getX(), p[static_cast<std::size_t>(i)]->getY());
    }
    // A second pass starts from the first one's edges, nearer the symbol's.
    if (!refitToBorder(corners, dimension))
        return VTRef<AztecSamplerResult>();
    // Only the first pass decides on failure; the outcome of this one does not reject the
    // location.
    refitToBorder(corners, dimension);
    // The result lists the corners up-left first, the transform up-right first.
    AztecPoints points(4), clockwise(4);
    for (int i = 0; i < 4; ++i) {
        const VTPoint_<float>& q = corners[static_cast<std::size_t>(i)];
        points[i] = MakeRef<ResultPoint>(q.x, q.y);
    }
    // Undoes the rotation made in SupplementLocationInfo, because orientedTransform counts shift
    // from the upper right corner.
    for (int i = 0; i < 4; ++i)
        clockwise[i] = points[(i + 1) % 4];
    VTRef<VTMatrix> transform = orientedTransform(clockwise, dimension);
    if (!transform)
        return VTRef<AztecSamplerResult>();
    VTRef<AztecSamplerResult> result = MakeRef<AztecSamplerResult>(
        points, first.isCompact(), first.getNBDatablocks(), first.getNBLayers(), first.getModuleSize());
    result->setTransForm(transform);
    result->setDimension(dimension, 0);
    result->mirrored = first.mirrored;
    return result;
}

// Finds one row and one column of alternating modules through the centre, and takes from each a
// reference point on either side with its module index. These four points give the transform,
// while the corners come from the first location's sides moved out to the measured ends.
VTRef<AztecSamplerResult> AztecSampler::timingLineLocation(const AztecSamplerResult& first)
{
    const ResultPointList& p = first.points;
    for (const VTRef<ResultPoint>& point : p)
        if (!point)
            return VTRef<AztecSamplerResult>();
    const float ms = first.getModuleSize();
    int sx = 0, sy = 0;
    for (int i = 4; i < 8; ++i) {
        // The fraction is dropped at each addition, not once at the end: four values of 100.6 add
        // up to 400, so the centre is 100.
        sx = static_cast<int>(static_cast<float>(sx) + p[static_cast<std::size_t>(i)]->getX());
        sy = static_cast<int>(static_cast<float>(sy) + p[static_cast<std::size_t>(i)]->getY());
    }
    const int cx = sx / 4, cy = sy / 4;
    const int D = AztecDimension(false, nbLayers);
    // Index of the centre module, and the number of modules on each side of it: 15 for D = 31.
    const int half = (D - 1) / 2;

    // Starts out negative, so a search that finds no module size is caught by the checks below.
    float mh = -1.0f, mv = -1.0f;
    const VT_BinaryImageProbeLine rowLine =
        findTimingPattern(image, VTPoint_<int>(0, cy), VTPoint_<int>(imageWidth - 1, cy), mh, ms, true);
    if (mh <= 0.0f)
        return VTRef<AztecSamplerResult>();
    TimingEnds horizontal;
    if (!walkTimingLine(rowLine.GetSegmentInfoVector(), mh, cx, half, true, horizontal))
        return VTRef<AztecSamplerResult>();
    const VT_BinaryImageProbeLine columnLine =
        findTimingPattern(image, VTPoint_<int>(cx, 0), VTPoint_<int>(cx, imageHeight - 1), mv, ms, false);
    if (mv <= 0.0f)
        return VTRef<AztecSamplerResult>();
    TimingEnds vertical;
    if (!walkTimingLine(columnLine.GetSegmentInfoVector(), mv, cy, half, false, vertical))
        return VTRef<AztecSamplerResult>();
    // Extrapolated ends can fall outside the image, so they are clamped before the sides are moved
    // there.
    const int left = std::max(horizontal.low, 0);
    const int right = std::min(horizontal.high, imageWidth - 1);
    const int top = std::max(vertical.low, 0);
    const int bottom = std::min(vertical.high, imageHeight - 1);

    auto truncated = [&](int i) {
        return VTPoint_<int>(static_cast<int>(p[static_cast<std::size_t>(i)]->getX()),
                             static_cast<int>(p[static_cast<std::size_t>(i)]->getY()));
    };
    // Each side keeps the direction found by the first location; only its position comes from the
    // timing lines. Points 0 to 3 run clockwise from the upper left.
    VT_LineSegmentEnhanced topEdge(truncated(0), truncated(1));
    VT_LineSegmentEnhanced rightEdge(truncated(1), truncated(2));
    VT_LineSegmentEnhanced bottomEdge(truncated(2), truncated(3));
    VT_LineSegmentEnhanced leftEdge(truncated(3), truncated(0));
    const VTPoint_<int> topAt(cx, top), rightAt(right, cy), bottomAt(cx, bottom), leftAt(left, cy);
    topEdge.TranslateToPoint(topAt, LSPA_MIDDLE_POINT);
    rightEdge.TranslateToPoint(rightAt, LSPA_MIDDLE_POINT);
    bottomEdge.TranslateToPoint(bottomAt, LSPA_MIDDLE_POINT);
    leftEdge.TranslateToPoint(leftAt, LSPA_MIDDLE_POINT);
    // Each entry starts as a point on one side and is handed over to receive the crossing of two
    // neighbouring sides.
    VTPoint_<int> q[4] = {rightAt, bottomAt, leftAt, topAt};
    rightEdge.CalcIntersectionOfTwoLinesEnhanced(topEdge, q[0]);
    bottomEdge.CalcIntersectionOfTwoLinesEnhanced(rightEdge, q[1]);
    leftEdge.CalcIntersectionOfTwoLinesEnhanced(bottomEdge, q[2]);
    topEdge.CalcIntersectionOfTwoLinesEnhanced(leftEdge, q[3]);
    if (q[0].x < 0)
        return VTRef<AztecSamplerResult>();

    // Image-aligned module positions of the reference points, turned into
    // the symbol's own grid.
    auto toGrid = [&](int x, int y) {
        switch (shift) {
        case 0:
            return VTPoint_<float>(static_cast<float>(y), static_cast<float>(D - 1 - x));
        case 1:
            return VTPoint_<float>(static_cast<float>(D - 1 - x), static_cast<float>(D - 1 - y));
        case 2:
            return VTPoint_<float>(static_cast<float>(D - 1 - y), static_cast<float>(x));
        default:
            return VTPoint_<float>(static_cast<float>(x), static_cast<float>(y));
        }
    };
    // Top, right, bottom and left reference, in the same order as refs below. The vertical pair
    // lies in the centre column and the horizontal pair in the centre row.
    std::vector<VTPoint_<float>> grid = {toGrid(half, vertical.lowIndex), toGrid(horizontal.highIndex, half),
                                         toGrid(half, vertical.highIndex), toGrid(horizontal.lowIndex, half)};
    // Moves from module indexes to module centres, as the references are middles of runs. With D =
    // 31 and shift = 0, a top reference at index 2 becomes (2, 15) and then (2.5, 15.5).
    for (VTPoint_<float>& g : grid) {
        g.x += 0.5f;
        g.y += 0.5f;
    }
    auto asFloat = [](const VTPoint_<int>& v) {
        return VTPoint_<float>(static_cast<float>(v.x), static_cast<float>(v.y));
    };
    const std::vector<VTPoint_<float>> refs = {asFloat(vertical.lowRef), asFloat(horizontal.highRef),
                                               asFloat(vertical.highRef), asFloat(horizontal.lowRef)};
    VTRef<VTMatrix> transform = VTTransform::GetPerspectiveTransform(grid, refs);
    if (!transform)
        return VTRef<AztecSamplerResult>();

    AztecPoints corners(4);
    for (int i = 0; i < 4; ++i)
        corners[i] = MakeRef<ResultPoint>(static_cast<float>(q[i].x), static_cast<float>(q[i].y));
    VTRef<AztecSamplerResult> result = MakeRef<AztecSamplerResult>(
        corners, first.isCompact(), first.getNBDatablocks(), first.getNBLayers(), first.getModuleSize());
    result->setTransForm(transform);
    result->setDimension(first.getDimension(), 0);
    return result;
}

// The result is shared, so the caller sees the bits and the score through its own reference. They
// are stored only once the sampling has given bits; on failure the result stays as it was.
bool AztecSampler::BarcodeModuleSampling(VTRef<AztecSamplerResult> result, VTRef<VTMatrix>& greyOut)
{
    if (!result || !result->getTransform())
        return false;
    const int d = result->getDimension();
    int score = 0;
    VTRef<zxing::BitMatrix> bits = GridSampling(image, greyOut, d, d, result->getTransform(), score, false, false,
                                                false, 0, 0, VTRef<zxing::BitMatrix>(), false);
    if (!bits)
        return false;
    result->setBits(bits);
    result->setConfScore(score);
    result->allowOutside = true;
    return true;
}

namespace {

AztecSampler* asSampler(const VTRef<VTObjectBase>& sampler)
{
    return dynamic_cast<AztecSampler*>(sampler.get());
}

// Gives an empty reference for a null result or another type. The new reference is built from the
// raw pointer, so the count must live in the object for both to share ownership.
VTRef<AztecSamplerResult> asResult(const VTRef<KJQSamplerResult>& result)
{
    return VTRef<AztecSamplerResult>(dynamic_cast<AztecSamplerResult*>(result.get()));
}

}  // namespace

extern "C" {

void InitAztecSample(VTRef<VTObjectBase>& sampler, const VTRef<VTMatrix>& image, const VTRef<VTMatrix>& greyImage,
                     const DecodeUnitSettings* settings)
{
    sampler = MakeRef<AztecSampler>(image, greyImage, settings);
}

void AztecSupplementLocationInfo(VTRef<VTObjectBase> sampler, VTRef<KJQSamplerResult>& result,
                                 const KJQ_CodeArea* area, const CImageParameters* params)
{
    AztecSampler* s = asSampler(sampler);
    result = s ? VTRef<KJQSamplerResult>(s->SupplementLocationInfo(area, params)) : VTRef<KJQSamplerResult>();
}

// first is held by value and result is assigned last, so a caller may pass the same handle for
// both. An empty or foreign first ends in an empty result.
void AztecSupplementLocationInfoEx(VTRef<VTObjectBase> sampler, VTRef<KJQSamplerResult>& result,
                                   VTRef<KJQSamplerResult> first, const CImageParameters* params)
{
    AztecSampler* s = asSampler(sampler);
    VTRef<AztecSamplerResult> previous = asResult(first);
    result = s ? VTRef<KJQSamplerResult>(s->SupplementLocationInfoEx(previous, params)) : VTRef<KJQSamplerResult>();
}

bool AztecSampling(VTRef<VTObjectBase> sampler, VTRef<KJQSamplerResult> result, VTRef<VTMatrix>& greyOut)
{
    AztecSampler* s = asSampler(sampler);
    return s && s->BarcodeModuleSampling(asResult(result), greyOut);
}

// Leaves all four outputs untouched when the result is not an Aztec one, so callers must set them
// beforehand.
void GetAztecSampleData(VTRef<KJQSamplerResult> result, bool& compact, int& nbDataBlocks, int& nbLayers,
                        float& moduleSize)
{
    VTRef<AztecSamplerResult> aztec = asResult(result);
    if (!aztec)
        return;
    compact = aztec->isCompact();
    nbDataBlocks = aztec->getNBDatablocks();
    nbLayers = aztec->getNBLayers();
    moduleSize = aztec->getModuleSize();
}

}  // extern "C"

}  // namespace kjq
}  // namespace veltrosan

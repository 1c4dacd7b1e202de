/*
 * Locates a QR symbol in a binarised image and turns it into a ranked list of sampling candidates,
 * which the base sampler then reads. QRSampling drives it: SupplementLocationInfo finds the three
 * finder patterns, derives module size and dimension from them, looks for an alignment pattern and
 * fits perspective transforms from module coordinates to pixels. Larger symbols can also get a
 * grid of alignment centres, so that a bent surface is followed block by block. One found
 * alignment pattern is shared by the later candidates of the same call, so the order in which
 * estimates are tried matters. Helpers report failure by an empty reference or by leaving their
 * output alone, and the caller then goes on with a coarser result.
 */
#include "sampling/KJQQRModuleSampler.h"

#include <algorithm>
#include <cmath>

#include "falvex/VTTransform.h"
#include "ostrune/MathUtils.h"
#include "twod/detector/AlignmentPatternFinder.h"
#include "twod/detector/FinderPatternFinder.h"
#include "twod/detector/FinderPatternInfo.h"

namespace veltrosan {
namespace kjq {

using zxing::ResultPoint;
using zxing::qrcode::AlignmentPattern;
using zxing::qrcode::FinderPattern;
using zxing::qrcode::QRVersion;

namespace {

// 18 samples, most significant first, at pixel positions given by step i
// (0..5) and sample j (0..2); clamped into the image, 255 reads as 1.
template <typename Position>
QRVersion* readVersionBits(const VTMatrix* image, Position position)
{
    // The empty test also protects the clamping below, whose upper bounds would be -1 for an image
    // without rows or columns.
    if (!image || image->empty())
        return nullptr;
    const cv::Mat& m = image->GetMat();
    unsigned int bits = 0;
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 3; ++j) {
            VTPoint_<int> p = position(i, j);
            p.x = std::min(std::max(p.x, 0), m.cols - 1);
            p.y = std::min(std::max(p.y, 0), m.rows - 1);
            // Shifting before each insert puts the sample at i = 0, j = 0 in bit 17 and the one at
            // i = 5, j = 2 in bit 0, so the position functions must deliver samples in that order.
            // Multiplying by the channel count reads the first channel of interleaved pixels.
            bits = (bits << 1) | (m.ptr<unsigned char>(p.y)[p.x * m.channels()] == 255 ? 1u : 0u);
        }
    }
    return QRVersion::decodeVersionInformation(bits);
}

// a + (b - a) * (5 - i) / 5, the product in integers, the division in floats.
inline float stepAlong(int a, int b, int i)
{
    return static_cast<float>(a) + static_cast<float>((b - a) * (5 - i)) / 5.0f;
}

// Pairs the points by index, grid[i] with image[i]. The callers here list them as top left, top
// right, bottom right, bottom left in both arrays; a different order in one of them would twist
// the mapping.
VTRef<VTMatrix> perspective(const VTPoint_<float> (&grid)[4], const VTPoint_<float> (&image)[4])
{
    return VTTransform::GetPerspectiveTransform(std::vector<VTPoint_<float>>(grid, grid + 4),
                                                std::vector<VTPoint_<float>>(image, image + 4));
}

// Tells whether two of a pattern's centre estimates coincide, which lets SupplementLocationInfo
// skip a round that would only repeat an earlier one.
bool sameEstimate(const FinderPattern& p, int a, int b)
{
    return p.getPoint(a).equals(p.getPoint(b));
}

}  // namespace

KJQQRModuleSampler::KJQQRModuleSampler(const VTRef<VTMatrix>& image, const VTRef<VTMatrix>& greyImage,
                                       const DecodeUnitSettings* settings, bool model1Enabled)
    : KJQBarocdeModuleSampler(image, greyImage, settings), model1Enabled(model1Enabled)
{
}

// Row 0 belongs to version 2, so a version's row is its number minus 2. The table is built once,
// on the first call, and the returned reference stays valid for the life of the program. An index
// out of range, such as -1 for version 1, yields an empty list.
const std::vector<int>& KJQQRModuleSampler::alignmentPositions(int tableIndex)
{
    static const std::vector<std::vector<int>> table = [] {
        std::vector<std::vector<int>> rows;
        for (int version = 2; version <= 40; ++version) {
            const QRVersion* v = QRVersion::getVersionForNumber(version);
            rows.push_back(v ? v->getAlignmentPatternCenters() : std::vector<int>());
        }
        return rows;
    }();
    static const std::vector<int> none;
    if (tableIndex < 0 || tableIndex >= static_cast<int>(table.size()))
        return none;
    return table[static_cast<std::size_t>(tableIndex)];
}

std::pair<float, float> KJQQRModuleSampler::calculateModuleSize(VTRef<FinderPattern>& topLeft,
                                                                VTRef<FinderPattern>& topRight,
                                                                VTRef<FinderPattern>& bottomLeft)
{
    float mx = (topLeft->getModuleSizes().first + topRight->getModuleSizes().first +
                bottomLeft->getModuleSizes().first) / 3.0f;
    float my = (topLeft->getModuleSizes().second + topRight->getModuleSizes().second +
                bottomLeft->getModuleSizes().second) / 3.0f;
    // A mean below one pixel is taken as unusable and replaced by the other axis, so 0.4 and 3.0
    // become 3.0 and 3.0. If both are below one, both stay below one, which the caller uses to
    // give up.
    if (mx < 1.0f)
        mx = my;
    if (my < 1.0f)
        my = mx;
    return {mx, my};
}

bool KJQQRModuleSampler::computeDimension(const ResultPoint& topLeft, const ResultPoint& topRight,
                                          const ResultPoint& bottomLeft, const std::pair<float, float>& moduleSize,
                                          int& dimension)
{
    // Finder centres lie 3.5 modules inside each edge, so their distance spans the dimension minus
    // 7. Both sides are rounded to whole modules and averaged: 37 and 39 give 38, plus 7 is 45.
    // The module sizes must not be zero, which the caller has checked.
    const int a = static_cast<int>(ResultPoint::distance(topLeft, topRight) / moduleSize.first + 0.5f);
    const int b = static_cast<int>(ResultPoint::distance(topLeft, bottomLeft) / moduleSize.second + 0.5f);
    dimension = ((a + b) >> 1) + 7;
    // QR dimensions are 4 * version + 17 and so leave remainder 1 when divided by 4. A value one
    // off is moved to its neighbour, 44 and 46 both to 45. Remainder 3 is equally far from two
    // valid sizes, so 47 is passed on as it is and the caller tries both 45 and 49.
    switch (dimension & 3) {
    case 0:
        ++dimension;
        break;
    case 2:
        --dimension;
        break;
    default:
        break;
    }
    return true;
}

// Reads the version block left of the top right finder. The walk starts at b, the lowest row, and
// goes up to a, taking three samples per row, each one module further left. This gives the most
// significant bit first, as readVersionBits needs.
QRVersion* KJQQRModuleSampler::ReadTRVersionInfo(const VTMatrix* image, VTPoint_<int> a, VTPoint_<int> b,
                                                 float moduleSize)
{
    return readVersionBits(image, [&](int i, int j) {
        return VTPoint_<int>(MathUtils::round(stepAlong(a.x, b.x, i) - static_cast<float>(j) * moduleSize),
                             MathUtils::round(stepAlong(a.y, b.y, i)));
    });
}

// The bottom left block is the transposed copy of the top right one: the walk goes from b
// leftwards to a, with three samples per column, each one module further up.
QRVersion* KJQQRModuleSampler::ReadBLVersionInfo(const VTMatrix* image, VTPoint_<int> a, VTPoint_<int> b,
                                                 float moduleSize)
{
    return readVersionBits(image, [&](int i, int j) {
        return VTPoint_<int>(MathUtils::round(stepAlong(a.x, b.x, i)),
                             MathUtils::round(stepAlong(a.y, b.y, i) - static_cast<float>(j) * moduleSize));
    });
}

VTRef<AlignmentPattern> KJQQRModuleSampler::findAlignmentInRegion(float moduleSize, int estimatedX, int estimatedY,
                                                                  float allowanceFactor)
{
    if (!image || image->empty())
        return VTRef<AlignmentPattern>();
    // The window reaches this many pixels to each side of the estimate. Module size 4 and factor 3
    // give 12, so 24 pixels across before clipping to the image.
    const int allowance = static_cast<int>(allowanceFactor * moduleSize);
    const int left = std::max(0, estimatedX - allowance);
    const int right = std::min(image->cols() - 1, estimatedX + allowance);
    const int top = std::max(0, estimatedY - allowance);
    const int bottom = std::min(image->rows() - 1, estimatedY + allowance);
    const float width = static_cast<float>(right - left);
    const float height = static_cast<float>(bottom - top);
    // An alignment pattern needs room for at least three modules in each direction. An estimate
    // well outside the image makes the clipped width or height negative, and this test must catch
    // that before the values are cast to unsigned sizes for the finder.
    if (width < 3.0f * moduleSize || height < 3.0f * moduleSize)
        return VTRef<AlignmentPattern>();
    zxing::qrcode::AlignmentPatternFinder finder(image, static_cast<std::size_t>(left),
                                                 static_cast<std::size_t>(top), static_cast<std::size_t>(right - left),
                                                 static_cast<std::size_t>(bottom - top), moduleSize);
    return finder.find();
}

VTRef<VTMatrix> KJQQRModuleSampler::createTransform(const ResultPoint* topLeft, const ResultPoint* topRight,
                                                    const ResultPoint* bottomLeft, const ResultPoint* alignment,
                                                    int dimA, int dimB)
{
    if (!topLeft || !topRight || !bottomLeft)
        return VTRef<VTMatrix>();
    const float d = static_cast<float>((dimA + dimB) >> 1);
    const float m = d - 3.5f;
    // Without an alignment point the fourth reference is the place where a fourth finder centre
    // would be, d - 3.5. The bottom right alignment pattern is centred three modules further in on
    // both axes. For d = 25 that is 21.5 against 18.5.
    const float s = alignment ? m - 3.0f : m;
    const VTPoint_<float> grid[4] = {{3.5f, 3.5f}, {m, 3.5f}, {s, s}, {3.5f, m}};
    // Completes the parallelogram from the three finder centres. This is exact only for an
    // undistorted view, hence the preference for a measured alignment point.
    VTPoint_<float> fourth(topRight->getX() - topLeft->getX() + bottomLeft->getX(),
                           topRight->getY() - topLeft->getY() + bottomLeft->getY());
    // The half pixel moves the alignment point from a pixel index to that pixel's centre. The
    // overload taking references subtracts the same half first, so its point is used unchanged.
    if (alignment)
        fourth = VTPoint_<float>(alignment->getX() + 0.5f, alignment->getY() + 0.5f);
    const VTPoint_<float> points[4] = {{topLeft->getX(), topLeft->getY()},
                                       {topRight->getX(), topRight->getY()},
                                       fourth,
                                       {bottomLeft->getX(), bottomLeft->getY()}};
    return perspective(grid, points);
}

VTRef<VTMatrix> KJQQRModuleSampler::createTransform(const VTRef<ResultPoint>& topLeft,
                                                    const VTRef<ResultPoint>& topRight,
                                                    const VTRef<ResultPoint>& bottomLeft,
                                                    const VTRef<ResultPoint>& alignment, int dimA, int dimB)
{
    if (!alignment)
        return createTransform(topLeft.get(), topRight.get(), bottomLeft.get(), nullptr, dimA, dimB);
    // The alignment point as it is: undo the pointer form's half pixel.
    const ResultPoint shifted(alignment->getX() - 0.5f, alignment->getY() - 0.5f, true);
    return createTransform(topLeft.get(), topRight.get(), bottomLeft.get(), &shifted, dimA, dimB);
}

VTRef<VTMatrix> KJQQRModuleSampler::createTransformToZoneCorner(const ResultPoint& topLeft,
                                                                const ResultPoint& topRight,
                                                                const ResultPoint& bottomLeft,
                                                                const KJQ_CodeArea& area, int dimension,
                                                                float moduleSize)
{
    // The plain parallelogram fit serves only to predict where the symbol's outer corner (d, d)
    // falls in the image. The zone vertex chosen below then replaces that prediction as the fourth
    // reference.
    const VTRef<VTMatrix> parallelogram = createTransform(&topLeft, &topRight, &bottomLeft, nullptr, dimension,
                                                          dimension);
    if (!parallelogram)
        return VTRef<VTMatrix>();
    const float d = static_cast<float>(dimension);
    std::vector<VTPoint_<float>> outer;
    VTTransform::VTPerspectiveTransform(std::vector<VTPoint_<float>>{{d, d}}, outer, parallelogram.get());
    if (outer.size() != 1)
        return VTRef<VTMatrix>();
    // The zone vertex nearest the parallelogram's outer corner (pixel
    // centres); one a module or less away adds nothing, one over three
    // modules away belongs to some other corner or a poor zone.
    const VTPoint_<int>* vertices = area.GetVertices();
    VTPoint_<float> nearest;
    float best = -1.0f;
    for (int i = 0; i < 4; ++i) {
        const VTPoint_<float> v(static_cast<float>(vertices[i].x) + 0.5f, static_cast<float>(vertices[i].y) + 0.5f);
        const float dist = std::hypot(v.x - outer[0].x, v.y - outer[0].y);
        if (best < 0.0f || dist < best) {
            best = dist;
            nearest = v;
        }
    }
    // With a module size of 4, distances above 4 and up to 12 pixels are accepted. Writing the
    // first test as a negation also rejects a distance that is not a number.
    if (!(best > moduleSize) || best > 3.0f * moduleSize)
        return VTRef<VTMatrix>();
    const float m = d - 3.5f;
    const VTPoint_<float> grid[4] = {{3.5f, 3.5f}, {m, 3.5f}, {d, d}, {3.5f, m}};
    const VTPoint_<float> points[4] = {
        {topLeft.getX(), topLeft.getY()}, {topRight.getX(), topRight.getY()}, nearest,
        {bottomLeft.getX(), bottomLeft.getY()}};
    return perspective(grid, points);
}

// Corrects the predicted position next to a finder pattern by comparing the pattern's measured
// width with the width the transform predicts. On any early return place keeps the value the
// caller put there, so the transform's own prediction remains in use.
void KJQQRModuleSampler::placeBesideFinder(const VTMatrix& transform, const VTPoint_<float>& finder,
                                           const VTPoint_<float>& position, VTPoint_<float>& place)
{
    if (!image || image->empty())
        return;
    // Per grid axis: the step from the finder centre to the position, and
    // the pattern's own 7 modules across, as T has them.
    const float dx = position.x - finder.x, dy = position.y - finder.y;
    std::vector<VTPoint_<float>> mapped;
    // Order of the mapped points: 0 is the finder centre, 1 and 2 the steps along the x and y
    // axes, 3 and 4 the pattern's edges on the plus side, 5 and 6 those on the minus side. The
    // loop picks its three points by adding the axis number to 1, 3 and 5.
    VTTransform::VTPerspectiveTransform({finder,
                                         {finder.x + dx, finder.y},
                                         {finder.x, finder.y + dy},
                                         {finder.x + 3.5f, finder.y},
                                         {finder.x, finder.y + 3.5f},
                                         {finder.x - 3.5f, finder.y},
                                         {finder.x, finder.y - 3.5f}},
                                        mapped, &transform);
    if (mapped.size() != 7)
        return;
    const VTPoint_<float>& c = mapped[0];
    VTPoint_<float> moved = c;
    for (int a = 0; a < 2; ++a) {
        const VTPoint_<float>& step = mapped[static_cast<std::size_t>(1 + a)];
        const VTPoint_<float>& plus = mapped[static_cast<std::size_t>(3 + a)];
        const VTPoint_<float>& minus = mapped[static_cast<std::size_t>(5 + a)];
        const float expected = std::hypot(plus.x - minus.x, plus.y - minus.y);
        // Guards the division further down; the negated form also turns away a width that is not a
        // number.
        if (!(expected > 0.0f))
            return;
        // Measured on the binary image along the same axis, out to 7
        // modules; the light beyond the pattern must lie in the image on
        // both sides, a run cut by the image border tells nothing.
        const float ox = 2.0f * (plus.x - c.x), oy = 2.0f * (plus.y - c.y);
        const auto inside = [this, &c](float fx, float fy) {
            const float x = c.x + fx, y = c.y + fy;
            return x >= 0.0f && y >= 0.0f && x < static_cast<float>(image->cols()) &&
                   y < static_cast<float>(image->rows());
        };
        // The offset (ox, oy) is seven modules long, so this fraction is the point 4.5 modules
        // from the centre, one module beyond the pattern's edge at 3.5.
        const float light = 4.5f / 7.0f;
        if (!inside(light * ox, light * oy) || !inside(-light * ox, -light * oy))
            return;
        const float across =
            sizeOfBlackWhiteBlackRunBothWays(static_cast<int>(c.x), static_cast<int>(c.y),
                                             static_cast<int>(c.x + ox), static_cast<int>(c.y + oy));
        if (across < 0.0f)
            return;
        // Binarisation and whole-pixel runs make up to a pixel and a half of
        // difference on any pattern: only more tells of a bend.
        const float ratio = std::fabs(across - expected) > 1.5f ? across / expected : 1.0f;
        if (ratio < 0.6f || ratio > 1.6f)
            return;
        // Each axis adds its own scaled step to the finder centre. If the pattern should be 28
        // pixels wide and measures 35, the ratio is 1.25 and a step of 12 pixels becomes 15. The
        // sum is handed out only after both axes have passed.
        moved.x += ratio * (step.x - c.x);
        moved.y += ratio * (step.y - c.y);
    }
    place = moved;
}

// Returns false without touching the candidate when the symbol has no alignment grid or too few
// patterns are confirmed. The caller can therefore ignore the result and still use the candidate
// with its plain transform.
bool KJQQRModuleSampler::buildAlignmentGrid(KJQSamplerResult& candidate, const VTMatrix* transform, int dimension,
                                            float moduleSize, float minModuleSize, bool withDetails)
{
    // Converts the dimension to a row of alignmentPositions: 45 gives 28 / 4 - 2 = 5, the row of
    // version 7. Dimension 21 gives -1, for which that function returns an empty list.
    const int tableIndex = (dimension - 17) / 4 - 2;
    const std::vector<int>& positions = alignmentPositions(tableIndex);
    const int n = static_cast<int>(positions.size());
    if (tableIndex < 0 || n < 2)
        return false;

    std::vector<VTPoint_<float>> expected;
    // Row by row, with the half added to aim at module centres. Entry r * n + j is used for the
    // centres and rings alike, so these must keep the same order.
    for (int r = 0; r < n; ++r)
        for (int j = 0; j < n; ++j)
            expected.emplace_back(positions[static_cast<std::size_t>(j)] + 0.5f,
                                  positions[static_cast<std::size_t>(r)] + 0.5f);
    std::vector<VTPoint_<float>> centres;
    VTTransform::VTPerspectiveTransform(expected, centres, transform);
    if (centres.size() != expected.size())
        return false;
    const float far = static_cast<float>(dimension) - 3.5f;
    placeBesideFinder(*transform, {3.5f, 3.5f}, expected[0], centres[0]);
    placeBesideFinder(*transform, {far, 3.5f}, expected[static_cast<std::size_t>(n - 1)],
                      centres[static_cast<std::size_t>(n - 1)]);
    placeBesideFinder(*transform, {3.5f, far}, expected[static_cast<std::size_t>(n * (n - 1))],
                      centres[static_cast<std::size_t>(n * (n - 1))]);

    // Every slot starts with the same shared placeholder, so no entry is a null reference where no
    // pattern was found or the found one has no rings.
    const auto placeholder = MakeRef<zxing::AlignPatternRingPoints>();
    std::vector<VTRef<zxing::AlignPatternRingPoints>> rings(static_cast<std::size_t>(n * n), placeholder);
    int confirmed = 0;
    for (int index = 0; index < n * n; ++index) {
        // The three finder corners are placed by their patterns above.
        if (index == 0 || index == n - 1 || index == n * (n - 1))
            continue;
        VTPoint_<float>& c = centres[static_cast<std::size_t>(index)];
        VTRef<AlignmentPattern> found =
            findAlignmentInRegion(moduleSize, static_cast<int>(c.x), static_cast<int>(c.y), 3.0f);
        if (!found) {
            c.x = -c.x;
            continue;
        }
        const ResultPoint& second = found->getPoint(1);
        const float dx = second.getX() - c.x;
        const float dy = second.getY() - c.y;
        // A hit further than two of the smaller modules from the prediction is more likely other
        // dark content than the pattern sought, and is treated like a miss. With a minimum of 3
        // pixels the limit is 6.
        if (std::sqrt(dx * dx + dy * dy) > 2.0f * minModuleSize) {
            c.x = -c.x;
            continue;
        }
        ++confirmed;
        c = VTPoint_<float>(second.getX(), second.getY());
        if (found->getRingPoints())
            rings[static_cast<std::size_t>(index)] = found->getRingPoints();
    }
    // Three grid corners are covered by finders, which leaves n * n - 3 places, and at least half
    // of them must be confirmed. For n = 3 that means three of six, for n = 2 the single one.
    if (2 * confirmed < n * n - 3)
        return false;

    candidate.alignmentCentres = centres;
    candidate.alignmentRings = rings;
    candidate.alignTableIndex = tableIndex;
    if (withDetails) {
        // Layout expected by calcBlocksModuleSize: the count first, then the positions, with -1 in
        // unused places. QR versions have at most seven positions per axis, so eight entries
        // suffice.
        int row[8] = {n, -1, -1, -1, -1, -1, -1, -1};
        for (int j = 0; j < n && j < 7; ++j)
            row[j + 1] = positions[static_cast<std::size_t>(j)];
        calcBlocksModuleSize(candidate.alignmentCentres, row, candidate.blockModuleSizes);
    }
    return true;
}

// Builds candidates for up to three centre estimates per finder pattern, one or two dimensions per
// estimate and one or two transforms per dimension. An empty list means that no usable set of
// finder patterns was found or that no transform could be fitted.
SamplerResultList KJQQRModuleSampler::SupplementLocationInfo(const KJQ_CodeArea* area, bool withDetails,
                                                             int partitionModes)
{
    SamplerResultList results;
    if (!image || image->empty())
        return results;
    zxing::qrcode::FinderPatternFinder finder(image, false);
    bool outside = false;
    VTRef<zxing::qrcode::FinderPatternInfo> info = finder.findEx(area, &outside);
    if (!info)
        return results;
    VTRef<FinderPattern> tl = info->getTopLeft();
    VTRef<FinderPattern> tr = info->getTopRight();
    VTRef<FinderPattern> bl = info->getBottomLeft();
    if (!tl || !tr || !bl)
        return results;

    const std::pair<float, float> sizes = calculateModuleSize(tl, tr, bl);
    const float mx = sizes.first;
    const float my = sizes.second;
    // Has to precede computeDimension, which divides by both sizes.
    if (mx < 1.0f || my < 1.0f)
        return results;
    const float ms = (mx + my) / 2.0f;

    // Set once, from the first computed dimension over 50: 1 stops after that estimate, 2 leaves
    // out the third estimate, 3 allows all of them. Large symbols thus cost fewer attempts.
    int estimateLimit = 0;  // unset
    VTRef<AlignmentPattern> alignment;
    const FinderPattern* patterns[3] = {tl.get(), tr.get(), bl.get()};
    for (int k = 0; k < 3; ++k) {
        bool absent = false;
        bool allSameAsFirst = true;
        bool allSameAsSecond = true;
        bool allPositive = true;
        for (const FinderPattern* p : patterns) {
            // A negative x in any of the three patterns marks estimate k as absent, and the whole
            // round is skipped, since a transform needs all three centres from the same estimate.
            absent = absent || p->getPoint(k).getX() < 0.0f;
            allSameAsFirst = allSameAsFirst && sameEstimate(*p, k, 0);
            if (k == 2) {
                allSameAsSecond = allSameAsSecond && sameEstimate(*p, 2, 1);
                allPositive = allPositive && p->getPoint(2).getX() > 0.0f;
            }
        }
        if (absent)
            continue;
        if (k >= 1) {
            if (estimateLimit == 1 || (estimateLimit == 2 && k == 2))
                continue;
            if (allSameAsFirst)
                continue;
            if (k == 2 && allSameAsSecond && allPositive)
                continue;
        }
        const ResultPoint& tlk = tl->getPoint(k);
        const ResultPoint& trk = tr->getPoint(k);
        const ResultPoint& blk = bl->getPoint(k);
        int dim = 0;
        computeDimension(tlk, trk, blk, sizes, dim);

        bool readVersion = false;
        if (estimateLimit == 0 && dim > 50) {
            // Decided from the measured dimension, before the version bits may correct it: 105
            // gives 1, 85 gives 2 and 57 gives 3.
            estimateLimit = dim > 100 ? 1 : (dim > 80 ? 2 : 3);
            readVersion = true;
        } else if (estimateLimit != 0 && dim > 50) {
            readVersion = true;
        }
        if (readVersion) {
            const float trx = tr->getModuleSizes().first;
            const float trY = tr->getModuleSizes().second;
            const float blx = bl->getModuleSizes().first;
            const float bly = bl->getModuleSizes().second;
            // Relative to the top right finder centre, the version block's nearest column is five
            // modules to the left and its six rows run from three modules above to two below. The
            // second pair of points mirrors this for the bottom left finder.
            const VTPoint_<int> a(static_cast<int>(tr->getX() - 5.0f * trx), static_cast<int>(tr->getY() - 3.0f * trY));
            const VTPoint_<int> b(a.x, static_cast<int>(tr->getY() + 2.0f * trY));
            const VTPoint_<int> a2(static_cast<int>(bl->getX() - 3.0f * blx), static_cast<int>(bl->getY() - 5.0f * bly));
            const VTPoint_<int> b2(static_cast<int>(bl->getX() + 2.0f * blx), a2.y);
            const QRVersion* top = ReadTRVersionInfo(image.get(), a, b, trx);
            const QRVersion* left = ReadBLVersionInfo(image.get(), a2, b2, bly);
            // Only two readable copies that agree override the measured dimension. Version 10 in
            // both gives 4 * 10 + 17 = 57; otherwise the measurement stands.
            if (top && left && top->getVersionNumber() == left->getVersionNumber())
                dim = 4 * top->getVersionNumber() + 17;
        }

        std::vector<int> dims;
        if ((dim & 3) == 3) {
            dims = {dim - 2, dim + 2};
        } else {
            if (dim >= 17 && dim <= 181)
                dim = dim <= 21 ? 21 : (dim > 176 ? 177 : dim);
            dims = {dim};
        }

        for (int d : dims) {
            const QRVersion* version = QRVersion::getProvisionalVersionForDimension(d);
            if (!version)
                continue;
            const int dv = version->getDimensionForVersion();
            // The search runs only until one pattern is found. That pattern then serves the
            // remaining dimensions and estimates too, as it is declared outside both loops.
            if (!alignment && !model1Enabled && !version->getAlignmentPatternCenters().empty()) {
                const float brx = tr->getX() - tl->getX() + bl->getX();
                const float bry = tr->getY() - tl->getY() + bl->getY();
                // Fraction of the way from the top left centre to the parallelogram's corner,
                // stopping three modules short. For dimension 25 it is 1 - 3 / 18, or 15 of 18
                // modules, which lands on module coordinate 18.5, the same place createTransform
                // assigns to the alignment point.
                const float q = 1.0f - 3.0f / static_cast<float>(dv - 7);
                const int ex = static_cast<int>(tl->getX() + q * (brx - tl->getX()));
                const int ey = static_cast<int>(tl->getY() + q * (bry - tl->getY()));
                // Keeps the window in proportion to the symbol: dimension 25 allows only factor 4,
                // dimension 45 allows 4 and 8. The factors ascend, so the first one too large ends
                // the search, and a hit in a small window wins over a wider search.
                const int largest = d >= 68 ? 16 : d / 4;
                for (int factor : {4, 8, 16}) {
                    if (factor > largest)
                        break;
                    alignment = findAlignmentInRegion(ms, ex, ey, static_cast<float>(factor));
                    if (alignment)
                        break;
                }
            }
            // Both alignment points are tried only while no dimension over 50 has been met, and
            // only if they differ.
            const bool twoVariants = estimateLimit == 0 && alignment &&
                                     !alignment->getPoint(0).equals(alignment->getPoint(1));
            // Without an alignment point the zone's corner is the second try.
            const bool zoneVariant = !alignment && area;
            for (int variant = 0; variant < (twoVariants || zoneVariant ? 2 : 1); ++variant) {
                const ResultPoint* ap = alignment ? &alignment->getPoint(variant) : nullptr;
                VTRef<VTMatrix> transform = variant == 1 && zoneVariant
                                                ? createTransformToZoneCorner(tlk, trk, blk, *area, d, ms)
                                                : createTransform(&tlk, &trk, &blk, ap, d, d);
                if (!transform)
                    continue;
                std::vector<VTPoint_<float>> grid = {{0.0f, 0.0f},
                                                     {static_cast<float>(d), 0.0f},
                                                     {static_cast<float>(d), static_cast<float>(d)},
                                                     {0.0f, static_cast<float>(d)}};
                std::vector<VTPoint_<float>> corners;
                VTTransform::VTPerspectiveTransform(grid, corners, transform.get());
                if (corners.size() != 4)
                    continue;
                ResultPointList points;
                for (const VTPoint_<float>& c : corners)
                    points.push_back(MakeRef<AlignmentPattern>(c.x, c.y, ms));
                const float side = static_cast<float>(d - 7);
                // The distance between finder centres covers d - 7 modules and is scaled up to the
                // full side. At d = 25, 108 pixels over 18 modules make 150.
                const int width = static_cast<int>(ResultPoint::distance(*tl, *tr) / side * static_cast<float>(d));
                const int height = static_cast<int>(ResultPoint::distance(*tl, *bl) / side * static_cast<float>(d));
                auto candidate = MakeRef<KJQSamplerResult>(points, transform, ms, width, height, outside);
                candidate->setDimension(d, 0);
                // Packs both loop numbers into one value for the sort below: variant 1 of estimate
                // 2 is 33, which splits back into 33 % 16 = 1 and 33 / 16 = 2.
                candidate->candidateId = variant + 16 * k;
                if ((partitionModes & kQRPartitionAlignment) != 0 &&
                    (version->getVersionNumber() >= 7 || withDetails))
                    buildAlignmentGrid(*candidate, transform.get(), d, ms, std::min(mx, my), withDetails);
                if (withDetails) {
                    candidate->finderPatterns[0] = tl;
                    candidate->finderPatterns[1] = tr;
                    candidate->finderPatterns[2] = bl;
                    const FinderPattern* owners[3] = {tl.get(), tr.get(), bl.get()};
                    for (int f = 0; f < 3; ++f) {
                        candidate->finderRings[2 * f] = owners[f]->horizontalRingPoints();
                        candidate->finderRings[2 * f + 1] = owners[f]->verticalRingPoints();
                    }
                }
                results.push_back(candidate);
            }
        }
    }

    // Puts the first variant of every estimate ahead of the second variants, giving the id order
    // 0, 16, 32, 1, 17, 33. Two dimensions tried for the same estimate share an id, and the stable
    // sort keeps them in the order they were tried.
    std::stable_sort(results.begin(), results.end(),
                     [](const VTRef<KJQSamplerResult>& a, const VTRef<KJQSamplerResult>& b) {
                         const int va = a->candidateId % 16;
                         const int vb = b->candidateId % 16;
                         if (va != vb)
                             return va < vb;
                         return a->candidateId / 16 < b->candidateId / 16;
                     });
    return results;
}

// Appends one pair of module sizes, x then y, for each block between four neighbouring centres,
// row by row, (n - 1) * (n - 1) in all. Existing entries of out are kept, and nothing is added
// when the row is null, has fewer than two positions or asks for more centres than given.
void calcBlocksModuleSize(std::vector<VTPoint_<float>>& centres, const int* tableRow,
                          std::vector<std::pair<float, float>>& out)
{
    if (!tableRow)
        return;
    const int n = tableRow[0];
    const int* p = tableRow + 1;
    if (n < 2 || centres.size() < static_cast<std::size_t>(n * n))
        return;
    for (int r = 1; r < n; ++r) {
        for (int j = 0; j + 1 < n; ++j) {
            const VTPoint_<float>& tl = centres[static_cast<std::size_t>((r - 1) * n + j)];
            const VTPoint_<float>& tr = centres[static_cast<std::size_t>((r - 1) * n + j + 1)];
            const VTPoint_<float>& bl = centres[static_cast<std::size_t>(r * n + j)];
            const VTPoint_<float>& br = centres[static_cast<std::size_t>(r * n + j + 1)];
            // Averages the block's top and bottom edges and divides by the modules between them.
            // Edges of 96 and 100 pixels over 16 modules give 196 / 16 / 2 = 6.125. Neighbouring
            // positions must differ, or the divisor would be zero.
            const float x = ((tr.x - tl.x) + (br.x - bl.x)) / static_cast<float>(p[j + 1] - p[j]) / 2.0f;
            const float y = ((bl.y - tl.y) + (br.y - tr.y)) / static_cast<float>(p[r] - p[r - 1]) / 2.0f;
            out.emplace_back(x, y);
        }
    }
}

void QRSampling(SamplerResultList& results, const VTRef<VTMatrix>& image, const VTRef<VTMatrix>& greyImage,
                VTRef<VTMatrix>& greyOut, const KJQ_CodeArea* area, const DecodeUnitSettings* settings)
{
    auto sampler = MakeRef<KJQQRModuleSampler>(image, greyImage, settings, false);
    // Replaces whatever results held before. Without details, alignment grids are built from
    // version 7 upwards and the finder rings and block sizes stay unset. Locating must come first,
    // because the sampling call works on this list.
    results = sampler->SupplementLocationInfo(area, false, kQRPartitionWholeBarcode | kQRPartitionAlignment);
    sampler->BarcodeModuleSampling(results, greyOut);
}

}  // namespace kjq
}  // namespace veltrosan

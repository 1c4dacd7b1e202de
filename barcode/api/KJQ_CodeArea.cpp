/*
 * Builds, copies, measures and maps the record of one located barcode zone, whose four corners,
 * candidate kinds and per-symbology details travel together. Edge lines are turned into corners
 * held inside the image; side lengths and interior angles then decide whether the zone needs
 * rectifying, and a warp returns a mapped clone while the source stays as it was. The candidate
 * kinds, a bit mask, steer nearly every step: border margin, perspective thresholds, which inner
 * points are mapped, and drawing colour. The longest side is cached, so code that moves the
 * corners must call Init before asking for it again.
 */
#include "api/KJQ_CodeArea.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "api/ZoneBorderMargin.h"
#include "falvex/VTDraw.h"
#include "falvex/VTTransform.h"
#include "twod/common/Result.h"
#include "twod/datamatrix/DataMatrixDecodeInfo.h"
#include "twod/pdf417/PDF417DecodeInfo.h"

namespace veltrosan {
namespace kjq {

namespace {

// The smallest int: any measured side beats it in a std::max, and a plain test for below zero
// tells it from a real length.
constexpr int kUnsetLength = static_cast<int>(0x80000000);

// value with two decimals, as "%.2f" prints it. Module sizes are mostly
// whole, half or quarter pixels: a float times 100 is exact in a double,
// so when that is whole the digits need no general float formatting.
char* putTwoDecimals(char* at, char* end, float value)
{
    const double hundredths = static_cast<double>(value) * 100.0;
    // The bound keeps the cast to long long in range and also sends NaN and infinities to the
    // general path. Negative zero goes there too, since an integer would lose the sign that %.2f
    // prints.
    if (std::fabs(hundredths) < 1e15 && hundredths == std::floor(hundredths) &&
        !(hundredths == 0 && std::signbit(value))) {
        // For -1.25 this is -125: the sign is written first, then 125 / 100 gives 1, and the
        // remainder 25 gives the digits 2 and 5, so the text is -1.25.
        const long long n = static_cast<long long>(hundredths);
        const unsigned long long magnitude = static_cast<unsigned long long>(n < 0 ? -n : n);
        if (n < 0)
            *at++ = '-';
        at = std::to_chars(at, end, magnitude / 100).ptr;
        *at++ = '.';
        *at++ = static_cast<char>('0' + magnitude % 100 / 10);
        *at++ = static_cast<char>('0' + magnitude % 10);
        return at;
    }
    return std::to_chars(at, end, value, std::chars_format::fixed, 2).ptr;
}

bool isNearRightAngle(int degrees, int tolerance)
{
    return degrees >= 90 - tolerance && degrees <= 90 + tolerance;
}

// Maps the zone's points through one matrix; float points go through the
// float overload so that truncation happens once, at the end. Under the
// identity a point the mapping would return unchanged is kept as it is:
// ints the float conversion holds exactly, floats finite and not negative
// zeros (a non-finite one maps to 0, a negative zero to a positive one).
class ZoneMapping {
public:
    // The identity test runs once here, so mapping many points does not repeat it. The matrix is
    // borrowed and must outlive this object.
    explicit ZoneMapping(const VTMatrix* m) : m_m(m), m_identity(VTTransform::IsIdentityMatrix(m)) {}

    bool Keeps(const VTPoint_<int>& p) const { return m_identity && keptInFloat(p.x) && keptInFloat(p.y); }
    bool Keeps(const VTPoint_<float>& p) const { return m_identity && keptAsIs(p.x) && keptAsIs(p.y); }
    bool KeepsAll(const VTPoint_<int>* points, int n) const
    {
        return std::all_of(points, points + n, [this](const VTPoint_<int>& p) { return Keeps(p); });
    }

    template <typename P>
    P operator()(const P& p) const
    {
        if (Keeps(p))
            return p;
        P out = p;
        VTTransform::CalOperatePt(p, out, m_m);
        return out;
    }

    void All(VTPoint_<int>* points, int n) const
    {
        for (int i = 0; i < n; ++i)
            points[i] = (*this)(points[i]);
    }

private:
    // A float has 24 significant bits, so every int up to 16777216 in magnitude survives the
    // conversion; 16777217 would come back as 16777216 and therefore has to take the real mapping.
    static bool keptInFloat(int v) { return v >= -(1 << 24) && v <= (1 << 24); }
    static bool keptAsIs(float v) { return std::isfinite(v) && !(v == 0.0f && std::signbit(v)); }

    const VTMatrix* m_m;
    bool m_identity;
};

// Length of the side from corner k to the next, with corner 3 joining back to corner 0, rounded to
// the nearest pixel: a step of (2, 2) is 2.83 and gives 3.
int sideLength(const VTPoint_<int>* v, int k)
{
    const VTPoint_<int>& a = v[k];
    const VTPoint_<int>& b = v[(k + 1) % 4];
    return static_cast<int>(std::hypot(static_cast<double>(b.x - a.x), static_cast<double>(b.y - a.y)) + 0.5);
}

// Sides are summed unrounded, because WarpPerspective divides two of these sums and rounding would
// distort the scale of small zones.
double perimeter(const VTPoint_<int>* v)
{
    double sum = 0;
    for (int k = 0; k < 4; ++k)
        sum += std::hypot(static_cast<double>(v[(k + 1) % 4].x - v[k].x), static_cast<double>(v[(k + 1) % 4].y - v[k].y));
    return sum;
}

// The geometry of an area adds and subtracts two of its coordinates in int.
constexpr float kFarthestCoordinate = static_cast<float>(std::numeric_limits<int>::max() / 2);

// The corners of an area through a perspective, truncated as a point
// mapping truncates them; false when one lands out of reach, as corners near
// the perspective's horizon do.
bool MapCorners(const VTPoint_<int>* from, VTPoint_<int>* to, const VTMatrix* m)
{
    // The matrix is read once for the four, each mapped as on its own.
    VTPoint_<float> corners[4];
    VTPoint_<float> mapped[4];
    for (int k = 0; k < 4; ++k)
        corners[k] = VTPoint_<float>(from[k]);
    VTTransform::CalOperatePts(corners, mapped, 4, m);
    for (int k = 0; k < 4; ++k) {
        // Written as a negated "within reach" so that a NaN coordinate, which fails every
        // comparison, is rejected as well. The check comes before the conversion to int; on false,
        // the output may already hold some corners and must not be used.
        if (!(std::fabs(mapped[k].x) <= kFarthestCoordinate && std::fabs(mapped[k].y) <= kFarthestCoordinate))
            return false;
        to[k] = VTPoint_<int>(mapped[k]);
    }
    return true;
}

// |a - b| / min(a, b), counting a zero side as far off square.
bool sidesDifferTooMuch(double a, double b)
{
    const double shorter = std::min(a, b);
    if (shorter <= 0)
        return true;
    // Strictly more than a quarter: sides of 100 and 125 pass as similar, 100 and 130 (0.30) do
    // not.
    return std::fabs(a - b) / shorter > 0.25;
}

}  // namespace

BarcodeFormatContainer::BarcodeFormatContainer(const BarcodeFormatContainer& other)
    : VTObjectBase(other), locatedType(other.locatedType)
{
    // One block of bytes, with no library call for eleven of them.
    std::memcpy(formatScores, other.formatScores, sizeof(formatScores));
}

// Only the kinds and scores are taken over; the base object is not assigned.
BarcodeFormatContainer& BarcodeFormatContainer::operator=(const BarcodeFormatContainer& other)
{
    locatedType = other.locatedType;
    std::memcpy(formatScores, other.formatScores, sizeof(formatScores));
    return *this;
}

int BarcodeFormatContainer::GetIndex(int format)
{
    // Any value with the lowest bit set lands in slot 0, even a mix such as 0x3. Even mixes such
    // as 0x6 match no case below and yield -1, as does LBF_ONED_UNCONFIRMED alone.
    if (format & 1)
        return 0;
    switch (format) {
    case LBF_PDF417: return 1;
    case LBF_DATAMATRIX: return 2;
    case LBF_QR_CODE: return 3;
    case LBF_AZTEC: return 4;
    case LBF_GS1_DATABAR: return 5;
    case LBF_MAXICODE: return 6;
    case LBF_MICRO_PDF417: return 7;
    case LBF_MICRO_QR: return 8;
    case LBF_POSTALCODE: return 9;
    case LBF_DOTCODE: return 10;
    default: return -1;
    }
}

// A format without a slot reads as 0, which callers cannot tell from a stored score of 0.
int BarcodeFormatContainer::GetFormatScore(int format) const
{
    const int slot = GetIndex(format);
    return slot < 0 ? 0 : formatScores[slot];
}

// Scores are kept in a signed byte, so they must lie within -128 to 127. A format without a slot
// is ignored silently.
void BarcodeFormatContainer::SetFormatScore(int format, int score)
{
    const int slot = GetIndex(format);
    if (slot >= 0)
        formatScores[slot] = static_cast<std::int8_t>(score);
}

KJQ_CodeArea::KJQ_CodeArea(int width, int height)
{
    imageWidth = width;
    imageHeight = height;
}

KJQ_CodeArea::KJQ_CodeArea(const KJQ_CodeArea& other)
    : VTRegionObject(other), KJQ_CodeAreaMembers(other), m_longestBorderLength(other.m_longestBorderLength)
{
}

KJQ_CodeArea::KJQ_CodeArea(const KJQ_CodeArea& other, AsAssigned)
    : VTRegionObject(other, AsAssigned()), KJQ_CodeAreaMembers(other),
      m_longestBorderLength(other.m_longestBorderLength)
{
}

KJQ_CodeArea& KJQ_CodeArea::operator=(const KJQ_CodeArea& other)
{
    if (this != &other) {
        AssignRegion(other);
        KJQ_CodeAreaMembers::operator=(other);
        m_longestBorderLength = other.m_longestBorderLength;
    }
    return *this;
}

KJQ_CodeArea::~KJQ_CodeArea() = default;

VTRef<KJQ_CodeArea> KJQ_CodeArea::Clone() const
{
    return VTRef<KJQ_CodeArea>(new KJQ_CodeArea(*this, AsAssigned()));
}

void KJQ_CodeArea::CopyTo(KJQ_CodeArea* destination) const
{
    // Assignment never touches a reference count, so the destination's
    // holders stay as they were.
    if (destination)
        *destination = *this;
}

void KJQ_CodeArea::Init()
{
    m_longestBorderLength = kUnsetLength;
}

// The base class first derives the corners from the edges, then each is clamped and stored again.
// The margin depends on the located type, so that must be set beforehand. With a margin of 2 and a
// width of 100, x ends up between 2 and 97.
void KJQ_CodeArea::CalcIntersectionsOfEdges()
{
    VT_Quad::CalcIntersectionsOfEdges();
    const int margin = ZoneBorderMargin(formatContainer.locatedType);
    auto clamp = [margin](int v, int size) {
        if (v <= margin)
            return margin;
        if (v >= size - 1 - margin)
            return size - 1 - margin;
        return v;
    };
    VTPoint_<int> vertices[4];
    for (int k = 0; k < 4; ++k)
        vertices[k] = VTPoint_<int>(clamp(m_vertices[k].x, imageWidth), clamp(m_vertices[k].y, imageHeight));
    SetVertices(vertices);
}

std::string KJQ_CodeArea::toString() const
{
    // It keys the zone's region id as well as the logs: written without
    // printf, to the same text (to_chars with a precision prints as %.2f).
    std::string text = VT_Quad::toString();
    char number[64];  // the widest float in fixed notation is 43 characters
    text += ", ";
    text.append(number, putTwoDecimals(number, number + sizeof(number), moduleSize));
    text += ", format ";
    text.append(number, std::to_chars(number, number + sizeof(number), formatContainer.locatedType).ptr);
    return text;
}

// Measured on the first call after Init and then served from the cache, which is why the method is
// not const. Copies and clones carry the cached value along.
int KJQ_CodeArea::GetLongestBorderLength()
{
    if (m_longestBorderLength < 0) {
        for (int k = 0; k < 4; ++k)
            m_longestBorderLength = std::max(m_longestBorderLength, sideLength(m_vertices, k));
    }
    return m_longestBorderLength;
}

int KJQ_CodeArea::GetValidQRPatternNumber() const
{
    int count = 0;
    for (const QRLocationPattern& pattern : qrFinderPatterns)
        count += pattern.score >= 0 ? 1 : 0;
    return count;
}

bool KJQ_CodeArea::IsVerticesInImage() const
{
    for (const VTPoint_<int>& v : m_vertices) {
        if (v.x < 0 || v.x >= imageWidth || v.y < 0 || v.y >= imageHeight)
            return false;
    }
    return true;
}

// Works in two stages: first whether the kind and shape of the zone make a transform worth
// considering, then whether the distortion is large enough to justify it. Both must hold, and some
// kinds are refused at the very end regardless.
bool KJQ_CodeArea::NeedToDoPersPective() const
{
    const int t = formatContainer.locatedType;
    const int* a = GetInteriorAngles();
    // Two neighbouring right angles alone do not make a rectangle: a symbol
    // foreshortened towards one edge is a right trapezoid.
    bool need = (t & (LBF_ONED | LBF_PDF417)) != 0 || !std::all_of(a, a + 4, [](int angle) {
        return isNearRightAngle(angle, 2);
    });
    bool allSidesFound = true;
    int maxDeviation = 0;
    for (int k = 0; k < 4; ++k) {
        maxDeviation = std::max(maxDeviation, std::abs(a[k] - 90));
        if (!sideBoundFound[k])
            allSidesFound = false;
    }
    double s[4];
    for (int k = 0; k < 4; ++k)
        s[k] = std::hypot(static_cast<double>(m_vertices[(k + 1) % 4].x - m_vertices[k].x),
                          static_cast<double>(m_vertices[(k + 1) % 4].y - m_vertices[k].y));
    // Sides 0 and 3 meet at corner 0. With a module size of 4, a difference above 20 pixels asks
    // for the transform, as does a first angle more than 2 degrees off square. Otherwise a QR zone
    // still asks for it once all four sides were found. A zone marked both QR and Micro QR takes
    // this branch.
    if (t & LBF_QR_CODE) {
        if (std::fabs(s[0] - s[3]) > 5 * moduleSize || !isNearRightAngle(a[0], 2))
            need = true;
        else
            need = need || allSidesFound;
    } else if ((t & LBF_MICRO_QR) && isNearRightAngle(a[0], 1)) {
        // A first angle within 1 degree of square overrules whatever the general angle test
        // decided.
        need = false;
    }
    if (!need)
        return false;
    // One-dimensional candidates tolerate more slant: a worst angle of 94 degrees counts as skewed
    // for other kinds, but not when LBF_ONED is set. Opposite sides of unequal length count for
    // either.
    const bool skewed = maxDeviation > ((t & LBF_ONED) ? 10 : 3) || sidesDifferTooMuch(s[0], s[2]) ||
                        sidesDifferTooMuch(s[1], s[3]);
    // DataBar is refused only when it is the sole kind, while a MaxiCode or postal bit refuses the
    // zone in any mix.
    return skewed && t != LBF_GS1_DATABAR && !(t & (LBF_MAXICODE | LBF_POSTALCODE));
}

// The corners are mapped before cloning, so a failure costs no copy. Everything not remapped below
// keeps the value the clone took from this zone.
VTRef<KJQ_CodeArea> KJQ_CodeArea::WarpPerspective(const VTMatrix* m) const
{
    const ZoneMapping mapping(m);
    const bool cornersKept = mapping.KeepsAll(m_vertices, 4);
    VTPoint_<int> vertices[4];
    if (cornersKept)
        std::memcpy(vertices, m_vertices, sizeof(vertices));  // in line, not a library call
    else if (!m || m->rows() != 3 || m->cols() != 3 || !MapCorners(m_vertices, vertices, m))
        return VTRef<KJQ_CodeArea>();
    VTRef<KJQ_CodeArea> out = Clone();
    KJQ_CodeArea& copy = *out;

    copy.SetVertices(vertices);
    // The clone brought along the cached longest side of the old corners, so it is dropped once
    // the new ones are set.
    copy.Init();
    copy.angle = copy.GetOrientationAngle();
    // An angle of 80 is 10 away from 90 and gives 2 (vertical); an angle of 10 is 80 away and
    // gives 1 (horizontal).
    copy.orientation = std::abs(copy.angle % 180 - 90) < 45 ? 2 : 1;

    // Corners left in place (a transform that keeps the zone where it is)
    // keep its sizes: the two perimeters would divide to exactly one.
    const bool unmoved = cornersKept || std::equal(vertices, vertices + 4, m_vertices);
    const double sourcePerimeter = unmoved ? 0.0 : perimeter(m_vertices);
    // One scale for the whole zone, taken from the perimeters: 400 growing to 600 gives 1.5, so a
    // module size of 2 becomes 3. Unmoved or zero-perimeter zones use exactly 1.
    const float s = sourcePerimeter > 0 ? static_cast<float>(perimeter(vertices) / sourcePerimeter) : 1.0f;
    copy.moduleSize = s * moduleSize;
    copy.oneDReferencePoint = mapping(oneDReferencePoint);

    // Most blocks below compare the whole located type, so a zone that still has several candidate
    // kinds skips them. DataBar tests only its bit and also runs for a mix such as 0x21.
    const int t = formatContainer.locatedType;
    if (t == LBF_POSTALCODE)
        mapping.All(copy.postalBarPoints.data(), static_cast<int>(copy.postalBarPoints.size()));
    if (t & LBF_GS1_DATABAR) {
        for (DataBarFindPattern* pattern : {&copy.dataBarInfo.upperRowPattern, &copy.dataBarInfo.lowerRowPattern}) {
            pattern->startPoint = mapping(pattern->startPoint);
            pattern->endPoint = mapping(pattern->endPoint);
        }
    }
    if (t == LBF_AZTEC) {
        const VTPoint_<int> centre = mapping(
            VTPoint_<int>(static_cast<int>(aztecCentre[0]), static_cast<int>(aztecCentre[1])));
        copy.aztecCentre[0] = static_cast<float>(centre.x);
        copy.aztecCentre[1] = static_cast<float>(centre.y);
        mapping.All(copy.aztecCorners, 4);
        copy.aztecModuleSize = aztecModuleSize * s;
    }
    if (t == LBF_QR_CODE || t == LBF_MICRO_QR) {
        // Each record maps on its own: the finder patterns, then their
        // timing lines, in two plain passes.
        for (QRLocationPattern& pattern : copy.qrFinderPatterns) {
            // Records without a positive module size hold no pattern to move and stay untouched.
            if (pattern.moduleSize > 0) {
                const VTPoint_<float> centre = mapping(VTPoint_<float>(pattern.centerX, pattern.centerY));
                pattern.centerX = centre.x;
                pattern.centerY = centre.y;
                pattern.moduleSize *= s;
                // Corners pass through the float mapping and are truncated once at the end; the
                // centre above keeps its fraction.
                for (VTPoint_<int>& corner : pattern.vertices)
                    corner = VTPoint_<int>(mapping(VTPoint_<float>(corner)));
            }
        }
        for (QRTimingPatternInfo& timing : copy.qrTimingPatterns) {
            if (timing.score >= 0) {
                timing.startPoint = mapping(timing.startPoint);
                timing.endPoint = mapping(timing.endPoint);
                timing.moduleSize *= s;
            }
        }
    }
    if (t == LBF_DATAMATRIX) {
        for (SideModule& side : copy.sideModules)
            side.width *= s;
    }
    if (t == LBF_MAXICODE) {
        MaxiCodeInfo& maxi = copy.maxiCodeInfo;
        maxi.point2 = maxi.point1;
        maxi.scale = static_cast<int>(s);
        // Read from this zone rather than the copy, so that the point is not mapped twice.
        maxi.point1 = mapping(maxiCodeInfo.point1);
        maxi.point2 = mapping(maxiCodeInfo.point1);
        maxi.size = maxiCodeInfo.size * s;
        maxi.value1 = static_cast<int>(maxiCodeInfo.value1 * s);
        maxi.value2 = static_cast<int>(maxiCodeInfo.value2 * s);
        mapping.All(maxi.corners, 4);
        // Inverting and scaling happen on a clone, so the caller's matrix is left unchanged.
        VTRef<VTMatrix> transform = m->CloneRef();
        transform->Invert();
        if (s != 1.0f)
            VTTransform::AddScaleTimeToOperateMat(transform.get(), s, s);
        transform->Invert();
        maxi.transform = transform;
        maxi.value64 = 0;
    }
    if (t == LBF_PDF417) {
        Pdf417LocationInfo& pdf = copy.pdf417Info;
        if (pdf.hasStartPattern)
            mapping.All(pdf.startLine, 2);
        if (pdf.hasStopPattern)
            mapping.All(pdf.stopLine, 2);
        if (pdf.minCodewordWidth > 0)
            pdf.minCodewordWidth *= s;
        if (pdf.maxCodewordWidth > 0)
            pdf.maxCodewordWidth *= s;
        // A common positive scale cannot reverse the pair, so this acts only on widths that were
        // already out of order.
        if (pdf.minCodewordWidth > pdf.maxCodewordWidth)
            std::swap(pdf.minCodewordWidth, pdf.maxCodewordWidth);
    }
    // Depends on the mark record itself, not on the located type. The sizes are ints and are
    // truncated after scaling: 7 at 1.5 becomes 10.
    if (markMatrixInfo.roundId >= 0) {
        MarkMatrixBarcodeInfo& marks = copy.markMatrixInfo;
        for (int* size : {&marks.markSizeA, &marks.markSizeB, &marks.markWidthMin, &marks.markWidthMax,
                          &marks.markHeightMin, &marks.markHeightMax, &marks.modulePitchA, &marks.modulePitchB})
            *size = static_cast<int>(*size * s);
        mapping.All(marks.markCentres.data(), static_cast<int>(marks.markCentres.size()));
        mapping.All(marks.areaVertices, 4);
    }
    return out;
}

// True when at least one of ONED, PDF417, GS1_DATABAR or MICRO_PDF417 is set and nothing else
// besides LBF_ONED_UNCONFIRMED. So 0x401 passes, while 0x400 alone and 0x5 do not.
bool IsSimilar1DBarcodeFormat(const BarcodeFormatContainer& container)
{
    const int t = container.locatedType;
    return (t & 0xA3) != 0 && (t & ~0x4A3) == 0;
}

// Accepts PDF417, MICRO_PDF417 or both, with no other bit; an empty type fails the first test.
bool IsSimilarPDF417BarcodeFormat(const BarcodeFormatContainer& container)
{
    const int t = container.locatedType;
    return (t & 0x82) != 0 && (t & ~0x82) == 0;
}

// Same scheme for QR_CODE and MICRO_QR.
bool IsSimilarQRBarcodeFormat(const BarcodeFormatContainer& container)
{
    const int t = container.locatedType;
    return (t & 0x108) != 0 && (t & ~0x108) == 0;
}

// Exact matches only, so a zone with two candidate kinds gets the default colour.
void GetCodeAreaColor(const BarcodeFormatContainer& container, int& first, int& second, int& third)
{
    switch (container.locatedType) {
    case LBF_ONED: first = 0, second = 255, third = 0; break;
    case LBF_PDF417: first = 255, second = 0, third = 0; break;
    case LBF_QR_CODE: first = 0, second = 0, third = 255; break;
    case LBF_DATAMATRIX: first = 255, second = 255, third = 0; break;
    case LBF_AZTEC: first = 0, second = 255, third = 255; break;
    default: first = 177, second = 66, third = 33; break;
    }
}

// Corners are multiplied by scale for an image enlarged by that factor; the zone itself is not
// altered. Each corner is labelled with its index, which shows the vertex order.
void DrawKJQCodeArea(VTMatrix* image, KJQ_CodeArea& zone, int scale)
{
    if (!image)
        return;
    VTPoint_<int> points[4];
    for (int k = 0; k < 4; ++k)
        points[k] = VTPoint_<int>(zone.GetVertex(k).x * scale, zone.GetVertex(k).y * scale);
    int first = 0, second = 0, third = 0;
    GetCodeAreaColor(zone.formatContainer, first, second, third);
    VTDraw::DrawPolygon(image, points, 4, first, second, third, false);
    for (int k = 0; k < 4; ++k)
        VTDraw::DrawTextStr(image, k, points[k], 0.5f, 0, 255, 0);
}

// Holds the caller's zone rather than a clone, so changes made through either reference show in
// both. The other constructor creates a fresh zone of its own.
KJQCodeAreaUnit::KJQCodeAreaUnit(VTRef<KJQ_CodeArea>& zone, int tag) : codeArea(zone), tag(tag) {}

KJQCodeAreaUnit::KJQCodeAreaUnit(int width, int height, int tag)
    : codeArea(MakeRef<KJQ_CodeArea>(width, height)), tag(tag)
{
}

KJQCodeAreaUnit::~KJQCodeAreaUnit() = default;

}  // namespace kjq
}  // namespace veltrosan

/*
 * Turns a decoder result into a region with four corners and a block of common data, and re-bases
 * such readings from the image they were decoded in onto the source image. Placement::Through maps
 * a reading's corners and finds the scale for its module size; a constructor or
 * MoveOntoSourceImage then applies that placement. Whole-pixel shifts take an integer path, other
 * transforms go through VTTransform. A placement holds finished corners, so it fits only readings
 * that share both the corners and the transform it was made from.
 */
#include "sections/BarcodeResultCommonInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "api/BarcodeFormatNames.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/VTTransform.h"
#include "ostrune/MathUtils.h"
#include "sections/LocalizedBarcodeObject.h"

namespace veltrosan {
namespace kjq {

namespace {

// Whether m only shifts by whole pixels (a crop's frame) and reading lies
// near enough that the general mapping, done in float, moves each corner by
// exactly that shift and finds a scale of exactly 1.
bool wholePixelShift(const VTMatrix* m, const VT_Quad& reading, VTPoint_<int>& shift)
{
    constexpr int kReach = 1 << 22;  // sums stay whole numbers in a float
    if (!VTTransform::IsShiftMatrix(m))
        return false;
    // The translation sits in column 2 of the first two rows and is read as double, so the matrix
    // must store doubles.
    const double dx = m->GetMat().ptr<double>(0)[2];
    const double dy = m->GetMat().ptr<double>(1)[2];
    // Written as a negated test so that NaN is rejected too. The casts to int below rely on this
    // bound to stay in range.
    if (!(std::fabs(dx) <= kReach && std::fabs(dy) <= kReach))
        return false;
    // Within reach a value is whole exactly when its truncation gives it back.
    const VTPoint_<int> whole(static_cast<int>(dx), static_cast<int>(dy));
    if (static_cast<double>(whole.x) != dx || static_cast<double>(whole.y) != dy)
        return false;
    // -kReach <= v <= kReach, as one unsigned comparison.
    const auto near = [](int v) { return static_cast<unsigned>(v) + unsigned{kReach} <= 2 * unsigned{kReach}; };
    // At v = -4194304 the unsigned sum is 0 and passes; at -4194305 it wraps round to the largest
    // unsigned value and fails.
    for (int k = 0; k < 4; ++k) {
        const VTPoint_<int>& p = reading.GetVertex(k);
        if (!near(p.x) || !near(p.y))
            return false;
    }
    // Written only on success, so a false return leaves the caller's shift untouched.
    shift = whole;
    return true;
}

// The result's format, its name, text and bytes as one block; the text
// keeps its NUL characters for the caller to drop.
KJQResultCommon readingData(const zxing::Result* result)
{
    // The constructor calls this in its initializer list, ahead of its own null check, so a null
    // result has to yield a default block here.
    if (!result)
        return KJQResultCommon();
    const ALGBarcodeFormat format = result->getBarcodeFormat();
    return KJQResultCommon(format, format != 0 ? GetBarcodeFormatString(format) : nullptr, result->getText(),
                           result->getRawBytes());
}

}  // namespace

void CopyOneDResultDetails(zxing::Result& result, COneDCodeDetails& details)
{
    const zxing::OneDResultDetails& source = result.getOneDDetails();
    COneDCodeDetails copy;
    // A character of 0 counts as absent, and its bytes and length then keep their defaults.
    if (source.startCharacter != 0) {
        copy.startCharsBytes = new unsigned char[1]{source.startCharacter};
        copy.startCharsBytesLength = 1;
    }
    if (source.stopCharacter != 0) {
        copy.stopCharsBytes = new unsigned char[1]{source.stopCharacter};
        copy.stopCharsBytesLength = 1;
    }
    for (int k = 0; k < 2; ++k) {
        copy.startPatternRange[k] = source.startPatternRange[k];
        copy.middlePatternRange[k] = source.middlePatternRange[k];
        copy.endPatternRange[k] = source.endPatternRange[k];
    }
    details = copy;
}

BarcodeResultCommonInfo::BarcodeResultCommonInfo(const VTRef<VTMatrix>& image, const VTRef<zxing::Result>& result)
    : m_common(readingData(result.get()))
{
    VTPoint_<int> vertices[4];
    if (result) {
        const zxing::Result::Points& points = result->getResultPoints();
        for (std::size_t k = 0; k < 4 && k < points.size(); ++k) {
            // The cast drops fractions toward zero, so 12.9 becomes 12. A missing or null point
            // leaves its vertex as constructed, which is why HasLocation should be asked first
            // when the location matters.
            if (points[k])
                vertices[k] = VTPoint_<int>(static_cast<int>(points[k]->getX()), static_cast<int>(points[k]->getY()));
        }
    }
    // Done before the null check, so that even an object made from a null result is a
    // decoded-barcode region.
    InitVTRegionObject(ROET_DECODED_BARCODE, image.get(), vertices);
    if (!result)
        return;
    // The text without the NUL characters some symbols carry; the raw bytes
    // keep them. Most texts hold none.
    std::string& text = m_common.text;
    if (std::memchr(text.data(), '\0', text.size()) != nullptr)
        text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    m_common.confidence = result->getConfScore();
    m_common.moduleSize = result->getModuleSize();
    m_common.isDPM = result->getIsDPM();
    m_common.isMirrored = result->getIsMirrored();
    // The formats are tested as bit masks and the first match wins, so at most one family's
    // details are filled in.
    if (m_common.format & BF_ONED)
        CopyOneDResultDetails(*result, m_common.oneDDetails);
    else if (m_common.format & BF_QR_CODE)
        m_common.qrDetails = result->getQRCodeDetails();
    else if (m_common.format & BF_PDF417)
        m_common.pdf417Details = result->getPDF417Details();
    else if (m_common.format & BF_DATAMATRIX)
        m_common.dataMatrixDetails = result->getDataMatrixDetails();
    else if (m_common.format & BF_AZTEC)
        m_common.aztecDetails = result->getAztecDetails();
}

BarcodeResultCommonInfo::Placement BarcodeResultCommonInfo::Placement::Through(const BarcodeResultCommonInfo& reading,
                                                                               const VTMatrix* transform)
{
    VTPoint_<int> shift;
    if (!wholePixelShift(transform, reading, shift))
        return Through(reading, transform, GetScaleLevelFromTransformMat(transform));
    // The scale keeps its default of 1, so the module size will not change. A corner at (10, 20)
    // with a shift of (100, -5) lands on (110, 15); both terms are bounded by wholePixelShift, so
    // the sums cannot overflow.
    Placement place;
    for (int k = 0; k < 4; ++k) {
        const VTPoint_<int>& corner = reading.GetVertex(k);
        place.corners[k] = VTPoint_<int>(corner.x + shift.x, corner.y + shift.y);
    }
    return place;
}

BarcodeResultCommonInfo::Placement BarcodeResultCommonInfo::Placement::Through(const BarcodeResultCommonInfo& reading,
                                                                               const VTMatrix* transform, float scale)
{
    Placement place;
    VTPoint_<int> from[4];
    for (int k = 0; k < 4; ++k)
        from[k] = reading.GetVertex(k);
    VTTransform::CalOperatePts(from, place.corners, 4, transform);
    // Taken as given and not checked against the transform; the caller vouches that the two belong
    // together.
    place.scale = scale;
    return place;
}

BarcodeResultCommonInfo::BarcodeResultCommonInfo(VTRef<VTSourceImageObject>& sourceImage,
                                                 const BarcodeResultCommonInfo* other, const Placement& place)
    : m_common(other->m_common)
{
    // The data was copied from other first because the move scales this object's own module size.
    MoveOntoSourceImage(sourceImage, place);
}

void BarcodeResultCommonInfo::MoveOntoSourceImage(VTRef<VTSourceImageObject>& sourceImage, const Placement& place)
{
    // What a new region starts without; the source image is set after the
    // corners, so no id is computed on the way.
    m_targetROIDefName.clear();
    m_referenceRegion.reset();
    m_sourceImage.reset();
    InitVTRegionObject(ROET_DECODED_BARCODE, sourceImage ? sourceImage->GetImage() : nullptr, place.corners);
    SetSourceImageObject(sourceImage);
    // The stored value itself is scaled, so a second move would scale it again: a size of 4 at
    // scale 2 becomes 8, then 16.
    m_common.moduleSize = MathUtils::round(place.scale * static_cast<float>(m_common.moduleSize));
}

BarcodeResultCommonInfo::BarcodeResultCommonInfo(VTRef<VTSourceImageObject>& sourceImage,
                                                 const BarcodeResultCommonInfo* other)
    : m_common(other->m_common)
{
    // Corners and module size are taken over unscaled, so other must already be in source image
    // coordinates.
    InitVTRegionObject(ROET_DECODED_BARCODE, sourceImage ? sourceImage->GetImage() : nullptr,
                       other->GetRegionQuad());
    SetSourceImageObject(sourceImage);
}

// m_publicElement is not in the initializer list and so starts null: the copy does not take over
// other's face and needs its own through setPublicElement.
BarcodeResultCommonInfo::BarcodeResultCommonInfo(const BarcodeResultCommonInfo& other)
    : VTRegionObject(other), m_common(other.m_common)
{
}

BarcodeResultCommonInfo::~BarcodeResultCommonInfo() = default;

bool BarcodeResultCommonInfo::HasLocation(const zxing::Result* result)
{
    // Checks just the four points the constructor reads; further points are ignored.
    if (!result || result->getResultPoints().size() < 4)
        return false;
    for (std::size_t k = 0; k < 4; ++k) {
        if (!result->getResultPoints()[k])
            return false;
    }
    return true;
}

bool BarcodeResultCommonInfo::SameCorners(const BarcodeResultCommonInfo& other) const
{
    // Compares vertex by vertex in order, so the same outline starting from another corner counts
    // as different. A shared Placement needs this, since its corners are indexed the same way.
    for (int k = 0; k < 4; ++k) {
        if (!(GetVertex(k) == other.GetVertex(k)))
            return false;
    }
    return true;
}

void BarcodeResultCommonInfo::SetFormat(ALGBarcodeFormat format)
{
    m_common.format = format;
    m_common.formatString = format != 0 ? GetBarcodeFormatString(format) : "";
    // Takes no argument, so the new format has to be stored before this call.
    m_common.SelectDetailsByFormat();
}

int BarcodeResultCommonInfo::GetWidth() const
{
    // Averages two opposite sides and drops the fraction: sides of 100 and 103 give 101.
    return static_cast<int>((GetVertex(0).DistanceTo(GetVertex(1)) + GetVertex(2).DistanceTo(GetVertex(3))) / 2);
}

int BarcodeResultCommonInfo::GetHeight() const
{
    return static_cast<int>((GetVertex(0).DistanceTo(GetVertex(3)) + GetVertex(1).DistanceTo(GetVertex(2))) / 2);
}

basic_structures::CQuadrilateral BarcodeResultCommonInfo::locationQuad() const
{
    basic_structures::CQuadrilateral quad;
    for (int k = 0; k < 4; ++k)
        quad.points[k] = GetVertex(k);
    return quad;
}

int BarcodeResultCommonInfo::firstEdgeAngle() const
{
    // The remainder keeps the sign of the angle, so -90 stays -90 here and becomes 270 below,
    // while 450 becomes 90. The result lies in 0 to 359.
    const int angle = GetEdge(0).CalcAngle() % 360;
    return angle < 0 ? angle + 360 : angle;
}

const unsigned char* BarcodeResultCommonInfo::bytesData() const
{
    // The pointer is borrowed from the shared byte array, so it must not be used after SetRawBytes
    // or the end of this object unless something else holds the array.
    return m_common.bytes ? m_common.bytes->data() : nullptr;
}

void BarcodeResultCommonInfo::setPublicElement(intermediate_results::CDecodedBarcodeElement* element)
{
    m_publicElement = element;
    // Both pointers must name the same face, so they are set together here. The destructor is
    // defaulted and does not delete it.
    m_element = static_cast<veltrosan::intermediate_results::CRegionObjectElement*>(element);
}

}  // namespace kjq
}  // namespace veltrosan

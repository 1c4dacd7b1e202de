/*
 * Turns a located code zone into a region object the decoding stage can work on, and keeps with it
 * the images, the transform from the source image and the candidate formats. Its constructors go
 * through takeZone, which copies the zone, derives the formats from the located type and sets up
 * the region part. The constructor that copies another object then lays that object's images,
 * flags and formats over the result. A zone is held either in the coordinates of its own image or
 * in those of the source image, and m_isLocalCoordinates tells GetLocalCodeArea whether a warp is
 * needed.
 */
#include "sections/LocalizedBarcodeObject.h"

#include <cmath>

#include "api/BarcodeFormatNames.h"
#include "api/BarcodeModes.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/VTTransform.h"
#include "ostrune/MathUtils.h"
#include "ostrune/VTHashAlgorithm.h"

namespace veltrosan {
namespace kjq {

namespace {

// The one mask the candidate-format lists show that the display table has
// not: a zone that may be linear or DataBar.
constexpr std::uint64_t kOneDOrDataBar = BF_ONED | BF_GS1_DATABAR;

// Inverts a clone, because the caller keeps the matrix itself as its source-to-local transform. A
// null matrix gives a null reference.
VTRef<VTMatrix> invertedCopy(const VTMatrix* m)
{
    if (!m)
        return VTRef<VTMatrix>();
    VTRef<VTMatrix> inverse = m->CloneRef();
    inverse->Invert();
    return inverse;
}

}  // namespace

LocalizedBarcodeObject::LocalizedBarcodeObject(KJQ_CodeArea* zone, VTMatrix* image)
    : KJQ_CodeArea(0, 0), m_isLocalCoordinates(true)
{
    takeZone(zone, image);
}

void LocalizedBarcodeObject::takeZone(const KJQ_CodeArea* zone, VTImageData* image)
{
    if (zone)
        zone->CopyTo(this);
    // Has to follow CopyTo: the located type read here and the outline passed as *this on the next
    // line both come from the copied zone.
    InitBarcodeFormat(formatContainer.locatedType);
    InitVTRegionObject(ROET_LOCALIZED_BARCODE, image, *this);
    // Points at this object's own base part, so it is set for each new object and not taken over
    // from another one.
    m_element = static_cast<veltrosan::intermediate_results::CRegionObjectElement*>(this);
}

LocalizedBarcodeObject::LocalizedBarcodeObject(VTRef<VTSourceImageObject>& source, KJQ_CodeArea* zone,
                                               VTRef<VTMatrix> localBinImage, VTRef<VTMatrix> transMatFromSrcImage,
                                               VTRef<VTMatrix> grayImageBeforeScale,
                                               VTRef<VTMatrix> grayImageBeforeScaleTransMat)
    : KJQ_CodeArea(0, 0),
      m_grayImageBeforeScale(grayImageBeforeScale),
      m_grayImageBeforeScaleTransMat(grayImageBeforeScaleTransMat),
      m_localBinImage(localBinImage),
      m_transMatFromSrcImage(transMatFromSrcImage),
      m_isLocalCoordinates(false)
{
    // Declared outside the block so that a warped zone lives until takeZone has copied it; zone
    // may point into it from here on.
    VTRef<KJQ_CodeArea> inSource;
    if (zone) {
        // The fast scan already works in source-image coordinates.
        if (zone->locationMode != LM_ONED_FAST_SCAN) {
            // The transform runs from source to local image, so its inverse is what carries the
            // zone back. If the warp yields nothing, the zone is taken as it came.
            VTRef<VTMatrix> inverse = invertedCopy(transMatFromSrcImage.get());
            inSource = zone->WarpPerspective(inverse.get());
        }
        zone = inSource ? inSource.get() : zone;
    }
    takeZone(zone, source ? source->GetImage() : nullptr);
    SetSourceImageObject(source);
}

LocalizedBarcodeObject::LocalizedBarcodeObject(LocalizedBarcodeObject& other, std::uint64_t formats,
                                               const char* scores)
    : KJQ_CodeArea(0, 0), m_isLocalCoordinates(other.m_isLocalCoordinates)
{
    // The decode result of other is not taken over, so a new attempt starts without one.
    VTRef<VTSourceImageObject> source = other.GetSourceImageObject();
    takeZone(&other, source ? source->GetImage() : nullptr);
    SetSourceImageObject(source);
    m_grayImageBeforeScale = other.m_grayImageBeforeScale;
    m_grayImageBeforeScaleTransMat = other.m_grayImageBeforeScaleTransMat;
    m_localBinImage = other.m_localBinImage;
    m_localGrayImage = other.m_localGrayImage;
    m_transMatFromSrcImage = other.m_transMatFromSrcImage;
    m_dpmBinImage = other.m_dpmBinImage;
    m_dpmGrayImage = other.m_dpmGrayImage;
    m_isLocalCoordinates = other.m_isLocalCoordinates;
    m_basedOnLocBinAndDeepAnalysis = other.m_basedOnLocBinAndDeepAnalysis;
    m_sameCodeRegionHashId = other.m_sameCodeRegionHashId;
    // Replaces the mask takeZone derived from the located type. With formats 0 the mask of other
    // counts, which may differ from what its located type alone would give.
    m_possibleFormats = formats ? formats : other.m_possibleFormats;
    // Without scores the ones copied with the zone stay. A given array must hold at least
    // kScoreSlots entries.
    if (scores) {
        for (int i = 0; i < BarcodeFormatContainer::kScoreSlots; ++i)
            formatContainer.formatScores[i] = static_cast<std::int8_t>(scores[i]);
    }
    if (source && m_image) {
        m_regionHashId.clear();
        CalcRegionHashId();
    }
}

LocalizedBarcodeObject::~LocalizedBarcodeObject() = default;

basic_structures::CQuadrilateral LocalizedBarcodeObject::GetLocation() const
{
    basic_structures::CQuadrilateral quad;
    for (int k = 0; k < 4; ++k)
        quad.points[k] = GetVertex(k);
    return quad;
}

const veltrosan::intermediate_results::CRegionObjectElement* LocalizedBarcodeObject::GetReferencedElement() const
{
    return static_cast<const veltrosan::intermediate_results::CRegionObjectElement*>(
        ConvertReferenceRegionToElement());
}

RegionObjectElementType LocalizedBarcodeObject::GetElementType() const
{
    return ROET_LOCALIZED_BARCODE;
}

const char* LocalizedBarcodeObject::GetPossibleFormatsString() const
{
    if (m_possibleFormats == kOneDOrDataBar)
        return "OneD,GS1 Databar";
    return GetBarcodeFormatString(m_possibleFormats);
}

int LocalizedBarcodeObject::GetModuleSize() const
{
    return MathUtils::round(moduleSize);
}

void LocalizedBarcodeObject::CalcRegionHashId()
{
    m_regionHashId.clear();
    VTRegionObject::CalcRegionHashId();
    // The type number is appended as text and the whole hashed again, so elements on one region
    // get different input per type. The id was cleared first, so an earlier typed id is not fed in
    // again.
    const std::string typed = m_regionHashId + std::to_string(formatContainer.locatedType);
    m_regionHashId = VTHashAlgorithm::Generate_BKDRHash(typed.data(), static_cast<unsigned>(typed.size()));
}

intermediate_results::CLocalizedBarcodeElement* LocalizedBarcodeObject::ConvertToCLocalizedBarcodeElement()
{
    if (!m_element)
        m_element = static_cast<veltrosan::intermediate_results::CRegionObjectElement*>(this);
    return this;
}

void LocalizedBarcodeObject::SetDPMImages(VTRef<VTMatrix> binary, VTRef<VTMatrix> gray)
{
    m_dpmBinImage = binary;
    m_dpmGrayImage = gray;
}

VTRef<KJQ_CodeArea> LocalizedBarcodeObject::GetLocalCodeArea() const
{
    // The caller gets a separate area on either path, so changing it leaves this object as it is.
    if (m_isLocalCoordinates) {
        VTRef<KJQ_CodeArea> local = MakeRef<KJQ_CodeArea>(0, 0);
        CopyTo(local.get());
        return local;
    }
    return WarpPerspective(m_transMatFromSrcImage.get());
}

void LocalizedBarcodeObject::InitBarcodeFormat(int locatedType)
{
    if (locatedType & LBF_ONED)
        m_possibleFormats |= BF_ONED;
    if (locatedType & LBF_GS1_DATABAR)
        m_possibleFormats |= BF_GS1_DATABAR;
    // The linear bits above are added up, so a zone can be both linear and DataBar. These cases
    // compare the whole value: LBF_QR_CODE alone sets BF_QR_CODE, but together with LBF_MICRO_QR
    // it matches no case and the mask stays unchanged.
    switch (locatedType) {
    case LBF_PDF417: m_possibleFormats = BF_PDF417; break;
    case LBF_DATAMATRIX: m_possibleFormats = BF_DATAMATRIX; break;
    case LBF_QR_CODE: m_possibleFormats = BF_QR_CODE; break;
    case LBF_AZTEC: m_possibleFormats = BF_AZTEC; break;
    case LBF_MAXICODE: m_possibleFormats = BF_MAXICODE; break;
    case LBF_MICRO_PDF417: m_possibleFormats = BF_MICRO_PDF417; break;
    case LBF_MICRO_QR: m_possibleFormats = BF_MICRO_QR; break;
    case LBF_POSTALCODE: m_possibleFormats = BF_POSTALCODE; break;
    case LBF_DOTCODE: m_possibleFormats = BF_DOTCODE; break;
    default: break;
    }
}

float GetScaleLevelFromTransformMat(const VTMatrix* m)
{
    if (!m)
        return 1.0f;
    // Both points through one read of the matrix.
    const VTPoint_<float> from[2] = {VTPoint_<float>(0, 0), VTPoint_<float>(1, 0)};
    VTPoint_<float> to[2] = {from[0], from[1]};
    VTTransform::CalOperatePts(from, to, 2, m);
    // Taking the difference drops any translation. A matrix that doubles, turns by 90 degrees and
    // shifts puts the points 2 apart, giving 2. Only the x direction is measured.
    return std::hypot(to[1].x - to[0].x, to[1].y - to[0].y);
}

}  // namespace kjq
}  // namespace veltrosan

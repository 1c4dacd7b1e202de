#include "sections/DecodeBarcodeObject.h"

#include <utility>
#include <vector>

#include "api/BarcodeFormatNames.h"
#include "sections/BarcodeResultClarity.h"

namespace veltrosan {
namespace kjq {

DecodeBarcodeObject::DecodeBarcodeObject(const VTRef<VTMatrix>& image, const VTRef<zxing::Result>& result,
                                         int calcClarity)
    : DecodedElementFace(image, result)
{
    setPublicElement(this);
    if (!result)
        return;
    m_resultPriority = result->getResultPriority();
    m_dupliCount = result->getDuplicateCount();
    m_isCompositeCode = result->getIsCompositeCode();
    // One-dimensional deblurring marks its results with a bar index.
    m_isOnedDeblurDecode = result->getOneDDetails().lastBarIndex >= 0;
    m_hasGuessedDigit = result->getOneDDetails().guessedDigits != 0;

    // The standard reading is this element's own location and data.
    VTRef<ExtendedDecodeBarcodeObject> standard =
        MakeRef<ExtendedDecodeBarcodeObject>(static_cast<const BarcodeResultCommonInfo&>(*this), EBRT_STANDARD_RESULT);
    if (VTRef<zxing::BitMatrix> grid = result->getSamplingResult()) {
        standard->SetSamplingGrid(grid);
        if (calcClarity != 0)
            standard->SetClarity(CalcBarcodeResultClarity(*result));
    }
    const std::vector<VTRef<zxing::Result>>& candidates = result->getCandidateResults();
    m_extendedResults.reserve(1 + candidates.size());
    m_extendedResults.push_back(std::move(standard));
    for (const VTRef<zxing::Result>& candidate : candidates) {
        if (HasLocation(candidate.get()))
            m_extendedResults.push_back(MakeRef<ExtendedDecodeBarcodeObject>(image, candidate, EBRT_CANDIDATE_RESULT));
    }
}

DecodeBarcodeObject::DecodeBarcodeObject(VTRef<VTSourceImageObject>& sourceImage, const DecodeBarcodeObject* other,
                                         const VTMatrix* transform)
    : DecodeBarcodeObject(sourceImage, other, transform, Placement::Through(*other, transform))
{
}

DecodeBarcodeObject::DecodeBarcodeObject(VTRef<VTSourceImageObject>& sourceImage, const DecodeBarcodeObject* other,
                                         const VTMatrix* transform, const Placement& place)
    : DecodedElementFace(sourceImage, other, place),
      m_resultPriority(other->m_resultPriority),
      m_isOnedDeblurDecode(other->m_isOnedDeblurDecode),
      m_hasGuessedDigit(other->m_hasGuessedDigit),
      m_dupliCount(other->m_dupliCount),
      m_isCompositeCode(other->m_isCompositeCode)
{
    setPublicElement(this);
    // The standard reading stands where the element does: its corners are
    // mapped once for both.
    m_extendedResults.reserve(other->m_extendedResults.size());
    for (const VTRef<ExtendedDecodeBarcodeObject>& extended : other->m_extendedResults) {
        const Placement own =
            extended->SameCorners(*other) ? place : Placement::Through(*extended, transform, place.scale);
        m_extendedResults.push_back(MakeRef<ExtendedDecodeBarcodeObject>(sourceImage, extended.get(), own));
    }
}

DecodeBarcodeObject::~DecodeBarcodeObject() = default;

VTRef<DecodeBarcodeObject> DecodeBarcodeObject::Create(const VTRef<VTMatrix>& image,
                                                       const VTRef<zxing::Result>& result, int calcClarity)
{
    if (!HasLocation(result.get()))
        return VTRef<DecodeBarcodeObject>();
    return MakeRef<DecodeBarcodeObject>(image, result, calcClarity);
}

const veltrosan::intermediate_results::CRegionObjectElement* DecodeBarcodeObject::GetReferencedElement() const
{
    return static_cast<const veltrosan::intermediate_results::CRegionObjectElement*>(
        ConvertReferenceRegionToElement());
}

const intermediate_results::CExtendedBarcodeResult* DecodeBarcodeObject::GetExtendedBarcodeResult(int index) const
{
    if (index < 0 || index >= GetExtendedBarcodeResultsCount())
        return nullptr;
    return m_extendedResults[static_cast<std::size_t>(index)].get();
}

intermediate_results::CDecodedBarcodeElement* DecodeBarcodeObject::ConvertToCDecodedBarcodeElement()
{
    if (!m_publicElement)
        setPublicElement(this);
    return this;
}

void DecodeBarcodeObject::DefaultValue()
{
    m_common.format = 0;
    m_common.confidence = 100;
    m_common.moduleSize = 0;
    m_common.isDPM = false;
    m_common.isMirrored = false;
    m_common.SelectDetailsByFormat();
    m_resultPriority = 0;
    m_isOnedDeblurDecode = false;
    m_hasGuessedDigit = false;
    m_dupliCount = 1;
    m_isCompositeCode = false;
}

void DecodeBarcodeObject::UpdateForCompositeResult(VTRef<VTSourceImageObject>& sourceImage, const std::string& text,
                                                   VTArrayRef<unsigned char> bytes, const VT_Quad& quad,
                                                   ALGBarcodeFormat format, int moduleSize)
{
    InitVTRegionObject(ROET_DECODED_BARCODE, sourceImage ? sourceImage->GetImage() : nullptr, quad);
    SetSourceImageObject(sourceImage);
    DefaultValue();
    SetFormat(format);
    m_common.text = text;
    m_common.bytes = bytes;
    m_common.moduleSize = moduleSize;
}

}  // namespace kjq
}  // namespace veltrosan

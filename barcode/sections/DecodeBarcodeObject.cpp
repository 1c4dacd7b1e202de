/*
 * Turns a decoder result into a barcode element with its extended readings, and later re-bases
 * that element from the image it was decoded in onto the source image. Create turns away results
 * without a location and builds the element where it was decoded. OntoSourceImage then moves the
 * element itself when no one else holds it, or builds a re-based copy. Both routes work out the
 * element's new placement first and let readings with the same corners share it. A freshly built
 * element has its standard reading at index 0, with the located candidates behind it in the
 * decoder's order.
 */
#include "sections/DecodeBarcodeObject.h"

#include <utility>
#include <vector>

#include "api/BarcodeFormatNames.h"
#include "sections/BarcodeResultClarity.h"

namespace veltrosan {
namespace kjq {

namespace {

// A reading another holder still reads gets a re-based copy of its own.
// Seldom taken: out of line, the moving loop sets up no block list.
[[gnu::noinline]] VTRef<ExtendedDecodeBarcodeObject> rebasedCopy(VTRef<VTSourceImageObject>& sourceImage,
                                                                 const ExtendedDecodeBarcodeObject* reading,
                                                                 const BarcodeResultCommonInfo::Placement& at)
{
    return MakeRef<ExtendedDecodeBarcodeObject>(sourceImage, reading, at);
}

}  // namespace

DecodeBarcodeObject::DecodeBarcodeObject(const VTRef<VTMatrix>& image, const VTRef<zxing::Result>& result,
                                         int calcClarity)
    : DecodedElementFace(image, result)
{
    // Set before the null check, so an element built from a null result still has its public face.
    // Such an element keeps the member defaults and has no extended results, not even a standard
    // one.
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
        standard->SetSamplingGrid(std::move(grid));
        if (calcClarity != 0)
            standard->SetClarity(CalcBarcodeResultClarity(*result));
    }
    const std::vector<VTRef<zxing::Result>>& candidates = result->getCandidateResults();
    // An upper bound, since candidates without a location are dropped below: with three
    // candidates, one of them unlocated, four slots are reserved and three are filled.
    m_extendedResults.reserve(1 + candidates.size());
    m_extendedResults.push_back(std::move(standard));
    for (const VTRef<zxing::Result>& candidate : candidates) {
        // Skipping shifts the later candidates forward, so an extended result's index does not
        // tell its position in the decoder's candidate list.
        if (HasLocation(candidate.get()))
            m_extendedResults.push_back(MakeRef<ExtendedDecodeBarcodeObject>(image, candidate, EBRT_CANDIDATE_RESULT));
    }
}

// The placement is worked out from other before any base is built, because the base and the
// readings both need it. other is dereferenced here and must not be null.
DecodeBarcodeObject::DecodeBarcodeObject(VTRef<VTSourceImageObject>& sourceImage, const DecodeBarcodeObject* other,
                                         const VTMatrix* transform)
    : DecodeBarcodeObject(sourceImage, other, transform, Placement::Through(*other, transform))
{
}

// The success mark is not copied: it starts false, so the copy is judged afresh on the source
// image.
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
        m_extendedResults.push_back(MakeRef<ExtendedDecodeBarcodeObject>(
            sourceImage, extended.get(), other->readingPlace(*extended, transform, place)));
    }
}

// A reading with the element's corners takes the finished placement as it is. One with corners of
// its own is mapped through transform separately, but with the element's scale handed in.
BarcodeResultCommonInfo::Placement DecodeBarcodeObject::readingPlace(const ExtendedDecodeBarcodeObject& reading,
                                                                     const VTMatrix* transform,
                                                                     const Placement& place) const
{
    return reading.SameCorners(*this) ? place : Placement::Through(reading, transform, place.scale);
}

DecodeBarcodeObject::~DecodeBarcodeObject() = default;

VTRef<DecodeBarcodeObject> DecodeBarcodeObject::Create(const VTRef<VTMatrix>& image,
                                                       const VTRef<zxing::Result>& result, int calcClarity)
{
    if (!HasLocation(result.get()))
        return VTRef<DecodeBarcodeObject>();
    return MakeRef<DecodeBarcodeObject>(image, result, calcClarity);
}

// decoded comes by value, so the caller's way of passing it decides the route. Moved in, the sole
// reference gives a count of 1 and the object is changed in place; a caller that keeps its own
// reference makes the count at least 2 and gets a new object.
VTRef<DecodeBarcodeObject> DecodeBarcodeObject::OntoSourceImage(VTRef<VTSourceImageObject>& sourceImage,
                                                                VTRef<DecodeBarcodeObject> decoded,
                                                                const VTMatrix* transform)
{
    // Null passes through, so the outcome of Create can be handed on without a test.
    if (!decoded)
        return decoded;
    // Another holder may still read the object where it was decoded.
    if (decoded->GetReferenceCount() != 1)
        return MakeRef<DecodeBarcodeObject>(sourceImage, decoded.get(), transform);
    DecodeBarcodeObject& own = *decoded;
    const Placement place = Placement::Through(own, transform);
    // The readings are placed against the object's corners before it moves.
    for (VTRef<ExtendedDecodeBarcodeObject>& extended : own.m_extendedResults) {
        // If own moved first, SameCorners would compare a reading's old corners with the element's
        // new ones, and the standard reading would lose the shared placement.
        const Placement at = own.readingPlace(*extended, transform, place);
        // The holder rule applies to each reading separately: a shared one is replaced in this
        // list by a copy, and its other holder keeps seeing the old location.
        if (extended->GetReferenceCount() == 1)
            extended->MoveOntoSourceImage(sourceImage, at);
        else
            extended = rebasedCopy(sourceImage, extended.get(), at);
    }
    own.MoveOntoSourceImage(sourceImage, place);
    // A re-based copy starts unjudged.
    own.m_successChecked = false;
    return decoded;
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
    // The pointer is borrowed from the list. It must not be kept past the element or across
    // OntoSourceImage, which may replace the reading.
    return m_extendedResults[static_cast<std::size_t>(index)].get();
}

intermediate_results::CDecodedBarcodeElement* DecodeBarcodeObject::ConvertToCDecodedBarcodeElement()
{
    if (!m_publicElement)
        setPublicElement(this);
    return this;
}

// Text, bytes, extended results and the success mark are not assigned here. The format is cleared
// before the details are selected, because the selection goes by it.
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
    // The defaults must go in before the new values: run last, they would turn a module size of 4
    // back into 0 and clear the format. Confidence stays at the default 100.
    DefaultValue();
    SetFormat(format);
    m_common.text = text;
    m_common.bytes = bytes;
    m_common.moduleSize = moduleSize;
}

}  // namespace kjq
}  // namespace veltrosan

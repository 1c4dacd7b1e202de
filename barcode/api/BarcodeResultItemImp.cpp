/*
 * Builds a barcode result item by copying the values of a decoded barcode element, including its
 * raw bytes and the details structure that fits its format. The constructor fills the common
 * fields first and calls copyDetails last, because the choice of details relies on them. The
 * getters then read the item's own copies.
 */
#include "api/BarcodeResultItemImp.h"

#include <cstring>

#include "api/ClampConfidence.h"

namespace veltrosan {
namespace kjq {

namespace {

// The pointer form of dynamic_cast yields null on a mismatch instead of throwing, so details of
// another kind leave the target untouched and return false.
template <typename Details>
bool copyIfKind(const CBarcodeDetails* source, Details& target)
{
    const Details* typed = dynamic_cast<const Details*>(source);
    if (!typed)
        return false;
    target = *typed;
    return true;
}

}  // namespace

BarcodeResultItemImp::BarcodeResultItemImp(const intermediate_results::CDecodedBarcodeElement* element)
    : QVLItemBase(nullptr)
{
    // Set before the null check, so even an item built without an element can be found from its
    // QVLItemBase side, which is how GetReferenceItem gets from a base pointer back to a result
    // item.
    SetCCapturedResultItemPtr(this);
    m_location = basic_structures::CQuadrilateral();
    if (!element)
        return;
    const basic_structures::CQuadrilateral location = element->GetLocation();
    for (int k = 0; k < 4; ++k)
        m_location.points[k] = location.points[k];
    m_common.confidence = ClampConfidence(element->GetConfidence());
    const char* text = element->GetText();
    m_common.text = text ? text : "";
    m_common.format = element->GetFormat();
    const char* formatString = element->GetFormatString();
    m_common.formatString = formatString ? formatString : "";
    m_angle = element->GetAngle();
    m_common.moduleSize = element->GetModuleSize();
    const int length = element->GetBytesLength();
    const unsigned char* bytes = element->GetBytes();
    // Without a positive length and a non-null pointer no array is allocated, and GetBytes then
    // returns null.
    if (length > 0 && bytes) {
        m_common.bytes = VTArrayRef<unsigned char>(length);
        std::memcpy(m_common.bytes->data(), bytes, static_cast<std::size_t>(length));
    }
    m_common.isDPM = element->IsDPM();
    m_common.isMirrored = element->IsMirrored();
    copyDetails(element->GetDetails());
}

BarcodeResultItemImp::~BarcodeResultItemImp() = default;

void BarcodeResultItemImp::copyDetails(const CBarcodeDetails* details)
{
    m_common.details = nullptr;
    if (!details)
        return;
    // Used to learn which member belongs to the format: the pointer it leaves is kept in wanted
    // and details is cleared again until a copy has succeeded.
    m_common.SelectDetailsByFormat();
    CBarcodeDetails* wanted = m_common.details;
    m_common.details = nullptr;
    bool copied = false;
    if (wanted == &m_common.oneDDetails)
        copied = copyIfKind(details, m_common.oneDDetails);
    else if (wanted == &m_common.qrDetails)
        copied = copyIfKind(details, m_common.qrDetails);
    else if (wanted == &m_common.pdf417Details)
        copied = copyIfKind(details, m_common.pdf417Details);
    else if (wanted == &m_common.dataMatrixDetails)
        copied = copyIfKind(details, m_common.dataMatrixDetails);
    else if (wanted == &m_common.aztecDetails)
        copied = copyIfKind(details, m_common.aztecDetails);
    // The pointer is set only when the source really was of the wanted kind. Otherwise details
    // stays null rather than pointing at a structure that was never filled.
    if (copied)
        m_common.details = wanted;
}

const basic_structures::CCapturedResultItem* BarcodeResultItemImp::GetReferenceItem() const
{
    QVLItemBase* reference = GetReferenceQVLItem();
    return reference ? reference->GetCCapturedResultItemPtr() : nullptr;
}

const unsigned char* BarcodeResultItemImp::GetBytes() const
{
    // Points into the item's own array, so the caller must not free it.
    return m_common.bytes ? m_common.bytes->data() : nullptr;
}

}  // namespace kjq
}  // namespace veltrosan

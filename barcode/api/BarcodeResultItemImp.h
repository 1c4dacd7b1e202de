#pragma once

#include "api/KJQResultCommon.h"
#include "ostrune/QVLItemBase.h"
#include "strigon/BarcodeResultItem.h"
#include "strigon/DecodedBarcodeElement.h"

namespace veltrosan {
namespace kjq {

// A barcode result item: a copy of a decoded element's data that outlives
// the element.
class VT_API BarcodeResultItemImp : public CBarcodeResultItem, public basic_structures::QVLItemBase {
public:
    explicit BarcodeResultItemImp(const intermediate_results::CDecodedBarcodeElement* element);
    ~BarcodeResultItemImp() override;

    CapturedResultItemType GetType() const override { return CRIT_DECODED_BARCODES; }
    const basic_structures::CCapturedResultItem* GetReferenceItem() const override;
    ALGBarcodeFormat GetFormat() const override { return m_common.format; }
    const char* GetFormatString() const override { return m_common.formatString.c_str(); }
    const char* GetText() const override { return m_common.text.c_str(); }
    const unsigned char* GetBytes() const override;
    int GetBytesLength() const override { return m_common.bytes.size(); }
    basic_structures::CQuadrilateral GetLocation() const override { return m_location; }
    int GetConfidence() const override { return m_common.confidence; }
    int GetAngle() const override { return m_angle; }
    int GetModuleSize() const override { return m_common.moduleSize; }
    const CBarcodeDetails* GetDetails() const override { return m_common.details; }
    bool IsDPM() const override { return m_common.isDPM; }
    bool IsMirrored() const override { return m_common.isMirrored; }

private:
    // Copies the element's details when their kind is the one the format
    // selects; otherwise the item has none.
    void copyDetails(const CBarcodeDetails* details);

    basic_structures::CQuadrilateral m_location;
    int m_angle = 0;
    KJQResultCommon m_common;
};

}  // namespace kjq
}  // namespace veltrosan

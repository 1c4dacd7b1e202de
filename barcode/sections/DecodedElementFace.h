#pragma once

#include "sections/BarcodeResultCommonInfo.h"

namespace veltrosan {
namespace kjq {

// The getters a decoded element and an extended result answer alike from
// their shared data. Face is the public interface the object shows first.
template <typename Face>
class DecodedElementFace : public Face, public BarcodeResultCommonInfo {
public:
    using BarcodeResultCommonInfo::BarcodeResultCommonInfo;

    basic_structures::CQuadrilateral GetLocation() const override { return locationQuad(); }
    RegionObjectElementType GetElementType() const override { return ROET_DECODED_BARCODE; }
    ALGBarcodeFormat GetFormat() const override { return m_common.format; }
    const char* GetFormatString() const override { return m_common.formatString.c_str(); }
    const char* GetText() const override { return m_common.text.c_str(); }
    const unsigned char* GetBytes() const override { return bytesData(); }
    int GetBytesLength() const override { return m_common.bytes.size(); }
    const CBarcodeDetails* GetDetails() const override { return m_common.details; }
    bool IsDPM() const override { return m_common.isDPM; }
    bool IsMirrored() const override { return m_common.isMirrored; }
    int GetAngle() const override { return firstEdgeAngle(); }
    int GetModuleSize() const override { return m_common.moduleSize; }
    int GetConfidence() const override { return m_common.confidence; }

protected:
    explicit DecodedElementFace(const BarcodeResultCommonInfo& reading) : BarcodeResultCommonInfo(reading) {}
};

}  // namespace kjq
}  // namespace veltrosan

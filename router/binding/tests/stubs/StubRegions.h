#pragma once

// Found regions of the stub product tasks that carry the public element a
// code parser reads: a decoded barcode or a recognised text line with a text
// and a location.

#include <string>

#include "ostrune/ErrorCode.h"
#include "ostrune/VTRegionObject.h"
#include "quillet/RecognizedTextLineElement.h"
#include "strigon/DecodedBarcodeElement.h"

namespace routerstub {

using namespace veltrosan;
using veltrosan::basic_structures::CQuadrilateral;

// An 80 x 8 box whose top edge lies at y.
inline CQuadrilateral BoxAt(int y)
{
    CQuadrilateral box;
    const int corners[4][2] = {{0, y}, {80, y}, {80, y + 8}, {0, y + 8}};
    for (int k = 0; k < 4; ++k) {
        box.points[k].x = corners[k][0];
        box.points[k].y = corners[k][1];
    }
    return box;
}

class StubBarcodeRegion : public VTRegionObject, public kjq::intermediate_results::CDecodedBarcodeElement {
public:
    // An empty text stands for a barcode without bytes.
    StubBarcodeRegion(VTRef<VTSourceImageObject>& source, const std::string& text, int y)
        : VTRegionObject(source, ROET_DECODED_BARCODE), m_text(text), m_location(BoxAt(y))
    {
        m_element = static_cast<veltrosan::intermediate_results::CRegionObjectElement*>(
            static_cast<CDecodedBarcodeElement*>(this));
    }
    CQuadrilateral GetLocation() const override { return m_location; }
    const CRegionObjectElement* GetReferencedElement() const override { return nullptr; }
    RegionObjectElementType GetElementType() const override { return ROET_DECODED_BARCODE; }
    kjq::ALGBarcodeFormat GetFormat() const override { return 0; }
    const char* GetFormatString() const override { return ""; }
    const char* GetText() const override { return m_text.c_str(); }
    const unsigned char* GetBytes() const override
    {
        return m_text.empty() ? nullptr : reinterpret_cast<const unsigned char*>(m_text.data());
    }
    int GetBytesLength() const override { return static_cast<int>(m_text.size()); }
    const kjq::CBarcodeDetails* GetDetails() const override { return nullptr; }
    bool IsDPM() const override { return false; }
    bool IsMirrored() const override { return false; }
    int GetAngle() const override { return 0; }
    int GetModuleSize() const override { return 1; }
    int GetConfidence() const override { return 100; }
    int GetExtendedBarcodeResultsCount() const override { return 0; }
    const kjq::intermediate_results::CExtendedBarcodeResult* GetExtendedBarcodeResult(int) const override
    {
        return nullptr;
    }

private:
    std::string m_text;
    CQuadrilateral m_location;
};

class StubTextLineRegion : public VTRegionObject, public lvz::intermediate_results::CRecognizedTextLineElement {
public:
    StubTextLineRegion(VTRef<VTSourceImageObject>& source, const std::string& text, int y)
        : VTRegionObject(source, ROET_RECOGNIZED_TEXT_LINE), m_text(text), m_location(BoxAt(y))
    {
        m_element = static_cast<veltrosan::intermediate_results::CRegionObjectElement*>(
            static_cast<CRecognizedTextLineElement*>(this));
    }
    CQuadrilateral GetLocation() const override { return m_location; }
    const CRegionObjectElement* GetReferencedElement() const override { return nullptr; }
    RegionObjectElementType GetElementType() const override { return ROET_RECOGNIZED_TEXT_LINE; }
    const char* GetText() const override { return m_text.c_str(); }
    int GetConfidence() const override { return 100; }
    int GetCharacterResultsCount() const override { return 0; }
    int GetCharacterResult(int, lvz::CCharacterResult*) const override { return EC_INDEX_INVALID; }
    int GetRowNumber() const override { return 0; }

private:
    std::string m_text;
    CQuadrilateral m_location;
};

// The text of a stub region's element; empty for any other region.
inline std::string ElementText(VTRegionObject* region)
{
    auto* element = region ? static_cast<veltrosan::intermediate_results::CRegionObjectElement*>(
                                 region->GetCRegionObjectElementPtr())
                           : nullptr;
    if (auto* barcode = dynamic_cast<kjq::intermediate_results::CDecodedBarcodeElement*>(element))
        return barcode->GetText();
    if (auto* line = dynamic_cast<lvz::intermediate_results::CRecognizedTextLineElement*>(element))
        return line->GetText();
    return std::string();
}

}  // namespace routerstub

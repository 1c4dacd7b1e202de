#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "ostrune/ThreadKeptBlocks.h"
#include "sections/ExtendedDecodeBarcodeObject.h"
#include "strigon/DecodedBarcodeElement.h"

namespace veltrosan {
namespace kjq {

// A decoded barcode as it leaves the decode tree, with its standard reading
// and the candidates the decoder kept (its extended results). Blocks are kept
// per thread and taken in batches: each read zone makes one or two, and a
// request this large has the heap sort all its small free blocks first. The
// page's results all live until the page is done, so the list holds a page
// of a few dozen of them for the next one.
class VT_API DecodeBarcodeObject : public DecodedElementFace<intermediate_results::CDecodedBarcodeElement>,
                                   public ThreadKeptAllocation<DecodeBarcodeObject, 32, 8> {
public:
    // calcClarity != 0 measures the standard reading's clarity when the
    // result has a sampled grid. Call only for results with a location
    // (Create checks that).
    DecodeBarcodeObject(const VTRef<VTMatrix>& image, const VTRef<zxing::Result>& result, int calcClarity);
    // other re-based onto the source image through transform (other's image
    // to the source image), extended results included.
    DecodeBarcodeObject(VTRef<VTSourceImageObject>& sourceImage, const DecodeBarcodeObject* other,
                        const VTMatrix* transform);
    ~DecodeBarcodeObject() override;

    // Null for a result without four location points: it cannot be placed.
    static VTRef<DecodeBarcodeObject> Create(const VTRef<VTMatrix>& image, const VTRef<zxing::Result>& result,
                                             int calcClarity);
    // decoded re-based onto the source image through transform, as the
    // re-basing constructor makes it. An object nobody else holds is moved
    // there itself, with the readings nobody else holds: the zone's result
    // is then not built twice.
    static VTRef<DecodeBarcodeObject> OntoSourceImage(VTRef<VTSourceImageObject>& sourceImage,
                                                      VTRef<DecodeBarcodeObject> decoded, const VTMatrix* transform);

    const veltrosan::intermediate_results::CRegionObjectElement* GetReferencedElement() const override;
    int GetExtendedBarcodeResultsCount() const override { return static_cast<int>(m_extendedResults.size()); }
    const intermediate_results::CExtendedBarcodeResult* GetExtendedBarcodeResult(int index) const override;
    bool IsExtendedResult() const override { return false; }

    intermediate_results::CDecodedBarcodeElement* ConvertToCDecodedBarcodeElement();
    int GetResultPriority() const { return m_resultPriority; }
    bool IsOnedDeblurDecode() const { return m_isOnedDeblurDecode; }
    // A deblurred EAN/UPC read with a digit that only its check digit
    // vouches for.
    bool HasGuessedDigit() const { return m_hasGuessedDigit; }
    bool IsCompositeCode() const { return m_isCompositeCode; }
    int GetDupliCount() const { return m_dupliCount; }
    void AddDupliCount() { ++m_dupliCount; }
    // Set once the task's success check has judged the element, so a later
    // check passes over it.
    bool IsSuccessChecked() const { return m_successChecked; }
    void SetSuccessChecked() { m_successChecked = true; }
    const std::vector<VTRef<ExtendedDecodeBarcodeObject>>& GetExtendedResults() const { return m_extendedResults; }
    void AddExtendedResult(VTRef<ExtendedDecodeBarcodeObject> extended) { m_extendedResults.push_back(extended); }

    // Format 0, confidence 100, module size 0, no flags, priority 0,
    // duplicate count 1.
    void DefaultValue();
    // The element becomes a composite result on the source image.
    void UpdateForCompositeResult(VTRef<VTSourceImageObject>& sourceImage, const std::string& text,
                                  VTArrayRef<unsigned char> bytes, const VT_Quad& quad, ALGBarcodeFormat format,
                                  int moduleSize);

private:
    DecodeBarcodeObject(VTRef<VTSourceImageObject>& sourceImage, const DecodeBarcodeObject* other,
                        const VTMatrix* transform, const Placement& place);
    // Where one of this object's readings lands when the object lands at
    // place.
    Placement readingPlace(const ExtendedDecodeBarcodeObject& reading, const VTMatrix* transform,
                           const Placement& place) const;

    std::vector<VTRef<ExtendedDecodeBarcodeObject>> m_extendedResults;
    int m_resultPriority = 0;
    bool m_isOnedDeblurDecode = false;
    bool m_hasGuessedDigit = false;
    int m_dupliCount = 1;
    bool m_isCompositeCode = false;
    bool m_successChecked = false;
};

}  // namespace kjq
}  // namespace veltrosan

#pragma once

#include "sections/DecodedElementFace.h"
#include "strigon/ExtendedBarcodeResult.h"

namespace veltrosan {
namespace kjq {

// One reading of a decoded barcode: the standard one or a candidate.
class VT_API ExtendedDecodeBarcodeObject : public DecodedElementFace<intermediate_results::CExtendedBarcodeResult> {
public:
    ExtendedDecodeBarcodeObject(VTRef<VTMatrix> image, VTRef<zxing::Result> result, ExtendedBarcodeResultType type);
    // other re-based onto the source image through transform.
    ExtendedDecodeBarcodeObject(VTRef<VTSourceImageObject>& sourceImage, const ExtendedDecodeBarcodeObject* other,
                                const VTMatrix* transform);
    // other on the source image, location unchanged, with another type.
    ExtendedDecodeBarcodeObject(VTRef<VTSourceImageObject>& sourceImage, const ExtendedDecodeBarcodeObject* other,
                                ExtendedBarcodeResultType type);
    ~ExtendedDecodeBarcodeObject() override;

    const veltrosan::intermediate_results::CRegionObjectElement* GetReferencedElement() const override
    {
        return nullptr;
    }
    int GetExtendedBarcodeResultsCount() const override { return 0; }
    const intermediate_results::CExtendedBarcodeResult* GetExtendedBarcodeResult(int) const override
    {
        return nullptr;
    }
    ExtendedBarcodeResultType GetExtendedBarcodeResultType() const override { return m_type; }
    int GetDeformation() const override { return m_deformation; }
    int GetClarity() const override { return m_clarity; }
    const basic_structures::CImageData* GetSamplingImage() const override { return m_samplingImage.get(); }
    bool IsExtendedResult() const override { return true; }

    intermediate_results::CExtendedBarcodeResult* ConvertToCExtendedBarcodeResult();
    void SetClarity(int clarity) { m_clarity = clarity; }
    void SetSamplingImage(VTRef<VTMatrix> image) { m_samplingImage = image; }
    VTRef<VTMatrix> GetSamplingImageRef() const { return m_samplingImage; }

private:
    VTRef<VTMatrix> m_samplingImage;
    ExtendedBarcodeResultType m_type;
    int m_deformation = 0;
    int m_clarity = -1;
};

}  // namespace kjq
}  // namespace veltrosan

#pragma once

#include <cstddef>
#include <memory>
#include <mutex>

#include "ostrune/ThreadKeptBlocks.h"
#include "sections/DecodedElementFace.h"
#include "strigon/ExtendedBarcodeResult.h"
#include "twod/common/BitMatrix.h"

namespace veltrosan {
namespace kjq {

// One reading of a decoded barcode: the standard one or a candidate. Blocks
// are kept per thread and taken in batches, as for DecodeBarcodeObject, which
// makes one of these per reading it keeps.
class VT_API ExtendedDecodeBarcodeObject : public DecodedElementFace<intermediate_results::CExtendedBarcodeResult>,
                                           public ThreadKeptAllocation<ExtendedDecodeBarcodeObject, 32, 8> {
public:
    ExtendedDecodeBarcodeObject(const VTRef<VTMatrix>& image, const VTRef<zxing::Result>& result,
                                ExtendedBarcodeResultType type);
    // reading's location and data on its image, as read from the same
    // result: nothing is taken from the result again.
    ExtendedDecodeBarcodeObject(const BarcodeResultCommonInfo& reading, ExtendedBarcodeResultType type);
    // other re-based onto the source image at place, made for other.
    ExtendedDecodeBarcodeObject(VTRef<VTSourceImageObject>& sourceImage, const ExtendedDecodeBarcodeObject* other,
                                const Placement& place);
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
    const basic_structures::CImageData* GetSamplingImage() const override { return GetSamplingImageRef().get(); }
    bool IsExtendedResult() const override { return true; }

    intermediate_results::CExtendedBarcodeResult* ConvertToCExtendedBarcodeResult();
    void SetClarity(int clarity) { m_clarity = clarity; }
    void SetSamplingImage(VTRef<VTMatrix> image) { m_sampling = std::make_shared<Sampling>(std::move(image)); }
    // The grid is drawn into an image when first asked for: most readings
    // never are, and copies onto the source image share the drawing.
    void SetSamplingGrid(VTRef<zxing::BitMatrix> grid) { m_sampling = std::make_shared<Sampling>(std::move(grid)); }
    VTRef<VTMatrix> GetSamplingImageRef() const { return m_sampling ? m_sampling->Image() : VTRef<VTMatrix>(); }

private:
    class Sampling {
    public:
        explicit Sampling(VTRef<VTMatrix> image) : m_image(std::move(image)) {}
        explicit Sampling(VTRef<zxing::BitMatrix> grid) : m_grid(std::move(grid)) {}
        VTRef<VTMatrix> Image();

    private:
        VTRef<zxing::BitMatrix> m_grid;
        VTRef<VTMatrix> m_image;
        std::once_flag m_drawn;
    };

    std::shared_ptr<Sampling> m_sampling;
    ExtendedBarcodeResultType m_type;
    int m_deformation = 0;
    int m_clarity = -1;
};

}  // namespace kjq
}  // namespace veltrosan

/*
 * Builds one reading of a barcode, either fresh from a decode result or as a copy of another
 * reading on a source image. Copies hold the same Sampling object as their origin, so its grid is
 * drawn once for all of them, when the first one is asked for the image. Setting a new sampling
 * image or grid replaces that object in one reading and leaves the others as they are.
 */
#include "sections/ExtendedDecodeBarcodeObject.h"

#include "twod/common/BitMatrixConversion.h"

namespace veltrosan {
namespace kjq {

ExtendedDecodeBarcodeObject::ExtendedDecodeBarcodeObject(const VTRef<VTMatrix>& image,
                                                         const VTRef<zxing::Result>& result,
                                                         ExtendedBarcodeResultType type)
    : DecodedElementFace(image, result), m_type(type)
{
    setPublicElement(this);
}

ExtendedDecodeBarcodeObject::ExtendedDecodeBarcodeObject(const BarcodeResultCommonInfo& reading,
                                                         ExtendedBarcodeResultType type)
    : DecodedElementFace(reading), m_type(type)
{
    setPublicElement(this);
}

// other must not be null: its fields are read in the initializer list.
ExtendedDecodeBarcodeObject::ExtendedDecodeBarcodeObject(VTRef<VTSourceImageObject>& sourceImage,
                                                         const ExtendedDecodeBarcodeObject* other,
                                                         const Placement& place)
    : DecodedElementFace(sourceImage, other, place),
      m_sampling(other->m_sampling),
      m_type(other->m_type),
      m_deformation(other->m_deformation),
      m_clarity(other->m_clarity)
{
    setPublicElement(this);
}

ExtendedDecodeBarcodeObject::ExtendedDecodeBarcodeObject(VTRef<VTSourceImageObject>& sourceImage,
                                                         const ExtendedDecodeBarcodeObject* other,
                                                         ExtendedBarcodeResultType type)
    : DecodedElementFace(sourceImage, other),
      m_sampling(other->m_sampling),
      m_type(type),
      m_deformation(other->m_deformation),
      m_clarity(other->m_clarity)
{
    setPublicElement(this);
}

ExtendedDecodeBarcodeObject::~ExtendedDecodeBarcodeObject() = default;

VTRef<VTMatrix> ExtendedDecodeBarcodeObject::Sampling::Image()
{
    // Readings sharing this object may ask from several threads: call_once makes the others wait
    // until m_image is set, so it can be returned without a lock. When built from an image, m_grid
    // is null and that image is returned.
    std::call_once(m_drawn, [this] {
        if (m_grid)
            m_image = zxing::BitMatrixSampleConvertToVTMatrix(*m_grid, 1);
    });
    return m_image;
}

intermediate_results::CExtendedBarcodeResult* ExtendedDecodeBarcodeObject::ConvertToCExtendedBarcodeResult()
{
    if (!m_publicElement)
        setPublicElement(this);
    return this;
}

}  // namespace kjq
}  // namespace veltrosan

#include "sections/ExtendedDecodeBarcodeObject.h"

namespace veltrosan {
namespace kjq {

ExtendedDecodeBarcodeObject::ExtendedDecodeBarcodeObject(VTRef<VTMatrix> image, VTRef<zxing::Result> result,
                                                         ExtendedBarcodeResultType type)
    : DecodedElementFace(image, result), m_type(type)
{
    setPublicElement(this);
}

ExtendedDecodeBarcodeObject::ExtendedDecodeBarcodeObject(VTRef<VTSourceImageObject>& sourceImage,
                                                         const ExtendedDecodeBarcodeObject* other,
                                                         const VTMatrix* transform)
    : DecodedElementFace(sourceImage, other, transform),
      m_samplingImage(other->m_samplingImage),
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
      m_samplingImage(other->m_samplingImage),
      m_type(type),
      m_deformation(other->m_deformation),
      m_clarity(other->m_clarity)
{
    setPublicElement(this);
}

ExtendedDecodeBarcodeObject::~ExtendedDecodeBarcodeObject() = default;

intermediate_results::CExtendedBarcodeResult* ExtendedDecodeBarcodeObject::ConvertToCExtendedBarcodeResult()
{
    if (!m_publicElement)
        setPublicElement(this);
    return this;
}

}  // namespace kjq
}  // namespace veltrosan

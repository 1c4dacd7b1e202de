/*
 * Builds a region that carries a detection mode, from a source image, a bare image or another
 * region, and exposes it as a result element. Constructors that start from an image set mode and
 * source first, then initialise the geometry, and bind the element pointers last. Crop geometry is
 * left to CalcRegionCropTransMat.
 */
#include "falvex/PredetectedRegionObject.h"

#include "falvex/ImageProcessingModes.h"
#include "falvex/RegionCropGeometry.h"
#include "falvex/VTTransform.h"
#include "falvex/VT_CommonFunc.h"
#include "parameters/ModeNameTables.h"

namespace veltrosan {

PredetectedRegionObject::PredetectedRegionObject(VTRef<VTSourceImageObject> sourceImage, const VT_Quad& quad, int mode)
{
    SetMode(mode);
    // The source goes in first so that the region gets its hash id.
    SetSourceImageObject(sourceImage);
    InitVTRegionObject(ROET_PREDETECTED_REGION, sourceImage ? sourceImage->GetImage() : nullptr, quad);
    BindElement();
}

PredetectedRegionObject::PredetectedRegionObject(VTRef<VTSourceImageObject> sourceImage, int mode)
{
    SetMode(mode);
    SetSourceImageObject(sourceImage);
    InitVTRegionObject(ROET_PREDETECTED_REGION, sourceImage ? sourceImage->GetImage() : nullptr);
    BindElement();
}

PredetectedRegionObject::PredetectedRegionObject(VTRef<VTMatrix> image, const VT_Quad& quad, int mode)
{
    SetMode(mode);
    InitVTRegionObject(ROET_PREDETECTED_REGION, image.get(), quad);
    BindElement();
}

PredetectedRegionObject::PredetectedRegionObject(VTRef<VTMatrix> image, int mode)
{
    SetMode(mode);
    InitVTRegionObject(ROET_PREDETECTED_REGION, image.get());
    BindElement();
}

// Carries other over to sourceImage. Without other the region is in skip mode and gets no quad;
// with it, mode and name are copied and the corners are mapped through toSource.
PredetectedRegionObject::PredetectedRegionObject(VTRef<VTSourceImageObject>& sourceImage,
                                                 const PredetectedRegionObject* other, const VTMatrix* toSource)
{
    SetSourceImageObject(sourceImage);
    VTImageData* image = sourceImage ? sourceImage->GetImage() : nullptr;
    if (!other) {
        SetMode(RPM_SKIP);
        InitVTRegionObject(ROET_PREDETECTED_REGION, image);
    } else {
        m_mode = other->m_mode;
        m_modeName = other->m_modeName;
        VTPoint_<int> mapped[4];
        // Filled with the unmapped corners first, so the points are valid when toSource is null
        // and the mapping is left out.
        other->GetRegionQuad().GetVertices(mapped, 4);
        if (toSource)
            VTTransform::CalOperatePts(other->GetRegionQuad().GetVertices(), mapped, 4, toSource);
        InitVTRegionObject(ROET_PREDETECTED_REGION, image, VT_Quad(mapped));
    }
    BindElement();
}

PredetectedRegionObject::PredetectedRegionObject(const PredetectedRegionObject& other)
    : CPredetectedRegionElement(), VTRegionObject(other), m_mode(other.m_mode), m_modeName(other.m_modeName)
{
    // The copy must bind to itself: element pointers taken from other would refer to that object
    // and dangle once it is gone.
    BindElement();
}

PredetectedRegionObject::~PredetectedRegionObject() = default;

void PredetectedRegionObject::SetMode(int mode)
{
    // Mode and name are set together so that they cannot disagree; the name is looked up once here
    // and stored.
    m_mode = mode;
    m_modeName = GetModeNameOf(mode);
}

void PredetectedRegionObject::BindElement()
{
    // With several base classes the element part can sit at its own address inside the object, so
    // the pointer is converted here, once per object, and kept in converted form.
    m_elementView = this;
    // Products read the element pointer as the common element view.
    m_element = static_cast<intermediate_results::CRegionObjectElement*>(m_elementView);
}

std::string PredetectedRegionObject::GetModeNameOf(int mode)
{
    // The name tables and the key count belong together: names and values are matched through
    // them, so a new mode needs an entry in both tables.
    return VT_CommonFunc::ConvertEnumToJsonValue(mode, modetables::sVTRegionPredtctionModes,
                                                 modetables::VT_REGIONPREDETECTIONMODE_KEY_COUNT,
                                                 modetables::iVTRegionPredtctionModes);
}

basic_structures::CQuadrilateral PredetectedRegionObject::GetLocation() const
{
    basic_structures::CQuadrilateral location;
    GetRegionQuad().GetVertices(location.points, 4);
    return location;
}

const intermediate_results::CRegionObjectElement* PredetectedRegionObject::GetReferencedElement() const
{
    return static_cast<const intermediate_results::CRegionObjectElement*>(ConvertReferenceRegionToElement());
}

bool PredetectedRegionObject::GetCropROITransMat(VTImageData* transform, int& width, int& height)
{
    return CalcRegionCropTransMat(*this, transform, width, height);
}

void PredetectedRegionObject::CalcRegionHashId()
{
    // An id needs something to derive from: a source image object, or else an image that has a
    // hash id itself. With neither, the base calculation is skipped and the region's id stays as
    // it was.
    if (!m_sourceImage && (!m_image || !m_image->HasHashId()))
        return;
    VTRegionObject::CalcRegionHashId();
}

intermediate_results::CPredetectedRegionElement* PredetectedRegionObject::ConvertToCPredetectedRegionElement()
{
    // Binds on demand if the pointer is null, so the result is never null.
    if (!m_elementView)
        BindElement();
    return m_elementView;
}

}  // namespace veltrosan

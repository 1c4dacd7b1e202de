/*
 * Ties a quad to an image and derives a text id from both. Each Init overload resets the old
 * state, sets the corners and the whole-image flag, and computes the id at once if both a source
 * image and an image are present. Otherwise GetRegionHashId computes it on demand, under a lock
 * shared by all regions. A region covering the whole image takes the image's own id, and other
 * regions hash the image id joined with the quad's.
 */
#include "ostrune/VTRegionObject.h"

#include <mutex>

#include "ostrune/TransformMatrix.h"
#include "ostrune/VTHashAlgorithm.h"

namespace veltrosan {

namespace {

// Most regions are copied before they are named or given an id: an empty
// text is made in place, not copied through the string library.
std::string copiedText(const std::string& text)
{
    return text.empty() ? std::string() : text;
}

}  // namespace

// Corners must match exactly and in this order: for a 640 by 480 image (0,0), (639,0), (639,479),
// (0,479). The same border listed from another corner does not count.
bool IsImageBorder(const VTImageData* image, const VTPoint_<int>* four)
{
    if (image == nullptr || four == nullptr)
        return false;
    const int right = image->GetWidth() - 1;
    const int bottom = image->GetHeight() - 1;
    return four[0] == VTPoint_<int>(0, 0) && four[1] == VTPoint_<int>(right, 0) &&
           four[2] == VTPoint_<int>(right, bottom) && four[3] == VTPoint_<int>(0, bottom);
}

VTRegionObject::VTRegionObject() : m_elementType(ROET_PREDETECTED_REGION), m_isWholeImage(false), m_element(nullptr) {}

VTRegionObject::VTRegionObject(VTRef<VTSourceImageObject>& source, RegionObjectElementType type)
    : m_elementType(type), m_sourceImage(source), m_isWholeImage(false), m_element(nullptr)
{
    // m_sourceImage is already set by the initializer list, so this call can compute the id
    // straight away.
    InitVTRegionObject(type, source ? source->GetImage() : nullptr);
}

VTRegionObject::VTRegionObject(RegionObjectElementType type, VTImageData* image)
    : m_elementType(type), m_isWholeImage(false), m_element(nullptr)
{
    InitVTRegionObject(type, image);
}

VTRegionObject::VTRegionObject(RegionObjectElementType type, VTImageData* image, const VT_Quad& quad)
    : m_elementType(type), m_isWholeImage(false), m_element(nullptr)
{
    InitVTRegionObject(type, image, quad);
}

// Copies through the constructor below, then fills in the id if the other region had none; an id
// that was copied is kept, since CalcRegionHashId stops at a non-empty one.
VTRegionObject::VTRegionObject(const VTRegionObject& other) : VTRegionObject(other, AsAssigned())
{
    if (m_sourceImage && m_image)
        CalcRegionHashId();
}

// Copies the members without computing an id. The element pointer is not taken over and starts as
// null.
VTRegionObject::VTRegionObject(const VTRegionObject& other, AsAssigned)
    : VT_Quad(other),
      m_elementType(other.m_elementType),
      m_targetROIDefName(copiedText(other.m_targetROIDefName)),
      m_sourceImage(other.m_sourceImage),
      m_image(other.m_image),
      m_isWholeImage(other.m_isWholeImage),
      m_regionHashId(copiedText(other.m_regionHashId)),
      m_referenceRegion(other.m_referenceRegion),
      m_element(nullptr)
{
}

VTRegionObject::~VTRegionObject() = default;

// Computes no id and leaves this region's own m_element unchanged, unlike the copy constructors,
// which set it to null.
void VTRegionObject::AssignRegion(const VTRegionObject& other)
{
    if (this == &other)
        return;
    VT_Quad::operator=(other);
    m_elementType = other.m_elementType;
    m_targetROIDefName = other.m_targetROIDefName;
    m_sourceImage = other.m_sourceImage;
    m_image = other.m_image;
    m_isWholeImage = other.m_isWholeImage;
    m_regionHashId = other.m_regionHashId;
    // Readers mark the id final on their next look.
    m_regionHashIdReady.store(false, std::memory_order_release);
    m_referenceRegion = other.m_referenceRegion;
}

bool VTRegionObject::GetCropROITransMat(VTImageData*, int&, int&)
{
    return false;
}

// Has to run before the new corners are set and the id is computed: CalcRegionHashId does nothing
// while an old id is still in place.
void VTRegionObject::ResetRegion(RegionObjectElementType type, VTImageData* image)
{
    m_elementType = type;
    m_image = image;
    m_regionHashId.clear();  // new geometry: any earlier id is stale
    m_regionHashIdReady.store(false, std::memory_order_release);
    ClearHashId();
}

// Without an image, right and bottom are -1, the region still counts as whole, and no id is
// computed.
void VTRegionObject::InitVTRegionObject(RegionObjectElementType type, VTImageData* image)
{
    ResetRegion(type, image);
    m_isWholeImage = true;
    const int right = image ? image->GetWidth() - 1 : -1;
    const int bottom = image ? image->GetHeight() - 1 : -1;
    const VTPoint_<int> border[4] = {{0, 0}, {right, 0}, {right, bottom}, {0, bottom}};
    SetVertices(border);
    if (m_sourceImage && m_image)
        CalcRegionHashId();
}

void VTRegionObject::InitVTRegionObject(RegionObjectElementType type, VTImageData* image, const VT_Quad& quad)
{
    ResetRegion(type, image);
    CloneQuad(quad);
    // Read from the corners just stored, and needed before the id is computed, because the flag
    // decides which kind of id the region gets.
    m_isWholeImage = IsImageBorder(image, m_vertices);
    if (m_sourceImage && m_image)
        CalcRegionHashId();
}

void VTRegionObject::InitVTRegionObject(RegionObjectElementType type, VTImageData* image, const VTPoint_<int>* four)
{
    ResetRegion(type, image);
    SetVertices(four);
    m_isWholeImage = IsImageBorder(image, m_vertices);
    if (m_sourceImage && m_image)
        CalcRegionHashId();
}

// Takes no lock itself; GetRegionHashId calls it with the lock held, while the constructors and
// Init overloads call it directly.
void VTRegionObject::CalcRegionHashId()
{
    if (!m_regionHashId.empty() || !m_image)
        return;
    m_image->CalcHashID();
    const std::string imageId = m_image->GetHashIdText();
    if (m_isWholeImage) {
        m_regionHashId = imageId;
        return;
    }
    CalcHashID();
    const std::string joined = imageId + GetHashIdText();
    m_regionHashId = VTHashAlgorithm::Generate_BKDRHash(joined.data(), static_cast<unsigned>(joined.size()));
}

const std::string& VTRegionObject::GetRegionHashId()
{
    // The acquire pairs with the release store below, so a thread that sees the flag set also sees
    // the finished text, without taking the lock.
    if (m_regionHashIdReady.load(std::memory_order_acquire))
        return m_regionHashId;
    // One lock for all regions: regions of one image share the image, whose
    // own id the computation may fill in as well.
    static std::mutex computing;
    std::lock_guard<std::mutex> hold(computing);
    if (m_regionHashId.empty())
        CalcRegionHashId();
    // An empty id is not marked ready, so a region that has no image yet is tried again on the
    // next call.
    if (!m_regionHashId.empty())
        m_regionHashIdReady.store(true, std::memory_order_release);
    return m_regionHashId;
}

// Compares corner by corner, so the same quad listed from a different starting corner is not
// equal.
bool VTRegionObject::IsTotSamePoints(const VTPoint_<int>* four) const
{
    if (four == nullptr)
        return false;
    for (int i = 0; i < 4; ++i) {
        if (!(m_vertices[i] == four[i]))
            return false;
    }
    return true;
}

void VTRegionObject::GetIdentityMatrix(double* nine)
{
    InitTransformMatrix(nine);
}

// Null when there is no reference region, or when that region is a source image or a target ROI.
void* VTRegionObject::ConvertReferenceRegionToElement() const
{
    if (!m_referenceRegion)
        return nullptr;
    const RegionObjectElementType type = m_referenceRegion->GetRegionType();
    if (type == ROET_SOURCE_IMAGE || type == ROET_TARGET_ROI)
        return nullptr;
    return m_referenceRegion->GetCRegionObjectElementPtr();
}

}  // namespace veltrosan

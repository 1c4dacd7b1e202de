#pragma once

#include <atomic>
#include <string>

#include "ostrune/VTImageData.h"
#include "ostrune/VTQuad.h"
#include "ostrune/VTRef.h"
#include "ostrune/VTSourceImageObject.h"

namespace veltrosan {

enum RegionObjectElementType : int {
    ROET_PREDETECTED_REGION = 0,
    ROET_LOCALIZED_BARCODE = 1,
    ROET_DECODED_BARCODE = 2,
    ROET_LOCALIZED_TEXT_LINE = 3,
    ROET_RECOGNIZED_TEXT_LINE = 4,
    ROET_DETECTED_QUAD = 5,
    ROET_NORMALIZED_IMAGE = 6,
    ROET_SOURCE_IMAGE = 7,  // the whole image a capture starts from
    ROET_TARGET_ROI = 8,
};

// True only for the image's border points (0,0), (w-1,0), (w-1,h-1), (0,h-1) in this order.
VT_API bool IsImageBorder(const VTImageData* image, const VTPoint_<int>* four);

// A quadrilateral region of an image in flight, with the kind of element it
// holds, the definition that produced it, the region it was found in and a
// hash id naming it across caches.
class VT_API VTRegionObject : public VT_Quad {
public:
    VTRegionObject();
    VTRegionObject(VTRef<VTSourceImageObject>& source, RegionObjectElementType type);
    VTRegionObject(RegionObjectElementType type, VTImageData* image);
    VTRegionObject(RegionObjectElementType type, VTImageData* image, const VT_Quad& quad);
    // Copies everything but the element pointer.
    VTRegionObject(const VTRegionObject& other);
    VTRegionObject& operator=(const VTRegionObject&) = delete;
    ~VTRegionObject() override;

    // Computes how the region is cropped from image; false here.
    virtual bool GetCropROITransMat(VTImageData* image, int& width, int& height);
    virtual void CalcRegionHashId();

    // Whole-image region of image.
    void InitVTRegionObject(RegionObjectElementType type, VTImageData* image);
    void InitVTRegionObject(RegionObjectElementType type, VTImageData* image, const VT_Quad& quad);
    // As above from the four vertices, set in place rather than through a quad of their own.
    void InitVTRegionObject(RegionObjectElementType type, VTImageData* image, const VTPoint_<int>* four);

    // Computed on first use; safe to call from several threads at once.
    const std::string& GetRegionHashId();
    RegionObjectElementType GetRegionType() const { return m_elementType; }
    VT_Quad& GetRegionQuad() { return *this; }
    const VT_Quad& GetRegionQuad() const { return *this; }
    const std::string& GetTargetROIDefName() const { return m_targetROIDefName; }
    void SetTargetROIDefName(const std::string& name) { m_targetROIDefName = name; }
    const VTRef<VTSourceImageObject>& GetSourceImageObject() const { return m_sourceImage; }
    void SetSourceImageObject(VTRef<VTSourceImageObject>& source) { m_sourceImage = source; }
    const VTRef<VTImageData>& GetImage() const { return m_image; }
    const VTRef<VTRegionObject>& GetReferenceRegion() const { return m_referenceRegion; }
    void SetReferenceRegion(VTRef<VTRegionObject>& region) { m_referenceRegion = region; }
    bool RegionIsWholeImage() const { return m_isWholeImage; }
    bool IsTotSamePoints(const VTPoint_<int>* four) const;
    static void GetIdentityMatrix(double* nine);
    void* GetCRegionObjectElementPtr() const { return m_element; }
    // The reference region's element; null without one or for a whole-image
    // or target ROI reference region.
    void* ConvertReferenceRegionToElement() const;

protected:
    struct AsAssigned {};
    // A new region as AssignRegion from other leaves one: an empty id stays
    // empty rather than computed.
    VTRegionObject(const VTRegionObject& other, AsAssigned);
    // Takes every region member of other but the element pointer, which
    // names this object's own public element. For derived records that are
    // assigned as a whole.
    void AssignRegion(const VTRegionObject& other);
    // The start of every Init: kind, image and a stale id cleared.
    void ResetRegion(RegionObjectElementType type, VTImageData* image);

    RegionObjectElementType m_elementType;
    std::string m_targetROIDefName;
    VTRef<VTSourceImageObject> m_sourceImage;
    VTRef<VTImageData> m_image;
    bool m_isWholeImage;
    std::string m_regionHashId;
    std::atomic<bool> m_regionHashIdReady{false};  // set once m_regionHashId is final
    VTRef<VTRegionObject> m_referenceRegion;
    void* m_element;  // the public element object, set by derived product classes; not owned
};

}  // namespace veltrosan

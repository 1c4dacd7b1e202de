#pragma once

#include <string>

#include "falvex/VTMatrix.h"
#include "ostrune/PredetectedRegionElement.h"
#include "ostrune/VTRef.h"
#include "ostrune/VTRegionObject.h"

namespace veltrosan {

// A region region predetection found, both the public element and the region
// the later sections work on. Made on the scaled-down image the predetection
// searched, then mapped onto the source image for the next section.
class VT_API PredetectedRegionObject : public intermediate_results::CPredetectedRegionElement, public VTRegionObject {
public:
    PredetectedRegionObject(VTRef<VTSourceImageObject> sourceImage, const VT_Quad& quad, int mode);
    // The whole source image.
    PredetectedRegionObject(VTRef<VTSourceImageObject> sourceImage, int mode);
    // A region of a working image (no source image object).
    PredetectedRegionObject(VTRef<VTMatrix> image, const VT_Quad& quad, int mode);
    PredetectedRegionObject(VTRef<VTMatrix> image, int mode);
    // other mapped onto sourceImage through toSource (other's image -> source
    // image); mode and name are other's.
    PredetectedRegionObject(VTRef<VTSourceImageObject>& sourceImage, const PredetectedRegionObject* other,
                            const VTMatrix* toSource);
    PredetectedRegionObject(const PredetectedRegionObject& other);
    PredetectedRegionObject& operator=(const PredetectedRegionObject&) = delete;
    ~PredetectedRegionObject() override;

    basic_structures::CQuadrilateral GetLocation() const override;
    const intermediate_results::CRegionObjectElement* GetReferencedElement() const override;
    RegionObjectElementType GetElementType() const override { return ROET_PREDETECTED_REGION; }
    const char* GetModeName() const override { return m_modeName.c_str(); }
    // The crop of the region out of its source image's matrix.
    bool GetCropROITransMat(VTImageData* transform, int& width, int& height) override;
    // A region of a working image takes its id from that image's id, never
    // from hashing the image's pixels; without an id it has none.
    void CalcRegionHashId() override;

    int GetRegionPredetectionMode() const { return m_mode; }
    VTImageData* GetImageData() const { return m_image.get(); }
    intermediate_results::CPredetectedRegionElement* ConvertToCPredetectedRegionElement();

    // The name of a region predetection mode value; "RPM_AUTO" for a value
    // outside the table.
    static std::string GetModeNameOf(int mode);

private:
    void SetMode(int mode);
    void BindElement();

    intermediate_results::CPredetectedRegionElement* m_elementView = nullptr;
    int m_mode = 0;
    std::string m_modeName;
};

}  // namespace veltrosan

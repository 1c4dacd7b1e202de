#pragma once

#include "falvex/VTMatrix.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

// One image of the process-wide image cache.
class VT_API ImageCacheData : public VTObjectBase {
public:
    explicit ImageCacheData(VTRef<VTMatrix> image = nullptr) : m_image(std::move(image)) {}
    ~ImageCacheData() override = default;

    VTMatrix* GetImage() const { return m_image.get(); }
    const VTRef<VTMatrix>& GetImageRef() const { return m_image; }

private:
    VTRef<VTMatrix> m_image;
};

}  // namespace veltrosan

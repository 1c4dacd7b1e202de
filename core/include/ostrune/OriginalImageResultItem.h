#pragma once

#include "ostrune/CapturedResultItem.h"
#include "ostrune/ImageData.h"
#include "ostrune/VTExport.h"

namespace veltrosan {
namespace basic_structures {

// The image a captured result was found in, as the first item of the
// result; implemented by the router.
class VT_API COriginalImageResultItem : public CCapturedResultItem {
public:
    ~COriginalImageResultItem() override {}
    // Valid as long as the item is.
    virtual const CImageData* GetImageData() const = 0;
};

}  // namespace basic_structures
}  // namespace veltrosan

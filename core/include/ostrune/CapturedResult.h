#pragma once

#include "ostrune/CapturedResultItem.h"
#include "ostrune/ImageTag.h"
#include "ostrune/VTExport.h"

namespace veltrosan {
namespace basic_structures {

// Everything found in one image; implemented by the router.
class VT_API CCapturedResult {
public:
    virtual ~CCapturedResult() {}
    virtual const char* GetOriginalImageHashId() const = 0;
    virtual const CImageTag* GetOriginalImageTag() const = 0;
    // Writes the 3x3 rotation transform of the image, row by row.
    virtual void GetRotationTransformMatrix(double* matrix) const = 0;
    virtual int GetItemsCount() const = 0;
    virtual const CCapturedResultItem* GetItem(int index) const = 0;
    virtual int RemoveItem(const CCapturedResultItem* item) = 0;
    virtual bool HasItem(const CCapturedResultItem* item) const = 0;
    virtual int GetErrorCode() const = 0;
    virtual const char* GetErrorString() const = 0;
};

}  // namespace basic_structures
}  // namespace veltrosan

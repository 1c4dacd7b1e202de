#pragma once

#include "ostrune/ImageTag.h"
#include "strigon/BarcodeResultItem.h"

namespace veltrosan {
namespace kjq {

// The barcodes decoded in one image.
class VT_API CDecodedBarcodesResult {
public:
    virtual ~CDecodedBarcodesResult() = default;

    virtual const char* GetOriginalImageHashId() const = 0;
    virtual const basic_structures::CImageTag* GetOriginalImageTag() const = 0;
    // Writes the 3x3 rotation transform of the image, row by row.
    virtual void GetRotationTransformMatrix(double* matrix) const = 0;
    virtual int GetItemsCount() const = 0;
    // Null for an index outside 0 .. count-1.
    virtual const CBarcodeResultItem* GetItem(int index) const = 0;
    // Removes the item from this result and from the captured result.
    virtual int RemoveItem(const CBarcodeResultItem* item) = 0;
    virtual bool HasItem(const CBarcodeResultItem* item) const = 0;
    virtual int GetErrorCode() const = 0;
    virtual const char* GetErrorString() const = 0;
};

}  // namespace kjq
}  // namespace veltrosan

#pragma once

#include "falvex/VTMatrix.h"
#include "ostrune/ThreadKeptBlocks.h"
#include "sections/DecodeBarcodeObject.h"

namespace veltrosan {
namespace kjq {

// One candidate result of a zone, in the coordinates of the image it was
// decoded in, with that image's transform to the source image. Made for
// every read zone: blocks are kept per thread.
class VT_API KJQDecodeResultAndTransformMat : public VTObjectBase,
                                              public ThreadKeptAllocation<KJQDecodeResultAndTransformMat, 16> {
public:
    KJQDecodeResultAndTransformMat(VTRef<DecodeBarcodeObject> result_, VTRef<VTMatrix> transform_)
        : result(std::move(result_)), transform(std::move(transform_))
    {
    }
    ~KJQDecodeResultAndTransformMat() override = default;

    VTRef<DecodeBarcodeObject> result;
    VTRef<VTMatrix> transform;
};

}  // namespace kjq
}  // namespace veltrosan

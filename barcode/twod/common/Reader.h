#pragma once

#include "falvex/VTMatrix.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"
#include "twod/common/Result.h"

namespace veltrosan {
namespace kjq {

// The abstract base of the per-format readers of the decode driver: one
// reading attempt on a located symbol.
class Reader : public VTObjectBase {
public:
    ~Reader() override = default;

    // The two images go to the format's module sampler; sampled may receive
    // the image the sampling made. Empty when nothing was read.
    virtual VTRef<zxing::Result> decodeVTMatrix(VTRef<VTMatrix> image, VTRef<VTMatrix> binaryImage,
                                                VTRef<VTMatrix>& sampled) = 0;
};

}  // namespace kjq
}  // namespace veltrosan

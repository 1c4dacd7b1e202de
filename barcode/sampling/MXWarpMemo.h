#pragma once

#include "falvex/VTMatrix.h"
#include "ostrune/VTRef.h"

namespace veltrosan {
namespace kjq {

// VTWarpPerspective for the MaxiCode samplers, which warp one zone's binary
// images, and its grey image, by few corrections. Each thread keeps the map
// of its last nearest-pixel warp and its last two kept grey images: a
// nearest-pixel warp by the kept matrix and size resamples through the kept
// map, and with keepImage a warp of the same pixels, matrix, size,
// interpolation and border as a kept one takes its image. Zones too large
// to keep are warped as they come. The image may be shared with earlier
// callers and is only read. Null where the warp gives nothing.
class MXWarpMemo {
public:
    static VTRef<VTMatrix> Warp(const VTMatrix& src, const VTMatrix& m, int width, int height, int interpolation,
                                int borderValue, bool keepImage);
};

}  // namespace kjq
}  // namespace veltrosan

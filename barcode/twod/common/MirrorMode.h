#pragma once

namespace veltrosan {
namespace kjq {

// How a two-dimensional symbol may be read; a mirror image is the grid
// reflected about its anti-diagonal (rows and columns exchanged).
enum MirrorMode {
    MM_NORMAL = 1,  // as printed only
    MM_MIRROR = 2,  // as a mirror image only
    MM_BOTH = 4,    // as printed, then as a mirror image
};

}  // namespace kjq
}  // namespace veltrosan

namespace zxing {
using veltrosan::kjq::MirrorMode;
using veltrosan::kjq::MM_BOTH;
using veltrosan::kjq::MM_MIRROR;
using veltrosan::kjq::MM_NORMAL;
}  // namespace zxing

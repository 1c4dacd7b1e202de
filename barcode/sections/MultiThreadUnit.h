#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The decode attempt record belongs to the decode driver; the chain stages
// take it from here with the records below.
#include "decode/MultiThreadUnit.h"
#include "falvex/VTMatrix.h"
#include "twod/common/Result.h"

namespace veltrosan {
namespace kjq {

// A decoded result with the image it was read in and that image's
// transform from the source image.
struct ResultPack {
    VTRef<zxing::Result> result;
    VTRef<VTMatrix> image;
    VTRef<VTMatrix> transformMatrix;
};

// The probe rows of one binary image.
struct oneDAllDecodeRowInfo {
    int count = 0;  // 0 when empty
    std::vector<int> rows;
    std::vector<int> decodeRows;
};

}  // namespace kjq
}  // namespace veltrosan

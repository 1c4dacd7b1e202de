#pragma once

#include "ostrune/VTPoint.h"
#include "twod/common/QRLocationPattern.h"

namespace veltrosan {
namespace kjq {

// A located barcode zone, with the fields the decoders read: the zone
// quadrilateral and one QR finder-pattern record per vertex, in vertex order.
struct KJQ_CodeArea {
    VTPoint_<int> vertices[4];
    QRLocationPattern qrPatterns[4];
};

}  // namespace kjq
}  // namespace veltrosan

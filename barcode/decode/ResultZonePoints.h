#pragma once

#include "api/KJQ_CodeArea.h"
#include "twod/common/Result.h"

namespace veltrosan {
namespace kjq {

// The zone's corners times scale as the result's points, turned clockwise
// when the zone runs the other way; QR, Micro QR and DataMatrix results
// also take the angle of their first side and moduleSize, rounded. For
// results whose own points are not worth keeping (deep analysis).
VT_API void PlaceResultOnZone(zxing::Result& result, const KJQ_CodeArea& zone, int scale, float moduleSize);

}  // namespace kjq
}  // namespace veltrosan

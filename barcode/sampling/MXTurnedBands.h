#pragma once

#include <utility>
#include <vector>

#include "falvex/VTMatrix.h"

namespace veltrosan {
namespace kjq {

// The grey image turned as VTTransform::Rotate turns it (bilinear, white
// border), but only where the MaxiCode tilt search reads it: in the row
// bands [first, second), and in each row within the spans (leftSpan[y],
// rightSpan[y]) of that row and the one above; the whole row when the spans
// do not cover the turned height. The rest of a band row is white; rows
// outside the bands are left unset, as the search never reads them. The
// arithmetic is OpenCV's warp's, so the pixels equal its: source positions
// in 1/1024 pixel rounded to 1/32, weights in 1/32768. rotation gets the forward 2x3
// map of the whole turn; false for an image that is not 8-bit grey.
bool TurnedBands(const VTMatrix& grey, double degrees, const std::vector<std::pair<int, int>>& bands,
                 const std::vector<int>& leftSpan, const std::vector<int>& rightSpan, VTMatrix& turned,
                 VTMatrix& rotation);

// TurnedBands without a copy of the map, for callers that take it from
// TurnedMap. sameSource: grey is the image of this thread's last call, its
// pixels unchanged since, so what that call read of it may serve again.
bool TurnedBands(const VTMatrix& grey, double degrees, const std::vector<std::pair<int, int>>& bands,
                 const std::vector<int>& leftSpan, const std::vector<int>& rightSpan, VTMatrix& turned,
                 bool sameSource);

// The forward 2x3 map of an image of width x height turned by degrees and
// the turned size, as VTTransform::CalRotateTransformMat gives them, from
// the turn TurnedBands keeps for the thread: valid until the thread's next
// turn of another size or angle. Null when the turn gives no image.
const VTMatrix* TurnedMap(int width, int height, double degrees, int& w, int& h);

}  // namespace kjq
}  // namespace veltrosan

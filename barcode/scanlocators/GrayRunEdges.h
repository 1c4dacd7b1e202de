#pragma once

#include <vector>

#include "falvex/VTMatrix.h"

namespace veltrosan {
namespace kjq {

// Re-measures the run widths of a scan row on its grey row. A local
// binarisation moves the edges beside wide bars by up to two pixels, enough
// to turn an EAN/UPC digit into its neighbour of the other parity; the grey
// profile keeps them. Each edge goes to where the grey crosses halfway
// between the row's darkest bar and lightest space, or, for a run too
// blurred to reach that far, three quarters into its own depth; the crossing
// is looked for between the extremes of the two runs beside the edge (for
// an outer edge, the quiet zone's next pixels). runs start at x0 on row y,
// the first is a bar when firstIsBar; they are left as they were, and false
// returned, unless both outer runs are bars within the image, every edge
// shows its crossing and no run vanishes. firstEdge, when given, gets where
// the first run now starts.
bool RefineRunWidthsOnGray(const VTMatrix& gray, int y, int x0, bool firstIsBar, std::vector<int>& runs,
                           int* firstEdge = nullptr);

// How far past the runs' two ends the quiet zones' light level is taken:
// the refinement reads no pixel of the row but those from x0 - kGrayRunQuietPixels
// to the runs' end plus as many.
constexpr int kGrayRunQuietPixels = 3;

}  // namespace kjq
}  // namespace veltrosan

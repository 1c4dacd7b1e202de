#pragma once

#include "api/KJQ_CodeArea.h"

namespace veltrosan {
namespace kjq {

// An Aztec symbol is a square centred on its bull's eye. When a zone's
// bound search ran into the border of the width x height image (a vertex
// within two modules of it), or stopped a side within two modules of the
// located bull's-eye square (every symbol reaches at least three past it),
// its sides may stop short of the symbol: each is moved out to the farthest
// one from the centre. The square keeps the zone's direction and is clamped
// to the image. False, with the zone as it was, when the zone stays clear of
// the border and of the bull's eye, carries no bull's eye or is degenerate.
bool SquareAztecZoneOnBullEye(KJQ_CodeArea& zone, int width, int height);

}  // namespace kjq
}  // namespace veltrosan

#pragma once

#include "ostrune/VTRect.h"

namespace veltrosan {
namespace char_rect_rows {

// Rows and centre of a character rectangle, and the 0.85 height band the
// line-mode typing compares heights with.
inline int TopRow(const VTRect_<int>& r) { return r.y; }
inline int BottomRow(const VTRect_<int>& r) { return r.y + r.height - 1; }
inline int CentreX(const VTRect_<int>& r) { return r.x + r.width / 2; }
inline bool FitsHeight(int h, int reference) { return h > 0.85 * reference && h < reference / 0.85; }

}  // namespace char_rect_rows
}  // namespace veltrosan

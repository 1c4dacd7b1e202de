#pragma once

#include <vector>

namespace veltrosan {
namespace kjq {

// Whether some row shows the two widths a read of a wide/narrow symbology
// stands on. modules are the read's elements in modules (1 narrow, more
// wide, 0 for an element that is neither, such as the loose gap between
// two characters), bar first; each row holds the pixel widths of the same
// elements as one image row cut them. A row shows them when, bars and
// spaces apart (ink spread moves the two the other way), every element the
// read calls narrow is narrower than every one it calls wide. Rows of
// another element count say nothing; false when no row has the read's count.
bool AnyRowShowsTwoWidths(const std::vector<int>& modules, const std::vector<std::vector<int>>& rows);

}  // namespace kjq
}  // namespace veltrosan

#pragma once

#include <vector>

namespace veltrosan {
namespace kjq {

// One image row of a read's elements: their pixel widths, bar first, and,
// when the grey image the row was thresholded from is at hand, each
// element's extreme grey level (a bar's darkest, a space's lightest; empty
// without one).
struct TwoWidthRow {
    std::vector<int> widths;
    std::vector<int> extremes;
};

// Whether some row shows the two widths a read of a wide/narrow symbology
// stands on. modules are the read's elements in modules (1 narrow, more
// wide, 0 for an element that is neither, such as the loose gap between
// two characters), bar first. A row shows them when, bars and spaces apart
// (ink spread moves the two the other way), every element the read calls
// narrow is narrower than every one it calls wide (unless byWidths is
// false), and, with grey levels, no wide element is of a fainter grey than
// the narrow ones of its colour: blur takes contrast from narrow elements
// first, never from wide ones alone. Rows of another element count say
// nothing; false when no row has the read's count.
bool AnyRowShowsTwoWidths(const std::vector<int>& modules, const std::vector<TwoWidthRow>& rows, bool byWidths = true);

}  // namespace kjq
}  // namespace veltrosan

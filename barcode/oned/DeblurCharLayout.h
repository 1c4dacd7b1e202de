#pragma once

#include <cstdint>

namespace veltrosan {
namespace kjq {

// Where one character of a target format lies in a deblurred row.
struct DeblurCharLayout {
    int elements = 0;  // 0: the format or the row has no such character
    int modules = 0;
    int first = 0;
};

// Character i of format in a row of realSegments segments (sentinel not
// counted). EAN-13/UPC-A needs 59 segments and UPC-E 33.
DeblurCharLayout DeblurCharacterLayout(std::uint64_t format, int direction, int character, int realSegments);

// The table row of format equal to counts (elements of the layout), -1 none.
// EAN/UPC rows 0..9 are L codes, 10..19 G codes.
int DeblurPatternRow(std::uint64_t format, const int* counts);

// True for a row of the EAN/UPC table that holds a G code (rows 10..19).
bool DeblurEanIsGCode(int row);

// True when EAN-13 character (0..11) may not hold the table row read from
// its counts left to right: read forward the right half holds only L codes,
// mirrored the left half only G codes.
bool DeblurEanRowRefused(int direction, int character, int row);

// Module sum of a start, stop or guard pattern of elements elements, or of
// a character; 0 when the format has none of that length.
int DeblurUnitModuleSum(std::uint64_t format, int elements);

}  // namespace kjq
}  // namespace veltrosan

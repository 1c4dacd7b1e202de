#pragma once

namespace veltrosan {

// Gray value of a binary image's pixels. VBC_ANY (2) is no colour: it lets a
// probe line start its runs with either one.
enum VT_Binary_Color : int {
    VT_BINARY_BLACK = 0,
    VT_BINARY_WHITE = 255,
    VBC_BLACK = VT_BINARY_BLACK,
    VBC_ANY = 2,
    VBC_WHITE = VT_BINARY_WHITE,
};

}  // namespace veltrosan

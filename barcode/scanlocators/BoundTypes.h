#pragma once

namespace veltrosan {
namespace kjq {

// The outward direction a side of a code area moves in. SD_UNSET in side 0
// tells that the directions are not computed yet.
enum SearchDirection : int {
    SD_UP = 0,     // toward smaller y
    SD_DOWN = 1,   // toward larger y
    SD_LEFT = 2,   // toward smaller x
    SD_RIGHT = 3,  // toward larger x
    SD_UNSET = 4,
};

// Confidence of one side of a code area.
enum BorderConfStatus : int {
    BCS_NOT_CONFIRMED = 0,
    BCS_CONFIRMED = 1,
    BCS_NOT_JUDGED = 2,
};

// What one bound detection found: state is one of the values below;
// sidesConfirmed counts the sides that are confident borders.
struct BoundStatus {
    enum : int {
        LOST = 0,            // sides no longer fit their directions, or not convex
        ADJUSTED = 1,
        ALL_SIDES_GOOD = 2,
    };
    int state = LOST;
    int sidesConfirmed = 0;
};

}  // namespace kjq
}  // namespace veltrosan

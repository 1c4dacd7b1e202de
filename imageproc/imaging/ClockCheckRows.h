#pragma once

namespace veltrosan {

// Output rows between two looks at the clock for a time budget, by the
// width a row covers: wide rows are checked more often.
inline int RowsPerClockCheck(int width)
{
    if (width < 2500)
        return 1 << 10;
    if (width < 4500)
        return 1 << 9;
    if (width < 6500)
        return 1 << 8;
    return 1 << 7;
}

}  // namespace veltrosan

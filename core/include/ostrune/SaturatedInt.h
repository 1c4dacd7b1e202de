#pragma once

#include <climits>

namespace veltrosan {

// Truncated toward zero like a cast, but a value beyond an int's range (for
// which a cast is undefined) gives the nearest end of it; NaN gives INT_MAX.
inline int SaturatedInt(double v)
{
    if (!(v < 2147483648.0))
        return INT_MAX;
    if (!(v > -2147483649.0))
        return INT_MIN;
    return static_cast<int>(v);
}

}  // namespace veltrosan

#pragma once

namespace veltrosan {
namespace MathUtils {

// Rounds half away from zero; the addition is done in double precision.
inline int round(float v)
{
    return v > 0 ? static_cast<int>(static_cast<double>(v) + 0.5) : static_cast<int>(static_cast<double>(v) - 0.5);
}

// The value of pi every geometric routine of the kit uses.
constexpr double kPi = 3.141592653;

}  // namespace MathUtils
}  // namespace veltrosan

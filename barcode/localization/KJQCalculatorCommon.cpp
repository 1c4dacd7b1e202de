#include "localization/KJQCalculatorCommon.h"

namespace veltrosan {
namespace kjq {

void KJQCalculatorCommon::CalcOneSegmentVarCoefficient(int modules, int unit, int& tolerance, int& coefficient)
{
    switch (modules) {
    case 1:
        tolerance = static_cast<int>(unit * 0.7);
        coefficient = 5;
        return;
    case 2:
        tolerance = static_cast<int>(unit * 0.8);
        coefficient = 6;
        return;
    case 3:
        tolerance = static_cast<int>(unit * 0.9);
        coefficient = 7;
        return;
    case 10:
        coefficient = 8;
        break;
    case 15:
        coefficient = 9;
        break;
    case 20:
        coefficient = 10;
        break;
    case 25:
        coefficient = 12;
        break;
    case 30:
        coefficient = 14;
        break;
    default:
        break;
    }
    // Values above 9 are tenths of a module (1.0, 1.5, ... modules).
    tolerance = modules > 9 ? 10 * unit : unit;
}

}  // namespace kjq
}  // namespace veltrosan

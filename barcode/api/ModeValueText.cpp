/*
 * Forwards text-to-integer conversion of mode arguments to VT_CommonFunc and integer-to-text
 * conversion to the standard library.
 */
#include "api/ModeValueText.h"

#include "falvex/VT_CommonFunc.h"

namespace veltrosan {
namespace kjq {

int ConvertStringToInt(const std::string& text, int defaultValue)
{
    return VT_CommonFunc::ConvertStringToInt(text, defaultValue);
}

std::string ConvertIntToString(int value)
{
    return std::to_string(value);
}

}  // namespace kjq
}  // namespace veltrosan

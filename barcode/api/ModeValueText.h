#pragma once

#include <string>

// Text-number conversions of mode arguments given as texts.
namespace veltrosan {
namespace kjq {

// The whole decimal integer the text holds, blanks around it ignored;
// defaultValue for the empty text, -1000000 (the unset marker) for
// anything else that is not exactly one int.
int ConvertStringToInt(const std::string& text, int defaultValue);
std::string ConvertIntToString(int value);

}  // namespace kjq
}  // namespace veltrosan

#pragma once

#include <string>

namespace zxing {

// Where an FNC1 stands, told by the text decoded before it. In first
// position it marks GS1 element strings and in second position (after one
// letter or two digits) an AIM application indicator: both are carried by
// the symbology identifier's modifier and give no character. Anywhere else
// it separates fields and is transmitted as GS (29).
enum class Fnc1Position { None, First, Second, Elsewhere };

inline Fnc1Position fnc1Position(const std::string& textBefore)
{
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (textBefore.empty())
        return Fnc1Position::First;
    if ((textBefore.size() == 1 && letter(textBefore[0])) ||
        (textBefore.size() == 2 && digit(textBefore[0]) && digit(textBefore[1])))
        return Fnc1Position::Second;
    return Fnc1Position::Elsewhere;
}

// The symbology identifier "]" code modifier, where the modifier is base
// for data without a leading FNC1, base + 1 for FNC1 in first position and
// base + 2 for FNC1 in second position (DataMatrix, Aztec).
inline std::string symbologyIdentifier(char code, char base, Fnc1Position leading)
{
    const int step = leading == Fnc1Position::First ? 1 : leading == Fnc1Position::Second ? 2 : 0;
    return std::string("]") + code + static_cast<char>(base + step);
}

}  // namespace zxing

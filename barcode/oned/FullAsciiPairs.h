#pragma once

namespace veltrosan {
namespace kjq {

// The character code of a Full ASCII pair (prefix '$', '%', '+' or '/'
// followed by a table character), shared by Code 39 and Code 93; -1 when the
// pair encodes nothing.
int FullAsciiPairValue(char prefix, char ch);

// Whether c introduces a Full ASCII pair.
inline bool IsFullAsciiPrefix(char c)
{
    return c == '$' || c == '%' || c == '+' || c == '/';
}

}  // namespace kjq
}  // namespace veltrosan

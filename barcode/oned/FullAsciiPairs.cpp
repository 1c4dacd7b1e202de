/*
 * Computes a pair's character code as an offset within a run of letters: '+' with 'C' gives 97 + 2
 * = 99, 'c'.
 */
#include "oned/FullAsciiPairs.h"

namespace veltrosan {
namespace kjq {

int FullAsciiPairValue(char prefix, char ch)
{
    if (ch < 'A' || ch > 'Z')
        return -1;
    const int k = ch - 'A';
    switch (prefix) {
    case '$':
        return 1 + k;
    case '+':
        return 'a' + k;
    case '/':
        if (ch <= 'O')
            return 33 + k;
        return ch == 'Z' ? ':' : -1;
    case '%':
        // Ranges are tested in rising order, so an upper bound is enough: 'G' gives 59 + 1 = 60,
        // '<'.
        if (ch <= 'E')
            return 27 + k;
        if (ch <= 'J')
            return 59 + (ch - 'F');
        if (ch <= 'O')
            return 91 + (ch - 'K');
        if (ch <= 'T')
            return 123 + (ch - 'P');
        // Zero is a valid code; only -1 means no character.
        if (ch == 'U')
            return 0;
        if (ch == 'V')
            return 64;
        if (ch == 'W')
            return 96;
        return 127;  // X, Y and Z
    default:
        return -1;
    }
}

}  // namespace kjq
}  // namespace veltrosan

#include "oned/OnedStartStopPatterns.h"

namespace veltrosan {
namespace kjq {

const int START_PATTERNS[kStartPatternCount][kGuardPatternWidth] = {
    {1, 1, 1},                    // EAN-13, EAN-8, UPC-A
    {1, 1, 1},                    // UPC-E
    {1, 1, 1, 1, 4, 1},           // Code 93
    {2, 1, 1, 4, 1, 2},           // Code 128 Start A
    {2, 1, 1, 2, 1, 4},           // Code 128 Start B
    {2, 1, 1, 2, 3, 2},           // Code 128 Start C
    {1, 1, 1, 1},                 // ITF
    {1, 3, 1, 1, 3, 1, 3, 1, 1},  // Code 39
    {3, 3, 1},                    // Industrial 2 of 5
    {2, 1},                       // MSI
    {1, 1, 3, 3, 1},              // Code 11
    {3, 1, 1, 1, 1},              // Matrix 2 of 5
    {1, 1, 2},                    // add-on
};

const int END_PATTERNS[kEndPatternCount][kGuardPatternWidth] = {
    {1, 1, 1},                    // EAN-13, EAN-8, UPC-A
    {1, 1, 1, 1, 1, 1},           // UPC-E
    {1, 1, 1, 1, 4, 1, 1},        // Code 93
    {2, 3, 3, 1, 1, 1, 2},        // Code 128
    {3, 1, 1},                    // ITF
    {1, 3, 1, 1, 3, 1, 3, 1, 1},  // Code 39
    {3, 1, 3},                    // Industrial 2 of 5
    {1, 2, 1},                    // MSI
    {1, 1, 3, 3, 1},              // Code 11
    {3, 1, 1, 1, 1},              // Matrix 2 of 5
};

const int allStartPatternSize[kStartPatternCount] = {3, 3, 6, 6, 6, 6, 4, 9, 3, 2, 5, 5, 3};
const int allEndPatternSize[kEndPatternCount] = {3, 6, 7, 7, 3, 9, 3, 3, 5, 5};

const int MIDDLE_PATTERN[5] = {1, 1, 1, 1, 1};

}  // namespace kjq
}  // namespace veltrosan

#pragma once

#include <string>
#include <vector>

// One mode of a run-time parameter list in generic form: the mode value and
// its arguments by number. Argument k of a mode sits in slot k of the array
// of its type; the other array's slot k stays unset.
class ModeStruct {
public:
    static constexpr int kSlotCount = 20;
    // An integer slot holding this value was not given.
    static constexpr int kUnsetValue = -1000000;

    ModeStruct()
    {
        for (int& value : intArguments)
            value = kUnsetValue;
    }

    int mode = 0;
    // Carried along with the record; no conversion reads them.
    int secondValue = 0;
    std::vector<ModeStruct> nestedModes;
    int intArguments[kSlotCount];
    std::string textArguments[kSlotCount];
};

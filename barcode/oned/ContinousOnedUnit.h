#pragma once

#include <vector>

#include "ostrune/VTObjectBase.h"

namespace veltrosan {
namespace kjq {

class KJQOnedDecoderBase;

// The units decoded in one sweep, as pool indexes in decoding order.
class ContinousOnedUnit : public VTObjectBase {
public:
    std::vector<int> units;
    int positionCode = -1;  // DataBar position code of the run

    // Smallest first segment and largest last segment of its first and last
    // units; the outputs stay as they are when the run is empty.
    void GetBeginEndPos(KJQOnedDecoderBase* decoder, int& begin, int& end) const;
    int GetLastOnedUnit() const { return units.empty() ? -1 : units.back(); }
    void RemoveLastOnedUnit()
    {
        if (!units.empty())
            units.pop_back();
    }
};

}  // namespace kjq
}  // namespace veltrosan

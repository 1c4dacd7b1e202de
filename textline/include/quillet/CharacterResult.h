#pragma once

#include "ostrune/Quadrilateral.h"

namespace veltrosan {
namespace lvz {

// One recognised character: the three best candidates, best first, with
// their scores truncated to integers, and where the character lies.
class VT_API CCharacterResult {
public:
    char firstCharacter = 0;
    char secondCharacter = 0;
    char thirdCharacter = 0;
    basic_structures::CQuadrilateral location{};
    int firstConfidence = 0;
    int secondConfidence = 0;
    int thirdConfidence = 0;
};

}  // namespace lvz
}  // namespace veltrosan

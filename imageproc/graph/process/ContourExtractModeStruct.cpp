/*
 * Identifies a contour extraction mode by a hash kept in its structure; changing the mode
 * afterwards does not renew that hash.
 */
#include "falvex/ContourExtractModeStruct.h"

#include "falvex/DataProcessHashIds.h"

namespace veltrosan {

std::string CalcHashValueOfMode(ContourExtractModeStruct& mode)
{
    if (mode.hashValue.empty()) {
        const char* text = mode.mode == CEM_COMMON ? "[CEM_Common]" : mode.mode == CEM_SKIP ? "[CEM_Skip]" : "";
        mode.hashValue = GenerateHashId(std::string(text));
    }
    return mode.hashValue;
}

}  // namespace veltrosan

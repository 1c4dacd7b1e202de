#pragma once

#include <string>
#include <vector>

#include "falvex/DataProcessHashIds.h"

namespace veltrosan {

// The mode's hash value text, filled from its text form on first use (modes
// are shared by threads, so the fill is the mode's own guarded one). Every
// mode handed to a data process carries it before the process computes.
template <typename Mode>
std::string CalcHashValueOfMode(const Mode& mode)
{
    return mode.FillHashValueText([&mode] { return GenerateHashId(mode.ToString()); });
}

// The hash id of the modes' hash value texts joined in vector order.
template <typename Mode>
std::string CalcHashValueOfModesVec(const std::vector<Mode>& modes)
{
    std::string joined;
    for (const Mode& mode : modes)
        joined += CalcHashValueOfMode(mode);
    return GenerateHashId(joined);
}

}  // namespace veltrosan

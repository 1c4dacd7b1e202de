#pragma once

#include <algorithm>
#include <string>

#include "testsupport/ModuleGrids.h"

namespace symboltools {

// dmtxwrite --preview: each module is two characters ("XX" dark), after a
// margin of two modules.
inline Grid parseDmtxPreview(const std::string& preview)
{
    Grid grid;
    for (const std::string& line : lines(preview)) {
        if (line.find('X') == std::string::npos)
            continue;
        std::vector<bool> row;
        for (std::size_t i = 4; i + 1 < line.size() + 1; i += 2)
            row.push_back(line[i] == 'X');
        grid.push_back(row);
    }
    std::size_t width = 0;
    for (const auto& row : grid)
        width = std::max(width, row.size());
    for (auto& row : grid)
        row.resize(width, false);
    return grid;
}

}  // namespace symboltools

#pragma once

// The symbol rows of zint's stacked DataBar symbols as module runs.

#include <string>
#include <vector>

#include "testsupport/ModuleGrids.h"
#include "testsupport/ShellTools.h"

namespace decodetest {

struct SymbolRow {
    std::vector<int> runs;  // from the row's first bar to its last
    int leadingSpace = 0;   // modules before the first bar
    int modules = 0;        // the row's full width
};

// Every fourth row of the dump: the separator rows are left out.
inline std::vector<SymbolRow> StackedSymbolRows(const std::string& options, const std::string& data)
{
    const std::string dump =
        symboltools::runChecked("zint " + options + " --dump -d " + symboltools::shellQuote(data));
    const symboltools::Grid grid = symboltools::parseZintDump(dump, symboltools::dumpRowBits(dump));
    std::vector<SymbolRow> rows;
    for (size_t r = 0; r < grid.size(); r += 4) {
        SymbolRow row;
        std::vector<bool> bits = grid[r];
        row.modules = static_cast<int>(bits.size());
        while (!bits.empty() && !bits.back())
            bits.pop_back();
        size_t first = 0;
        while (first < bits.size() && !bits[first])
            ++first;
        row.leadingSpace = static_cast<int>(first);
        for (size_t i = first; i < bits.size(); ++i) {
            if (i == first || bits[i] != bits[i - 1])
                row.runs.push_back(0);
            ++row.runs.back();
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace decodetest

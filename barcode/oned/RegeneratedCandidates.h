#pragma once

#include "oned/OnedPattern.h"
#include "oned/PatternTable.h"

namespace veltrosan {
namespace kjq {

// A table row as a candidate character: its module widths as the widths.
inline OnedPattern TableRowPattern(const PatternTable& table, int row)
{
    OnedPattern p;
    p.refPattern = table.patterns + row * table.elementCount;
    p.elementCount = table.elementCount;
    p.charIdx = row;
    for (int e = 0; e < table.elementCount && e < OnedPattern::kMaxElements; ++e)
        p.widths[e] = p.refPattern[e];
    return p;
}

// A row regenerated from module widths: it takes the score and span of the
// first candidate held before (when there was one), else score.
inline OnedPattern RegeneratedCandidate(const PatternTable& table, int row, const OnedPattern* first, int score)
{
    OnedPattern p = TableRowPattern(table, row);
    if (first != nullptr) {
        p.score = first->score;
        p.matchScore = first->matchScore;
        p.startIdx = first->startIdx;
        p.endIdx = first->endIdx;
    } else {
        p.score = p.matchScore = score;
    }
    return p;
}

// Whether some adjacent pair of measured widths (tenths of a module) has one
// element exactly as candidate c has it and the other read a module off
// between one and two modules.
inline bool HasMisreadPair(const OnedPattern& c, const int* widths, int count)
{
    const auto misread = [](int measured, int reference) {
        return (measured == 20 && reference == 1) || (measured == 10 && reference == 2);
    };
    for (int j = 0; j + 1 < count; ++j) {
        const bool exactJ = c.widths[j] * 10 == widths[j];
        const bool exactNext = c.widths[j + 1] * 10 == widths[j + 1];
        if ((exactJ && misread(widths[j + 1], c.widths[j + 1])) || (exactNext && misread(widths[j], c.widths[j])))
            return true;
    }
    return false;
}

}  // namespace kjq
}  // namespace veltrosan

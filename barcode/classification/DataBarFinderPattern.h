#pragma once

#include <climits>

#include "falvex/VT_BinaryImageProbeLine.h"
#include "ostrune/VTPoint.h"
#include "ostrune/VTRef.h"

namespace veltrosan {
namespace kjq {

// One scan row of the DataBar finder-pattern scanner: its line across the
// quad and the lines that extend it beyond either end.
struct ScanRowLine {
    VTRef<VT_BinaryImageProbeLine> line;
    VTRef<VT_BinaryImageProbeLine> leftLine;
    int leftOffset = 0;  // added to leftLine positions to place them on line
    VTRef<VT_BinaryImageProbeLine> rightLine;
    int rightOffset = 0;
    int perpPosition = INT_MAX;  // signed distance of the row's start from the quad's vertex 0

    // 0 line, 1 leftLine, 2 rightLine; any other type gives line.
    VT_BinaryImageProbeLine* GetTargetProbleLine(int lineType) const
    {
        if (lineType == 1)
            return leftLine.get();
        if (lineType == 2)
            return rightLine.get();
        return line.get();
    }
};

// A finder-pattern candidate: a five-run window of one row that matched a
// table entry.
struct AlternativeDataBarFinderPattern : ScanRowLine {
    int firstSegment = 0;
    int score = 0;
    bool startsWithZero = false;
    int elementWidth = 0;  // ten-thousandths of the line
    bool aligned = false;
    int widestElement = 0;
    int widestValue = 0;
    float moduleSizeBySpan = 0.0f;
    float moduleSizeByRuns = 0.0f;
    int kind = 0;  // 0 DataBar, 1 DataBar Expanded
    int value = -1;
    bool isReversed = false;
};

// A finder pattern seen on several aligned rows.
struct DataBarFinderPattern {
    int score = -1;
    bool startsWithZero = true;
    float moduleSize = -1.0f;
    float moduleSizeByRuns = -1.0f;
    int startPosition = 0;
    int endPosition = 0;
    int minPerpPosition = 999999;
    int maxPerpPosition = -99999;
    int kind = 0;
    int value = -1;
    bool isReversed = false;
    VTPoint_<int> startPoint;
    VTPoint_<int> endPoint;
};

// Descending start position.
inline bool compareStartPos(const DataBarFinderPattern& a, const DataBarFinderPattern& b)
{
    return a.startPosition > b.startPosition;
}

inline bool greaterSortDataBarFinderPatternByScore(const DataBarFinderPattern& a, const DataBarFinderPattern& b)
{
    return a.score > b.score;
}

}  // namespace kjq
}  // namespace veltrosan

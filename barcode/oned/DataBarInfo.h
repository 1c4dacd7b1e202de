#pragma once

#include <cstdint>

#include "api/KJQ_CodeAreaDetails.h"
#include "oned/DataBarRows.h"

namespace veltrosan {
namespace kjq {

// The decoder's record of one symbol row: the classifier's row layout.
using DataBarGroupInfo = DataBarRow;

// The DataBar record of a zone: the classifier's verdict and the finder
// patterns of each symbol row, read by the bound detection and the DataBar
// decoder (which also keeps one of its own while decoding).
struct DataBarInfo {
    bool isDataBar = false;
    bool isFlipped = false;  // read from the zone's opposite side
    bool isClassified = false;
    bool isStacked = false;
    bool upperRowFound = false;
    DataBarFindPattern upperRowPattern;  // beyond edge 0 (edge 2 when flipped)
    bool lowerRowFound = false;
    DataBarFindPattern lowerRowPattern;
    bool sideAreaConfirmed = false;  // patterns confirmed by extending the rows sideways
    int rowHeight = -1;
    DataBarRows rowPatterns;  // one per symbol row
    std::uint8_t rowCount = 0;
    int decoderValue1 = 0;  // the best row-grouping score so far
    std::uint64_t groupFormat = 0;  // the format rowPatterns were recorded for
    int decoderValue2 = -1;
    float confidence = -1.0f;
    bool reservedFlag0 = false;
    bool rowsFullWidth = false;  // every layer spans a full row of the expanded-stacked layout
    bool reservedFlag2 = false;
    bool rowsComplete = false;  // every layer spans a complete row, the last one at its own length
};

}  // namespace kjq
}  // namespace veltrosan

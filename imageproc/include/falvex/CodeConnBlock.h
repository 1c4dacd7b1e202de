#pragma once

#include "ostrune/VTPoint.h"

namespace veltrosan {

// A candidate code block made from one contour: what the contour
// classification hands to the barcode locators and the polygon index reads.
struct CodeConnBlock {
    int contourIdx = -1;  // in the contour-info list, -1 for none (MaxiCode: outermost ring)
    VTPoint_<int> vertices[4];
    VTPoint_<int> center;
    int length = 0;  // long dimension; sort key of the linear and short-bar lists
    int width = 0;   // short dimension
    int angle = 0;   // direction in degrees, 0..179
    bool compactAztec = false;
    int contourPixelNum = -1;     // filled by the DataMatrix locator
    float sizeEstimate = -1.0f;   // Aztec: module size; MaxiCode: outer ring radius
    int maxSymbolSize = -1;       // Aztec
    int minSymbolSize = -1;       // Aztec
    bool longSides13 = true;      // linear: direction taken from sides 1 and 3
    bool outerBoundary = true;    // linear and MaxiCode: contour at an even level
    int score = 0;                // QR: verification score; MaxiCode: best circle score
    int extraInfo = -1;           // PDF417: straight side; MaxiCode: ring count
    bool raggedSide02 = true;     // DataBar: ragged side is 0 or 2
    int pdf417Angle = -1;         // PDF417: angle estimate, -1 for none
    bool shortBar = false;
    bool firstEdgePairBound = false;  // polygon index: bound edges v0-v1 / v2-v3, else v1-v2 / v3-v0
};

// Which point of a code block the polygon index registers.
enum RecordPtType : int {
    RPT_ALL_COVERED_BLOCKS = 0,
    RPT_CENTRE_POINT = 1,
    RPT_FIRST_BOUND_EDGE_MIDDLE = 2,
    RPT_SECOND_BOUND_EDGE_MIDDLE = 3,
};

}  // namespace veltrosan

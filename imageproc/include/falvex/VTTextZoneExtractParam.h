#pragma once

namespace veltrosan {

// Expectations of a text-row search; seven 4-byte fields in this order.
struct VTTextZoneExtractParam {
    float maxSpacingRatio = 2.0f;     // largest gap in a row, in character heights
    float cappedSpacingRatio = 2.0f;  // min(maxSpacingRatio, 2.0)
    int minCharHeight = -1;           // the height range applies when both are above 0
    int maxCharHeight = -1;
    int minRowCharCount = -1;  // -1: the default size rule
    int maxRowCharCount = -1;  // negative: no upper limit
    int detectionLevel = 9;    // of the word and line text detectors
};

}  // namespace veltrosan

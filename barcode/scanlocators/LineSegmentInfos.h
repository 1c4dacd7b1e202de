#pragma once

#include <vector>

#include "ostrune/VTLineSegmentEnhanced.h"

namespace veltrosan {
namespace kjq {

// A candidate boundary line of a mark-matrix code with what its scores
// measured along and beside it. markRatioScore and markBalance start at 0
// so that copying a fresh record reads no indeterminate value.
struct LineSegmentInfos : public VT_LineSegmentEnhanced {
    LineSegmentInfos() = default;
    LineSegmentInfos(const VTPoint_<int>& start, const VTPoint_<int>& end) : VT_LineSegmentEnhanced(start, end) {}

    float score = 0.0f;
    float markRatioScore = 0.0f;
    float markBalance = 0.0f;
    bool isChecked = false;
    int peakCount = 0;
    int valleyCount = 0;
    float peakValleyStep = 0.0f;
    float profileDeviation = 0.0f;
    float lowLevel = 0.0f;
    float highLevel = 0.0f;
    float profileMean = 0.0f;
    float sideDiffNarrow = 0.0f;
    float sideDiffWide = 0.0f;
    std::vector<int> wavePositions;
    std::vector<int> wavePositions2;
    std::vector<float> waveHeights;
    std::vector<float> waveHeights2;
    float meanWaveHeight2 = 0.0f;
    float waveSpread = 0.0f;
    float waveSpread2 = 0.0f;
    std::vector<float> outerSideMeans;
    std::vector<float> innerSideMeans;
};

}  // namespace kjq
}  // namespace veltrosan

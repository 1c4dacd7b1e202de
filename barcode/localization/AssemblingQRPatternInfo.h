#pragma once

#include <cstdint>

#include "api/KJQ_CodeAreaDetails.h"
#include "ostrune/VTLineSegmentEnhanced.h"
#include "ostrune/VTPoint.h"

namespace veltrosan {
namespace kjq {

// One QR or Micro QR finder-pattern candidate while patterns are linked into
// zones. Sides and corners follow the quadrilateral: side i runs from vertex
// i to vertex i + 1, corner k is vertex k.
struct AssemblingQRPatternInfo {
    VT_LineSegmentEnhanced sideProbes[4];  // outward from the middle of each edge
    VT_LineSegmentEnhanced edgeLines[4];   // in the working (rotated) frame
    // 100 a timing pattern leaves the side, 60 the other side of that
    // corner, 20 a plausible code side, 0 or less no code on it.
    std::int32_t directionWeights[4] = {0, 0, 0, 0};
    std::int8_t directionOrder[4] = {0, 0, 0, 0};  // sides, best first
    VTPoint_<int> vertices[4];                     // image coordinates
    std::int32_t linkedPatterns[4] = {-1, -1, -1, -1};
    VTPoint_<int> centre;
    std::uint8_t matchScore = 0;
    std::int32_t blockScore = 0;
    bool assembled = false;
    float area = 0.0f;
    float moduleSize = -1.0f;  // below 1: unknown
    std::int32_t matchedDirection = -1;
    std::int32_t secondDirection = -1;
    std::int8_t lengthClass = -1;  // side ratio: 0 below 1.19, 1 below 1.61, 2 above
    QRTimingPatternInfo timingPatterns[2];
    std::int8_t timingCorner = -1;
    std::int32_t patternType = 3;  // 1 QR, 2 Micro QR, 3 undetermined
    std::uint8_t confidence = 100;

    // Releases the pattern from an assembly.
    void InitAssemblingQRPatternInfo()
    {
        assembled = false;
        matchedDirection = -1;
        secondDirection = -1;
        for (auto& link : linkedPatterns)
            link = -1;
    }
};

}  // namespace kjq
}  // namespace veltrosan

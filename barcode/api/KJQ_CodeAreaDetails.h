#pragma once

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "falvex/VTMatrix.h"
#include "ostrune/VTPoint.h"
#include "ostrune/VTRef.h"

// The per-symbology detail blocks of a located zone. Which stage fills
// which member is told where the stage is built; these are their types and
// initial values.
namespace veltrosan {
namespace kjq {

// A copy of list that, for an empty one, only sets the three pointers of a
// new list: zones are copied for every attempt and most of their lists are
// empty, which the library's copy still sizes, allocates and fills.
template <typename T>
std::vector<T> CopiedList(const std::vector<T>& list)
{
    return list.empty() ? std::vector<T>() : list;
}

// A one-dimensional format candidate of a zone and its evidence: the
// judge's score in each scan direction (-1 rules the direction out), the
// start and end elements found on the row that decoded it, and a further
// score the deblur stage keeps with it.
struct OnedFormatInfo {
    int directionScore[2] = {0, 0};  // forward, reversed
    std::uint64_t format = ~0ULL;
    std::uint32_t startElement = 0xFFFFFFFFu;
    std::uint32_t endElement = 0xFFFFFFFFu;
    std::uint8_t markA = 0;  // carried with the record, never interpreted here
    std::uint8_t markB = 0;
    int extraScore = 0;
    int expandedStartBonus[2] = {0, 0};  // 20 where a DataBar Expanded start finder was seen
    // DataBar Expanded's first finder began a row read in that direction.
    bool expandedFirstFinderAtStart[2] = {false, false};
    bool noStartStopBetter = false;      // scored higher without start and stop characters
};

struct OneDBarcodeInfo {
    OneDBarcodeInfo() = default;
    // Member by member, the lists through CopiedList; a member added here
    // is added there too.
    OneDBarcodeInfo(const OneDBarcodeInfo& other)
        : level(other.level), value1(other.value1), value2(other.value2), formats(CopiedList(other.formats)),
          flag1(other.flag1), flag2(other.flag2), decodedRows(CopiedList(other.decodedRows)),
          values(CopiedList(other.values)), pointPairs(CopiedList(other.pointPairs)), value3(other.value3),
          flag3(other.flag3), score(other.score)
    {
    }
    OneDBarcodeInfo(OneDBarcodeInfo&&) = default;
    OneDBarcodeInfo& operator=(const OneDBarcodeInfo&) = default;
    OneDBarcodeInfo& operator=(OneDBarcodeInfo&&) = default;

    int level = 2;  // 1 marks a weak one-dimensional zone
    int value1 = 0;
    int value2 = -1;
    std::vector<OnedFormatInfo> formats;
    bool flag1 = true;
    bool flag2 = false;
    std::vector<std::vector<int>> decodedRows;  // rows the direct scan already read
    std::vector<int> values;
    std::vector<std::pair<VTPoint_<int>, VTPoint_<int>>> pointPairs;
    int value3 = 2;
    bool flag3 = false;
    std::int8_t score = 0;
};

struct Pdf417LocationInfo {
    bool hasStartPattern = false;
    bool hasStopPattern = false;
    float minCodewordWidth = -1.0f;
    float maxCodewordWidth = -1.0f;
    bool isRotated180 = false;
    bool flag2 = false;
    bool flag3 = false;  // the zone may carry a GS1 composite component
    int value1 = 0;
    // Non-zero lets a MicroPDF417 zone on to decoding without its re-judge.
    int value2 = -1;
    VTPoint_<int> startLine[2] = {{-1, 0}, {0, 0}};  // outer point, inner point
    VTPoint_<int> stopLine[2] = {{-1, 0}, {0, 0}};
};

struct MaxiCodeInfo {
    MaxiCodeInfo() = default;
    // The corners in one block, as a copy of the record moves them through
    // a library call otherwise; a member added here is added there too.
    MaxiCodeInfo(const MaxiCodeInfo& other)
        : point1(other.point1), size(other.size), value1(other.value1), value2(other.value2), point2(other.point2),
          scale(other.scale), transform(other.transform), value64(other.value64)
    {
        std::memcpy(corners, other.corners, sizeof(corners));
    }
    MaxiCodeInfo(MaxiCodeInfo&&) = default;
    MaxiCodeInfo& operator=(const MaxiCodeInfo&) = default;
    MaxiCodeInfo& operator=(MaxiCodeInfo&&) = default;

    VTPoint_<int> point1;
    float size = 0.0f;
    int value1 = 0;
    int value2 = 0;
    VTPoint_<int> corners[4];
    VTPoint_<int> point2;
    int scale = 1;
    VTRef<VTMatrix> transform;
    std::uint64_t value64 = 0;
};

// One timing line of a QR finder pattern, probed from start to end; empty
// while score is below 0 (present above 0).
struct QRTimingPatternInfo {
    VTPoint_<int> startPoint{-1, -1};
    VTPoint_<int> endPoint{-1, -1};
    float moduleSize = -1.0f;
    int score = -1;
};

// The mark-lattice record of the statistic locator on mark matrices: the
// mark size class, the two lattice directions and pitches, how well they
// hold, the marks inside and the corners. Valid while roundId is 0 or more.
struct MarkMatrixBarcodeInfo {
    MarkMatrixBarcodeInfo() = default;
    // As MaxiCodeInfo's, with the mark list through CopiedList; a member
    // added here is added there too.
    MarkMatrixBarcodeInfo(const MarkMatrixBarcodeInfo& other)
        : roundId(other.roundId), markSizeA(other.markSizeA), markSizeB(other.markSizeB),
          markWidthMin(other.markWidthMin), markWidthMax(other.markWidthMax), markHeightMin(other.markHeightMin),
          markHeightMax(other.markHeightMax), pitchAngle(other.pitchAngle), pitchAngleB(other.pitchAngleB),
          modulePitchA(other.modulePitchA), modulePitchB(other.modulePitchB), latticeScore(other.latticeScore),
          sideInMarks(other.sideInMarks), outsidePercent(other.outsidePercent),
          markCentres(CopiedList(other.markCentres)), sourceImage(other.sourceImage),
          isDotCodeCandidate(other.isDotCodeCandidate), foundWithoutErosion(other.foundWithoutErosion),
          morphKernelSize(other.morphKernelSize)
    {
        std::memcpy(areaVertices, other.areaVertices, sizeof(areaVertices));
        std::memcpy(sideLines, other.sideLines, sizeof(sideLines));
    }
    MarkMatrixBarcodeInfo(MarkMatrixBarcodeInfo&&) = default;
    MarkMatrixBarcodeInfo& operator=(const MarkMatrixBarcodeInfo&) = default;
    MarkMatrixBarcodeInfo& operator=(MarkMatrixBarcodeInfo&&) = default;

    int roundId = -1;
    int markSizeA = 0;
    int markSizeB = 0;
    int markWidthMin = 0;
    int markWidthMax = 0;
    int markHeightMin = 0;
    int markHeightMax = 0;
    int pitchAngle = 0;  // degrees 0..179, the smaller first
    int pitchAngleB = 0;
    int modulePitchA = 0;
    int modulePitchB = 0;
    int latticeScore = 0;    // 80 or more is a good direction pair
    int sideInMarks = 0;     // side length in mark sizes; over 100 is implausible
    int outsidePercent = 0;  // marks left outside, in percent of the zone's own
    std::vector<VTPoint_<int>> markCentres;
    VTPoint_<int> areaVertices[4];
    VTRef<VTMatrix> sourceImage;
    // Count, then angle, of each side's row of marks; 0 and 255 when none.
    std::uint8_t sideLines[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    bool isDotCodeCandidate = false;  // bounds must be found again
    int foundWithoutErosion = 1;
    int morphKernelSize = 1;

    std::uint8_t& sideLineCount(int side) { return sideLines[2 * side]; }
    std::uint8_t& sideLineAngle(int side) { return sideLines[2 * side + 1]; }
};

// One DataBar finder-pattern slot.
struct DataBarFindPattern {
    // Provided, as for DataBarRow: every zone and decoder holds 123 slots,
    // and a slot built in place then gets its fields' own values only.
    DataBarFindPattern() {}

    std::uint8_t rowPositions[5] = {0, 0, 0, 0, 0};
    std::uint8_t selectedRowIndex = 255;
    VTPoint_<int> startPoint{-1, -1};
    VTPoint_<int> endPoint{-1, -1};
    int startPosition = 0;
    int endPosition = 0;
};

// One row of a stacked DataBar zone; the decoder also records where the row
// lies across the code's height (percent).
struct DataBarRow {
    // Provided, so that a row built in place gets its fields' own values
    // only, without clearing the whole record first.
    DataBarRow() {}

    bool flags[2] = {false, false};
    DataBarFindPattern patterns[11];
    std::uint8_t count = 0;
    std::uint8_t startPercent = 0;
    std::uint8_t endPercent = 0;
};

}  // namespace kjq
}  // namespace veltrosan

/*
 * Clears and copies the measurements of one probe line and builds the text key for a line
 * position. Init gives a record its blank state before it is filled or used again, while
 * CopyCounts carries results from one record to another without touching the target's runs or
 * place.
 */
#include "scanlocators/bounds/BdParalProbeLineInfo.h"

#include <cstdio>

namespace veltrosan {
namespace kjq {

void BdParalProbeLineInfo::Init()
{
    for (int& v : line)
        v = -1;
    contentFirstHalf = contentSecondHalf = contentMiddle = 0;
    for (int k = 0; k < 3; ++k) {
        contentByThird[k] = 0;
        ratioByThird[k] = 0.0f;
    }
    ratioFirstHalf = ratioSecondHalf = 0.0f;
    changesFirstHalf = changesSecondHalf = 0;
    segmentCount = contentCount = 0;
    borderModeFlag = 0;
    meanRunLength = 0.0f;
    runLengths.clear();
    // Colours 0 and 255 are stored in this signed byte as 0 and -1, so -128 cannot be mistaken for
    // either.
    firstColor = -128;
}

void BdParalProbeLineInfo::CopyCounts(const BdParalProbeLineInfo& other)
{
    contentFirstHalf = other.contentFirstHalf;
    contentSecondHalf = other.contentSecondHalf;
    contentMiddle = other.contentMiddle;
    // By name, not in a loop: the loop became two library copies of twelve
    // bytes each, and the measure cache copies counts on every look-up.
    contentByThird[0] = other.contentByThird[0];
    contentByThird[1] = other.contentByThird[1];
    contentByThird[2] = other.contentByThird[2];
    ratioByThird[0] = other.ratioByThird[0];
    ratioByThird[1] = other.ratioByThird[1];
    ratioByThird[2] = other.ratioByThird[2];
    ratioFirstHalf = other.ratioFirstHalf;
    ratioSecondHalf = other.ratioSecondHalf;
    changesFirstHalf = other.changesFirstHalf;
    changesSecondHalf = other.changesSecondHalf;
    segmentCount = other.segmentCount;
    contentCount = other.contentCount;
    meanRunLength = other.meanRunLength;
    firstColor = other.firstColor;
}

std::string GetLinePosId(const VTPoint_<int>& p1, const VTPoint_<int>& p2)
{
    // Four numbers of at most 11 characters, three commas and the closing zero need 48 bytes, so
    // the text is not cut.
    char text[64];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", p1.x, p1.y, p2.x, p2.y);
    return text;
}

}  // namespace kjq
}  // namespace veltrosan

#pragma once

#include <vector>

#include "falvex/VT_BinaryImageProbeLine.h"

namespace veltrosan {
namespace kjq {

// Width lists (bar first) turned into the segment records the row decoders
// read. Scaled lengths are in tenths of a width unit unless said otherwise.

// segments is resized to the widths; only length, scaled length, start,
// scaled start and colour are written. total ends as the sum of the widths.
void RowToSegments(const std::vector<int>& widths, std::vector<VT_BinaryImageProbeLine::SegmentInfo>& segments,
                   int& total);

// Appends one record per width, scaled so that the estimated narrow width
// becomes narrowTarget; total grows by each width. An empty list appends
// nothing and leaves total alone.
void RowToSegmentsForExtractedLines(const std::vector<int>& widths,
                                    std::vector<VT_BinaryImageProbeLine::SegmentInfo>& segments, int& total,
                                    int narrowTarget);

// Appends fresh records (scale 10) continuing from total.
void RowToSegments1(std::vector<int> widths, std::vector<VT_BinaryImageProbeLine::SegmentInfo>& segments,
                    int& total);

}  // namespace kjq
}  // namespace veltrosan

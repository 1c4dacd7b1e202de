#pragma once

#include "falvex/VTMatrix.h"
#include "imaging/modes/NearMeanMask.h"

namespace veltrosan {

// Fills the hollow strokes of a binarised image: dark background the
// threshold left open inside ink, grown cell by cell and kept where it
// looks like the ink around it.
void FillHollowStrokes(const cv::Mat& gray, cv::Mat& binary, const NearMeanMask& nearMean, int maxThreads);

}  // namespace veltrosan

#pragma once

#include "falvex/VTMatrix.h"

namespace veltrosan {

// Takes the window sums of an adaptive threshold row by row as they are
// made, for a caller that needs a little of each row rather than all of the
// 32-bit sums at once.
class VTWindowSumRows {
public:
    virtual ~VTWindowSumRows() = default;
    // The window after clamping, before the first row.
    virtual void Begin(int windowWidth, int windowHeight) = 0;
    // Rows arrive in order from 0; those a spent budget leaves out never do.
    virtual void Row(int y, const int* sums) = 0;
};

// VTThreshold::AdaptiveThshold handing the sums to rows instead of an image.
void AdaptiveThresholdToRows(const VTMatrix* src, VTMatrix* dst, double maxValue, int method, int type,
                             int blockWidth, int blockHeight, double offset, int timeBudgetMs, VTWindowSumRows& rows,
                             int* usedBlock);
// VT_ImageProcess::BinarizeImage likewise.
void BinarizeImageToRows(VTMatrix* gray, VTMatrix* binary, int blockSizeX, int blockSizeY, int compensation,
                         int timeBudget, VTWindowSumRows& rows, int* usedBlockSizes);

}  // namespace veltrosan

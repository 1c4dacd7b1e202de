#pragma once

#include <cstddef>
#include <vector>

#include "falvex/VTMatrix.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTPoint.h"
#include "ostrune/VTRef.h"
#include "twod/detector/AlignmentPattern.h"

namespace zxing {
namespace qrcode {

// Looks for one QR alignment pattern in a window of a binary image (255
// dark, 0 light) where the sampler expects it. The window must lie inside
// the image; the caller clamps it.
class AlignmentPatternFinder : public veltrosan::VTObjectBase {
public:
    AlignmentPatternFinder(const veltrosan::VTRef<veltrosan::VTMatrix>& image, size_t startX, size_t startY,
                           size_t width, size_t height, float moduleSize);
    ~AlignmentPatternFinder() override = default;

    // The first candidate seen twice, else the first seen at all, else null.
    veltrosan::VTRef<AlignmentPattern> find();

    // i is the row, j the column just after the second light run.
    veltrosan::VTRef<AlignmentPattern> handlePossibleCenter(const std::vector<int>& stateCount, size_t i, size_t j);
    bool crossCheckVertical(size_t startI, size_t centerJ, int maxCount, int originalStateCountTotal, float* centres,
                            veltrosan::VTPoint_<int>* ends);
    bool crossCheckDiagonal(size_t x, size_t y, int maxCount, int originalStateCountTotal);
    bool foundPatternCross(const std::vector<int>& stateCount) const;
    static float centerFromEnd(const std::vector<int>& stateCount, int end);

private:
    bool dark(int x, int y) const { return m_image->GetMat().ptr<unsigned char>(y)[x] != 0; }

    veltrosan::VTRef<veltrosan::VTMatrix> m_image;
    std::vector<veltrosan::VTRef<AlignmentPattern>> m_possibleCenters;
    size_t m_startX;
    size_t m_startY;
    size_t m_width;
    size_t m_height;
    float m_moduleSize;
};

}  // namespace qrcode
}  // namespace zxing

#pragma once

#include <vector>

#include "falvex/VTMatrix.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"
#include "twod/common/ResultPoint.h"
#include "twod/pdf417/DecodeUnitSettings.h"

namespace zxing {

// Grows a rectangle from a start square until every side lies on white, in a
// binary image whose dark pixels are non-zero, and finds a dark point near
// each of its corners.
class WhiteRectangleDetector : public veltrosan::VTObjectBase {
public:
    static constexpr int INIT_SIZE = 20;

    // Start square of INIT_SIZE centred in the image.
    explicit WhiteRectangleDetector(const veltrosan::VTRef<veltrosan::VTMatrix>& image);
    // Start square of edge size centred at (x, y).
    WhiteRectangleDetector(const veltrosan::VTRef<veltrosan::VTMatrix>& image, int size, int x, int y);
    ~WhiteRectangleDetector() override = default;

    static veltrosan::VTRef<WhiteRectangleDetector> create(const veltrosan::VTRef<veltrosan::VTMatrix>& image);
    // A start square touching the left edge is refused.
    static veltrosan::VTRef<WhiteRectangleDetector> create(const veltrosan::VTRef<veltrosan::VTMatrix>& image,
                                                           int size, int x, int y);

    bool Valid() const { return m_valid; }

    // The four bounds receive the start square, then the final rectangle.
    // True only when some round met a dark pixel; false when the rectangle
    // runs into the border (unless acceptBorder and only the minimum-size
    // growth crossed it).
    bool detectRectBound(int& left, int& right, int& up, int& down, const DecodeUnitSettings* settings,
                         int minimumSize, bool acceptBorder);
    // Top-left, bottom-left, top-right, bottom-right; empty when a corner is missing.
    std::vector<veltrosan::VTRef<ResultPoint>> detect(const DecodeUnitSettings* settings, int left, int right, int up,
                                                      int down, bool findBounds);
    // Moves the corners inward by correction; same order as detect.
    std::vector<veltrosan::VTRef<ResultPoint>> centerEdges(const ResultPoint& topLeft, const ResultPoint& bottomLeft,
                                                           const ResultPoint& topRight,
                                                           const ResultPoint& bottomRight, float correction) const;
    bool containsBlackPoint(int a, int b, int fixed, bool horizontal) const;
    veltrosan::VTRef<ResultPoint> getBlackPointOnSegment(float aX, float aY, float bX, float bY) const;

private:
    bool dark(int x, int y) const { return m_image->GetMat().ptr<unsigned char>(y)[x] != 0; }

    veltrosan::VTRef<veltrosan::VTMatrix> m_image;
    int m_width = 0;
    int m_height = 0;
    int m_leftInit = 0;
    int m_rightInit = 0;
    int m_downInit = 0;
    int m_upInit = 0;
    int m_maxX = 0;
    int m_maxY = 0;
    bool m_valid = false;
};

}  // namespace zxing

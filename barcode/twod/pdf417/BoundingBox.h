/*
 * Describes a box by reference-counted corner points, with cached integer extents and a validity
 * flag. The extents are recomputed whenever init accepts a set of corners, so corners must be
 * changed through init or the setters, not by altering a point that was handed out.
 */
#pragma once

#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"
#include "twod/common/ResultPoint.h"
#include "falvex/VTMatrix.h"

namespace zxing {
namespace pdf417 {

// The box of a symbol (or of one codeword column) in the image.
class BoundingBox : public veltrosan::VTObjectBase {
public:
    using Point = veltrosan::VTRef<ResultPoint>;

    BoundingBox(veltrosan::VTRef<veltrosan::VTMatrix> image, Point topLeft, Point bottomLeft, Point topRight,
                Point bottomRight, int topRowLimit = -1, int bottomRowLimit = -1);
    BoundingBox(const BoundingBox& other, int topRowLimit, int bottomRowLimit);

    // Replaces the whole state, row limits included; either side may be passed as two null points.
    void init(veltrosan::VTRef<veltrosan::VTMatrix> image, Point topLeft, Point bottomLeft, Point topRight,
              Point bottomRight, int topRowLimit, int bottomRowLimit);
    static veltrosan::VTRef<BoundingBox> merge(const veltrosan::VTRef<BoundingBox>& left,
                                               const veltrosan::VTRef<BoundingBox>& right);
    // isLeft selects the side that is stretched; the other side's corners are reused.
    veltrosan::VTRef<BoundingBox> addMissingRows(int missingStartRows, int missingEndRows, bool isLeft) const;
    void setTopRight(Point p);
    void setBottomRight(Point p);

    veltrosan::VTRef<veltrosan::VTMatrix> getImage() const { return m_image; }
    Point getTopLeft() const { return m_topLeft; }
    Point getBottomLeft() const { return m_bottomLeft; }
    Point getTopRight() const { return m_topRight; }
    Point getBottomRight() const { return m_bottomRight; }
    int getMinX() const { return m_minX; }
    int getMaxX() const { return m_maxX; }
    int getMinY() const { return m_minY; }
    int getMaxY() const { return m_maxY; }
    int getTopRowLimit() const { return m_topRowLimit; }
    int getBottomRowLimit() const { return m_bottomRowLimit; }
    // Check this before using the extents or corners, since an invalid box may hold null corners.
    bool isValid() const { return m_valid; }

private:
    void calculateMinMaxValues();

    veltrosan::VTRef<veltrosan::VTMatrix> m_image;
    Point m_topLeft;
    Point m_bottomLeft;
    Point m_topRight;
    Point m_bottomRight;
    // Inclusive pixel bounds, truncated from the corner coordinates.
    int m_minX = 0;
    int m_maxX = 0;
    int m_minY = 0;
    int m_maxY = 0;
    bool m_valid = false;
    // Stored and handed back only; validity and extents do not depend on them, and -1 is the
    // default.
    int m_topRowLimit = -1;
    int m_bottomRowLimit = -1;
};

}  // namespace pdf417
}  // namespace zxing

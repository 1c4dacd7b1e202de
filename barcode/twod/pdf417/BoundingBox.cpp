/*
 * Keeps four corner points and the integer extents derived from them. Construction from corners
 * and both setters go through init, which decides validity and, for a valid box, lets
 * calculateMinMaxValues fill in a missing side and compute the extents. merge and addMissingRows
 * leave their inputs unchanged and build new boxes from existing corners, so corner points may be
 * shared between boxes.
 */
#include "twod/pdf417/BoundingBox.h"

#include <algorithm>

namespace zxing {
namespace pdf417 {

using veltrosan::MakeRef;
using veltrosan::VTRef;

BoundingBox::BoundingBox(VTRef<veltrosan::VTMatrix> image, Point topLeft, Point bottomLeft, Point topRight,
                         Point bottomRight, int topRowLimit, int bottomRowLimit)
{
    init(image, topLeft, bottomLeft, topRight, bottomRight, topRowLimit, bottomRowLimit);
}

// Takes over the corners, extents and validity as they are and changes only the row limits, so
// init does not need to run again.
BoundingBox::BoundingBox(const BoundingBox& other, int topRowLimit, int bottomRowLimit)
    : VTObjectBase(),
      m_image(other.m_image),
      m_topLeft(other.m_topLeft),
      m_bottomLeft(other.m_bottomLeft),
      m_topRight(other.m_topRight),
      m_bottomRight(other.m_bottomRight),
      m_minX(other.m_minX),
      m_maxX(other.m_maxX),
      m_minY(other.m_minY),
      m_maxY(other.m_maxY),
      m_valid(other.m_valid),
      m_topRowLimit(topRowLimit),
      m_bottomRowLimit(bottomRowLimit)
{
}

void BoundingBox::init(VTRef<veltrosan::VTMatrix> image, Point topLeft, Point bottomLeft, Point topRight,
                       Point bottomRight, int topRowLimit, int bottomRowLimit)
{
    m_image = image;
    m_topRowLimit = topRowLimit;
    m_bottomRowLimit = bottomRowLimit;
    bool leftUnset = !topLeft || !bottomLeft;
    bool rightUnset = !topRight || !bottomRight;
    // A valid box needs an image and at least one side with both corners, and no side may have a
    // top without a bottom. Left corners alone are enough; adding only a top right corner to them
    // makes the box invalid.
    m_valid = (topLeft || topRight) && (bottomLeft || bottomRight) && !(topLeft && !bottomLeft) &&
              !(topRight && !bottomRight) && !(leftUnset && rightUnset) && image;
    m_topLeft = topLeft;
    m_bottomLeft = bottomLeft;
    m_topRight = topRight;
    m_bottomRight = bottomRight;
    // An invalid box skips this step, so its extents keep their earlier values, which are 0 for a
    // new box.
    if (m_valid)
        calculateMinMaxValues();
}

void BoundingBox::calculateMinMaxValues()
{
    // init has ensured that one side is complete, so testing the top corners is enough. The
    // missing side is placed at column 0 or at the last column, level with the known corners.
    if (!m_topLeft) {
        m_topLeft = MakeRef<ResultPoint>(0.0f, m_topRight->getY());
        m_bottomLeft = MakeRef<ResultPoint>(0.0f, m_bottomRight->getY());
    } else if (!m_topRight) {
        const float right = static_cast<float>(m_image->cols() - 1);
        m_topRight = MakeRef<ResultPoint>(right, m_topLeft->getY());
        m_bottomRight = MakeRef<ResultPoint>(right, m_bottomLeft->getY());
    }
    // The sides may slant, so each extent takes the outermost of its two corners; the casts drop
    // the fraction.
    m_minX = static_cast<int>(std::min(m_topLeft->getX(), m_bottomLeft->getX()));
    m_maxX = static_cast<int>(std::max(m_topRight->getX(), m_bottomRight->getX()));
    m_minY = static_cast<int>(std::min(m_topLeft->getY(), m_topRight->getY()));
    m_maxY = static_cast<int>(std::max(m_bottomLeft->getY(), m_bottomRight->getY()));
}

// With one box missing, the other is returned itself, not a copy, and two nulls give null. A
// merged box uses the left one's image and has no row limits, as these are not passed on.
VTRef<BoundingBox> BoundingBox::merge(const VTRef<BoundingBox>& left, const VTRef<BoundingBox>& right)
{
    if (!left)
        return right;
    if (!right)
        return left;
    return MakeRef<BoundingBox>(left->m_image, left->m_topLeft, left->m_bottomLeft, right->m_topRight,
                                right->m_bottomRight);
}

// Stretches one side up and down by whole rows, kept inside the image. A top at y 5 with 8 missing
// rows goes to 0, and in an image of 100 rows a bottom at 95 with 10 missing rows goes to 99. The
// new box has default row limits.
VTRef<BoundingBox> BoundingBox::addMissingRows(int missingStartRows, int missingEndRows, bool isLeft) const
{
    Point newTopLeft = m_topLeft;
    Point newBottomLeft = m_bottomLeft;
    Point newTopRight = m_topRight;
    Point newBottomRight = m_bottomRight;
    if (missingStartRows > 0) {
        Point top = isLeft ? m_topLeft : m_topRight;
        if (top) {
            int y = std::max(0, static_cast<int>(top->getY()) - missingStartRows);
            // A new point is made because the old one is still used by this box.
            Point moved = MakeRef<ResultPoint>(top->getX(), static_cast<float>(y));
            (isLeft ? newTopLeft : newTopRight) = moved;
        }
    }
    if (missingEndRows > 0) {
        Point bottom = isLeft ? m_bottomLeft : m_bottomRight;
        if (bottom) {
            int y = static_cast<int>(bottom->getY()) + missingEndRows;
            if (m_image && y >= m_image->rows())
                y = m_image->rows() - 1;
            Point moved = MakeRef<ResultPoint>(bottom->getX(), static_cast<float>(y));
            (isLeft ? newBottomLeft : newBottomRight) = moved;
        }
    }
    return MakeRef<BoundingBox>(m_image, newTopLeft, newBottomLeft, newTopRight, newBottomRight);
}

// Running init again refreshes validity and extents. A null point on a box with a complete left
// side moves the whole right side to the last image column.
void BoundingBox::setTopRight(Point p)
{
    init(m_image, m_topLeft, m_bottomLeft, p, m_bottomRight, m_topRowLimit, m_bottomRowLimit);
}

void BoundingBox::setBottomRight(Point p)
{
    init(m_image, m_topLeft, m_bottomLeft, m_topRight, p, m_topRowLimit, m_bottomRowLimit);
}

}  // namespace pdf417
}  // namespace zxing

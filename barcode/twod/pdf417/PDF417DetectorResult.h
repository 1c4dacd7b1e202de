#pragma once

#include <vector>

#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"
#include "twod/common/ResultPoint.h"
#include "falvex/VTMatrix.h"

namespace zxing {
namespace pdf417 {

// Corner points of the symbols a detector found in an image.
class PDF417DetectorResult : public veltrosan::VTObjectBase {
public:
    using Points = std::vector<veltrosan::VTRef<ResultPoint>>;

    PDF417DetectorResult(veltrosan::VTRef<veltrosan::VTMatrix> image, std::vector<Points> points, bool isRotated,
                         float difference)
        : m_image(image), m_points(std::move(points)), m_isRotated(isRotated), m_difference(difference)
    {
    }

    veltrosan::VTRef<veltrosan::VTMatrix> getBits() const { return m_image; }
    std::vector<Points> getPoints() const { return m_points; }
    // The image was turned by 180 degrees before the points were found.
    bool getIsRotated() const { return m_isRotated; }
    float getDifference() const { return m_difference; }

private:
    veltrosan::VTRef<veltrosan::VTMatrix> m_image;
    std::vector<Points> m_points;
    bool m_isRotated;
    float m_difference;
};

}  // namespace pdf417
}  // namespace zxing

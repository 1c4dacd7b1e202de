#pragma once

#include <utility>
#include <vector>

#include "falvex/VTMatrix.h"
#include "ostrune/VTArray.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTPoint.h"
#include "ostrune/VTRef.h"
#include "twod/common/BitMatrix.h"
#include "twod/common/ResultPoint.h"
#include "twod/detector/AlignPatternRingPoints.h"
#include "twod/detector/FinderPatternRingPoints.h"

namespace veltrosan {
namespace kjq {

using ResultPointList = std::vector<VTRef<zxing::ResultPoint>>;

// What a two-dimensional module sampler found: where the symbol lies, how the
// module grid maps into the image and, once sampled, the module bits with the
// sampling confidence. Members marked QR are filled by the QR sampler only,
// DataMatrix ones by the DataMatrix samplers.
class KJQSamplerResult : public VTObjectBase {
public:
    // From location data; the creator calls setDimension right after.
    KJQSamplerResult(const ResultPointList& points, VTRef<VTMatrix> transform, float moduleSize, int width,
                     int height, bool allowOutside);
    // From a finished grid; width and height come from four corner points
    // (top-left, top-right, bottom-right, bottom-left) when all are present.
    KJQSamplerResult(VTRef<zxing::BitMatrix> bits, VTArrayRef<VTRef<zxing::ResultPoint>> points);
    ~KJQSamplerResult() override = default;

    VTRef<zxing::BitMatrix> getBits() const { return bits; }
    void setBits(VTRef<zxing::BitMatrix> value) { bits = std::move(value); }
    VTRef<VTMatrix> getTransform() const { return transform; }
    void setTransForm(VTRef<VTMatrix> value) { transform = std::move(value); }

    float getModuleSize() const { return moduleSize; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    int getDimension() const { return dimension; }
    int getDimensionY() const { return dimensionY; }
    int getConfScore() const { return confScore; }
    void setDimension(int x, int y)
    {
        dimension = x;
        dimensionY = y;
    }
    void setConfScore(int value) { confScore = value; }

    ResultPointList getPoints() const { return points; }
    // Keeps exactly the first four of at least four points; false (and no
    // change) for fewer.
    bool setPoints(const ResultPointList& value);

    ResultPointList& getDotLinePoints() { return dotLinePointsX; }
    void setDotLinePoints(const ResultPointList& x, const ResultPointList& y)
    {
        dotLinePointsX = x;
        dotLinePointsY = y;
    }

    bool allowOutside = false;          // module centres outside the image read light
    bool dimensionReestimated = false;  // DataMatrix: the dimension was replaced
    int candidateId = 0;                // QR: alignment variant (bits 0-3), finder estimate (bits 4+)
    int regionCounts[2] = {0, 0};       // DataMatrix split regions: vertical, horizontal
    int regionSizes[2] = {0, 0};        // DataMatrix: region height, width with borders
    // QR: image centre of every alignment position, row by row, x negated
    // where none was confirmed. DataMatrix: the region-boundary nodes.
    std::vector<VTPoint_<float>> alignmentCentres;
    std::vector<VTRef<zxing::AlignPatternRingPoints>> alignmentRings;  // QR, indexed as alignmentCentres
    int alignTableIndex = -1;  // QR: version - 2 when the block-wise sampling applies
    std::vector<std::pair<float, float>> blockModuleSizes;  // QR: x and y module size per block
    VTRef<zxing::ResultPoint> finderPatterns[3];            // QR: top-left, top-right, bottom-left
    std::vector<VTRef<zxing::FinderPatternRingPoints>> finderRings[6];  // QR: two lists per finder
    VTRef<zxing::BitMatrix> bits;
    ResultPointList points;          // corners: top-left, top-right, bottom-right, bottom-left
    ResultPointList dotLinePointsX;  // DataMatrix: one reference point per column
    ResultPointList dotLinePointsY;  // DataMatrix: one per row
    ResultPointList areaPoints;      // DataMatrix inner corners: TL, TR, BL, BR
    VTRef<VTMatrix> transform;       // grid coordinates to image coordinates
    float moduleSize = -1.0f;
    int width = 0;
    int height = 0;
    int dimension = -1;
    int dimensionY = -1;
    int confScore = 100;
};

}  // namespace kjq
}  // namespace veltrosan

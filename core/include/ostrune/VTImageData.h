#pragma once

#include "ostrune/ImageData.h"
#include "ostrune/VTObjectBase.h"

namespace veltrosan {

// The core's image object: a reference-counted CImageData carrying the
// rotation transform (3x3, row-major) that maps it back to its source.
class VT_API VTImageData : public basic_structures::CImageData, public VTObjectBase {
public:
    VTImageData();
    VTImageData(int bytesLength, const unsigned char* bytes, int width, int height, int stride,
                ImagePixelFormat format, int orientation = 0, const basic_structures::CImageTag* tag = nullptr);
    ~VTImageData() override;

    // Computes and stores the image's hash id when it has none.
    virtual void CalcHashID() = 0;

    void GetRotationTransformMatrix(double* nineOut) const;
    void SetRotationTransformMatrix(const double* nine);
    void SetOrientationAngle(int angle) { m_orientation = angle; }

protected:
    double m_rotationTransform[9];
};

}  // namespace veltrosan

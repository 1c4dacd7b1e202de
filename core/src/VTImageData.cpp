/*
 * Adds a rotation transform of nine doubles to the base image, set to identity by both
 * constructors. The getter and setter copy the whole matrix, so no caller's array is kept, and a
 * null pointer makes either of them do nothing.
 */
#include "ostrune/VTImageData.h"

#include <cstring>

#include "ostrune/TransformMatrix.h"

namespace veltrosan {

VTImageData::VTImageData()
{
    InitTransformMatrix(m_rotationTransform);
}

VTImageData::VTImageData(int bytesLength, const unsigned char* bytes, int width, int height, int stride,
                         ImagePixelFormat format, int orientation, const basic_structures::CImageTag* tag)
    : CImageData(bytesLength, bytes, width, height, stride, format, orientation, tag)
{
    InitTransformMatrix(m_rotationTransform);
}

VTImageData::~VTImageData() = default;

void VTImageData::GetRotationTransformMatrix(double* nineOut) const
{
    if (nineOut)
        std::memcpy(nineOut, m_rotationTransform, sizeof(m_rotationTransform));
}

void VTImageData::SetRotationTransformMatrix(const double* nine)
{
    if (nine)
        std::memcpy(m_rotationTransform, nine, sizeof(m_rotationTransform));
}

}  // namespace veltrosan

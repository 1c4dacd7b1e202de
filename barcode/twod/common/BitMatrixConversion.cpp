/*
 * Paints a module grid into an 8-bit single-channel image by walking the output pixels and looking
 * up each one's module; the unscaled conversion is the same walk at size 1.
 */
#include "twod/common/BitMatrixConversion.h"

namespace zxing {

using veltrosan::VTMatrix;
using veltrosan::VTRef;

VTRef<VTMatrix> BitMatrixSampleConvertToVTMatrix(const BitMatrix& grid, int moduleSize)
{
    if (moduleSize < 1)
        return VTRef<VTMatrix>();
    int rows = static_cast<int>(grid.getHeight()) * moduleSize;
    int cols = static_cast<int>(grid.getWidth()) * moduleSize;
    VTRef<VTMatrix> image(new VTMatrix(rows, cols, CV_8UC1, 0, true));
    image->SetBinaryImage(true);
    // Integer division maps pixels to modules: at moduleSize 3, columns 3 to 5 read module 1.
    for (int r = 0; r < rows; ++r) {
        unsigned char* out = image->GetMat().ptr<unsigned char>(r);
        for (int c = 0; c < cols; ++c)
            if (grid.get(c / moduleSize, r / moduleSize))
                out[c] = 255;
    }
    return image;
}

VTRef<VTMatrix> BitMatrixConvertToVTMatrix(const BitMatrix& grid)
{
    return BitMatrixSampleConvertToVTMatrix(grid, 1);
}

}  // namespace zxing

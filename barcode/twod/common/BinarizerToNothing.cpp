/*
 * Reduces a grey image to black and white with one fixed threshold, either in the constructor for
 * image mode or on request as a row or a matrix. The row and matrix paths read the source pixels
 * on each call and do not use m_binary.
 */
#include "twod/common/BinarizerToNothing.h"

namespace zxing {

using veltrosan::VTMatrix;
using veltrosan::VTRef;

BinarizerToNothing::BinarizerToNothing(VTRef<VTMatrix> source, bool imageMode) : Binarizer(source)
{
    m_imageMode = imageMode;
    if (!m_imageMode || !hasGreySource())
        return;
    m_binary = thresholdImage(THRESHOLD);
}

bool BinarizerToNothing::getBlackRow(int y, VTRef<BitArray>& row)
{
    // The row comes back cleared, so the loop only has to write the dark pixels.
    if (!prepareBlackRow(y, row))
        return false;
    int w = width();
    const unsigned char* pixels = sourceRow(y);
    // The first and last columns are not tested: with w = 5 only bits 1 to 3 can be set.
    for (int x = 1; x < w - 1; ++x)
        if (pixels[x] < THRESHOLD)
            row->set(static_cast<std::size_t>(x));
    return true;
}

VTRef<BitMatrix> BinarizerToNothing::getBlackMatrix()
{
    if (!hasGreySource())
        return VTRef<BitMatrix>();
    VTRef<BitMatrix> matrix = veltrosan::MakeRef<BitMatrix>(width(), height());
    for (int y = 0; y < height(); ++y) {
        const unsigned char* pixels = sourceRow(y);
        for (int x = 0; x < width(); ++x)
            if (pixels[x] < THRESHOLD)
                matrix->set(x, y);
    }
    return matrix;
}

VTRef<Binarizer> BinarizerToNothing::createBinarizer(VTRef<VTMatrix> source)
{
    return VTRef<Binarizer>(new BinarizerToNothing(source, false));
}

}  // namespace zxing

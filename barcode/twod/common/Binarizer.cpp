#include "twod/common/Binarizer.h"

namespace zxing {

bool Binarizer::hasGreySource() const
{
    return m_source && !m_source->empty() && m_source->type() == CV_8UC1;
}

veltrosan::VTRef<veltrosan::VTMatrix> Binarizer::makeBinaryImage(bool cleared) const
{
    veltrosan::VTRef<veltrosan::VTMatrix> image(new veltrosan::VTMatrix(height(), width(), CV_8UC1, 0, cleared));
    image->SetBinaryImage(true);
    return image;
}

veltrosan::VTRef<veltrosan::VTMatrix> Binarizer::thresholdImage(int threshold) const
{
    veltrosan::VTRef<veltrosan::VTMatrix> image = makeBinaryImage(false);
    const int w = width();
    for (int y = 0; y < height(); ++y) {
        const unsigned char* pixels = sourceRow(y);
        unsigned char* out = image->GetMat().ptr<unsigned char>(y);
        // Written whole and without a branch: on noisy pages the pixel
        // comparisons are a coin toss each.
        for (int x = 0; x < w; ++x)
            out[x] = pixels[x] < threshold ? 255 : 0;
    }
    return image;
}

bool Binarizer::prepareBlackRow(int y, veltrosan::VTRef<BitArray>& row) const
{
    if (!hasGreySource() || y < 0 || y >= height())
        return false;
    std::size_t w = static_cast<std::size_t>(width());
    if (!row || row->getSize() < w)
        row = veltrosan::MakeRef<BitArray>(w);
    else
        row->clear();
    return true;
}

}  // namespace zxing

#include "twod/common/Binarizer.h"

#include <algorithm>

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
    // Compared as bytes, many to a vector: no pixel is below a threshold
    // of 0 or less, every one below one over 255.
    const bool all = threshold > 255;
    const unsigned char limit = static_cast<unsigned char>(std::max(0, std::min(threshold, 255)));
    for (int y = 0; y < height(); ++y) {
        const unsigned char* pixels = sourceRow(y);
        unsigned char* out = image->GetMat().ptr<unsigned char>(y);
        // Written whole and without a branch: on noisy pages the pixel
        // comparisons are a coin toss each.
        if (all)
            std::fill(out, out + w, 255);
        else
            for (int x = 0; x < w; ++x)
                out[x] = pixels[x] < limit ? 255 : 0;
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

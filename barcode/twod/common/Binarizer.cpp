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

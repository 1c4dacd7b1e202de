#include "twod/common/Binarizer.h"

namespace zxing {

bool Binarizer::hasGreySource() const
{
    return m_source && !m_source->empty() && m_source->type() == CV_8UC1;
}

veltrosan::VTRef<veltrosan::VTMatrix> Binarizer::makeBinaryImage() const
{
    veltrosan::VTRef<veltrosan::VTMatrix> image(new veltrosan::VTMatrix(height(), width(), CV_8UC1, 0, true));
    image->SetBinaryImage(true);
    return image;
}

}  // namespace zxing

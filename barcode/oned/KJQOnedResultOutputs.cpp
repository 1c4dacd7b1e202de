// What a read result gives beside its text: the raw bytes, the row of
// modules and the angle it was read at.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "api/KJQ_CodeArea.h"
#include "falvex/BarcodeFormats.h"
#include "oned/KJQOnedDecoderBase.h"

namespace veltrosan {
namespace kjq {

void KJQOnedDecoderBase::GetRawBytes(const std::string& text, VTArrayRef<unsigned char>& bytes)
{
    bytes = VTArrayRef<unsigned char>(static_cast<int>(text.size()));
    for (size_t i = 0; i < text.size(); ++i)
        bytes[static_cast<int>(i)] = static_cast<unsigned char>(text[i]);
}

VTRef<zxing::BitMatrix> KJQOnedDecoderBase::GetBitMatrix(const std::vector<int>& widths)
{
    long long total = 0;
    for (int w : widths)
        total += std::max(0, w);
    if (mBarcodeFormat == BF_INDUSTRIAL_25) {
        // Bar widths only, one narrow space after every bar but the last.
        const long long length = total + static_cast<long long>(widths.size()) - 1;
        if (widths.empty() || length <= 0 || length > (1 << 20))
            return {};
        VTRef<zxing::BitMatrix> row(new zxing::BitMatrix(static_cast<int>(length), 1));
        int x = 0;
        for (int w : widths) {
            for (int k = 0; k < w; ++k)
                row->set(x++, 0);
            ++x;
        }
        return row;
    }
    if (total <= 0 || total > (1 << 20))
        return {};
    // ITF pairs arrive interleaved already (the fragment decoder writes the
    // space digit's widths between its bar digit's).
    if (mBarcodeFormat == BF_ITF &&
        (mDecodeResultUnitIndexes.size() % 2 != 0 || widths.size() < 7 || (widths.size() - 7) % 10 != 0))
        return {};
    const std::vector<int>& order = widths;
    const bool startsWithSpace = (mBarcodeFormat & BF_GS1_DATABAR) != 0;
    VTRef<zxing::BitMatrix> row(new zxing::BitMatrix(static_cast<int>(total), 1));
    int x = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        const bool bar = (i % 2 == 0) != startsWithSpace;
        for (int k = 0; k < order[i]; ++k, ++x)
            if (bar)
                row->set(x, 0);
    }
    return row;
}

int KJQOnedDecoderBase::GetResultAngle(bool reverse) const
{
    const KJQ_CodeArea* area = mFromVectorData && mVectorDataCodeArea != nullptr ? mVectorDataCodeArea : mCodeArea;
    const int a = area != nullptr && area->angle != static_cast<int>(0x80000000) ? area->angle : 0;
    const int turned = (a + 180) % 360;
    const int magnitude = std::abs(a);
    if (magnitude >= 177 && magnitude <= 183)
        return reverse ? a : turned;
    return reverse ? turned : a;
}

}  // namespace kjq
}  // namespace veltrosan

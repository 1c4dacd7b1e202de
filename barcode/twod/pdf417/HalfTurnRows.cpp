/*
 * Serves pixel rows and region bounds of an image in a view that is either upright or turned by
 * 180 degrees. Turned images of single-channel bytes are reversed row by row into a cache as they
 * are read, while other formats are rotated whole in the constructor. A request for the full
 * turned image fills whatever rows the cache still lacks. The source image is held by reference
 * and must outlive the view.
 */
#include "twod/pdf417/HalfTurnRows.h"

#include <cstring>

#include "falvex/VTTransform.h"

namespace zxing {
namespace pdf417 {

using veltrosan::MakeRef;
using veltrosan::VTMatrix;
using veltrosan::VTRef;

namespace {

// out is in read backwards, eight pixels at a time: a word's bytes swapped.
void reverseRow(const std::uint8_t* in, int n, std::uint8_t* out)
{
    int i = 0;
    // With n = 10 the word fills out[2..9] from in[0..7], and the loop below puts in[8] and in[9]
    // into out[1] and out[0].
    for (; i + 8 <= n; i += 8) {
        std::uint64_t v;
        std::memcpy(&v, in + i, sizeof v);
        v = __builtin_bswap64(v);
        std::memcpy(out + n - 8 - i, &v, sizeof v);
    }
    for (; i < n; ++i)
        out[n - 1 - i] = in[i];
}

}  // namespace

HalfTurnRows::HalfTurnRows(const VTMatrix& image, bool turned) : m_image(image), m_turned(turned)
{
    if (image.empty())
        return;
    if (turned && image.GetMat().type() != CV_8UC1) {
        m_whole = MakeRef<VTMatrix>();
        veltrosan::VTTransform::Rotate(&image, m_whole.get(), 180, 1, nullptr, 0, 0, nullptr);
        m_whole->SetBinaryImage(image.IsBinaryImage());
        // m_whole is turned already, so row() must not reverse it again; ViewBounds tests m_whole
        // as well for this reason.
        m_turned = false;
        if (m_whole->empty())
            return;
    }
    m_rows = image.rows();
    m_cols = image.cols();
}

const std::uint8_t* HalfTurnRows::row(int y) const
{
    if (m_whole)
        return m_whole->GetMat().ptr<std::uint8_t>(y);
    if (!m_turned)
        return m_image.GetMat().ptr<std::uint8_t>(y);
    if (m_done.empty()) {
        m_reversed.create(m_rows, m_cols, CV_8UC1);
        m_done.assign(static_cast<std::size_t>(m_rows), 0);
    }
    std::uint8_t* out = m_reversed.ptr<std::uint8_t>(y);
    if (!m_done[static_cast<std::size_t>(y)]) {
        reverseRow(m_image.GetMat().ptr<std::uint8_t>(m_rows - 1 - y), m_cols, out);
        m_done[static_cast<std::size_t>(y)] = 1;
    }
    return out;
}

VTRef<VTMatrix> HalfTurnRows::TurnedImage() const
{
    // An upright view has no m_whole, so its caller gets null.
    if (m_whole || !m_turned || empty())
        return m_whole;
    for (int y = 0; y < m_rows; ++y)
        row(y);
    auto turned = MakeRef<VTMatrix>();
    turned->SetMat(m_reversed);
    turned->SetBinaryImage(m_image.IsBinaryImage());
    turned->UpdateMatInfo();
    return turned;
}

std::array<int, 4> HalfTurnRows::ViewBounds(const int bounds[4]) const
{
    if (m_turned || m_whole)
        return TurnedBounds(bounds, m_image.rows(), m_image.cols());
    return {bounds[0], bounds[1], bounds[2], bounds[3]};
}

std::array<int, 4> HalfTurnRows::TurnedBounds(const int bounds[4], int rows, int cols)
{
    // In a 100 x 200 image {10, 29, 5, 44} becomes {70, 89, 155, 194}: the old bottom gives the
    // new top, which keeps both pairs in order.
    return {rows - 1 - bounds[1], rows - 1 - bounds[0], cols - 1 - bounds[3], cols - 1 - bounds[2]};
}

}  // namespace pdf417
}  // namespace zxing

/*
 * Stores the codewords of a column in a vector indexed by image row, counted from the top of the
 * area the column covers. The constructor fixes the size, and reads and writes go through
 * imageRowToCodewordIndex followed by a range test, so rows outside the area are ignored or
 * answered with null. getCodewordNearby also searches the surrounding rows and returns an object
 * in every case.
 */
#include "twod/pdf417/DetectionResultColumn.h"

#include <utility>

namespace zxing {
namespace pdf417 {

using veltrosan::MakeRef;
using veltrosan::VTRef;

DetectionResultColumn::DetectionResultColumn(const VTRef<BoundingBox>& box, int topRow, int bottomRow)
    : m_boundingBox(MakeRef<BoundingBox>(*box, topRow, bottomRow))
{
    // Both ends are inclusive, hence the + 1: rows 10 to 19 give 10 entries. A negative topRow
    // means the full height of the box. The entries start out null, and a reversed range leaves
    // the column empty.
    int entries = topRow >= 0 ? bottomRow - topRow + 1 : box->getMaxY() - box->getMinY() + 1;
    m_codewords.resize(static_cast<std::size_t>(entries > 0 ? entries : 0));
}

int DetectionResultColumn::adjustCompleteIndicatorColumnRowNumbers(const VTRef<BarcodeMetadata>&)
{
    // The row indicator version also returns 0 when it has no usable row count.
    return 0;
}

int DetectionResultColumn::imageRowToCodewordIndex(int imageRow) const
{
    // With a top limit of 10, image row 12 has index 2. The result can be negative or past the
    // end, so it must be tested before use.
    int top = m_boundingBox->getTopRowLimit();
    return top >= 0 ? imageRow - top : imageRow - m_boundingBox->getMinY();
}

void DetectionResultColumn::setCodeword(int imageRow, const VTRef<Codeword>& codeword)
{
    // The temporary copy selects the moving overload, which keeps the range test in one place.
    setCodeword(imageRow, VTRef<Codeword>(codeword));
}

void DetectionResultColumn::setCodeword(int imageRow, VTRef<Codeword>&& codeword)
{
    int i = imageRowToCodewordIndex(imageRow);
    if (i >= 0 && i < static_cast<int>(m_codewords.size()))
        m_codewords[static_cast<std::size_t>(i)] = std::move(codeword);
}

VTRef<Codeword> DetectionResultColumn::getCodeword(int imageRow) const
{
    int i = imageRowToCodewordIndex(imageRow);
    if (i >= 0 && i < static_cast<int>(m_codewords.size()))
        return m_codewords[static_cast<std::size_t>(i)];
    return nullptr;
}

VTRef<Codeword> DetectionResultColumn::getCodewordNearby(int imageRow) const
{
    const int n = static_cast<int>(m_codewords.size());
    int i = imageRowToCodewordIndex(imageRow);
    auto good = [&](int k) {
        return k >= 0 && k < n && m_codewords[static_cast<std::size_t>(k)] &&
               m_codewords[static_cast<std::size_t>(k)]->pattern > 0;
    };
    if (good(i))
        return m_codewords[static_cast<std::size_t>(i)];
    // Nearer rows win, and at equal distance the row above comes before the one below: for index 5
    // the order is 4, 6, 3, 7 and so on to 1 and 9.
    for (int d = 1; d <= 4; ++d) {
        if (good(i - d))
            return m_codewords[static_cast<std::size_t>(i - d)];
        if (good(i + d))
            return m_codewords[static_cast<std::size_t>(i + d)];
    }
    // This placeholder is not stored in the column, so changes made to it do not reach
    // m_codewords.
    return MakeRef<Codeword>();
}

}  // namespace pdf417
}  // namespace zxing

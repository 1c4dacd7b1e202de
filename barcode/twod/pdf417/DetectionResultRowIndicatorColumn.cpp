/*
 * Reads symbol properties from the row indicator codewords and uses them to number and check the
 * column. Each codeword carries one of three kinds of information, chosen by its row modulo 3, and
 * the right column is shifted against the left. getCandidateBarcodeMetadata collects the values
 * seen, while removeIncorrectCodewords later drops codewords that contradict the chosen metadata.
 * The adjust methods set row numbers and return the average row height in image rows, or 0 without
 * a usable row count.
 */
#include "twod/pdf417/DetectionResultRowIndicatorColumn.h"

#include "twod/pdf417/BarcodeValue.h"

namespace zxing {
namespace pdf417 {

using veltrosan::MakeRef;
using veltrosan::VTRef;

DetectionResultRowIndicatorColumn::DetectionResultRowIndicatorColumn(const VTRef<BoundingBox>& box, bool isLeft,
                                                                     int topRow, int bottomRow)
    : DetectionResultColumn(box, topRow, bottomRow), m_isLeft(isLeft)
{
}

void DetectionResultRowIndicatorColumn::setRowNumbers()
{
    for (auto& c : m_codewords)
        if (c && c->pattern > 0)
            c->setRowNumberAsRowIndicatorColumn();
}

std::vector<std::map<int, std::pair<int, int>>> DetectionResultRowIndicatorColumn::getCandidateBarcodeMetadata()
{
    BarcodeValue columnCount;
    BarcodeValue upperCount;
    BarcodeValue lowerCount;
    BarcodeValue ecLevel;
    for (auto& c : m_codewords) {
        if (!c || c->pattern < 0)
            continue;
        // The row number has to be set first, because the next line derives the kind of
        // information from it.
        c->setRowNumberAsRowIndicatorColumn();
        // In the left column rows 0, 1, 2 carry upper row count, error correction with lower row
        // count, and column count. The right column starts with the column count, and adding 2
        // maps its row 0 to case 2.
        int k = (c->rowNumber + (m_isLeft ? 0 : 2)) % 3;
        // Only the remainder holds the property. A value of 68 gives v = 8: upper part 25 in case
        // 0, level 2 and lower part 2 in case 1, or 9 columns in the default case. Upper 25 and
        // lower 2 together mean 27 rows.
        int v = c->value % 30;
        switch (k) {
        case 0:
            upperCount.setValue({v * 3 + 1, c->pattern}, c->startX, c->imageRow);
            break;
        case 1:
            ecLevel.setValue({v / 3, c->pattern}, c->startX, c->imageRow);
            lowerCount.setValue({v % 3, c->pattern}, c->startX, c->imageRow);
            break;
        default:
            columnCount.setValue({v + 1, c->pattern}, c->startX, c->imageRow);
            break;
        }
    }
    // The order is fixed: column count, upper part, lower part, error correction level. Callers
    // get all four maps filled or an empty vector.
    std::vector<std::map<int, std::pair<int, int>>> result{columnCount.getCandidateValue(),
                                                           upperCount.getCandidateValue(),
                                                           lowerCount.getCandidateValue(), ecLevel.getCandidateValue()};
    for (const auto& m : result)
        if (m.empty())
            return {};
    return result;
}

void DetectionResultRowIndicatorColumn::removeIncorrectCodewords(std::vector<VTRef<Codeword>>& codewords,
                                                                 const BarcodeMetadata& metadata)
{
    for (auto& c : codewords) {
        if (!c)
            continue;
        bool keep = false;
        // Relies on row numbers set beforehand, since k below selects the property to compare.
        if (c->pattern >= 0 && c->rowNumber <= metadata.getRowCount()) {
            int k = (c->rowNumber + (m_isLeft ? 0 : 2)) % 3;
            int v = c->value % 30;
            if (k == 0)
                keep = v * 3 + 1 == metadata.getRowCountUpperPart();
            else if (k == 1)
                keep = v / 3 == metadata.getErrorCorrectionLevel() && v % 3 == metadata.getRowCountLowerPart();
            else
                keep = v + 1 == metadata.getColumnCount();
        }
        // The slot gets a fresh blank codeword instead of null. The old object is not modified, so
        // other holders of it keep its data.
        if (!keep)
            c = MakeRef<Codeword>();
    }
}

void DetectionResultRowIndicatorColumn::cornerIndexes(int& first, int& last) const
{
    const int n = static_cast<int>(m_codewords.size());
    BoundingBox::Point top = m_isLeft ? m_boundingBox->getTopLeft() : m_boundingBox->getTopRight();
    BoundingBox::Point bottom = m_isLeft ? m_boundingBox->getBottomLeft() : m_boundingBox->getBottomRight();
    // The corners narrow the range to where the indicator was found, with last exclusive. A
    // missing corner falls back to that end of the column.
    first = top ? imageRowToCodewordIndex(static_cast<int>(top->getY())) : 0;
    last = bottom ? imageRowToCodewordIndex(static_cast<int>(bottom->getY())) : n;
    if (first < 0)
        first = 0;
    if (last > n || last < first)
        last = n;
}

int DetectionResultRowIndicatorColumn::adjustCompleteIndicatorColumnRowNumbers(const VTRef<BarcodeMetadata>& metadata)
{
    // Runs before the metadata test, so the codewords are numbered even when the method returns 0.
    setRowNumbers();
    if (!metadata || metadata->getRowCount() <= 0)
        return 0;
    int first = 0;
    int last = 0;
    cornerIndexes(first, last);
    // Average height, rounded to the nearest integer: 85 entries over 18 rows is 4.7 and gives 5.
    return static_cast<int>(static_cast<float>(last - first) / static_cast<float>(metadata->getRowCount()) + 0.5f);
}

int DetectionResultRowIndicatorColumn::adjustIncompleteIndicatorColumnRowNumbers(const VTRef<BarcodeMetadata>& metadata)
{
    if (!metadata || metadata->getRowCount() <= 0)
        return 0;
    int first = 0;
    int last = 0;
    cornerIndexes(first, last);
    // Starting at -1 makes a first codeword in row 0 an ordinary step of 1.
    int barcodeRow = -1;
    for (int i = first; i < last; ++i) {
        VTRef<Codeword>& c = m_codewords[static_cast<std::size_t>(i)];
        if (!c || c->pattern < 0)
            continue;
        c->setRowNumberAsRowIndicatorColumn();
        int d = c->rowNumber - barcodeRow;
        if (d == 0) {
            continue;
        } else if (d == 1) {
            barcodeRow = c->rowNumber;
        } else if (c->rowNumber >= metadata->getRowCount()) {
            c->invalidate();
        } else {
            barcodeRow = c->rowNumber;
        }
    }
    return static_cast<int>(static_cast<float>(last - first) / static_cast<float>(metadata->getRowCount()) + 0.5f);
}

std::vector<int> DetectionResultRowIndicatorColumn::getRowHeights()
{
    if (!m_barcodeMetadata)
        return {};
    // Refreshes the row numbers before they are counted; the average height it returns is not
    // needed here.
    adjustIncompleteIndicatorColumnRowNumbers(m_barcodeMetadata);
    const int rows = m_barcodeMetadata->getRowCount();
    std::vector<int> heights(static_cast<std::size_t>(rows > 0 ? rows : 0), 0);
    // Counts entries per symbol row, so numbers 0, 0, 0, 1, 1 give heights 3 and 2. The whole
    // column is counted, including entries outside the corner range, which keep the number they
    // had. The bounds test protects the index into heights.
    for (const auto& c : m_codewords)
        if (c && c->rowNumber >= 0 && c->rowNumber < rows)
            ++heights[static_cast<std::size_t>(c->rowNumber)];
    return heights;
}

}  // namespace pdf417
}  // namespace zxing

/*
 * Holds the column count, row counts and error-correction level of a symbol as plain values
 * without any range checks. Everything is fixed at construction except the column count.
 */
#pragma once

#include "ostrune/VTObjectBase.h"

namespace zxing {
namespace pdf417 {

// Size and error-correction level of a symbol as voted by its indicators.
class BarcodeMetadata : public veltrosan::VTObjectBase {
public:
    // The total is the sum of the parts: 12 upper and 2 lower rows give 14.
    BarcodeMetadata(int columnCount, int rowCountUpperPart, int rowCountLowerPart, int errorCorrectionLevel)
        : m_columnCount(columnCount), m_errorCorrectionLevel(errorCorrectionLevel),
          m_rowCountUpperPart(rowCountUpperPart), m_rowCountLowerPart(rowCountLowerPart),
          m_rowCount(rowCountUpperPart + rowCountLowerPart)
    {
    }
    // Here the total is stored in both parts as well, so the parts do not add up to it: 14 rows
    // give 14, 14 and 14.
    BarcodeMetadata(int columnCount, int rowCount, int errorCorrectionLevel)
        : m_columnCount(columnCount), m_errorCorrectionLevel(errorCorrectionLevel), m_rowCountUpperPart(rowCount),
          m_rowCountLowerPart(rowCount), m_rowCount(rowCount)
    {
    }

    int getColumnCount() const { return m_columnCount; }
    int getErrorCorrectionLevel() const { return m_errorCorrectionLevel; }
    int getRowCount() const { return m_rowCount; }
    int getRowCountUpperPart() const { return m_rowCountUpperPart; }
    int getRowCountLowerPart() const { return m_rowCountLowerPart; }
    // Changes the column count alone; the row counts and level stay as constructed.
    void setBarcodeColumnCount(int count) { m_columnCount = count; }

private:
    int m_columnCount;
    int m_errorCorrectionLevel;
    int m_rowCountUpperPart;
    int m_rowCountLowerPart;
    int m_rowCount;
};

}  // namespace pdf417
}  // namespace zxing

#pragma once

#include <vector>

#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"
#include "twod/common/ECBlocks.h"

namespace zxing {
namespace datamatrix {

// Data regions per size number; entry 0 is unused.
extern const int DATAMATRIX_DATAREGIONNUMBER[49];

// One ECC 200 symbol size (square, rectangular or DMRE).
class DMVersion : public veltrosan::VTObjectBase {
public:
    DMVersion(int versionNumber, int symbolSizeRows, int symbolSizeColumns, int dataRegionSizeRows,
              int dataRegionSizeColumns, veltrosan::VTRef<ECBlocks> ecBlocks);

    int getVersionNumber() const { return m_versionNumber; }
    int getSymbolSizeRows() const { return m_symbolSizeRows; }
    int getSymbolSizeColumns() const { return m_symbolSizeColumns; }
    int getDataRegionSizeRows() const { return m_dataRegionSizeRows; }
    int getDataRegionSizeColumns() const { return m_dataRegionSizeColumns; }
    int getTotalCodewords() const { return m_totalCodewords; }
    ECBlocks* getECBlocks() const { return m_ecBlocks.get(); }
    int getDataRegionNumber() const { return DATAMATRIX_DATAREGIONNUMBER[m_versionNumber]; }

    // Every size in table order, built on first use.
    static std::vector<veltrosan::VTRef<DMVersion>> getVersions();
    // A private copy of the matching table entry, or null; transposed
    // rectangles and odd dimensions never match.
    static veltrosan::VTRef<DMVersion> getVersionForDimensions(int rows, int columns);

private:
    int m_versionNumber;
    int m_symbolSizeRows;
    int m_symbolSizeColumns;
    int m_dataRegionSizeRows;
    int m_dataRegionSizeColumns;
    veltrosan::VTRef<ECBlocks> m_ecBlocks;
    int m_totalCodewords;
};

// The number of sizes.
extern const int N_VERSIONS;

}  // namespace datamatrix
}  // namespace zxing

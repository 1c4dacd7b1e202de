#pragma once

#include <vector>

#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"

namespace zxing {
namespace datamatrix {

// One group of equal Reed-Solomon blocks.
class ECB : public veltrosan::VTObjectBase {
public:
    ECB(int count, int dataCodewords) : m_count(count), m_dataCodewords(dataCodewords) {}

    int getCount() const { return m_count; }
    int getDataCodewords() const { return m_dataCodewords; }

private:
    int m_count;
    int m_dataCodewords;
};

// The block structure of one symbol size: every block carries the same
// number of check codewords; only 144 x 144 has a second group.
class ECBlocks : public veltrosan::VTObjectBase {
public:
    ECBlocks(int ecCodewords, veltrosan::VTRef<ECB> first, veltrosan::VTRef<ECB> second = nullptr);

    int getECCodewords() const { return m_ecCodewords; }
    const std::vector<veltrosan::VTRef<ECB>>& getECBlocks() const { return m_ecBlocks; }

private:
    int m_ecCodewords;
    std::vector<veltrosan::VTRef<ECB>> m_ecBlocks;
};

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

    static std::vector<veltrosan::VTRef<DMVersion>> getVersions();
    // A private copy of the matching table entry, or null; transposed
    // rectangles and odd dimensions never match.
    static veltrosan::VTRef<DMVersion> getVersionForDimensions(int rows, int columns);
    static int buildVersions();

private:
    int m_versionNumber;
    int m_symbolSizeRows;
    int m_symbolSizeColumns;
    int m_dataRegionSizeRows;
    int m_dataRegionSizeColumns;
    veltrosan::VTRef<ECBlocks> m_ecBlocks;
    int m_totalCodewords;
};

extern std::vector<veltrosan::VTRef<DMVersion>> VERSIONS;
extern int N_VERSIONS;

}  // namespace datamatrix
}  // namespace zxing

#pragma once

#include <climits>
#include <cstdint>
#include <vector>

#include "sampling/KJQ_PDF417_ModuleSampler.h"

namespace veltrosan {
namespace kjq {

// Reads a located MicroPDF417 symbol, or the two-dimensional component of a
// composite symbol, along image rows: its left and right row address columns
// first, from them the size, then every data column and the centre row
// address column.
class KJQ_MicroPDF417_ModuleSampler : public KJQ_PDF417_ModuleSampler {
public:
    // Per data-column count: element 0 the number of sizes, then the sizes
    // by increasing row count. Row counts, packed row address start numbers
    // (left << 16 | centre << 8 | right) and error-correction codewords.
    static const std::int32_t ALL_POSSIBLE_ROW_NUMBER[4][12];
    static const std::int32_t LCR_RAP_START_NUM_TABLE[4][12];
    static const std::int32_t EC_CWS_NUMBER[4][12];
    // The same for CC-A, rows for 2 to 4 data columns.
    static const std::int32_t CCA_ALL_POSSIBLE_ROW_NUMBER[3][8];
    static const std::int32_t CCA_LCR_RAP_START_NUM_TABLE[3][8];
    static const std::int32_t CCA_EC_CWS_NUMBER[3][8];

    // What detectCodeword reads: a data codeword, a row address of an outer
    // column read by getRAPColumn, or a row address read as a result column.
    enum CodewordKind { kData = 0, kRapColumn = 1, kRapResultColumn = 2 };

    explicit KJQ_MicroPDF417_ModuleSampler(const DecodeUnitSettings* settings);

    std::vector<ResultRef> scan(VTRef<zxing::pdf417::PDF417DetectorResult>& detectorResult,
                                const VTRef<VTMatrix>& image, CImageParameters* imageParameters,
                                const VTContourImg* contours, const KJQ_CodeArea* area, bool detectorFlag,
                                VTRef<zxing::PDF417DecodeInfo>& decodeInfo);

    // Packed start numbers of a size; columnCount counts the centre row
    // address column. 0 for a column count the tables do not hold.
    static std::int32_t getRAPStartValue(int columnCount, int rowCount, bool isCCA);
    std::int32_t getECCodewordNumByRowsAndColumn(int sizeIndex, int dataColumns) const;
    std::int32_t getClosestRowNumIndex(int, int) const { return 0; }

    ResultRef generateDetectionResult(const VTRef<VTMatrix>& image, Points& points,
                                      VTRef<zxing::PDF417DecodeInfo>& decodeInfo);
    IndicatorRef getRAPColumn(const VTRef<VTMatrix>& image, const VTRef<zxing::pdf417::BoundingBox>& box,
                              const VTRef<zxing::ResultPoint>& startPoint, bool isLeft, int& minWidth, int& maxWidth,
                              int scoreStep);
    VTRef<zxing::pdf417::Codeword> detectCodeword(const VTRef<VTMatrix>& image, int minColumn, int maxColumn,
                                                  bool leftToRight, int startColumn, int imageRow, int minWidth,
                                                  int maxWidth, bool scoreRow, int kind);
    // `elements` runs from startColumn after stepping back onto the first
    // element's colour, into counts; backStep gets the pixels stepped back.
    // False, counts left undefined, where there are not that many runs or
    // they add up to more than maxWidth.
    bool getModuleBitCount(const VTRef<VTMatrix>& image, int minColumn, int maxColumn, bool leftToRight,
                           int startColumn, int imageRow, int elements, std::vector<int>& counts, int& backStep,
                           int maxWidth = INT_MAX) const;
    ResultRef merge(IndicatorRef& left, const IndicatorRef& right, const VTRef<zxing::pdf417::BoundingBox>& box,
                    int minWidth, int maxWidth);
    // Drops the left column (sets it null) for a three-column CC-A.
    VTRef<zxing::pdf417::BarcodeMetadata> getBarcodeMetadata(IndicatorRef& left, const IndicatorRef& right,
                                                             const VTRef<zxing::pdf417::BoundingBox>& box,
                                                             int minWidth, int maxWidth);
    // Longest ring run of row address numbers; -1 for a missing column.
    static int getRowCountInRAPColumn(const IndicatorRef& column, int& firstRapNumber);
    int getClosestRAPRowCountByColumnNum(int leftRows, int rightRows, int leftFirst, int rightFirst, int columns,
                                         int& sizeIndex);
    // A CC-A size index, or -1.
    int CheckIsCCASymbol(int rows, int columns, int leftFirst, int rightFirst) const;
    void setRowNumForCodewordsInLRRAPColumn(const IndicatorRef& left, const IndicatorRef& right, int sizeIndex,
                                            int columns);

    float toleranceFactor = 0.06f;
    std::int32_t widthSlack = 2;
    bool isCompositeSymbol = false;
    bool isCCASymbol = false;
    std::int32_t compositeColumnCount = 0;
    std::int32_t rapStartValue = 0;

private:
    // The runs of the codeword being read, kept across calls like the
    // widths they become.
    std::vector<int> m_counts;

    // The table rows of a data-column count, null where there is none.
    static const std::int32_t* rowTable(int dataColumns, bool cca);
    static const std::int32_t* startTable(int dataColumns, bool cca);
    static const std::int32_t* ecTable(int dataColumns, bool cca);
};

}  // namespace kjq
}  // namespace veltrosan

// Plain entries of the reader's table of decoder entry points.
void MicroPdf417Sampling(std::vector<veltrosan::VTRef<zxing::pdf417::DetectionResult>>& out,
                         veltrosan::VTRef<zxing::pdf417::PDF417DetectorResult>& detectorResult,
                         const veltrosan::VTRef<veltrosan::VTMatrix>& image, CImageParameters* imageParameters,
                         const veltrosan::kjq::DecodeUnitSettings* settings, const veltrosan::VTContourImg* contours,
                         const veltrosan::kjq::KJQ_CodeArea* area, bool detectorFlag,
                         veltrosan::VTRef<zxing::PDF417DecodeInfo>& decodeInfo, bool isComposite);
std::int32_t MicroPdf417getRAPStartValue(int columnCount, int rowCount, bool isCCA);

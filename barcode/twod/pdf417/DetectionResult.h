/*
 * Keeps the columns of one symbol together with its measurements and assigns codewords to symbol
 * rows. Row numbers are written into the codewords that the columns refer to, so anyone else who
 * holds the same column sees them change. The box, the metadata and the columns are held through
 * counted references, the settings through a plain pointer. Row count and error correction level
 * are read from the metadata on each call, while the column count is a field of its own. The
 * inline setters just store their value and recompute nothing.
 */
#pragma once

#include <utility>
#include <vector>

#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"
#include "twod/pdf417/BarcodeMetadata.h"
#include "twod/pdf417/BoundingBox.h"
#include "twod/pdf417/DecodeUnitSettings.h"
#include "twod/pdf417/DetectionResultColumn.h"
#include "twod/pdf417/DetectionResultRowIndicatorColumn.h"

namespace zxing {
namespace pdf417 {

// What the module sampler read of one PDF417 or MicroPDF417 symbol: the
// indicator and data columns, the box and the metadata.
class DetectionResult : public veltrosan::VTObjectBase {
public:
    using ColumnRef = veltrosan::VTRef<DetectionResultColumn>;
    using IndicatorRef = veltrosan::VTRef<DetectionResultRowIndicatorColumn>;

    DetectionResult(const veltrosan::VTRef<BarcodeMetadata>& metadata, const veltrosan::VTRef<BoundingBox>& box,
                    const DecodeUnitSettings* settings, bool isMicro);

    // Repairs the row numbers and returns a copy of the columns.
    std::vector<ColumnRef> getDetectionResultColumns();
    // Fills gaps in the indicator columns; false when the columns cover
    // fewer image rows than the symbol has rows.
    bool adjustIndicatorColumnRowNumbers(const ColumnRef& leftColumn, const ColumnRef& rightColumn, int rowCount);
    void adjustIndicatorColumnRowNumbers(const ColumnRef& column);
    int adjustRowNumbers();
    int adjustRowNumbersByRow();
    int adjustRowNumbersFromBothRI();
    int adjustRowNumbersFromLRI();
    int adjustRowNumbersFromRRI();
    int adjustRowNumberIfValid(int rowIndicatorRow, int invalidCount, Codeword& codeword, bool isMicro, int bucket);
    bool adjustRowNumber(Codeword& codeword, const Codeword* other);
    bool adjustRowNumbers(int own, int previous, int next, const ColumnRef& ownColumn, const ColumnRef& previousColumn,
                          const ColumnRef& nextColumn);

    veltrosan::VTRef<BarcodeMetadata> getBarcodeMetadata() const { return m_barcodeMetadata; }
    int getBarcodeColumnCount() const { return m_barcodeColumnCount; }
    // Without metadata the count is 0, the same answer as for a symbol with no rows. Code that
    // divides by it has to test for that first, as the indicator gap filling does with its
    // rowCount.
    int getBarcodeRowCount() const { return m_barcodeMetadata ? m_barcodeMetadata->getRowCount() : 0; }
    int getBarcodeECLevel() const { return m_barcodeMetadata ? m_barcodeMetadata->getErrorCorrectionLevel() : 0; }
    void setBarcodeColumnCount(int count);
    void setRowIndicatorColumn(const IndicatorRef& left, const IndicatorRef& right);
    // The pair holds two further references, so both indicator columns stay alive for the caller
    // even if setRowIndicatorColumn replaces them here later. Either side can be empty.
    std::pair<IndicatorRef, IndicatorRef> getRowIndicatorColumn() const { return {m_left, m_right}; }
    void setDetectionResultColumn(int index, const ColumnRef& column);
    ColumnRef getDetectionResultColumn(int index) const;
    // The column at index without taking a reference; null outside.
    DetectionResultColumn* columnAt(int index) const
    {
        // The sign is tested before the cast, because -1 converted to size_t would become a huge
        // index. The pointer is borrowed: it stays valid only while this list or some other
        // reference keeps the column alive.
        return index >= 0 && index < static_cast<int>(m_detectionResultColumns.size())
                   ? m_detectionResultColumns[static_cast<std::size_t>(index)].get()
                   : nullptr;
    }
    // This is a reference to the member itself, so after setBoundingBox a caller that kept it sees
    // the new box. Copy the VTRef to hold on to the old one.
    const veltrosan::VTRef<BoundingBox>& getBoundingBox() const { return m_boundingBox; }
    void setBoundingBox(const veltrosan::VTRef<BoundingBox>& box) { m_boundingBox = box; }
    int getMinCodewordWidth() const { return m_minCodewordWidth; }
    void setMinCodewordWidth(int v) { m_minCodewordWidth = v; }
    int getMaxCodewordWidth() const { return m_maxCodewordWidth; }
    void setMaxCodewordWidth(int v) { m_maxCodewordWidth = v; }
    float getScore() const { return m_score; }
    void setScore(float v) { m_score = v; }
    float getBWDiff() const { return m_bwDiff; }
    void setBWDiff(float v) { m_bwDiff = v; }
    // There is no public setter for this, unlike the composite and CCA flags, so callers settle it
    // through the constructor.
    bool getIsMicro() const { return m_isMicro; }
    bool getIsCompositeSymbol() const { return m_isCompositeSymbol; }
    void setIsCompositeSymbol(bool v) { m_isCompositeSymbol = v; }
    bool getIsCCASymbol() const { return m_isCCASymbol; }
    void setIsCCASymbol(bool v) { m_isCCASymbol = v; }
    int getCentreBucketColumn() const { return m_centreBucketColumn; }
    void setCentreBucketColumn(int v) { m_centreBucketColumn = v; }
    int getRowHeight() const { return m_rowHeight; }
    void setRowHeight(int v) { m_rowHeight = v; }
    bool getClustersReversed() const { return m_clustersReversed; }
    void setClustersReversed(bool v) { m_clustersReversed = v; }
    int getRapStartNumbers() const { return m_rapStartNumbers; }
    void setRapStartNumbers(int v) { m_rapStartNumbers = v; }
    bool getLeftToRight() const { return m_leftToRight; }
    void setLeftToRight(bool v) { m_leftToRight = v; }
    // The longest run of equal clusters the sampler met down a column.
    int getLongestBucketRun() const { return m_longestBucketRun; }
    void setLongestBucketRun(int v) { m_longestBucketRun = v; }
    const DecodeUnitSettings* getSettings() const { return m_settings; }

private:
    // Long loops poll this so that a decode can be abandoned midway. Gap filling asks once per
    // image row and then returns with the row numbers it has set so far.
    bool stopped() const { return StopRequested(m_settings); }
    void adjustByClusterProgression(const ColumnRef& column);
    // One step of the walk from a row indicator across its row: codewords
    // without a pattern take the row number but do not count towards
    // `invalid` or `unadjusted`.
    void adjustFromIndicator(const Codeword& indicator, Codeword& codeword, int& invalid, int& unadjusted);

    veltrosan::VTRef<BarcodeMetadata> m_barcodeMetadata;
    veltrosan::VTRef<BoundingBox> m_boundingBox;
    int m_barcodeColumnCount = 0;
    // columnAt checks its index against the size of this vector and not against
    // m_barcodeColumnCount.
    std::vector<ColumnRef> m_detectionResultColumns;
    IndicatorRef m_left;
    IndicatorRef m_right;
    // Both widths start at -1, which no real width can equal, so a reader can tell "not set" from
    // a measurement.
    int m_minCodewordWidth = -1;
    int m_maxCodewordWidth = -1;
    float m_score = 0.0f;
    float m_bwDiff = 0.0f;
    bool m_isMicro = false;
    bool m_isCompositeSymbol = false;
    bool m_isCCASymbol = false;
    // Starts at -1 because 0 would already be a possible column index.
    int m_centreBucketColumn = -1;
    int m_leftIndicatorTopRow = 0;
    int m_rightIndicatorTopRow = 0;
    int m_firstDataRow = 0;
    int m_leftRowOffset = 0;
    int m_rightRowOffset = 0;
    int m_rowEntryCount = 0;
    int m_rowHeight = -1;
    bool m_clustersReversed = false;
    // Not owned: the settings must outlive this object, since stopped() passes the pointer on at
    // every poll.
    const DecodeUnitSettings* m_settings = nullptr;
    int m_rapStartNumbers = 0;
    bool m_leftToRight = true;
    int m_longestBucketRun = 0;
};

}  // namespace pdf417
}  // namespace zxing

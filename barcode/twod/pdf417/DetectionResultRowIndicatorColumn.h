#pragma once

#include <map>
#include <vector>

#include "twod/pdf417/BarcodeMetadata.h"
#include "twod/pdf417/DetectionResultColumn.h"

namespace zxing {
namespace pdf417 {

// A left or right row-indicator column; its codewords carry the metadata.
class DetectionResultRowIndicatorColumn : public DetectionResultColumn {
public:
    DetectionResultRowIndicatorColumn(const veltrosan::VTRef<BoundingBox>& box, bool isLeft, int topRow = -1,
                                      int bottomRow = -1);

    void setRowNumbers();
    veltrosan::VTRef<BarcodeMetadata> getBarcodeMetadata() const { return m_barcodeMetadata; }
    void setBarcodeMetadata(const veltrosan::VTRef<BarcodeMetadata>& metadata) { m_barcodeMetadata = metadata; }
    bool isLeft() const { return m_isLeft; }
    // Vote maps of column count, upper and lower row count and EC level;
    // empty when any of them has no candidate.
    std::vector<std::map<int, std::pair<int, int>>> getCandidateBarcodeMetadata();
    void removeIncorrectCodewords(std::vector<veltrosan::VTRef<Codeword>>& codewords, const BarcodeMetadata& metadata);

    int adjustCompleteIndicatorColumnRowNumbers(const veltrosan::VTRef<BarcodeMetadata>& metadata) override;
    int adjustIncompleteIndicatorColumnRowNumbers(const veltrosan::VTRef<BarcodeMetadata>& metadata);
    std::vector<int> getRowHeights();

private:
    // Entry indexes of the column's top and bottom corners.
    void cornerIndexes(int& first, int& last) const;

    veltrosan::VTRef<BarcodeMetadata> m_barcodeMetadata;
    bool m_isLeft;
};

}  // namespace pdf417
}  // namespace zxing

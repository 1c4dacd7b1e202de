#pragma once

#include <vector>

#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"
#include "twod/pdf417/BoundingBox.h"
#include "twod/pdf417/Codeword.h"

namespace zxing {
namespace pdf417 {

class BarcodeMetadata;

// The codewords of one symbol column, one entry per covered image row.
class DetectionResultColumn : public veltrosan::VTObjectBase {
public:
    DetectionResultColumn(const veltrosan::VTRef<BoundingBox>& box, int topRow = -1, int bottomRow = -1);

    // Does nothing for a data column.
    virtual int adjustCompleteIndicatorColumnRowNumbers(const veltrosan::VTRef<BarcodeMetadata>& metadata);

    int imageRowToCodewordIndex(int imageRow) const;
    void setCodeword(int imageRow, const veltrosan::VTRef<Codeword>& codeword);
    // The same without taking another reference; codeword keeps what is
    // not stored.
    void setCodeword(int imageRow, veltrosan::VTRef<Codeword>&& codeword);
    veltrosan::VTRef<Codeword> getCodeword(int imageRow) const;
    veltrosan::VTRef<Codeword> getCodewordNearby(int imageRow) const;
    // The entry of imageRow without taking a reference; null outside.
    const Codeword* codewordAt(int imageRow) const
    {
        const int i = imageRowToCodewordIndex(imageRow);
        return i >= 0 && i < static_cast<int>(m_codewords.size()) ? m_codewords[static_cast<std::size_t>(i)].get()
                                                                  : nullptr;
    }
    std::vector<veltrosan::VTRef<Codeword>>& getCodewords() { return m_codewords; }
    const std::vector<veltrosan::VTRef<Codeword>>& getCodewords() const { return m_codewords; }
    const veltrosan::VTRef<BoundingBox>& getBoundingBox() const { return m_boundingBox; }
    void setScore(float score) { m_score = score; }
    float getScore() const { return m_score; }

protected:
    veltrosan::VTRef<BoundingBox> m_boundingBox;
    std::vector<veltrosan::VTRef<Codeword>> m_codewords;
    float m_score = 0.0f;
};

}  // namespace pdf417
}  // namespace zxing

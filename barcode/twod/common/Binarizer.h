#pragma once

#include "falvex/VTMatrix.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"
#include "twod/common/BitArray.h"
#include "twod/common/BitMatrix.h"

namespace zxing {

// Turns a grey image (one 8-bit channel) into dark modules: a BitMatrix, or
// in image mode a binary image with 255 for dark pixels and 0 otherwise.
class Binarizer : public veltrosan::VTObjectBase {
public:
    explicit Binarizer(veltrosan::VTRef<veltrosan::VTMatrix> source) : m_source(source) {}
    ~Binarizer() override = default;

    virtual bool getBlackRow(int y, veltrosan::VTRef<BitArray>& row) = 0;
    virtual veltrosan::VTRef<BitMatrix> getBlackMatrix() = 0;
    virtual veltrosan::VTRef<Binarizer> createBinarizer(veltrosan::VTRef<veltrosan::VTMatrix> source) = 0;

    veltrosan::VTRef<veltrosan::VTMatrix> getLuminanceSource() const { return m_source; }
    veltrosan::VTRef<veltrosan::VTMatrix> GetBinVTMatrix() const { return m_binary; }

protected:
    // True for a non-empty single-channel 8-bit source.
    bool hasGreySource() const;
    int width() const { return m_source ? m_source->cols() : 0; }
    int height() const { return m_source ? m_source->rows() : 0; }
    // Rows are addressed through the image's own stride.
    const unsigned char* sourceRow(int y) const { return m_source->GetMat().ptr<unsigned char>(y); }
    // A new binary image of the source's size, all light unless cleared is
    // false (for callers that write every pixel).
    veltrosan::VTRef<veltrosan::VTMatrix> makeBinaryImage(bool cleared = true) const;
    // A binary image dark (255) where the source is below threshold.
    veltrosan::VTRef<veltrosan::VTMatrix> thresholdImage(int threshold) const;
    // Checks the row index and hands back a cleared row at least width() long,
    // reusing the caller's one when it is big enough.
    bool prepareBlackRow(int y, veltrosan::VTRef<BitArray>& row) const;

    veltrosan::VTRef<veltrosan::VTMatrix> m_source;
    bool m_imageMode = false;
    veltrosan::VTRef<veltrosan::VTMatrix> m_binary;
};

}  // namespace zxing

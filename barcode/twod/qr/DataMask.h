#pragma once

#include <cstddef>
#include <vector>

#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"
#include "twod/common/BitMatrix.h"

namespace zxing {
namespace qrcode {

// One of the eight QR data masks; i is the row, j the column.
class DataMask : public veltrosan::VTObjectBase {
public:
    ~DataMask() override = default;
    virtual bool isMasked(int i, int j) const = 0;

    // Flips every masked module of the top-left dimension x dimension square;
    // applying it twice restores the grid.
    void unmaskBitMatrix(BitMatrix& bits, std::size_t dimension) const;

    static bool isValidReference(int reference) { return static_cast<unsigned>(reference) < 8u; }
    static const DataMask& forReference(int reference);

    static void buildDataMasks();
    static std::vector<veltrosan::VTRef<DataMask>> DATA_MASKS;
};

}  // namespace qrcode
}  // namespace zxing

#include "twod/qr/DataMask.h"

#include <algorithm>
#include <cstdint>

namespace zxing {
namespace qrcode {

std::vector<veltrosan::VTRef<DataMask>> DataMask::DATA_MASKS;

namespace {

constexpr int kRowPeriod = 12;
constexpr int kColumnPeriod = 6;
constexpr int kTileWords = 3;  // 96 columns, a multiple of both 6 and 32

class DataMask000 : public DataMask {
    bool isMasked(int i, int j) const override { return ((i + j) & 1) == 0; }
};
class DataMask001 : public DataMask {
    bool isMasked(int i, int) const override { return (i & 1) == 0; }
};
class DataMask010 : public DataMask {
    bool isMasked(int, int j) const override { return j % 3 == 0; }
};
class DataMask011 : public DataMask {
    bool isMasked(int i, int j) const override { return (i + j) % 3 == 0; }
};
class DataMask100 : public DataMask {
    bool isMasked(int i, int j) const override { return ((i / 2 + j / 3) & 1) == 0; }
};
class DataMask101 : public DataMask {
    bool isMasked(int i, int j) const override { return (i * j) % 2 + (i * j) % 3 == 0; }
};
class DataMask110 : public DataMask {
    bool isMasked(int i, int j) const override { return (((i * j) % 2 + (i * j) % 3) & 1) == 0; }
};
class DataMask111 : public DataMask {
    bool isMasked(int i, int j) const override { return ((((i + j) % 2) + (i * j) % 3) & 1) == 0; }
};

struct MaskBuilder {
    MaskBuilder() { DataMask::buildDataMasks(); }
};
const MaskBuilder kBuildAtLoad;

}  // namespace

void DataMask::unmaskBitMatrix(BitMatrix& bits, std::size_t dimension) const
{
    const int d = static_cast<int>(std::min({dimension, bits.getWidth(), bits.getHeight()}));
    if (d <= 0)
        return;
    // Every mask repeats after 12 rows and 6 columns (its terms depend on i
    // mod 2, 3 or 4 and on j mod 2, 3 or 6). Six columns tile three words
    // exactly, so each of the 12 row patterns is three words repeated,
    // cut off at the square's edge; they flip the square word by word.
    const std::size_t rowSize = bits.getRowSize();
    const std::size_t usedWords = (static_cast<std::size_t>(d) + 31) / 32;
    const std::uint32_t lastWordBits = (d & 31) == 0 ? ~0u : (1u << (d & 31)) - 1u;
    const int period = std::min(d, kRowPeriod);
    std::vector<std::uint32_t> patterns(usedWords * static_cast<std::size_t>(period), 0u);
    for (int i = 0; i < period; ++i) {
        std::uint32_t tile[kTileWords] = {};
        for (int j = 0; j < kColumnPeriod; ++j)
            if (isMasked(i, j))
                for (int k = j; k < 32 * kTileWords; k += kColumnPeriod)
                    tile[k >> 5] |= 1u << (k & 31);
        std::uint32_t* pattern = &patterns[static_cast<std::size_t>(i) * usedWords];
        for (std::size_t w = 0; w < usedWords; ++w)
            pattern[w] = tile[w % kTileWords];
        pattern[usedWords - 1] &= lastWordBits;
    }
    std::uint32_t* words = bits.getBits()->data();
    for (int i = 0; i < d; ++i) {
        const std::uint32_t* pattern = &patterns[static_cast<std::size_t>(i % kRowPeriod) * usedWords];
        std::uint32_t* row = words + static_cast<std::size_t>(i) * rowSize;
        for (std::size_t w = 0; w < usedWords; ++w)
            row[w] ^= pattern[w];
    }
}

const DataMask& DataMask::forReference(int reference)
{
    return *DATA_MASKS[static_cast<std::size_t>(reference)];
}

void DataMask::buildDataMasks()
{
    DATA_MASKS.clear();
    DATA_MASKS.push_back(veltrosan::MakeRef<DataMask000>());
    DATA_MASKS.push_back(veltrosan::MakeRef<DataMask001>());
    DATA_MASKS.push_back(veltrosan::MakeRef<DataMask010>());
    DATA_MASKS.push_back(veltrosan::MakeRef<DataMask011>());
    DATA_MASKS.push_back(veltrosan::MakeRef<DataMask100>());
    DATA_MASKS.push_back(veltrosan::MakeRef<DataMask101>());
    DATA_MASKS.push_back(veltrosan::MakeRef<DataMask110>());
    DATA_MASKS.push_back(veltrosan::MakeRef<DataMask111>());
}

}  // namespace qrcode
}  // namespace zxing

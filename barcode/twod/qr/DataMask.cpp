#include "twod/qr/DataMask.h"

namespace zxing {
namespace qrcode {

std::vector<veltrosan::VTRef<DataMask>> DataMask::DATA_MASKS;

namespace {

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
    int d = static_cast<int>(dimension);
    for (int i = 0; i < d; ++i)
        for (int j = 0; j < d; ++j)
            if (isMasked(i, j))
                bits.flip(j, i);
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

#pragma once

#include "ostrune/VTObjectBase.h"

namespace zxing {

// Partial DataMatrix decoding state that a result or a zone keeps for a
// later attempt on the same symbol: the symbol size that was sampled but
// not decoded (-1 unknown). The decode attempts that keep further state
// define it; the decoding core only passes it on.
class DataMatrixDecodeInfo : public veltrosan::VTObjectBase {
public:
    DataMatrixDecodeInfo() = default;
    DataMatrixDecodeInfo(int columns_, int rows_) : columns(columns_), rows(rows_) {}
    ~DataMatrixDecodeInfo() override = default;

    int columns = -1;
    int rows = -1;
};

}  // namespace zxing
